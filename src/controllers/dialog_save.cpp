/*
 * Picks the line a refused save shows, logs a dialog's failures and runs removals. A removal asks
 * the service first and deletes the local row only after a 200 answer, so a refused or failed
 * request leaves the row in place.
 */
#include "controllers/dialog_save.h"

#include <QDebug>

#include "core/async.h"
#include "core/failure_log.h"

namespace veltrix {

// A dialog's failures are logged with the dialogs', under the shared controls' category.
QString refusalLine(const std::optional<QString>& message, const QString& fixedText, RefusalText rule) {
  // An empty message is where the rules part: messageAsSent returns the empty text, messageOrFixed
  // goes on to fixedText.
  if (rule == RefusalText::messageAsSent) return message ? *message : fixedText;
  return message && !message->isEmpty() ? *message : fixedText;
}

void logDialogFailure(const QString& fixedText, std::exception_ptr error) {
  logFailureUnlessRefused(logWidgets, fixedText, error);
}

QCoro::Task<bool> runRemoval(DialogState& state, QString fixedText,
                             std::function<QCoro::Task<api::ApiResponse<api::JsonValue>>()> call,
                             std::function<QCoro::Task<>()> deleteLocal) {
  if (state.saving.get()) co_return false;
  // Made only after the check above: a second call with a scope of its own would clear the flag of
  // the removal still running.
  SavingScope scope(state.saving);
  constexpr int kDone = 200;
  try {
    auto sending = call();
    const auto answer = co_await std::move(sending);
    if (answer.statusCode() == kDone) {
      auto deleting = deleteLocal();
      co_await std::move(deleting);
      co_return true;
    }
    qCDebug(logWidgets).noquote() << fixedText + QStringLiteral(": HTTP ") + QString::number(answer.statusCode());
  } catch (...) {
    logDialogFailure(fixedText, std::current_exception());
    state.errorText.set(refusalMessage(std::current_exception(), fixedText));
    co_return false;
  }
  state.errorText.set(fixedText);
  co_return false;
}

}  // namespace veltrix
