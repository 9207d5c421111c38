#include "navigation/navigator_host.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShowEvent>
#include <QStackedLayout>
#include <QTimer>

#include <algorithm>

#include "controllers/navigation_service.h"
#include "navigation/focus_mark.h"
#include "widgets/keyboard.h"
#include "widgets/popover.h"
#include "widgets/section_placeholders.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {

NavigatorHost::NavigatorHost(QWidget* parent) : QWidget(parent), stack_(new QStackedLayout(this)) {
  stack_->setContentsMargins(0, 0, 0, 0);
  qApp->installEventFilter(this);
  installFocusStaysOnPage();
}

NavigatorHost::NavigatorHost(NavigationService& navigation, QWidget* parent) : NavigatorHost(parent) {
  attach(navigation);
}

NavigatorHost::~NavigatorHost() { detach(); }

void NavigatorHost::attach(NavigationService& navigation) {
  detach();
  navigation_ = &navigation;
  navigationLife_ = navigation.life();
  navigation.setPageParent(this);
  pagesWatch_ = navigation.pagesChanged.watch([this](const bool&) { showPages(); });
  navigation.onLeaving = [this](LeRouteState& leaving) { markFocus(leaving); };
  showPages();
}

void NavigatorHost::detach() {
  pagesWatch_ = {};
  if (navigation_ && !navigationLife_.expired()) {
    navigation_->onLeaving = nullptr;
    navigation_->setPageParent(nullptr);
  }
  navigation_ = nullptr;
}

NavigationService* NavigatorHost::navigation() const { return navigationLife_.expired() ? nullptr : navigation_; }

namespace {
// The entry state's key of where the keyboard was when the page was left.
const QString kFocusMarkKey = QStringLiteral("focusMark");
}  // namespace

void NavigatorHost::markFocus(LeRouteState& leaving) {
  const QVariantMap mark = focusMarkOf(shown_, QApplication::focusWidget());
  if (mark.isEmpty()) {
    leaving.state.remove(kFocusMarkKey);
  } else {
    leaving.state[kFocusMarkKey] = mark;
  }
}

bool NavigatorHost::returnToMark() {
  if (!navigation()) return false;
  const LeRouteState* entry = navigation()->currentEntry();
  return entry && returnFocusTo(shown_, entry->state.value(kFocusMarkKey).toMap());
}

QWidget* NavigatorHost::currentPage() const { return shown_; }

void NavigatorHost::showPages() {
  QWidget* next = !navigation() || navigation()->pages().isEmpty() ? nullptr : navigation()->pages().front();
  if (next == shown_) return;
  // A dialog belongs to the page it was opened on and goes with it; so does
  // a popover the page laid over the window, whose controls reach the page.
  if (shown_) {
    const QList<QWidget*> panels = openDialogPanels();
    // Keys in such a dialog (its save opened the next page) go straight to
    // the next page: off meanwhile, not back to the dialog's opener on the
    // page that goes, nor where Qt would hand them as it hides.
    if (next && keysInDialogOf(panels)) takeFocusOff();
    for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
      if ((*it)->window() == window()) dismissDialog(*it);
    }
    for (Popover* popover : window()->findChildren<Popover*>()) popover->close();
  }
  if (next) {
    if (stack_->indexOf(next) < 0) stack_->addWidget(next);
    stack_->setCurrentWidget(next);
    next->show();
  }
  // A page follows a page of the frame when the user acted on that one; the
  // first page of a session follows none, or the sign-in page.
  const PageOpening opening = shown_ && framed(shown_) ? PageOpening::byAction : PageOpening::sessionStart;
  if (shown_ && shown_ != next) stack_->removeWidget(shown_);
  shown_ = next;
  if (next) focusShownPage(opening);
}

bool NavigatorHost::keysInDialogOf(const QList<QWidget*>& panels) const {
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->window() != window()) return false;
  return std::any_of(panels.begin(), panels.end(), [focus](QWidget* panel) {
    // The layer the panel stands on takes the keys of a dialog without controls.
    QWidget* layer = panel->parentWidget() ? panel->parentWidget() : panel;
    return layer == focus || layer->isAncestorOf(focus);
  });
}

bool NavigatorHost::framed(const QWidget* page) {
  for (const QWidget* part : page->findChildren<QWidget*>()) {
    if (part->property(kFrameChromeProperty).toBool()) return true;
  }
  return false;
}

