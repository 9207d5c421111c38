#pragma once
// What the loading page and the rail ask of synchronisation: one attempt,
// and forgetting the last attempt so the next one is not held back.

#include <qcoro/qcorotask.h>

namespace veltrix {

class SyncRunner {
 public:
  virtual ~SyncRunner() = default;
  virtual void resetLastSyncAttempt() = 0;
  // Returns at once when nobody is signed in, a sync runs, or the last
  // attempt is too recent; a failure reaches the caller.
  virtual QCoro::Task<> trySync() = 0;
};

}  // namespace veltrix
