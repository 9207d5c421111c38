#pragma once
// The "Aliases" card of a community's page, with the dialogs that create,
// rename and delete an alias (their state is alias_section_controller.h).

#include <QWidget>

#include <cstdint>

#include <qcoro/qcorotask.h>

#include "database/org_tables.h"
#include "modules/community/alias_section_controller.h"
#include "widgets/dialog_flow.h"

namespace veltrix {

class CommunityDetailController;
class WatchedListCard;

// The openers, each over its dialog's controller (the page controller
// makes them); each completes when its dialog has closed.
// The alias dialog creates an alias, or renames the one its controller holds.
QCoro::Task<> openAliasDialog(std::shared_ptr<AliasDialogController> controller);
QCoro::Task<> openDeleteAliasDialog(std::shared_ptr<AliasDeleteDialogController> controller);

WatchedListCard* buildAliasSection(CommunityDetailController& controller, QWidget* parent = nullptr);

}  // namespace veltrix
