#pragma once
// The state of the small dialogs that create a record from a name alone (a
// division, a market): the typed name, Save enabled while it is not empty,
// and the save. One controller serves every such record; what tells them
// apart is data: the dialog's texts and `create`, which sends the name to
// the record's endpoint and stores the answer (`createNamedRecord` makes it
// from the endpoint, the answer's record and its table). The dialog's body
// is name_dialog.h.

#include <QString>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "api/conversions.h"
#include "controllers/dialog_save.h"
#include "core/observable.h"

namespace veltrix {

struct NameDialogTexts {
  QString title;
  // The object name of the dialog's body.
  QString bodyName;
  // Above the field, and the field's accessible name.
  QString label;
  int maxLength = 0;
  int fieldHeight = 0;  // 0: the field's own height
  // The error line when the request fails.
  QString failure;
};

class NameDialogController {
 public:
  // Sends the name and stores the created record; true once it is stored.
  using Create = std::function<QCoro::Task<bool>(NameDialogController& dialog, QString name)>;

  NameDialogController(NameDialogTexts texts, Create create);

  const NameDialogTexts texts;
  // A name of blanks counts as not empty.
  Observable<std::optional<QString>> enteredName;
  DialogState state;
  // Run once the dialog has closed after a record was created (the page
  // selects it); `create` sets it.
  std::function<void()> whenClosed;

  void onNameChanged(const QString& text);
  void updateButtonStates();
  QCoro::Task<bool> saveName();
  // Runs `whenClosed`, once.
  void finish();

 private:
  Create create_;
};

// `create` for one kind of record: `send` posts the name to its endpoint,
// the answer's `record` is stored in `table`, and with `onCreated` its
// stored row, read back by the record's `key`, is handed over once the
// dialog has closed.
template <typename Result, typename Table, typename Record, typename Key>
NameDialogController::Create createNamedRecord(std::function<QCoro::Task<api::ApiResponse<Result>>(QString)> send,
                                               Table table, Record record, Key key,
                                               std::function<void(const typename Table::Data&)> onCreated = {}) {
  return [send, table, record, key, onCreated](NameDialogController& dialog, QString name) -> QCoro::Task<bool> {
    auto call = [send, name] { return send(name); };
    auto has = [record](const Result& r) { return std::invoke(record, r).has_value(); };
    auto store = [&dialog, table, record, key, onCreated](const Result& r) -> QCoro::Task<> {
      const auto& created = *std::invoke(record, r);
      auto writing = table.insertOnConflictUpdate(api::toCompanion(created));
      co_await std::move(writing);
      if (!onCreated) co_return;
      const QString keyColumn = table.columns()[static_cast<std::size_t>(table.primaryKey().front())].sqlName;
      auto reading = table.select(keyColumn + QStringLiteral(" = ?1"), {std::invoke(key, created)}).getSingleOrNull();
      if (auto row = co_await std::move(reading)) dialog.whenClosed = [onCreated, row = *row] { onCreated(row); };
    };
    auto saving = runSave<Result>(dialog.state, dialog.texts.failure, call, has, store);
    co_return co_await std::move(saving);
  };
}

}  // namespace veltrix
