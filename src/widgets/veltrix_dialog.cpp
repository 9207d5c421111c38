#include "widgets/veltrix_dialog.h"
#include "widgets/scroll_behavior.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include <qcoro/qcorosignal.h>

#include "widgets/colors.h"
#include "widgets/keyboard.h"
#include "widgets/screen.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

// The least room between a dialog and its window's edges.
constexpr int kWindowMargin = 16;

// Survives the overlay, so the awaiting side always hears of the close.
class DialogOutcome : public QObject {
  Q_OBJECT

 public:
  void finish(std::optional<QVariant> value) {
    if (done_) return;
    done_ = true;
    value_ = std::move(value);
    Q_EMIT finished();
  }
  bool isDone() const { return done_; }
  const std::optional<QVariant>& value() const { return value_; }

 Q_SIGNALS:
  void finished();

 private:
  bool done_ = false;
  std::optional<QVariant> value_;
};

class DialogOverlay;
QList<QPointer<DialogOverlay>>& openOverlays() {
  static QList<QPointer<DialogOverlay>> overlays;
  return overlays;
}

// The widget an event to `object` is aimed at: the object itself, or the
// widget that owns a shortcut or an action.
QWidget* widgetOf(QObject* object) {
  for (; object; object = object->parent()) {
    if (auto* widget = qobject_cast<QWidget*>(object)) return widget;
  }
  return nullptr;
}

// The control a popup window serves: its parent (a drop-down's list, a
// menu) or, for a completer's list, which has none, the field it proxies.
QWidget* popupOwner(const QWidget* popup) {
  return popup->parentWidget() ? popup->parentWidget() : popup->focusProxy();
}

// Where a widget lives once popups are traced back to the controls that
// opened them: a widget of an ordinary window.
QWidget* anchorOf(QWidget* widget) {
  // A popup opened from a popup opened from ... ends in an ordinary window.
  constexpr int kDeepestPopups = 16;
  for (int depth = 0; widget && depth < kDeepestPopups; ++depth) {
    if (widget->window()->windowType() != Qt::Popup) return widget;
    widget = popupOwner(widget->window());
  }
  return nullptr;
}

// Covers the whole window with the barrier and keeps input inside the panel.
// Keys for the dialog's own controls and for the popups they open pass;
// keys a control leaves unhandled stop at the barrier, so they never reach
// the page below; keys aimed at the page below go to the dialog instead.
// Tab and Shift+Tab go round the dialog's controls. When the dialog closes
// the focus goes back to the control that opened it.
class DialogOverlay : public QWidget {
 public:
  DialogOverlay(QWidget* window, QWidget* panel, DialogOutcome* outcome)
      : QWidget(window), panel_(panel), outcome_(outcome) {
    setAccessibleName(QStringLiteral("Dismiss"));
    setAttribute(Qt::WA_NoSystemBackground);
    // The layer takes the keys only when the program gives them (a dialog
    // without controls): a click on a part of the panel that takes no focus
    // (a chip's ×, a label) would hand them, by Qt's search up the parents,
    // to this unseen layer, where what the user types next goes nowhere.
    setFocusPolicy(Qt::NoFocus);
    installFocusStaysOnPage();
    rememberOpener();
    panel_->setParent(this);
    panel_->installEventFilter(this);
    window->installEventFilter(this);
    qApp->installEventFilter(this);
    openOverlays().append(this);
    setGeometry(window->rect());
    raise();
    show();
    panel_->show();
    placePanel();
    focusPanel();
  }

  ~DialogOverlay() override {
    openOverlays().removeAll(this);
    if (outcome_) outcome_->finish(std::nullopt);
  }

  QWidget* panel() const { return panel_; }

