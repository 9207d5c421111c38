#pragma once
// The loading page's work: one sync right after sign-in, then the lot grid,
// whether the sync worked or not.

#include <qcoro/qcorotask.h>

namespace veltrix {

class LoadingController {
 public:
  // Starts navigateAfterSync on the next turn of the event loop, once the
  // route stack has finished building this page.
  LoadingController();

  // Forgets the last sync attempt, awaits one sync and goes to "/lots"; a
  // failed sync is passed on after the navigation, to the handler of
  // uncaught errors. When the client has left "/loading" meanwhile (the
  // session ended during the sync), it stays where it is.
  static QCoro::Task<> navigateAfterSync();
};

}  // namespace veltrix
