#pragma once
// The request that creates one lot under an external id the client made.

#include "model/identifier_method.h"
#include "model/wire.h"

namespace veltrix {

// clang-format off
#define VELTRIX_JOB_SITE_CREATE(F) \
  F(jobSiteIdExternal, "job_site_id_external", QString,          Required, wire::none)   \
  F(identifierMethod,  "identifier_method",    IdentifierMethod, Required, wire::none)   \
  F(identifier,        "identifier",           QString,          Optional, wire::none)   \
  F(lot,               "lot",                  QString,          Optional, wire::none)   \
  F(block,             "block",                QString,          Optional, wire::none)   \
  F(jobAddress,        "job_address",          QString,          Optional, wire::none)   \
  F(accountId,         "account_id",           std::int64_t,     Required, wire::none)   \
  F(communityId,       "community_id",         std::int64_t,     Required, wire::none)   \
  F(jobCity,           "job_city",             QString,          Optional, wire::none)   \
  F(jobState,          "job_state",            QString,          Optional, wire::none)   \
  F(jobZip,            "job_zip",              QString,          Optional, wire::none)   \
  F(buyerName,         "buyer_name",           QString,          Optional, wire::none)
// clang-format on
VELTRIX_WIRE_RECORD(JobSiteCreate, VELTRIX_JOB_SITE_CREATE)

}  // namespace veltrix
