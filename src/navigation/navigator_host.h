#pragma once
// Shows the page list of the route stack. The history keys work anywhere on
// the page: Alt+Left, the back key and the mouse's back button step back
// (never closing the window), Alt+Right and the forward ones step forward;
// Ctrl+F puts the focus in the search field. A page that opens has the
// keyboard: where it put it as it showed, else on its first input, else,
// as a session starts, on the frame's search field, or, opened by an action
// on the page before (a dialog's save, a row opened, Back), on its first
// control. A page the user comes back to (Back, Forward) has it on the
// control it was left from (the one that opened the next page), else on the
// list that control was in, before all that.

#include <QPointer>
#include <QWidget>

#include <memory>

#include "core/observable.h"
#include "widgets/keyboard.h"

class QKeyEvent;
class QStackedLayout;

namespace veltrix {

class NavigationService;
struct LeRouteState;

class NavigatorHost : public QWidget {
  Q_OBJECT

 public:
  explicit NavigatorHost(QWidget* parent = nullptr);
  // Made and attached at once.
  explicit NavigatorHost(NavigationService& navigation, QWidget* parent = nullptr);
  ~NavigatorHost() override;
  // Shows the pages of `navigation` (which builds its pages as children of
  // this host, from now on), instead of those of the route stack before it.
  void attach(NavigationService& navigation);
  QWidget* currentPage() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Lets go of the route stack shown, if it still lasts.
  void detach();
  // The route stack shown, while it lasts.
  NavigationService* navigation() const;
  void showPages();
  // Whether the page stands in the desktop frame (the sign-in page does not).
  static bool framed(const QWidget* page);
  // Whether the keys are in one of the dialogs `panels` over this window.
  bool keysInDialogOf(const QList<QWidget*>& panels) const;
  void focusShownPage(PageOpening opening);
  // Places the focus on the page shown, unless the page placed it itself;
  // false while the page, opened by an action, is still loading and has no
  // control to take it yet.
  bool lookForFocus(QWidget* page, PageOpening opening);
  // Notes where the keyboard is on the page being left, in its entry.
  void markFocus(LeRouteState& leaving);
  bool returnToMark();
  // True when the key was one of the history or search keys.
  bool handleKey(const QKeyEvent* key);

  // Held while its life lasts: the window may outlive it at shut-down.
  NavigationService* navigation_ = nullptr;
  std::weak_ptr<const void> navigationLife_;
  Subscription pagesWatch_;
  QStackedLayout* stack_;
  QPointer<QWidget> shown_;
};

}  // namespace veltrix
