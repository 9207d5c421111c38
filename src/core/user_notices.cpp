/*
 * Builds the one notice object on the first call.
 */
#include "core/user_notices.h"

namespace veltrix {

UserNotices& UserNotices::instance() {
  static UserNotices notices;
  return notices;
}

}  // namespace veltrix