  void closeWith(std::optional<QVariant> value) {
    if (closing_) return;
    closing_ = true;
    openOverlays().removeAll(this);
    // Before hiding: the window would hand the focus to its first control.
    restoreFocus();
    hide();
    if (outcome_) outcome_->finish(std::move(value));
    deleteLater();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), material::black54());
  }

  void mousePressEvent(QMouseEvent* event) override {
    if (!panel_->geometry().contains(event->position().toPoint())) closeWith(std::nullopt);
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) closeWith(std::nullopt);
    // A key the dialog's controls left goes no further: the page is not its place.
    event->accept();
  }

  void keyReleaseEvent(QKeyEvent* event) override { event->accept(); }

  bool focusNextPrevChild(bool next) override {
    QWidget* from = QApplication::focusWidget();
    if (!from || !isAncestorOf(from)) from = panel_;
    for (QWidget* widget = step(from, next); widget && widget != from; widget = step(widget, next)) {
      if (takesTab(widget)) {
        widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
      }
    }
    return true;
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // A body that shows or hides parts grows or shrinks its dialog.
    if (watched == panel_ && event->type() == QEvent::LayoutRequest) {
      placePanel();
      return false;
    }
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
      setGeometry(parentWidget()->rect());
      placePanel();
      return false;
    }
    if (closing_ || openOverlays().isEmpty() || openOverlays().last() != this) return false;
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::Shortcut: {
        if (!meantForPageBelow(watched)) return false;
        // Keys meant for the page below go to the dialog instead.
        if (event->type() == QEvent::KeyPress) {
          focusPanel();
          if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) closeWith(std::nullopt);
        }
        return true;
      }
      default:
        return false;
    }
  }

 private:
  // True for a widget of this window outside the dialog, or a popup one of
  // them opened; the dialog's own popups and other windows (a file
  // chooser) keep their keys.
  bool meantForPageBelow(QObject* watched) const {
    QWidget* target = widgetOf(watched);
    if (!target) return false;
    QWidget* anchor = anchorOf(target);
    if (!anchor) return false;
    if (anchor == this || isAncestorOf(anchor)) return false;
    return anchor->window() == window();
  }

  static QWidget* step(QWidget* widget, bool next) {
    return next ? widget->nextInFocusChain() : widget->previousInFocusChain();
  }

  bool takesTab(QWidget* widget) const {
    return widget != panel_ && panel_->isAncestorOf(widget) && firstFocusable(widget) == widget;
  }

  void placePanel() {
    panel_->adjustSize();
    const QSize room = this->size() - QSize(2 * kWindowMargin, 2 * kWindowMargin);
    QSize size = panel_->sizeHint().expandedTo(panel_->minimumSize());
    size.setWidth(std::min(size.width(), room.width()));
    // Wrapped text needs its height at the width the panel gets.
    if (panel_->hasHeightForWidth()) size.setHeight(std::max(size.height(), panel_->heightForWidth(size.width())));
    size = size.boundedTo(room);
    panel_->resize(size);
    panel_->move((width() - size.width()) / 2, (height() - size.height()) / 2);
  }

  void focusPanel() {
    QWidget* first = nullptr;
    for (QWidget* widget = panel_->nextInFocusChain(); widget && widget != panel_;
         widget = widget->nextInFocusChain()) {
      if (takesTab(widget)) {
        first = widget;
        break;
      }
    }
    if (first) {
      first->setFocus(Qt::OtherFocusReason);
    } else {
      setFocus(Qt::OtherFocusReason);
    }
  }

  // The control that has the focus as the dialog opens: where the focus goes back to.
  void rememberOpener() {
    if (QWidget* focused = QApplication::focusWidget()) opener_ = focusPlaceOf(focused);
  }

  void restoreFocus() {
    // Only the dialog's own focus is given back; a page that took it keeps
    // it, and keys the program took off for the page to come stay off
    // (takeFocusOff). The window's focus, since it may be in the background.
    QWidget* focused = window()->focusWidget();
    if (!focused || (focused != this && !isAncestorOf(focused))) return;
    // Gone or out of reach: the control built in its stead, or the nearest one left.
    QWidget* target = controlNearest(opener_, this);
    if (!target) target = firstFocusable(window(), this);
    if (target) placeFocus(target);
  }

  QWidget* panel_;
  QPointer<DialogOutcome> outcome_;
  FocusPlace opener_;
  bool closing_ = false;
};

