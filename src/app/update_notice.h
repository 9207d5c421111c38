#pragma once
// The window that tells the user a newer version is out: the version, its
// release notes and a link to its page. The client never downloads or
// installs anything itself; the link opens in the system browser.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace veltrix {

struct UpdateEvent;

class UpdateNotice : public QDialog {
  Q_OBJECT

 public:
  UpdateNotice(const UpdateEvent& event, const QString& currentVersion, QWidget* parent = nullptr);

  QLabel* headline() const { return headline_; }
  QPlainTextEdit* notes() const { return notes_; }
  QPushButton* linkButton() const { return link_; }

 private:
  void buildText(const UpdateEvent& event, const QString& currentVersion);
  void buildButtons(const UpdateEvent& event);

  QLabel* headline_ = nullptr;
  QPlainTextEdit* notes_ = nullptr;
  QPushButton* link_ = nullptr;
};

// Shows the notice over the main window, replacing one already open.
UpdateNotice* showUpdateNotice(const UpdateEvent& event);

}  // namespace veltrix
