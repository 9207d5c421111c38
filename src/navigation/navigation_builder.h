#pragma once
// The desktop frame of signed-in pages: an app bar with back and forward
// arrows, and on the left the navigation rail with its menu button and the
// application version; the page fills the rest.

#include <QColor>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class QLabel;

namespace veltrix {

class NavigationController;

// The rail of destinations; rebuilt when the route, the extended state or
// the crawler count changes.
class NavRail : public QWidget {
  Q_OBJECT

 public:
  explicit NavRail(NavigationController& controller, QWidget* parent = nullptr);
  void rebuild();
  // The destination buttons, in rail order.
  QList<QToolButton*> destinationButtons() const { return buttons_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool attached_ = false;
  NavigationController& controller_;
  QVBoxLayout* column_;
  QList<QToolButton*> buttons_;
};

class ProgressSpinner;
class RailStatusLine;

class BuildDesktop : public QWidget {
  Q_OBJECT

 public:
  explicit BuildDesktop(QWidget* page, QWidget* parent = nullptr);

  QToolButton* backButton() const { return back_; }
  QToolButton* forwardButton() const { return forward_; }
  NavRail* rail() const { return rail_; }
  QWidget* page() const { return page_; }
  // Where the search field goes in the app bar.
  QWidget* titleSlot() const { return titleSlot_; }
  // Where the app bar's actions go.
  QWidget* actionSlot() const { return actionSlot_; }
  RailStatusLine* statusLine() const { return status_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool attached_ = false;
  void updateArrows();
  void updateRailChrome();

  QPointer<QWidget> page_;
  QToolButton* back_;
  QToolButton* forward_;
  QWidget* titleSlot_;
  QWidget* actionSlot_;
  NavRail* rail_;
  QToolButton* menu_;
  QLabel* version_;
  RailStatusLine* status_;
  QWidget* railColumn_;
};

// The crawler badge: the count in a small red box.
QLabel* crawlerBadge(int count, QWidget* parent = nullptr);

// The first letters of the first and last name (an empty name gives nothing).
QString userInitials(const QString& firstName, const QString& lastName);
// The user name with its first letter upper-case and the rest lower-case.
QString menuUserName(const QString& username);

// The user button of the app bar: its menu shows the user, switches the
// look, opens the settings and signs out.
class ActionButtons : public QToolButton {
  Q_OBJECT

 public:
  explicit ActionButtons(QWidget* parent = nullptr);
  // Opens the menu under the button and returns it.
  QWidget* openMenu();

 private:
  QPointer<QWidget> menu_;
};

// The rail's status line: download progress while attachments load, or the
// low disk space warning.
class RailStatusLine : public QWidget {
  Q_OBJECT

 public:
  explicit RailStatusLine(QWidget* parent = nullptr);
  // A narrow rail shows only the mark.
  void setTextShown(bool shown);
  QString text() const;
  QColor warningColor() const { return warningColor_; }
  bool showsWarning() const { return warning_; }
  // The progress mark: nothing while indeterminate.
  std::optional<double> progress() const;

 private:
  void refresh();

  ProgressSpinner* spinner_;
  QLabel* icon_;
  QLabel* label_;
  bool warning_ = false;
  QColor warningColor_;
};

}  // namespace veltrix
