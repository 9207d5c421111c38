#include "api/wire_codec.h"

namespace veltrix::api::detail {

QString Call::queryValue(const Timestamp& value) {
  // Through the registry, which refuses a time that is not UTC.
  return QString::fromStdString(standardSerializers().toJson(value).get<std::string>());
}

}  // namespace veltrix::api::detail
