#pragma once
// What the search bar makes of a query: the LIKE patterns and lot numbers of
// its first four words, and the highlighted parts of a result's text.

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace veltrix {

struct SearchTerms {
  // Words that are whole numbers: lots with that number match too.
  std::vector<std::int64_t> lotNumbers;
  QString mainPattern;
  std::optional<QString> pattern2;
  std::optional<QString> pattern3;
  std::optional<QString> pattern4;
  bool operator==(const SearchTerms&) const = default;
};

// The query lower-cased and split at white space; a number becomes "12%"
// (starts with) and a lot number, any other word "%oak%" (contains). Words
// after the fourth are ignored. Nothing when the query holds no word.
std::optional<SearchTerms> searchTermsFor(const QString& query);

struct HighlightSpan {
  QString text;
  bool highlighted = false;
  bool operator==(const HighlightSpan&) const = default;
};

// The text cut into plain and highlighted spans: every word of two or more
// characters of the query is marked wherever it occurs, ignoring case. The
// spans are cut from the text itself, so their capitalisation and length are
// the text's own.
QList<HighlightSpan> highlightForSearchQuery(const QString& text, const QString& query);

}  // namespace veltrix
