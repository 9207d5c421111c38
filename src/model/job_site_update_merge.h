#pragma once
// The merge of queued lot updates, derived from JobSiteUpdate's own
// declaration: each "has_<key>" flag goes with the member of <key>, so a new
// pair needs nothing here.

#include "model/job_site_create.h"
#include "model/job_site_update.h"

namespace veltrix {

// `earlier` with every member that `later` flags taken from `later`, the
// value included when it is absent (a flagged clear stays a clear); members
// `later` does not flag keep the earlier flag and value. The lot id stays
// earlier's.
JobSiteUpdate copyWithSetFields(const JobSiteUpdate& earlier, const JobSiteUpdate& later);

// `earlier` without the members `later` flags (flag and value cleared): what
// of an older edit a newer one leaves standing.
JobSiteUpdate withoutSetFields(const JobSiteUpdate& earlier, const JobSiteUpdate& later);
// Whether the update flags any member.
bool setsAnyField(const JobSiteUpdate& update);

// The creation as the update leaves the lot: each member the two share and
// the update flags is taken from the update (a flagged clear clears an
// optional member; the identifier method, builder and community, which a
// creation needs, are only ever replaced). The lot id stays the creation's.
JobSiteCreate createWithUpdate(const JobSiteCreate& create, const JobSiteUpdate& update);

}  // namespace veltrix
