#pragma once
// Short names for the column kinds used by the table descriptions.

#include "database/column.h"
#include "database/converters.h"

namespace veltrix::db::col {

using OptText = Nullable<Text>;
using OptInt = Nullable<Int>;
using OptBool = Nullable<Bool>;
using IsoTime = Converted<Iso8601Converter>;
using OptIsoTime = Nullable<IsoTime>;
using OptUnixTime = Nullable<Converted<UnixEpochSecsConverter>>;
using TextList = Converted<JsonStringListConverter>;
template <typename E>
using Code = Converted<EnumCodeConverter<E>>;
template <typename E>
using Index = Converted<IndexConverter<E>>;

}  // namespace veltrix::db::col
