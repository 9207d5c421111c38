#pragma once
// What a type-ahead offers: a name to show and the value it stands for. Page
// controllers answer searches with these; the search-and-choose field shows
// them.

#include <QString>
#include <QVariant>

namespace veltrix {

struct Suggestion {
  QString name;
  QVariant value;
};

// "%text%", or "" (no filter) for an empty text; the text is used as typed.
inline QString likePattern(const QString& text) {
  return text.isEmpty() ? QString() : QStringLiteral("%") + text + QStringLiteral("%");
}

}  // namespace veltrix
