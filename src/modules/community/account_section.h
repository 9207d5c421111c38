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

QCoro::Task<> openAddAccountDialog(std::int64_t communityId, QString communityName);
QCoro::Task<> openDeleteCommunityAccountDialog(db::CommunityAccountExpanded row);

// The card, bound to the page controller.
WatchedListCard* buildAccountSection(CommunityDetailController& controller, QWidget* parent = nullptr);

}  // namespace veltrix
