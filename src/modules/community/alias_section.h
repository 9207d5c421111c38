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

QCoro::Task<> openCreateAliasDialog(std::int64_t communityId);
QCoro::Task<> openEditAliasDialog(db::CommunityAliasData alias);
QCoro::Task<> openDeleteAliasDialog(db::CommunityAliasData alias, QString communityName);

WatchedListCard* buildAliasSection(CommunityDetailController& controller, QWidget* parent = nullptr);

}  // namespace veltrix
