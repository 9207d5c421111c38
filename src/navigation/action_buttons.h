#pragma once
// The user button of the app bar: its menu shows the user, switches the
// look, opens the settings and signs out.

#include <QPointer>
#include <QToolButton>

class QFrame;
class QVBoxLayout;

namespace veltrix {

// The first letters of the first and last name (an empty name gives nothing).
QString userInitials(const QString& firstName, const QString& lastName);
// The user name with its first letter upper-case and the rest lower-case.
QString menuUserName(const QString& username);

class ActionButtons : public QToolButton {
  Q_OBJECT

 public:
  explicit ActionButtons(QWidget* parent = nullptr);
  // Opens the menu under the button and returns it.
  QWidget* openMenu();

 private:
  void buildUserLine(QFrame* menu, QVBoxLayout* list);
  void buildLightModeRow(QFrame* menu, QVBoxLayout* list);
  void buildEntries(QFrame* menu, QVBoxLayout* list);

  QPointer<QWidget> menu_;
};

}  // namespace veltrix
