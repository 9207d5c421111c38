#pragma once
// The state of the "add a link" dialogs of the organisation pages (a
// builder's division, a division's market): the records not linked yet,
// read once, searched by name, and the pick that enables the save. The
// dialog that shows it is link_dialog.h.
//
// How to use it: derive from `LinkDialogController<Row>` and implement
// `save()` (and `canSave()` when more than a pick is needed).

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "core/failure_log.h"
#include "core/observable.h"
#include "database/query.h"
#include "helpers/suggestion.h"
#include "modules/common/org_common.h"

namespace veltrix {

// What the dialog's body shows: the unlinked records while they load, a
// line when none is left, else the field to pick one.
class LinkChoices {
 public:
  virtual ~LinkChoices() = default;

  Observable<std::vector<IdName>> choices;
  Observable<std::optional<IdName>> selected;
  Observable<bool> loading{true};
  DialogState state;

  // Reads the choices; a failed read is logged and offers none.
  virtual QCoro::Task<> loadChoices() = 0;
  virtual QCoro::Task<bool> save() = 0;

  QCoro::Task<std::vector<Suggestion>> search(QString text);
  void onSelectedChanged(std::optional<IdName> chosen);

 protected:
  // Whether the confirm button is enabled: a record is picked.
  virtual bool canSave() const { return selected.get().has_value(); }
  void updateSaveButton() { state.enable.set(canSave()); }
};

template <typename Row>
class LinkDialogController : public LinkChoices {
 public:
  // The rows not linked yet, in the order they are offered.
  using ReadUnlinked = std::function<db::Query<Row>()>;

  // `what` names the choices in the log ("Markets to relate").
  LinkDialogController(QString what, ReadUnlinked readUnlinked, std::int64_t Row::*id, QString Row::*name)
      : what_(std::move(what)), readUnlinked_(std::move(readUnlinked)), id_(id), name_(name) {}

  QCoro::Task<> loadChoices() override {
    try {
      auto reading = readUnlinked_().get();
      const auto rows = co_await std::move(reading);
      const auto id = id_;
      const auto name = name_;
      choices.set(toIdNames(
          rows, [id](const Row& r) { return r.*id; }, [name](const Row& r) { return r.*name; }));
    } catch (const std::exception& e) {
      logFailure(logOrgPages, what_ + QStringLiteral(" could not be read"), std::current_exception());
    }
    loading.set(false);
  }

 private:
  const QString what_;
  const ReadUnlinked readUnlinked_;
  std::int64_t Row::*const id_;
  QString Row::*const name_;
};

}  // namespace veltrix
