#pragma once
// The save flow of the dialogs that add or remove one stored record
// (a division's market, a builder's division): the record the service
// returns is upserted into its table at once, and a removal deletes the
// row by its key once the service answered HTTP 200.
//
// How to use it: pass the request, the table and the answer's accessor of
// the record (`&DivisionMarketResult::divisionMarket`); for a removal the
// request, the table and the row's key.

#include <functional>
#include <utility>

#include "api/conversions.h"
#include "controllers/dialog_save.h"

namespace veltrix {

template <typename Result, typename Table, typename Read>
QCoro::Task<bool> saveAndStore(DialogState& state, QString fixedText,
                               std::function<QCoro::Task<api::ApiResponse<Result>>()> call, Table table, Read record) {
  auto has = [record](const Result& r) { return std::invoke(record, r).has_value(); };
  auto store = [table, record](const Result& r) -> QCoro::Task<> {
    auto writing = table.insertOnConflictUpdate(api::toCompanion(*std::invoke(record, r)));
    co_await std::move(writing);
  };
  auto saving = runSave<Result>(state, std::move(fixedText), std::move(call), has, store);
  co_return co_await std::move(saving);
}

template <typename Table>
QCoro::Task<bool> removeAndDelete(DialogState& state, QString fixedText,
                                  std::function<QCoro::Task<api::ApiResponse<api::JsonValue>>()> call, Table table,
                                  std::int64_t key) {
  auto remove = [table, key]() -> QCoro::Task<> {
    auto deleting = table.deleteByKey(key);
    co_await std::move(deleting);
  };
  auto removing = runRemoval(state, std::move(fixedText), std::move(call), remove);
  co_return co_await std::move(removing);
}

}  // namespace veltrix
