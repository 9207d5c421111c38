#pragma once
// A field of a change set: absent (not written) or present with a value,
// which for a nullable column may be a null (writes NULL).

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace veltrix::db {

template <typename T>
class Value {
 public:
  Value() = default;
  Value(const T& value) : present_(true), value_(value) {}        // NOLINT: implicit on purpose
  Value(T&& value) : present_(true), value_(std::move(value)) {}  // NOLINT
  template <typename U>
  requires(!std::is_same_v<std::decay_t<U>, Value> && !std::is_same_v<std::decay_t<U>, T> &&
           std::is_constructible_v<T, U&&>) Value(U&& value)
      : present_(true), value_(std::forward<U>(value)) {}  // NOLINT

  static Value absent() { return Value(); }

  bool present() const { return present_; }
  const T& get() const {
    if (!present_) throw std::logic_error("absent field read");
    return value_;
  }
  const T& operator*() const { return get(); }
  const T* operator->() const { return &get(); }

  bool operator==(const Value& other) const {
    return present_ == other.present_ && (!present_ || value_ == other.value_);
  }

 private:
  bool present_ = false;
  T value_{};
};

}  // namespace veltrix::db
