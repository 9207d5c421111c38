#pragma once
// The standard create, edit and remove dialogs: one frame and one save flow
// for every such dialog of the pages.
//
// How to use it: a dialog controller owns a `DialogState` (enable, saving,
// error text). Its save operation calls `runSave` with the request, the test
// of the answer for the resulting record and the step that stores it;
// a removal calls `runRemoval` with the request and the local delete. The
// opener keeps the controller registered for the dialog's life with a
// `DialogControllerScope` and shows the dialog with `showStandardDialog`: a
// "Cancel" button, the confirm button (filled, or the red outlined "Confirm"
// of removals) that follows enable and saving and shows a spinner while
// saving, and the red error line under the body. Enter presses the confirm
// button, Escape cancels; a confirm that returns true closes the dialog.
//
// Saving twice at once is refused by the flow itself, whatever the button
// shows, so a second Enter or click never sends a second request.

#include <QLoggingCategory>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "api/api_response.h"
#include "core/logging.h"
#include "core/observable.h"
#include "core/service_locator.h"

class QPushButton;

namespace veltrix {

class BusyButton;

struct DialogState {
  Observable<bool> enable{false};
  Observable<bool> saving{false};
  Observable<QString> errorText{QString()};
};

// What a refusal (`success` false) shows.
enum class RefusalText {
  // The service's message, or the fixed text when it sends none or an empty one.
  messageOrFixed,
  // The service's message as sent (an empty one shows no line); the fixed
  // text only when the message is absent.
  messageAsSent,
};

// The refusal line for an answer's optional message.
QString refusalLine(const std::optional<QString>& message, const QString& fixedText, RefusalText rule);

// Logs a failed request of a dialog under its fixed text.
void logDialogFailure(const QString& fixedText, std::exception_ptr error);

// Clears the saving flag on every way out.
class SavingScope {
 public:
  explicit SavingScope(Observable<bool>& saving) : saving_(saving) { saving_.set(true); }
  ~SavingScope() { saving_.set(false); }
  SavingScope(const SavingScope&) = delete;
  SavingScope& operator=(const SavingScope&) = delete;

 private:
  Observable<bool>& saving_;
};

// The standard save: true when the answer reports success with its record
// and the record was stored; a refusal sets the refusal line, a failed call
// the fixed text (and the log); an answer without a body, or a success
// without the record, changes nothing. `Result` has success() and message().
template <typename Result>
QCoro::Task<bool> runSave(DialogState& state, QString fixedText,
                          std::function<QCoro::Task<api::ApiResponse<Result>>()> call,
                          std::function<bool(const Result&)> hasRecord,
                          std::function<QCoro::Task<>(const Result&)> store,
                          RefusalText rule = RefusalText::messageOrFixed) {
  if (state.saving.get()) co_return false;
  SavingScope scope(state.saving);
  try {
    auto sending = call();
    const api::ApiResponse<Result> answer = co_await std::move(sending);
    if (!answer.data) co_return false;
    const Result& result = *answer.data;
    if (!result.success()) {
      state.errorText.set(refusalLine(result.message(), fixedText, rule));
      co_return false;
    }
    if (!hasRecord(result)) co_return false;
    auto storing = store(result);
    co_await std::move(storing);
    co_return true;
  } catch (...) {
    logDialogFailure(fixedText, std::current_exception());
    state.errorText.set(fixedText);
  }
  co_return false;
}

// The standard removal: an HTTP 200 answer counts as done (the body is not
// read) and runs the local delete; any other status or a failed call sets
// the fixed text.
QCoro::Task<bool> runRemoval(DialogState& state, QString fixedText,
                             std::function<QCoro::Task<api::ApiResponse<api::JsonValue>>()> call,
                             std::function<QCoro::Task<>()> deleteLocal);

// Keeps a dialog controller registered (under its tag) while it lives.
template <typename Controller>
class DialogControllerScope {
 public:
  explicit DialogControllerScope(std::shared_ptr<Controller> controller, QString tag = {})
      : controller_(std::move(controller)), tag_(std::move(tag)) {
    locator().add<Controller>(controller_, tag_);
  }
  ~DialogControllerScope() { locator().remove<Controller>(tag_); }
  DialogControllerScope(const DialogControllerScope&) = delete;
  DialogControllerScope& operator=(const DialogControllerScope&) = delete;
  Controller& operator*() const { return *controller_; }
  Controller* operator->() const { return controller_.get(); }
  const std::shared_ptr<Controller>& shared() const { return controller_; }

 private:
  std::shared_ptr<Controller> controller_;
  QString tag_;
};

enum class ConfirmStyle {
  filled,      // the filled confirm button of create and edit dialogs
  removal,     // an outlined button with a red label, enabled whenever no removal runs
  destructive  // a filled red button with a white label
};

struct StandardDialog {
  QString title;
  QWidget* body = nullptr;
  QString confirmLabel = QStringLiteral("Save");
  ConfirmStyle style = ConfirmStyle::filled;
  // Whether the confirm button stays enabled while a save runs (it still
  // shows the spinner, and the flow still refuses a second save).
  bool enabledWhileSaving = false;
  // Whether a removal or destructive confirm also waits for the enable flag
  // (a removal that first reads what depends on it).
  bool removalWaitsForEnable = false;
  // Called on confirm; true closes the dialog.
  std::function<QCoro::Task<bool>()> confirm;
  // Cancel at the bar's start and confirm at its end, instead of both at the end.
  bool actionsAtBothEnds = false;
};

// The body with the error line under it, the action bar, and the dialog
// shown over the main window; completes when the dialog has closed.
QCoro::Task<> showStandardDialog(StandardDialog dialog, DialogState& state);

// A removal's standard dialog: "Cancel" and the red outlined "Confirm".
QCoro::Task<> showRemovalDialog(QString title, QWidget* body, DialogState& state,
                                std::function<QCoro::Task<bool>()> confirm);

// The parts of an open standard dialog, found from inside it (for tests
// and for bodies that press confirm themselves).
BusyButton* confirmButtonOf(QWidget* inside);
QWidget* cancelButtonOf(QWidget* inside);

// Enter in `root` or any of its present children (buttons aside, which take
// Enter themselves) presses `button` while it is enabled.
void pressOnEnter(QWidget* root, QPushButton* button);

// A red, centred, wrapped line that follows an error text and hides while empty.
QWidget* dialogErrorLine(Observable<QString>& text, QWidget* parent = nullptr);

}  // namespace veltrix
