#include "core/logging.h"

namespace veltrix {
namespace {

// A release build logs information, warnings and errors, and its debug
// lines only where QT_LOGGING_RULES (or a rules file) turns them on
// ("veltrix.outbox.debug=true"); a debug build logs them all.
#ifdef NDEBUG
constexpr QtMsgType kDefaultLevel = QtInfoMsg;
#else
constexpr QtMsgType kDefaultLevel = QtDebugMsg;
#endif

}  // namespace

Q_LOGGING_CATEGORY(logCore, "veltrix.core", kDefaultLevel)
Q_LOGGING_CATEGORY(logPlatform, "veltrix.platform", kDefaultLevel)
Q_LOGGING_CATEGORY(logDb, "veltrix.db", kDefaultLevel)
Q_LOGGING_CATEGORY(logApi, "veltrix.api", kDefaultLevel)
Q_LOGGING_CATEGORY(logSync, "veltrix.sync", kDefaultLevel)
Q_LOGGING_CATEGORY(logOutbox, "veltrix.outbox", kDefaultLevel)
Q_LOGGING_CATEGORY(logNav, "veltrix.nav", kDefaultLevel)
Q_LOGGING_CATEGORY(logUi, "veltrix.ui", kDefaultLevel)
Q_LOGGING_CATEGORY(logWidgets, "veltrix.ui.widgets", kDefaultLevel)
Q_LOGGING_CATEGORY(logPages, "veltrix.ui.pages", kDefaultLevel)
Q_LOGGING_CATEGORY(logOrgPages, "veltrix.ui.orgs", kDefaultLevel)
Q_LOGGING_CATEGORY(logCommunityPages, "veltrix.ui.community", kDefaultLevel)
Q_LOGGING_CATEGORY(logApp, "veltrix.app", kDefaultLevel)

}  // namespace veltrix
