#pragma once
// The fixed vocabulary of stage and trade statuses: for every member of the
// five stage enumerations and the shared trade enumeration, the text users
// see and the colour that marks it. Every page that shows a status reads it
// from here and keeps no label or status colour of its own.

#include <QColor>
#include <QString>

#include <map>
#include <vector>

#include "model/drywall_status.h"
#include "model/foundation_status.h"
#include "model/framing_status.h"
#include "model/mechanical_status.h"
#include "model/preinspection_status.h"
#include "model/product_status.h"

namespace veltrix {

template <typename T>
struct StatusStyle {
  T value;
  QString label;
  QColor color;
};

// The label of the `none` member of every enumeration.
inline constexpr char kBlankStatusLabel[] = "...";

// `styles()`: one entry per member in declaration order (`undefined` first),
// walked from the enumeration's declaration; `map()`: the same entries by
// member. The six enumerations' looks are in status_styles.cpp.
template <typename T>
struct StatusStyles {
  static const std::vector<StatusStyle<T>>& styles();
  static const std::map<T, StatusStyle<T>>& map() {
    static const std::map<T, StatusStyle<T>> byValue = [] {
      std::map<T, StatusStyle<T>> m;
      for (const auto& entry : styles()) m.emplace(entry.value, entry);
      return m;
    }();
    return byValue;
  }
  static const StatusStyle<T>& of(T value) { return map().at(value); }
};

// One status with its enumeration forgotten: the member's wire code.
struct StatusChoice {
  int code = -1;
  QString label;
  QColor color;
  bool isBlank() const { return label == QLatin1String(kBlankStatusLabel); }
};

template <typename T>
std::vector<StatusChoice> statusChoices() {
  std::vector<StatusChoice> out;
  for (const auto& entry : StatusStyles<T>::styles()) out.push_back({int(entry.value), entry.label, entry.color});
  return out;
}

}  // namespace veltrix