DialogOverlay* overlayOf(QWidget* inside) {
  for (QWidget* widget = inside; widget; widget = widget->parentWidget()) {
    if (auto* overlay = dynamic_cast<DialogOverlay*>(widget)) return overlay;
  }
  return nullptr;
}

// A dialog body that scrolls only once it outgrows the window: it asks for
// the body's whole height, asked again whenever the body's parts change (a
// list that loads, a section that opens), so the dialog grows with them.
class DialogBodyScroll : public QScrollArea {
 public:
  explicit DialogBodyScroll(QWidget* parent) : QScrollArea(parent) {}

  void watchBody(QWidget* body) {
    setWidget(body);
    body->installEventFilter(this);
  }

  QSize sizeHint() const override {
    if (!widget()) return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    return widget()->sizeHint().expandedTo(widget()->minimumSizeHint()) + QSize(frame, frame);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
  }
};

// Holds a dialog's body at its chosen width, or narrower in a window too
// narrow for it: a fixed width would reach out of the dialog on a phone.
class DialogBodyBox : public QWidget {
 public:
  DialogBodyBox(QWidget* body, int width, QWidget* parent) : QWidget(parent), width_(width) {
    setObjectName(QStringLiteral("dialogBodyBox"));
    auto* holder = new QHBoxLayout(this);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addWidget(body);
    setMaximumWidth(width);
    body->setMaximumWidth(width);
  }

  QSize sizeHint() const override { return {width_, QWidget::sizeHint().height()}; }
  QSize minimumSizeHint() const override {
    const QSize least = QWidget::minimumSizeHint();
    return {std::min(least.width(), width_), least.height()};
  }

 private:
  int width_;
};

// A body's own least width is the width it asks for, not a floor: held as
// a floor it would reach out of the dialog in a narrower window.
QWidget* boxedBody(QWidget* body, int bodyWidth, QWidget* panel) {
  const int asked = body->minimumWidth();
  body->setMinimumWidth(0);
  const int width = std::max(bodyWidth, asked);
  return width > 0 ? new DialogBodyBox(body, width, panel) : body;
}

QWidget* hostWindow(QWidget* context) {
  if (context) return context->window();
  if (QWidget* root = rootWindow()) return root->window();
  return nullptr;
}

}  // namespace

QWidget* buildDialogPanel(const QString& title, QWidget* body, const QList<QWidget*>& actions,
                          const DialogStyle& style) {
  auto* panel = new QFrame;
  panel->setObjectName(QStringLiteral("veltrixDialog"));
  // A caller's own colour stays put across looks; the theme's follow them.
  if (style.background.isValid()) {
    panel->setStyleSheet(QStringLiteral("QFrame#veltrixDialog { background: %1; }").arg(cssColor(style.background)));
  }
  setStyleState(panel, "canvas", style.canvasBackground);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 12);
  column->setSpacing(12);

  auto* titleLabel = new QLabel(title, panel);
  titleLabel->setObjectName(QStringLiteral("dialogTitle"));
  titleLabel->setAlignment(Qt::AlignCenter);
  QFont font = titleLabel->font();
  font.setPixelSize(18);
  font.setBold(true);
  titleLabel->setFont(font);
  column->addWidget(titleLabel);

  if (body) {
    if (style.minBodyHeight > 0) body->setMinimumHeight(style.minBodyHeight);
    if (style.scrollBody) {
      if (style.bodyWidth > 0) body->setFixedWidth(style.bodyWidth);
      auto* scroll = new DialogBodyScroll(panel);
      scroll->setObjectName(QStringLiteral("dialogBodyScroll"));
      setUpContentScroll(scroll);
      scroll->watchBody(body);
      scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      if (style.bodyWidth > 0) scroll->setFixedWidth(style.bodyWidth);
      scroll->setMinimumHeight(std::max(style.minBodyHeight, std::min(body->sizeHint().height(), 600)));
      column->addWidget(scroll, 1);
    } else {
      auto* holder = new QHBoxLayout;
      holder->setContentsMargins(16, 0, 16, 0);
      holder->addWidget(boxedBody(body, style.bodyWidth, panel));
      column->addLayout(holder);
    }
  }

  auto* actionRow = new QHBoxLayout;
  actionRow->setContentsMargins(16, 0, 16, 0);
  // Actions stand at the right end, unless one asks for the whole row.
  const auto expands = [](QWidget* action) {
    return action && (action->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag);
  };
  if (std::none_of(actions.begin(), actions.end(), expands)) actionRow->addStretch(1);
  for (QWidget* action : actions) {
    if (action) actionRow->addWidget(action, expands(action) ? 1 : 0);
  }
  column->addLayout(actionRow);
  return panel;
}

