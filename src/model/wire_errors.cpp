#include "model/wire_errors.h"

namespace veltrix::wire {

MissingFieldError::MissingFieldError(std::string typeName, std::string fieldName)
    : Error("Tried to construct class \"" + typeName + "\" with null for non-nullable field \"" +
            fieldName + "\"."),
      typeName_(std::move(typeName)),
      fieldName_(std::move(fieldName)) {}

NestedFieldError::NestedFieldError(std::string typeName, std::string fieldName,
                                   const std::string& inner)
    : Error("Tried to build class \"" + typeName + "\" but nested builder for field \"" +
            fieldName + "\" threw: " + inner),
      typeName_(std::move(typeName)),
      fieldName_(std::move(fieldName)) {}

DeserializationError::DeserializationError(std::string expectedType, std::string causeText)
    : Error("Deserializing to '" + expectedType + "' failed due to: " + causeText),
      expectedType_(std::move(expectedType)),
      causeText_(std::move(causeText)) {}

InvalidArgumentError::InvalidArgumentError(const std::string& message, std::string value)
    : Error(message.empty() ? "Invalid argument(s)" : "Invalid argument(s): " + message),
      message_(message),
      value_(std::move(value)) {}

FormatError::FormatError(const std::string& message, std::string source)
    : Error(message), source_(std::move(source)) {}

}  // namespace veltrix::wire
