/*
 * Turns the task filter into JSON, log text and a hash, and reads it back from JSON. Reading goes
 * member by member through small typed readers that share one lookup, which treats a missing key
 * and a null alike and so yields the member's default. A value of another kind ends the whole read
 * with a TaskFilterPrefsFormatError naming its key. The hash ignores the order inside the three
 * sets, to agree with their equality.
 */
#include "helpers/task_filter_prefs.h"

#include <QHash>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cmath>

namespace veltrix {
namespace {

constexpr char kMarkets[] = "markets";
constexpr char kBuilders[] = "builders";
constexpr char kTaskNames[] = "taskNames";
constexpr char kSortColumn[] = "sortColumn";
constexpr char kSortDirection[] = "sortDirection";
constexpr char kHideCompleted[] = "hideCompleted";

// Never returns, so the readers can use the value right after their kind check without another
// branch.
[[noreturn]] void wrongKind(const char* key, const char* expected) {
  throw TaskFilterPrefsFormatError(std::string("taskSortConfig: \"") + key + "\" is not " + expected);
}

// The value under `key`, or nullptr when it is missing or null.
const nlohmann::ordered_json* field(const nlohmann::ordered_json& json, const char* key) {
  auto it = json.find(key);
  if (it == json.end() || it->is_null()) return nullptr;
  return &*it;
}

OrderedSet<std::int64_t> readIds(const nlohmann::ordered_json& json, const char* key) {
  OrderedSet<std::int64_t> ids;
  const nlohmann::ordered_json* value = field(json, key);
  if (!value) return ids;
  if (!value->is_array()) wrongKind(key, "an array of numbers");
  for (const auto& element : *value) {
    if (!element.is_number()) wrongKind(key, "an array of numbers");
    // Fractions are cut toward zero before the insert, so 3.9 reads as 3, -3.9 as -3, and [3, 3.9]
    // leaves one id.
    ids.insert(element.is_number_float() ? std::int64_t(std::trunc(element.get<double>()))
                                         : element.get<std::int64_t>());
  }
  return ids;
}

OrderedSet<QString> readTexts(const nlohmann::ordered_json& json, const char* key) {
  OrderedSet<QString> texts;
  const nlohmann::ordered_json* value = field(json, key);
  if (!value) return texts;
  if (!value->is_array()) wrongKind(key, "an array of texts");
  for (const auto& element : *value) {
    if (!element.is_string()) wrongKind(key, "an array of texts");
    texts.insert(QString::fromStdString(element.get<std::string>()));
  }
  return texts;
}

QString readText(const nlohmann::ordered_json& json, const char* key) {
  const nlohmann::ordered_json* value = field(json, key);
  if (!value) return {};
  if (!value->is_string()) wrongKind(key, "a text");
  return QString::fromStdString(value->get<std::string>());
}

bool readFlag(const nlohmann::ordered_json& json, const char* key) {
  const nlohmann::ordered_json* value = field(json, key);
  if (!value) return false;
  if (!value->is_boolean()) wrongKind(key, "a boolean");
  return value->get<bool>();
}

// Lists the members in insertion order, so two equal filters can print differently: {3, 7} and {7,
// 3}. An empty set prints as {}.
template <typename T>
QString setText(const OrderedSet<T>& set) {
  QStringList parts;
  for (const T& item : set) {
    if constexpr (std::is_same_v<T, QString>) {
      parts << item;
    } else {
      parts << QString::number(item);
    }
  }
  return QStringLiteral("{") + parts.join(QStringLiteral(", ")) + QStringLiteral("}");
}

// Order-independent, as equality is.
template <typename T>
std::size_t setHash(const OrderedSet<T>& set) {
  // Qt's own overloads too: a qHash of ours seen first would hide them.
  using ::qHash;
  // A sum does not depend on the order of its terms, so {1, 2} and {2, 1} hash alike; unsigned
  // overflow simply wraps.
  std::size_t sum = 0;
  for (const T& item : set) sum += qHash(item);
  return sum;
}

}  // namespace

QString TaskFilterPrefs::toString() const {
  // All six texts go into one arg call, which replaces the markers in a single pass. With chained
  // calls a task name containing "%4" would itself be filled in.
  return QStringLiteral(
             "TaskFilterPrefs(markets: %1, builders: %2, taskNames: %3, sortColumn: %4, "
             "sortDirection: %5, hideCompleted: %6)")
      .arg(setText(markets), setText(builders), setText(taskNames), sortColumn, sortDirection,
           hideCompleted ? QStringLiteral("true") : QStringLiteral("false"));
}

std::size_t TaskFilterPrefs::hash() const {
  // Each set is first reduced to its order-free hash; the members are then combined in a fixed
  // sequence, so the same id under markets or builders counts differently.
  return qHashMulti(0, setHash(markets), setHash(builders), setHash(taskNames), sortColumn, sortDirection,
                    hideCompleted);
}

// Every key is written, defaults included, and ordered_json keeps the order of the assignments
// below, which is therefore the key order of the stored text.
nlohmann::ordered_json TaskFilterPrefs::toJson() const {
  nlohmann::ordered_json ordered;
  ordered[kMarkets] = markets.items();
  ordered[kBuilders] = builders.items();
  // Starting from an explicit array makes an empty set come out as []; a default-made JSON value
  // would stay null.
  auto names = nlohmann::ordered_json::array();
  for (const QString& name : taskNames) names.push_back(name.toStdString());
  ordered[kTaskNames] = names;
  ordered[kSortColumn] = sortColumn.toStdString();
  ordered[kSortDirection] = sortDirection.toStdString();
  ordered[kHideCompleted] = hideCompleted;
  return ordered;
}

TaskFilterPrefs TaskFilterPrefs::fromJson(const nlohmann::ordered_json& json) {
  // Needed because find on anything but an object finds nothing: an array or a number would
  // otherwise read as the default filter.
  if (!json.is_object()) throw TaskFilterPrefsFormatError("taskSortConfig: not a JSON object");
  TaskFilterPrefs prefs;
  prefs.markets = readIds(json, kMarkets);
  prefs.builders = readIds(json, kBuilders);
  prefs.taskNames = readTexts(json, kTaskNames);
  prefs.sortColumn = readText(json, kSortColumn);
  prefs.sortDirection = readText(json, kSortDirection);
  prefs.hideCompleted = readFlag(json, kHideCompleted);
  return prefs;
}

}  // namespace veltrix
