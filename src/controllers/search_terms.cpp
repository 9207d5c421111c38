/*
 * Turns a typed query into LIKE patterns, and cuts a result's text into spans for highlighting.
 * The two functions share no state and split the query separately: the patterns take four words,
 * while the highlighting looks for later words too.
 */
#include "controllers/search_terms.h"

#include <QRegularExpression>

#include <algorithm>

namespace veltrix {

std::optional<SearchTerms> searchTermsFor(const QString& query) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QStringList words;
  for (const QString& word : query.toLower().split(blanks, Qt::SkipEmptyParts)) {
    const QString trimmed = word.trimmed();
    if (!trimmed.isEmpty()) words.append(trimmed);
  }
  if (words.isEmpty()) return std::nullopt;

  SearchTerms terms;
  std::optional<QString> patterns[4];
  for (int i = 0; i < 4 && i < words.size(); ++i) {
    bool isNumber = false;
    const std::int64_t number = words[i].toLongLong(&isNumber);
    // A number beyond 64 bits fails the conversion and is searched as a plain word.
    if (isNumber) {
      terms.lotNumbers.push_back(number);
      patterns[i] = words[i] + QStringLiteral("%");
    } else {
      patterns[i] = QStringLiteral("%") + words[i] + QStringLiteral("%");
    }
  }
  // The check for no words above guarantees the first pattern; the others stay unset for a shorter
  // query.
  terms.mainPattern = *patterns[0];
  terms.pattern2 = patterns[1];
  terms.pattern3 = patterns[2];
  terms.pattern4 = patterns[3];
  return terms;
}

QList<HighlightSpan> highlightForSearchQuery(const QString& text, const QString& query) {
  if (query.isEmpty()) return {{text, false}};
  struct Occurrence {
    qsizetype start;
    qsizetype end;
  };
  std::vector<Occurrence> found;
  for (const QString& word : query.trimmed().toLower().split(u' ')) {
    if (word.size() <= 1) continue;
    // Searched in the text itself, ignoring case, not in a lower-cased copy:
    // lower-casing can change a text's length and shift every position.
    qsizetype from = 0;
    while (true) {
      const qsizetype at = text.indexOf(word, from, Qt::CaseInsensitive);
      if (at < 0) break;
      found.push_back({at, at + word.size()});
      from = at + word.size();
    }
  }
  if (found.empty()) return {{text, false}};
  // Occurrences were collected word by word; the single pass below needs them ordered by start.
  std::stable_sort(found.begin(), found.end(),
                   [](const Occurrence& a, const Occurrence& b) { return a.start < b.start; });

  QList<HighlightSpan> spans;
  qsizetype p = 0;
  // p is the end of the text already cut, so overlaps are not repeated: "oak kley" in "Oakley"
  // finds 0-3 and 2-6, giving "Oak" and then "ley", both highlighted.
  for (const Occurrence& o : found) {
    if (o.end <= p) continue;
    if (p < o.start) spans.append({text.mid(p, o.start - p), false});
    const qsizetype from = std::max(p, o.start);
    spans.append({text.mid(from, o.end - from), true});
    p = o.end;
  }
  if (p < text.size()) spans.append({text.mid(p), false});
  return spans;
}

}  // namespace veltrix
