/*
 * Defines the stages and trades as one ordered member list, from which the enumeration macro
 * builds StageType.
 */
#pragma once
// A construction stage or trade of a lot (tasks and triggers).
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

// Position determines the code: foundation is 0, framing 1, cabinet 7 and lvtLvp, the last, 14.
// Inserting or moving a member shifts the code of those after it, so values already stored or
// exchanged as codes would change meaning; appending at the end leaves them alone. Codes do not
// carry over to the other enumerations even where names agree: cabinet is 7 here but 1 in
// ProductType and NoteCategory.
#define VELTRIX_STAGE_TYPE(M)                                                                                          \
  M(foundation)                                                                                                        \
  M(framing)                                                                                                           \
  M(preinspection)                                                                                                     \
  M(mechanical)                                                                                                        \
  M(hvac)                                                                                                              \
  M(drywall)                                                                                                           \
  M(jobReady)                                                                                                          \
  M(cabinet)                                                                                                           \
  M(tile)                                                                                                              \
  M(countertop)                                                                                                        \
  M(backsplash)                                                                                                        \
  M(wood)                                                                                                              \
  M(carpet)                                                                                                            \
  M(sheetVinyl)                                                                                                        \
  M(lvtLvp)
// The list macro must be defined above this line, since it is passed by name and expanded here.
VELTRIX_WIRE_ENUM(StageType, VELTRIX_STAGE_TYPE)

}  // namespace veltrix
