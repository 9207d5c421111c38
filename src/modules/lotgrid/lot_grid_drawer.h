#pragma once
// The host of a lot's notes drawer on the grid page: a panel that slides in
// from the right edge over the page (600 wide, or the window's width when it
// is narrower) above a shade that closes it on a click: a blurred, tinted
// copy of the page. Selecting a lot
// queues its attachment downloads and shows the lot's notes drawer; both
// through its controller, which the page's controller gives.

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QPropertyAnimation;

namespace veltrix {

class LotGridDrawerController;
class NotesDrawer;

class LotGridDrawer : public QWidget {
  Q_OBJECT
 public:
  LotGridDrawer(std::shared_ptr<LotGridDrawerController> controller, QWidget* page);
  ~LotGridDrawer() override;

  static constexpr int kNotesWidth = 600;
  static constexpr int kSlideMs = 300;
  static int getNotesWidth(int windowWidth) { return windowWidth >= kNotesWidth ? kNotesWidth : windowWidth; }

  // Opens the drawer for a lot (its external id and identifier). A new look
  // builds the page again: a drawer open at that moment opens again at once
  // on the rebuilt page.
  void open(const QString& lotId, const QString& title);
  void close();
  bool isOpen() const { return open_; }
  const std::optional<QString>& selectedLot() const { return selected_; }
  QWidget* panel() const { return panel_; }
  // The open lot's notes, none while closed.
  NotesDrawer* notes() const { return notes_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place(bool animated);
  void openOn(const QString& lotId, const QString& title, bool animated);

  std::shared_ptr<LotGridDrawerController> controller_;
  QWidget* page_;
  QWidget* panel_;
  NotesDrawer* notes_ = nullptr;
  QPropertyAnimation* slide_;
  QPixmap behind_;
  bool open_ = false;
  std::optional<QString> selected_;
  QString title_;
  QPointer<QWidget> opener_;
};

}  // namespace veltrix
