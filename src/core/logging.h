#pragma once
// Every logging category of the program, one per layer and one per page
// family under "veltrix.", so a run can turn one part's messages on or off
// (QT_LOGGING_RULES="veltrix.sync.debug=true", or "veltrix.ui*.debug=true"
// for every page). A release build writes no debug line unless the rules
// ask for it; a debug build writes them all. A layer logs under its own
// categories only.

#include <QLoggingCategory>

namespace veltrix {

Q_DECLARE_LOGGING_CATEGORY(logCore)            // "veltrix.core"
Q_DECLARE_LOGGING_CATEGORY(logPlatform)        // "veltrix.platform"
Q_DECLARE_LOGGING_CATEGORY(logDb)              // "veltrix.db": the local database
Q_DECLARE_LOGGING_CATEGORY(logApi)             // "veltrix.api": the service's endpoints
Q_DECLARE_LOGGING_CATEGORY(logSync)            // "veltrix.sync": the controllers (sync, attachments, session)
Q_DECLARE_LOGGING_CATEGORY(logOutbox)          // "veltrix.outbox": the outgoing dispatcher
Q_DECLARE_LOGGING_CATEGORY(logNav)             // "veltrix.nav": routes and the page cache
Q_DECLARE_LOGGING_CATEGORY(logUi)              // "veltrix.ui": navigation frame and shared page parts
Q_DECLARE_LOGGING_CATEGORY(logWidgets)         // "veltrix.ui.widgets": shared controls and dialogs
Q_DECLARE_LOGGING_CATEGORY(logPages)           // "veltrix.ui.pages": the pages without a category of their own
Q_DECLARE_LOGGING_CATEGORY(logOrgPages)        // "veltrix.ui.orgs": builders, divisions and markets
Q_DECLARE_LOGGING_CATEGORY(logCommunityPages)  // "veltrix.ui.community": communities, aliases, assignments
Q_DECLARE_LOGGING_CATEGORY(logApp)             // "veltrix.app": start-up and shut-down

}  // namespace veltrix
