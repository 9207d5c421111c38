#include "core/logging.h"

namespace veltrix {

Q_LOGGING_CATEGORY(logCore, "veltrix.core")
Q_LOGGING_CATEGORY(logPlatform, "veltrix.platform")
Q_LOGGING_CATEGORY(logDb, "veltrix.db")
Q_LOGGING_CATEGORY(logApi, "veltrix.api")
Q_LOGGING_CATEGORY(logSync, "veltrix.sync")
Q_LOGGING_CATEGORY(logOutbox, "veltrix.outbox")
Q_LOGGING_CATEGORY(logNav, "veltrix.nav")
Q_LOGGING_CATEGORY(logUi, "veltrix.ui")
Q_LOGGING_CATEGORY(logWidgets, "veltrix.ui.widgets")
Q_LOGGING_CATEGORY(logPages, "veltrix.ui.pages")
Q_LOGGING_CATEGORY(logOrgPages, "veltrix.ui.orgs")
Q_LOGGING_CATEGORY(logCommunityPages, "veltrix.ui.community")
Q_LOGGING_CATEGORY(logApp, "veltrix.app")

}  // namespace veltrix
