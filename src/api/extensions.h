#pragma once
// What other parts apply to wire records: the merge of queued lot updates.

namespace veltrix {
class JobSiteUpdate;
}  // namespace veltrix

namespace veltrix::api {

// `earlier` with every field that `later` flags taken from `later`, the value
// included when it is absent (a flagged clear stays a clear); fields `later`
// does not flag keep the earlier flag and value. The lot id stays earlier's.
JobSiteUpdate copyWithSetFields(const JobSiteUpdate& earlier, const JobSiteUpdate& later);

}  // namespace veltrix::api