QCoro::Task<std::optional<QVariant>> showDialogPanel(QWidget* panel, QWidget* host) {
  QWidget* window = hostWindow(host);
  if (!window) {
    delete panel;
    throw std::logic_error("no window to show the dialog in");
  }
  auto outcome = std::make_unique<DialogOutcome>();
  new DialogOverlay(window, panel, outcome.get());
  if (!outcome->isDone()) {
    auto finished = qCoro(outcome.get(), &DialogOutcome::finished);
    co_await std::move(finished);
  }
  co_return outcome->value();
}

bool closeDialog(QWidget* inside, const QVariant& value) {
  DialogOverlay* overlay = overlayOf(inside);
  if (!overlay) return false;
  overlay->closeWith(value);
  return true;
}

bool dismissDialog(QWidget* inside) {
  DialogOverlay* overlay = overlayOf(inside);
  if (!overlay) return false;
  overlay->closeWith(std::nullopt);
  return true;
}

QList<QWidget*> openDialogPanels() {
  QList<QWidget*> panels;
  for (const auto& overlay : openOverlays()) {
    if (overlay) panels.append(overlay->panel());
  }
  return panels;
}

QCoro::Task<std::optional<QVariant>> veltrixDialogValue(QList<QWidget*> actions, QWidget* body, QString title) {
  QWidget* panel = buildDialogPanel(title, body, actions, {});
  auto showing = showDialogPanel(panel, nullptr);
  co_return co_await std::move(showing);
}

QCoro::Task<> customModal(QWidget* action, QWidget* body, QString title) {
  DialogStyle style;
  style.bodyWidth = 425;
  QWidget* panel = buildDialogPanel(title, body, {action}, style);
  auto showing = showDialogPanel(panel, nullptr);
  co_await std::move(showing);
}

DynamicModal::DynamicModal(QWidget* context, QString title, QWidget* body, QWidget* action, double width,
                           double minHeight)
    : context_(context), title_(std::move(title)), body_(body), action_(action), width_(width), minHeight_(minHeight) {}

QCoro::Task<> DynamicModal::customModal() {
  DialogStyle style;
  style.canvasBackground = true;
  // A window narrower than the asked width (a phone) gets a dialog that fits it.
  const QWidget* window = hostWindow(context_);
  const int room = window ? window->width() - 2 * kWindowMargin : static_cast<int>(width_);
  style.bodyWidth = std::min(static_cast<int>(width_), room);
  style.minBodyHeight = static_cast<int>(minHeight_);
  style.scrollBody = true;
  QWidget* panel = buildDialogPanel(title_, body_, {action_}, style);
  auto showing = showDialogPanel(panel, context_);
  co_await std::move(showing);
}

}  // namespace veltrix

#include "veltrix_dialog.moc"
