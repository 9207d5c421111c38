#pragma once
// Errors raised by the wire models. None of their texts repeats a value read
// from JSON: failures get logged, and payloads can hold personal data.

#include <exception>
#include <stdexcept>
#include <string>

namespace veltrix::wire {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A required member was absent at build time.
class MissingFieldError : public Error {
 public:
  MissingFieldError(std::string typeName, std::string fieldName);
  const std::string& typeName() const { return typeName_; }
  const std::string& fieldName() const { return fieldName_; }

 private:
  std::string typeName_;
  std::string fieldName_;
};

// A nested builder failed while its enclosing record was built.
class NestedFieldError : public Error {
 public:
  NestedFieldError(std::string typeName, std::string fieldName, const std::string& inner);
  const std::string& typeName() const { return typeName_; }
  const std::string& fieldName() const { return fieldName_; }

 private:
  std::string typeName_;
  std::string fieldName_;
};

// Reading a value of `expectedType` failed; the cause's text follows.
class DeserializationError : public Error {
 public:
  DeserializationError(std::string expectedType, std::string causeText);
  const std::string& expectedType() const { return expectedType_; }
  const std::string& causeText() const { return causeText_; }
  // The error that started the chain (a TypeError, a MissingFieldError ...).
  std::exception_ptr rootCause() const { return rootCause_; }
  void setRootCause(std::exception_ptr cause) { rootCause_ = std::move(cause); }

 private:
  std::string expectedType_;
  std::string causeText_;
  std::exception_ptr rootCause_;
};

// A JSON value of the wrong kind (a text where an integer belongs, a null).
class TypeError : public Error {
 public:
  using Error::Error;
};

// A key and value array with an odd number of items.
class RangeError : public Error {
 public:
  using Error::Error;
};

// An argument that is not acceptable (an unknown enumeration member, a
// timestamp that is not in UTC). The text is "Invalid argument(s): " and the
// message. `value()` keeps the offending text for the caller; it is not part
// of the message when it came from JSON.
class InvalidArgumentError : public Error {
 public:
  explicit InvalidArgumentError(const std::string& message, std::string value = {});
  const std::string& message() const { return message_; }
  const std::string& value() const { return value_; }

 private:
  std::string message_;
  std::string value_;
};

// A text that is not a timestamp ("Invalid date format"), or JSON text that
// does not parse. `source()` holds the offending text.
class FormatError : public Error {
 public:
  explicit FormatError(const std::string& message, std::string source = {});
  const std::string& source() const { return source_; }

 private:
  std::string source_;
};

// The registry cannot serve a type ("No serializer for 'X'.").
class StateError : public Error {
 public:
  using Error::Error;
};

// Any-of and one-of reading found no or too many matches.
class UnsupportedOperationError : public Error {
 public:
  using Error::Error;
};

}  // namespace veltrix::wire
