#pragma once
// One logging category per layer, so a run can turn one part's messages on
// or off (QT_LOGGING_RULES="veltrix.sync.debug=false"). A layer logs under
// its own category only.

#include <QLoggingCategory>

namespace veltrix {

Q_DECLARE_LOGGING_CATEGORY(logCore)      // "veltrix.core"
Q_DECLARE_LOGGING_CATEGORY(logPlatform)  // "veltrix.platform"
Q_DECLARE_LOGGING_CATEGORY(logDb)        // "veltrix.db": the local database
Q_DECLARE_LOGGING_CATEGORY(logApi)       // "veltrix.api": the service's endpoints
Q_DECLARE_LOGGING_CATEGORY(logSync)      // "veltrix.sync": the controllers (sync, attachments, session)
Q_DECLARE_LOGGING_CATEGORY(logOutbox)    // "veltrix.outbox": the outgoing dispatcher
Q_DECLARE_LOGGING_CATEGORY(logUi)        // "veltrix.ui": widgets, navigation and pages
Q_DECLARE_LOGGING_CATEGORY(logApp)       // "veltrix.app": start-up and shut-down

}  // namespace veltrix
