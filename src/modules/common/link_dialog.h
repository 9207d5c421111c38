#pragma once
// The "add a link" dialogs of the organisation pages (a builder's division,
// a division's market): they read the records not linked yet, offer them in
// a search-and-choose field, keep the pick and save the link through the
// standard dialog flow. The shape is written once here; each dialog gives
// its read of the unlinked rows, the row's id and name, its save and its
// texts.
//
// How to use it: derive from `LinkDialogController<Row>`
// (link_dialog_controller.h) and implement `save()` (and `canSave()` when
// more than a pick is needed), then open it with `openLinkDialog`.

#include <QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "modules/common/link_dialog_controller.h"
#include "widgets/dialog_flow.h"

class QWidget;

namespace veltrix {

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
