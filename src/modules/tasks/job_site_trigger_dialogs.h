#pragma once
// The dialogs of the trigger page over their controllers
// (job_site_trigger_dialogs_controller.h): add or edit a trigger, and
// delete one.

#include <memory>

#include <qcoro/qcorotask.h>

#include "modules/tasks/job_site_trigger_dialogs_controller.h"

namespace veltrix {

// Opens the add (no trigger) or edit dialog; completes when it has closed.
QCoro::Task<> openTriggerDialog(std::shared_ptr<JobSiteTriggerAddDialogController> controller);
// Opens the delete dialog; true only after the service deleted the trigger.
QCoro::Task<bool> openDeleteTriggerDialog(std::shared_ptr<JobSiteTriggerRemoveDialogController> controller);

}  // namespace veltrix
