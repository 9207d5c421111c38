#pragma once
// The save flow of the standard create, edit and remove dialogs, without the
// dialog: a dialog controller owns a `DialogState` (enable, saving, error
// text); its save calls `runSave` with the request, the test of the answer
// for the resulting record and the step that stores it; a removal calls
// `runRemoval` with the request and the local delete. The dialog that shows
// the state is widgets/dialog_flow.h.
//
// Saving twice at once is refused by the flow itself, whatever the button
// shows, so a second Enter or click never sends a second request.

#include <QLoggingCategory>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "api/api_response.h"
#include "core/disk_full.h"
#include "core/logging.h"
#include "core/observable.h"
#include "core/service_locator.h"

namespace veltrix {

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
// the fixed text (and the log), or kDiskFullMessage when the disk is full; an answer without a body, or a success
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
    state.errorText.set(refusalMessage(std::current_exception(), fixedText));
  }
  co_return false;
}

// The standard removal: an HTTP 200 answer counts as done (the body is not
// read) and runs the local delete; any other status or a failed call sets
// the fixed text (kDiskFullMessage when the disk is full).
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

}  // namespace veltrix
