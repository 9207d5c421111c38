#pragma once
// The order-tasks page's filter: which markets, builders and task names it
// shows and whether completed tasks are hidden. An immutable value; every
// change builds a new record. The three sets keep their insertion order
// (which is also their JSON order) but compare by members only.

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace veltrix {

// A set that remembers the order its members were first added in.
template <typename T>
class OrderedSet {
 public:
  OrderedSet() = default;
  OrderedSet(std::initializer_list<T> items) {
    for (const T& item : items) insert(item);
  }
  template <typename Range>
  static OrderedSet of(const Range& items) {
    OrderedSet set;
    for (const auto& item : items) set.insert(T(item));
    return set;
  }

  bool insert(const T& item) {
    if (contains(item)) return false;
    items_.push_back(item);
    return true;
  }
  bool erase(const T& item) { return std::erase(items_, item) > 0; }
  bool contains(const T& item) const { return std::find(items_.begin(), items_.end(), item) != items_.end(); }
  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  const std::vector<T>& items() const { return items_; }

  // Same members, whatever the order.
  bool operator==(const OrderedSet& other) const {
    if (size() != other.size()) return false;
    return std::all_of(items_.begin(), items_.end(), [&](const T& item) { return other.contains(item); });
  }

 private:
  std::vector<T> items_;
};

// Reading a stored filter whose values are of the wrong JSON kind.
class TaskFilterPrefsFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TaskFilterPrefs {
 public:
  OrderedSet<std::int64_t> markets;
  OrderedSet<std::int64_t> builders;
  OrderedSet<QString> taskNames;
  // Carried along and stored; the task list's order does not follow them.
  QString sortColumn;
  QString sortDirection;
  bool hideCompleted = false;

  bool operator==(const TaskFilterPrefs& other) const = default;

  // The empty default: nothing filtered, nothing hidden.
  bool isDefault() const { return *this == TaskFilterPrefs{}; }
  // Whether a market, builder or task name is chosen (hideCompleted aside).
  bool hasSelections() const { return !markets.empty() || !builders.empty() || !taskNames.empty(); }

  // "TaskFilterPrefs(markets: {..}, builders: {..}, ...)", for logs.
  QString toString() const;
  std::size_t hash() const;

  // Keys in the order above: markets, builders, taskNames, sortColumn,
  // sortDirection, hideCompleted.
  nlohmann::ordered_json toJson() const;
  // Missing keys and nulls read as the defaults; numbers are truncated to
  // integers. Values of another kind throw TaskFilterPrefsFormatError.
  static TaskFilterPrefs fromJson(const nlohmann::ordered_json& json);
};

}  // namespace veltrix

template <>
struct std::hash<veltrix::TaskFilterPrefs> {
  std::size_t operator()(const veltrix::TaskFilterPrefs& prefs) const { return prefs.hash(); }
};
