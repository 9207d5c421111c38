#pragma once
// A nested page stack whose pages slide in from the right and out again,
// for stacks inside a page (the settings pages, the notes drawer). Only the
// top page shows once it has slid in: the pages beneath are hidden, so Tab
// and screen readers never reach them, and shown again as it slides out.

#include <QList>
#include <QPointer>
#include <QWidget>

class QPropertyAnimation;

namespace veltrix {

class SlideRightRoute : public QWidget {
  Q_OBJECT

 public:
  explicit SlideRightRoute(QWidget* root, QWidget* parent = nullptr);

  // Slides the page in from one full width to the right.
  void push(QWidget* page);
  // Slides the top page out to the right and deletes it at the end (or, with
  // `deletePage` false, hides it and leaves it to the caller); the root stays.
  bool pop(bool deletePage = true);
  QWidget* currentPage() const;
  int depth() const { return static_cast<int>(pages_.size()); }
  bool isAnimating() const;

  static constexpr int kTransitionMs = 300;

 Q_SIGNALS:
  void popped();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Hides the page the top one covers, handing the top one any focus it held.
  void cover(QWidget* beneath, QWidget* top);

  QList<QPointer<QWidget>> pages_;
  QPointer<QPropertyAnimation> running_;
};

}  // namespace veltrix
