#pragma once
// The "add a link" dialogs of the organisation pages (a builder's division,
// a division's market): they read the records not linked yet, offer them in
// a search-and-choose field, keep the pick and save the link through the
// standard dialog flow. The shape is written once here; each dialog gives
// its read of the unlinked rows, the row's id and name, its save and its
// texts.
//
// How to use it: derive from `LinkDialogController<Row>` and implement
// `save()` (and `canSave()` when more than a pick is needed), then open it
// with `openLinkDialog`.

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/query.h"
#include "modules/common/org_common.h"
#include "modules/common/page_controls.h"
#include "widgets/dialog_flow.h"

class QWidget;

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
      choices.set(toIdNames(rows, [id](const Row& r) { return r.*id; }, [name](const Row& r) { return r.*name; }));
    } catch (const std::exception& e) {
      qCDebug(logOrgPages) << qPrintable(what_) << "could not be read:" << e.what();
    }
    loading.set(false);
  }

 private:
  const QString what_;
  const ReadUnlinked readUnlinked_;
  std::int64_t Row::*const id_;
  QString Row::*const name_;
};

// The texts, icon and object names of one link dialog.
struct LinkDialogLook {
  QString title;
  QString bodyName;
  // Shown above the field; empty shows none.
  QString caption;
  // The field's things (its chips' kind), hint, icon, object and accessible names.
  QString things;
  QString hint;
  char32_t icon = 0;
  QString fieldName;
  QString fieldAccessibleName;
  // The line shown when every record is linked already, and its object name.
  QString noneLeft;
  QString noneLeftName;
  // The body's fixed height on a phone.
  int phoneHeight = 0;
};

// The body of a link dialog over its controller.
QWidget* buildLinkDialogBody(const std::shared_ptr<LinkChoices>& controller, const LinkDialogLook& look);

// Shows a link dialog, its choices loading, until it is saved or cancelled.
// The controller stays registered under its own type while the dialog shows.
QCoro::Task<> showLinkDialog(std::shared_ptr<LinkChoices> controller, LinkDialogLook look);

template <typename Controller>
QCoro::Task<> openLinkDialog(std::shared_ptr<Controller> controller, LinkDialogLook look) {
  DialogControllerScope<Controller> scope(controller);
  auto showing = showLinkDialog(std::move(controller), std::move(look));
  co_await std::move(showing);
}

}  // namespace veltrix