void NavigatorHost::focusShownPage(PageOpening opening) {
  // Keyboard first: a page opens with the keyboard where its user starts,
  // never nowhere (the page before took the focus with it): its first
  // input at once; lacking one, looked at a turn later, so that what the
  // page or a dialog opened on it placed as it showed keeps the focus. A
  // page come back to has it where the user left it, first of all.
  if (returnToMark() || focusFirstInput(shown_)) return;
  QTimer::singleShot(0, this, [this, page = QPointer<QWidget>(shown_), opening] {
    // A page opened by an action that is still loading has no control of
    // its own yet, or none it may start on (its Delete shows before its
    // cards): the keyboard waits in the frame meanwhile, and the page is
    // looked at again as its parts show, however long its loading takes.
    if (page && !lookForFocus(page, opening)) {
      lookAgainAsPartsShow(page, [host = QPointer<NavigatorHost>(this), page, opening] {
        return !host || !page || host->lookForFocus(page, opening);
      });
    }
  });
}

bool NavigatorHost::lookForFocus(QWidget* page, PageOpening opening) {
  // Qt, moving the focus off the page that went, may have left it on the
  // frame's Back or rail: that is not a place the page chose.
  const auto placed = [page](QWidget* focus) {
    return focus && focus->isVisible() && !(page->isAncestorOf(focus) && insideFrameChrome(focus, page));
  };
  if (page != shown_ || !page->isVisible()) return true;
  if (placed(QApplication::focusWidget())) return true;
  if (QWidget* chosen = page->focusWidget(); placed(chosen) && chosen->isEnabled()) {
    chosen->setFocus(Qt::OtherFocusReason);
    return true;
  }
  const bool loading = opening == PageOpening::byAction && !firstSafeControl(page);
  // Keys taken off for the page (a dialog's save opened it) wait off while
  // it shows its loading sign, so that they move once, straight onto it.
  if (!loading || (!QApplication::focusWidget() && !showsLoadingSign(page))) focusOpenedPage(page, opening);
  return !loading;
}

void NavigatorHost::showEvent(QShowEvent* event) {
  // The first page may be built before the window shows.
  if (!event->spontaneous() && shown_ && !shown_->focusWidget()) focusShownPage(PageOpening::sessionStart);
  QWidget::showEvent(event);
}

void NavigatorHost::mousePressEvent(QMouseEvent* event) {
  if (!navigation()) {
    QWidget::mousePressEvent(event);
    return;
  }
  if (event->button() == Qt::BackButton) {
    navigation()->back();
    return;
  }
  if (event->button() == Qt::ForwardButton) {
    navigation()->forward();
    return;
  }
  QWidget::mousePressEvent(event);
}

void NavigatorHost::keyPressEvent(QKeyEvent* event) {
  if (handleKey(event)) return;
  QWidget::keyPressEvent(event);
}

bool NavigatorHost::handleKey(const QKeyEvent* key) {
  if (!navigation()) return false;
  const auto modifiers = key->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
  if ((modifiers == Qt::AltModifier && key->key() == Qt::Key_Left) || key->key() == Qt::Key_Back) {
    navigation()->back();
    return true;
  }
  if ((modifiers == Qt::AltModifier && key->key() == Qt::Key_Right) || key->key() == Qt::Key_Forward) {
    navigation()->forward();
    return true;
  }
  if (key->matches(QKeySequence::Find)) {
    // The search field of the desktop frame, where there is one.
    auto* field = shown_ ? shown_->findChild<QLineEdit*>(QStringLiteral("searchField")) : nullptr;
    if (!field || !field->isVisible()) return false;
    field->setFocus(Qt::ShortcutFocusReason);
    field->selectAll();
    return true;
  }
  return false;
}

bool NavigatorHost::eventFilter(QObject* watched, QEvent* event) {
  // History and search keys work wherever the focus is on the page, but not
  // inside dialogs and popups, which have keys of their own.
  if (event->type() == QEvent::KeyPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && (widget == this || isAncestorOf(widget)) && handleKey(static_cast<QKeyEvent*>(event))) return true;
  }
  // The mouse's back and forward buttons work anywhere on the page.
  if (event->type() == QEvent::MouseButtonPress) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const auto button = static_cast<QMouseEvent*>(event)->button();
    if (navigation() && widget && (button == Qt::BackButton || button == Qt::ForwardButton) && isAncestorOf(widget)) {
      if (button == Qt::BackButton) {
        navigation()->back();
      } else {
        navigation()->forward();
      }
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace veltrix
