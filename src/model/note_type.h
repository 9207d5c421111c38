#pragma once
// The kind of a lot note.
// Codes: undefined -1, then the members from 0 in this order.

#include "model/wire.h"

namespace veltrix {

#define VELTRIX_NOTE_TYPE(M) M(text) M(placeholder)
VELTRIX_WIRE_ENUM(NoteType, VELTRIX_NOTE_TYPE)

}  // namespace veltrix
