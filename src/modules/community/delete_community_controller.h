#pragma once
// The confirmation that deletes a community online and then its local rows
// (assignments, aliases, builder links, the community) in one batch.

#include <cstdint>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "modules/common/community_common.h"

namespace veltrix {

class CommunityDeleteDialogController {
 public:
  CommunityDeleteDialogController(std::int64_t communityId, OrgServices services)
      : communityId(communityId), services_(services) {}
  const std::int64_t communityId;
  bool communityDeleted = false;
  DialogState state;
  QCoro::Task<bool> deleteCommunity();
  // After a deletion, steps back when there is a page to go back to.
  void stepBackIfDeleted() const;

 private:
  OrgServices services_;
};

}  // namespace veltrix
