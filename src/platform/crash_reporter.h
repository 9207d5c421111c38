#pragma once
// Crash reports: errors that nobody caught are sent to the crash-report
// service, named with the signed-in user, except network failures and a full
// disk. Off
// unless a report address is configured.

#include <QObject>
#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <optional>

class QNetworkAccessManager;

namespace veltrix {

struct CrashUser {
  QString id;
  QString email;
  bool operator==(const CrashUser&) const = default;
};

struct CrashReporterOptions {
  // The service's address form: scheme://publicKey@host[:port]/[path/]projectId
  QString address;
  QString release;
  // True for errors that are network failures; those are never sent.
  std::function<bool(std::exception_ptr)> isNetworkFailure;
};

// The event filter: false (drop) for network failures and a full disk; a filter that itself
// fails lets the event through.
bool shouldSendError(std::exception_ptr error, const std::function<bool(std::exception_ptr)>& isNetworkFailure);

class CrashReporter : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  // Starts reporting and then runs the start callback (also when reporting is off).
  virtual void start(CrashReporterOptions options, std::function<void()> onStarted) = 0;
  // The user named in later reports; nothing while nobody is signed in.
  virtual void setUser(std::optional<CrashUser> user) = 0;
  // Reports an error (subject to the filter).
  virtual void capture(std::exception_ptr error) = 0;
  virtual bool isEnabled() const = 0;
};

// Where the service takes events for a report address; nothing when the
// address is not one.
struct CrashReportEndpoint {
  QUrl envelopeUrl;
  QString publicKey;
};
std::optional<CrashReportEndpoint> parseCrashReportAddress(const QString& address);

// Sends each report as one event envelope over HTTPS, and installs itself as
// the handler of errors that no caller awaited.
class HttpCrashReporter final : public CrashReporter {
  Q_OBJECT

 public:
  explicit HttpCrashReporter(QObject* parent = nullptr);
  ~HttpCrashReporter() override;

  void start(CrashReporterOptions options, std::function<void()> onStarted) override;
  void setUser(std::optional<CrashUser> user) override;
  void capture(std::exception_ptr error) override;
  bool isEnabled() const override { return endpoint_.has_value(); }

  const std::optional<CrashUser>& user() const { return user_; }

 Q_SIGNALS:
  // After the service answered an event (or the sending failed).
  void reportSent(bool delivered);
  // After an event was dropped by the filter.
  void reportDropped();

 private:
  CrashReporterOptions options_;
  std::optional<CrashReportEndpoint> endpoint_;
  std::optional<CrashUser> user_;
  QNetworkAccessManager* network_;
};

// Records what it is given (tests).
class RecordingCrashReporter final : public CrashReporter {
  Q_OBJECT

 public:
  using CrashReporter::CrashReporter;
  void start(CrashReporterOptions options, std::function<void()> onStarted) override {
    options_ = std::move(options);
    started = true;
    if (onStarted) onStarted();
  }
  void setUser(std::optional<CrashUser> next) override { user = std::move(next); }
  void capture(std::exception_ptr error) override {
    if (shouldSendError(error, options_.isNetworkFailure)) ++captured;
  }
  bool isEnabled() const override { return started; }

  bool started = false;
  int captured = 0;
  std::optional<CrashUser> user;

 private:
  CrashReporterOptions options_;
};

}  // namespace veltrix
