#pragma once
// What a type-ahead offers: a name to show and the value it stands for. Page
// controllers answer searches with these; the search-and-choose field shows
// them.

#include <QString>
#include <QVariant>

#include <vector>

namespace veltrix {

struct Suggestion {
  QString name;
  QVariant value;
};

// One suggestion per row: the row's name member shown, its id member the value.
template <class Row, class Name, class Id>
std::vector<Suggestion> suggestionsOf(const std::vector<Row>& rows, Name Row::*name, Id Row::*id) {
  std::vector<Suggestion> found;
  found.reserve(rows.size());
  for (const Row& row : rows) found.push_back({row.*name, QVariant::fromValue<qlonglong>(row.*id)});
  return found;
}

// "%text%", or "" (no filter) for an empty text; the text is used as typed.
inline QString likePattern(const QString& text) {
  return text.isEmpty() ? QString() : QStringLiteral("%") + text + QStringLiteral("%");
}

}  // namespace veltrix
