#pragma once
// Update checks against an appcast feed. The client only checks and
// reports; it never downloads or installs anything itself.

#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTimer;

namespace veltrix {

struct UpdateEvent {
  enum class Kind {
    error,
    checkingForUpdate,
    updateAvailable,
    updateNotAvailable,
    updateDownloaded,
    beforeQuitForUpdate
  };
  Kind kind = Kind::error;
  // Each kind fills only its own fields; the others stay empty.
  QString version = {};  // the newest version of the feed (updateAvailable)
  QString message = {};  // what went wrong (error)
  QString notes = {};    // the new version's release notes, plain text (updateAvailable)
  QUrl link = {};        // where to read about and fetch it (updateAvailable)
};

class Updater : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual void setFeedUrl(const QUrl& url) = 0;
  // Checks on this schedule from now on; zero stops the scheduled checks.
  virtual void setCheckInterval(std::chrono::seconds interval) = 0;
  // Starts one check without waiting for it; its outcome arrives as events.
  virtual void checkInBackground() = 0;

 Q_SIGNALS:
  void updateEvent(const UpdateEvent& event);
};

// The newest entry of an appcast feed.
struct AppcastItem {
  QString version;
  QString title;
  QUrl downloadUrl;
  // The item's description as plain text, and its release notes page.
  QString notes;
  QUrl notesUrl;
};
// Reads the feed's items; nothing when it holds none; throws
// std::runtime_error when the text is not a readable feed.
std::optional<AppcastItem> newestAppcastItem(const QByteArray& xml);

// Compares dotted versions part by part, numbers as numbers: <0, 0, >0.
int compareVersions(const QString& a, const QString& b);

// Fetches the feed and compares its newest version with the running one.
class FeedUpdater final : public Updater {
  Q_OBJECT

 public:
  explicit FeedUpdater(QString currentVersion, QObject* parent = nullptr);
  ~FeedUpdater() override;

  void setFeedUrl(const QUrl& url) override;
  void setCheckInterval(std::chrono::seconds interval) override;
  void checkInBackground() override;

  bool isChecking() const { return checking_; }

 private:
  void finishCheck(const QByteArray& body, const QString& failure);

  QString currentVersion_;
  QUrl feedUrl_;
  QNetworkAccessManager* network_;
  QTimer* schedule_;
  bool checking_ = false;
};

// Switches on the update checks of the current user on Windows (registry
// value "CheckForUpdates" = "1" under SOFTWARE\Orvell\<name>\WinSparkle).
// False when it could not be written; elsewhere there is nothing to write.
bool setUpdateRegistryKey(const QString& applicationName);

using UpdateNotifier = std::function<void(const UpdateEvent& event)>;

// The reaction to update events: the process ends at once when an update is
// about to be installed; an available update is shown to the user through
// `notify`; every other event is only logged.
void handleUpdateEvent(const UpdateEvent& event, const std::function<void()>& quit, const UpdateNotifier& notify = {});

// Sets up the updater at start: the event handler, then, when a feed address
// is configured, registry value (a failure is ignored), feed, hourly checks
// and a first check 2 s later.
void startUpdater(Updater& updater, const QString& applicationName, const QUrl& feedUrl, UpdateNotifier notify = {});

}  // namespace veltrix
