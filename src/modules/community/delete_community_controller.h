#pragma once
// The confirmation that deletes a community online and then its local rows
// (assignments, aliases, builder links, the community) in one batch.

#include <cstdint>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"

namespace veltrix {

class CommunityDeleteDialogController {
 public:
  explicit CommunityDeleteDialogController(std::int64_t communityId) : communityId(communityId) {}
  const std::int64_t communityId;
  bool communityDeleted = false;
  DialogState state;
  QCoro::Task<bool> deleteCommunity();
  // After a deletion, steps back when there is a page to go back to.
  void stepBackIfDeleted() const;
};

}  // namespace veltrix
