#pragma once
// What a lot note is about: the lot as a whole or one trade.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_NOTE_CATEGORY(M)                                                                                       \
  M(lot) M(cabinet) M(tile) M(countertop) M(backsplash) M(wood) M(carpet) M(lvtLvp) M(sheetVinyl)
VELTRIX_WIRE_ENUM(NoteCategory, VELTRIX_NOTE_CATEGORY)

}  // namespace veltrix
