#pragma once
// The client's one dialog look, shown modally over the main window: a title
// bar in the header colour, a body, a row of actions. A click outside the
// dialog or Escape dismisses it.

#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <optional>

#include <qcoro/qcorotask.h>

namespace veltrix {

struct DialogStyle {
  QColor background;              // invalid: the theme's dialog background
  bool canvasBackground = false;  // the theme's canvas colour instead, following the look
  // A body that does not scroll narrows in a window too narrow for it.
  int bodyWidth = -1;     // -1: the body's own width
  int minBodyHeight = 0;  // 0: the body's own height
  bool scrollBody = false;
};

// Builds the dialog panel (title bar, body, actions).
QWidget* buildDialogPanel(const QString& title, QWidget* body, const QList<QWidget*>& actions,
                          const DialogStyle& style);

// Shows a panel modally over the host's window until it is closed; yields
// the value it was closed with, or nothing when it was dismissed.
QCoro::Task<std::optional<QVariant>> showDialogPanel(QWidget* panel, QWidget* host);

// Closes the dialog that holds `inside` with a value. False when `inside`
// is in no open dialog.
bool closeDialog(QWidget* inside, const QVariant& value = {});
// Dismisses the dialog that holds `inside`, as a click outside it would.
bool dismissDialog(QWidget* inside);
// The open dialogs' panels, oldest first.
QList<QWidget*> openDialogPanels();

QCoro::Task<std::optional<QVariant>> veltrixDialogValue(QList<QWidget*> actions, QWidget* body, QString title);

// Opens the dialog over the main window and yields the value the dialog
// was closed with, or nothing when it was dismissed or the value is not a T.
template <typename T>
QCoro::Task<std::optional<T>> veltrixDialog(QList<QWidget*> actions, QWidget* body, QString title) {
  auto showing = veltrixDialogValue(std::move(actions), body, std::move(title));
  const std::optional<QVariant> value = co_await std::move(showing);
  if (!value || !value->canConvert<T>()) co_return std::nullopt;
  co_return value->value<T>();
}

// The dialog of create, edit and delete forms: a body 425 wide (narrower
// only in a window too narrow for it) and one action component; completes
// when the dialog has closed.
QCoro::Task<> customModal(QWidget* action, QWidget* body, QString title);

// A dialog of a chosen width and minimum height whose body scrolls.
class DynamicModal {
 public:
  DynamicModal(QWidget* context, QString title, QWidget* body, QWidget* action, double width, double minHeight = 100);
  // Completes when the dialog has closed.
  QCoro::Task<> customModal();

 private:
  QWidget* context_;
  QString title_;
  QWidget* body_;
  QWidget* action_;
  double width_;
  double minHeight_;
};

}  // namespace veltrix
