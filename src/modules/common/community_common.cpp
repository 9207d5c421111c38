/*
 * Gives the organisation pages their service bundle and the small texts they share. The bundle is
 * looked up afresh in the locator at each call.
 */
#include "modules/common/community_common.h"

#include "api/veltrix_api.h"
#include "core/service_locator.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "model/assignment_role.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"

namespace veltrix {

OrgServices OrgServices::fromLocator() {
  // The struct holds references, so the services must outlive each bundle built from them.
  return {locator().get<db::AppDb>(), locator().get<api::VeltrixApi>(), locator().get<OutgoingDispatcher>(),
          getStorageInstance()};
}

QString roleLabel(AssignmentRole role) {
  switch (role) {
    case AssignmentRole::none:
      return QStringLiteral("None");
    case AssignmentRole::field:
      return QStringLiteral("Field");
    case AssignmentRole::preinspection:
      return QStringLiteral("Preinspection");
    case AssignmentRole::sales:
      return QStringLiteral("Sales");
    // A value outside the four named roles still gets a label.
    default:
      return QStringLiteral("Undefined");
  }
}

QString communityTag(std::int64_t communityId) { return QString::number(communityId); }

}  // namespace veltrix
