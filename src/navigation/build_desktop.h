#pragma once
// The desktop frame of signed-in pages: an app bar with back and forward
// arrows, the search field, the upload status and the user button, and on
// the left the navigation rail with its menu button and the application
// version; the page fills the rest.

#include <QPointer>
#include <QToolButton>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;

namespace veltrix {

class NavRail;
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
  void resizeEvent(QResizeEvent* event) override;

 private:
  QFrame* buildAppBar();
  void buildArrows(QHBoxLayout* bar, QWidget* appBar);
  void buildActions(QHBoxLayout* bar, QWidget* appBar);
  QWidget* buildRailColumn(QWidget* body);
  void bindController();
  void updateArrows();
  void updateRailChrome();

  bool attached_ = false;
  bool phone_ = false;
  QPointer<QWidget> page_;
  QToolButton* back_ = nullptr;
  QToolButton* forward_ = nullptr;
  QWidget* titleSlot_ = nullptr;
  QWidget* actionSlot_ = nullptr;
  NavRail* rail_ = nullptr;
  QToolButton* menu_ = nullptr;
  QLabel* version_ = nullptr;
  RailStatusLine* status_ = nullptr;
  QWidget* railColumn_ = nullptr;
};

}  // namespace veltrix
