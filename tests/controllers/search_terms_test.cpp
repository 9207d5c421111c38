/*
 * Checks how a typed query becomes wildcard patterns and lot numbers, and which stretches of a
 * text the highlighter marks. The highlight cases are flattened by marked() into one bracketed
 * string, so a table of plain strings states both the split and the flags.
 */
#include "controllers/search_terms.h"

#include <gtest/gtest.h>

namespace veltrix {
namespace {

TEST(SearchTerms, PatternsAndLotNumbersOfTheFirstFourWords) {
  EXPECT_EQ(searchTermsFor(QStringLiteral("   \t ")), std::nullopt);
  EXPECT_EQ(searchTermsFor(QString()), std::nullopt);

  // A number becomes a prefix pattern and a lot number; another word is lower-cased and matched
  // anywhere.
  const auto twelveOak = searchTermsFor(QStringLiteral("  12   Oak "));
  ASSERT_TRUE(twelveOak);
  EXPECT_EQ(twelveOak->lotNumbers, std::vector<std::int64_t>{12});
  EXPECT_EQ(twelveOak->mainPattern, QStringLiteral("12%"));
  EXPECT_EQ(twelveOak->pattern2, QStringLiteral("%oak%"));
  EXPECT_EQ(twelveOak->pattern3, std::nullopt);

  // The four patterns take a, 7, c and 9; the fifth word, e, shows up in none.
  const auto five = searchTermsFor(QStringLiteral("a 7 c 9 e"));
  ASSERT_TRUE(five);
  EXPECT_EQ(five->lotNumbers, (std::vector<std::int64_t>{7, 9}));
  EXPECT_EQ(five->mainPattern, QStringLiteral("%a%"));
  EXPECT_EQ(five->pattern2, QStringLiteral("7%"));
  EXPECT_EQ(five->pattern3, QStringLiteral("%c%"));
  EXPECT_EQ(five->pattern4, QStringLiteral("9%"));
}

QString marked(const QList<HighlightSpan>& spans) {
  QString out;
  for (const auto& span : spans)
    out += span.highlighted ? QStringLiteral("[") + span.text + QStringLiteral("]") : span.text;
  return out;
}

TEST(SearchHighlight, MarksEveryLongEnoughWordOnTheOriginalText) {
  struct Case {
    const char* text;
    const char* query;
    const char* expected;
  };
  // For "oak oakr" the overlap is not marked twice: Oak is one span and the r left over from oakr
  // the next.
  const Case cases[] = {
      {"Oak Ridge", "ridge oak", "[Oak] [Ridge]"},
      {"Oak Ridge", "a b", "Oak Ridge"},
      {"Oak Ridge", "", "Oak Ridge"},
      {"Oakridge", "oak oakr", "[Oak][r]idge"},
      {"Oak oak OAK", "oak", "[Oak] [oak] [OAK]"},
      {"Maple", "oak", "Maple"},
      {"12 Elm Street", " elm ", "12 [Elm] Street"},
      // Lower-casing "İ" gives two characters; positions still fit the text.
      {"İstanbul Oak Court", "oak", "İstanbul [Oak] Court"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(marked(highlightForSearchQuery(QString::fromUtf8(c.text), QString::fromUtf8(c.query))),
              QString::fromUtf8(c.expected))
        << c.text << " / " << c.query;
  }
  // marked() would hide an empty or split plain span, so the count is checked here.
  const auto spans = highlightForSearchQuery(QStringLiteral("Oak Ridge"), QStringLiteral("ridge oak"));
  ASSERT_EQ(spans.size(), 3);
  EXPECT_FALSE(spans[1].highlighted);
  EXPECT_EQ(spans[1].text, QStringLiteral(" "));
}

}  // namespace
}  // namespace veltrix
