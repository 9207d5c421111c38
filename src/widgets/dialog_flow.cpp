#include "widgets/dialog_flow.h"

#include <QApplication>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/async.h"
#include "widgets/colors.h"
#include "widgets/search_choose_field.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {

namespace {

const QString kConfirmName = QStringLiteral("dialogConfirm");
const QString kCancelName = QStringLiteral("dialogCancel");
constexpr int kSpinnerSize = 20;

// The sheet's name for each look of the confirm button.
const char* confirmStyleName(ConfirmStyle style) {
  switch (style) {
    case ConfirmStyle::filled:
      return "filled";
    case ConfirmStyle::removal:
      return "removal";
    case ConfirmStyle::destructive:
      return "destructive";
    case ConfirmStyle::dangerText:
      return "dangerText";
  }
  return "filled";
}

// Whether `watched` is the text of a type-ahead that takes Enter itself now:
// keys typed ahead of its list are the list's.
bool typeAheadTakesEnter(QObject* watched) {
  auto* edit = qobject_cast<QWidget*>(watched);
  auto* field = edit ? qobject_cast<SearchChooseField*>(edit->parentWidget()) : nullptr;
  return field && field->lineEdit() == edit && field->takesEnter();
}

// Enter anywhere in the dialog presses the confirm button while it is enabled.
class EnterPresses : public QObject {
 public:
  EnterPresses(QPushButton* button, QObject* parent) : QObject(parent), button_(button) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const auto key = static_cast<QKeyEvent*>(event)->key();
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && button_ && button_->isEnabled() &&
          !qobject_cast<QPushButton*>(watched) && !typeAheadTakesEnter(watched)) {
        button_->click();
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QPushButton> button_;
};

// Gives a button the focus when it is next enabled, if the focus has
// stayed where it was when this began; once.
class FocusOnceEnabled : public QObject {
 public:
  explicit FocusOnceEnabled(QPushButton* button) : QObject(button), stayedOn_(QApplication::focusWidget()) {
    button->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* button = qobject_cast<QPushButton*>(watched);
    if (button && event->type() == QEvent::EnabledChange && button->isEnabled()) {
      if (stayedOn_ && QApplication::focusWidget() == stayedOn_) button->setFocus(Qt::OtherFocusReason);
      deleteLater();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QPointer<QWidget> stayedOn_;
};

void watchEnterIn(QWidget* root, EnterPresses* filter) {
  root->installEventFilter(filter);
  for (QWidget* child : root->findChildren<QWidget*>()) child->installEventFilter(filter);
}

// A question's answer takes the focus: now when it is enabled, else once
// it is, while the focus is still where the dialog opened it.
void focusTheAnswer(QPushButton* confirm) {
  if (confirm->isEnabled()) {
    confirm->setFocus(Qt::OtherFocusReason);
  } else {
    new FocusOnceEnabled(confirm);
  }
}

}  // namespace

void pressOnEnter(QWidget* root, QPushButton* button) { watchEnterIn(root, new EnterPresses(button, root)); }

QWidget* dialogErrorLine(Observable<QString>& text, QWidget* parent) {
  auto* line = new QLabel(parent);
  line->setObjectName(QStringLiteral("dialogErrorLine"));
  line->setAlignment(Qt::AlignCenter);
  line->setWordWrap(true);
  const auto show = [line](const QString& value) {
    line->setText(value);
    line->setAccessibleName(value);
    line->setVisible(!value.isEmpty());
  };
  show(text.get());
  text.watch(line, show);
  return line;
}

QCoro::Task<> showStandardDialog(StandardDialog dialog, DialogState& state) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (dialog.body) column->addWidget(dialog.body);
  column->addWidget(dialogErrorLine(state.errorText, body));

  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(16, 8, 16, 16);
  if (dialog.actionsAtBothEnds) {
    // The bar spans the dialog, so its stretch parts the two buttons.
    actions->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  } else {
    row->addStretch(1);
  }
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), actions);
  cancel->setObjectName(kCancelName);
  cancel->setAccessibleName(QStringLiteral("Cancel"));
  row->addWidget(cancel);
  if (dialog.actionsAtBothEnds) row->addStretch(1);
  auto* confirm = new BusyButton(dialog.confirmLabel, {}, kSpinnerSize, actions);
  confirm->setObjectName(kConfirmName);
  confirm->setAccessibleName(dialog.confirmLabel);
  setStyleState(confirm, "confirmStyle", QString::fromLatin1(confirmStyleName(dialog.style)));
  confirm->setDefault(true);
  row->addWidget(confirm);

  const bool removal = dialog.style != ConfirmStyle::filled && !dialog.removalWaitsForEnable;
  const bool enabledWhileSaving = dialog.enabledWhileSaving;
  const auto refresh = [confirm, &state, removal, enabledWhileSaving] {
    const bool saving = state.saving.get();
    confirm->setBusy(saving);
    const bool allowed = removal || state.enable.get();
    const bool focused = confirm->hasFocus();
    // A focused confirm keeps the keys while it saves (busy, it takes no
    // second press): turned off it would hand them round the dialog first.
    confirm->setEnabled(allowed && (enabledWhileSaving || !saving || focused));
    // Disabled, it passed the focus on; a refusal gives it back, so Enter
    // answers again.
    if (focused && !confirm->isEnabled()) new FocusOnceEnabled(confirm);
  };
  refresh();
  state.enable.watch(confirm, [refresh](const bool&) { refresh(); });
  state.saving.watch(confirm, [refresh](const bool&) { refresh(); });

  QObject::connect(cancel, &QPushButton::clicked, cancel, [cancel] { closeDialog(cancel); });
  auto confirmFn = dialog.confirm;
  QObject::connect(confirm, &QPushButton::clicked, confirm, [confirm, confirmFn] {
    if (!confirmFn || confirm->isBusy()) return;
    // Arguments, not captures: they live in the coroutine's frame.
    auto run = [](QPointer<QPushButton> guard, std::function<QCoro::Task<bool>()> fn) -> QCoro::Task<> {
      auto confirming = fn();
      const bool close = co_await std::move(confirming);
      if (close && guard) closeDialog(guard);
    };
    spawn(run(QPointer<QPushButton>(confirm), confirmFn));
  });
  auto* enter = new EnterPresses(confirm, actions);
  watchEnterIn(body, enter);

  auto showing = customModal(actions, body, dialog.title);
  // The dialog is open now; its first control has the focus.
  if (dialog.style != ConfirmStyle::filled) focusTheAnswer(confirm);
  co_await std::move(showing);
}

BusyButton* confirmButtonOf(QWidget* inside) {
  for (QWidget* panel : openDialogPanels()) {
    if (panel == inside || panel->isAncestorOf(inside)) return panel->findChild<BusyButton*>(kConfirmName);
  }
  return nullptr;
}

QWidget* cancelButtonOf(QWidget* inside) {
  for (QWidget* panel : openDialogPanels()) {
    if (panel == inside || panel->isAncestorOf(inside)) return panel->findChild<QPushButton*>(kCancelName);
  }
  return nullptr;
}

StandardDialog removalDialog(QString title, QWidget* body, std::function<QCoro::Task<bool>()> confirm) {
  StandardDialog dialog;
  dialog.title = std::move(title);
  dialog.body = body;
  dialog.confirmLabel = QStringLiteral("Confirm");
  dialog.style = ConfirmStyle::removal;
  dialog.confirm = std::move(confirm);
  return dialog;
}

QCoro::Task<> showRemovalDialog(QString title, QWidget* body, DialogState& state,
                                std::function<QCoro::Task<bool>()> confirm) {
  auto showing = showStandardDialog(removalDialog(std::move(title), body, std::move(confirm)), state);
  co_await std::move(showing);
}

}  // namespace veltrix
