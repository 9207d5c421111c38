#pragma once
// The "Builders" card of a community's page, with the dialogs that link a
// builder of the community's market to it and unlink one (their state is
// account_section_controller.h).

#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/organisation_rows.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "modules/community/account_section_controller.h"
#include "widgets/dialog_flow.h"
#include "widgets/search_choose_field.h"

namespace veltrix {

class CommunityDetailController;
class WatchedListCard;

// The openers, each over its dialog's controller (the page controller
// makes them); each completes when its dialog has closed.
QCoro::Task<> openAddAccountDialog(std::shared_ptr<CommunityAccountAddDialogController> controller);
QCoro::Task<> openDeleteCommunityAccountDialog(std::shared_ptr<CommunityAccountDeleteDialogController> controller);

// The card, bound to the page controller.
WatchedListCard* buildAccountSection(CommunityDetailController& controller, QWidget* parent = nullptr);

}  // namespace veltrix
