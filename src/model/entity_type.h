/*
 * Builds the EntityType enum from a single macro list, so a kind is named in one place and its
 * position there gives its code. DeletedRow carries the enum next to an entity id, because an id
 * alone doesn't tell which kind of record it belongs to. The codes are shared with the service, so
 * the order of the list is part of the wire contract.
 */
#pragma once
// The kinds of record the service synchronises; also the entity kind of an outbox item.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

// The position is the code: market is 0, jobSite is 7 and jobSiteNoteAttachment is 19. Inserting,
// removing or moving a member shifts the code of each one after it: a new entry before jobSite
// would make jobSite 8. A new kind therefore goes at the end, and the line before it then needs a
// trailing backslash to keep the macro going.
#define VELTRIX_ENTITY_TYPE(M)                                                                                         \
  M(market)                                                                                                            \
  M(division)                                                                                                          \
  M(account)                                                                                                           \
  M(community)                                                                                                         \
  M(communityAssignment)                                                                                               \
  M(communityAccount)                                                                                                  \
  M(communityAlias)                                                                                                    \
  M(jobSite)                                                                                                           \
  M(workorder)                                                                                                         \
  M(user)                                                                                                              \
  M(userMarket)                                                                                                        \
  M(userDivision)                                                                                                      \
  M(divisionMarket)                                                                                                    \
  M(divisionAccountConfig)                                                                                             \
  M(team)                                                                                                              \
  M(teamUser)                                                                                                          \
  M(accountMaster)                                                                                                     \
  M(jobSiteTask)                                                                                                       \
  M(jobSiteNote)                                                                                                       \
  M(jobSiteNoteAttachment)
// Receives the list by name and supplies the M that each entry is wrapped in.
VELTRIX_WIRE_ENUM(EntityType, VELTRIX_ENTITY_TYPE)

}  // namespace veltrix
