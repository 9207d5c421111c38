// The logging categories as the program names them, the header describes
// them and the architecture guide lists them: the three agree.

#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include "core/logging.h"
#include "support/qt_printers.h"

namespace veltrix {
namespace {

QString readSource(const char* relative) {
  QFile file(QStringLiteral(VELTRIX_SOURCE_DIR "/") + QString::fromLatin1(relative));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

// Every "object: name" pair the pattern finds, as "logX veltrix.x".
QStringList pairs(const QString& text, const QString& pattern) {
  QStringList found;
  auto it = QRegularExpression(pattern).globalMatch(text);
  while (it.hasNext()) {
    const auto match = it.next();
    found << match.captured(1) + QLatin1Char(' ') + match.captured(2);
  }
  found.sort();
  return found;
}

TEST(LoggingCategories, TheHeaderAndTheArchitectureGuideNameEveryCategoryTheProgramDefines) {
  const QString source = readSource("src/core/logging.cpp");
  const QString header = readSource("src/core/logging.h");
  const QString guide = readSource("docs/architecture.md");
  ASSERT_FALSE(source.isEmpty() || header.isEmpty() || guide.isEmpty());

  const QStringList defined =
      pairs(source, QStringLiteral(R"re(Q_LOGGING_CATEGORY\((\w+), "(veltrix[\w.]*)", kDefaultLevel\))re"));
  ASSERT_GE(defined.size(), 8);
  EXPECT_EQ(source.count(QStringLiteral("Q_LOGGING_CATEGORY(")), defined.size())
      << "src/core/logging.cpp: every category starts at the one default level";
  EXPECT_EQ(pairs(header, QStringLiteral(R"re(Q_DECLARE_LOGGING_CATEGORY\((\w+)\)\s*// "(veltrix[\w.]*)")re")), defined)
      << "src/core/logging.h: one declaration per category, its name in the comment";
  QStringList listed;
  for (const QString& pair : pairs(guide, QStringLiteral(R"re(\| `(veltrix[\w.]*)` \| `(\w+)` \|)re")))
    listed << pair.section(QLatin1Char(' '), 1) + QLatin1Char(' ') + pair.section(QLatin1Char(' '), 0, 0);
  listed.sort();
  EXPECT_EQ(listed, defined) << "docs/architecture.md: the logging table lists every category once";
}

// Every category starts at the one level (checked above), so one stands for
// them all: a release build writes its information and warnings and no debug
// line unless the rules ask for one.
TEST(LoggingCategories, AReleaseBuildWritesDebugLinesOnlyWhereTheRulesAskForThem) {
  if (qEnvironmentVariableIsSet("QT_LOGGING_RULES")) GTEST_SKIP() << "QT_LOGGING_RULES sets the levels of this run";
#ifdef NDEBUG
  constexpr bool release = true;
#else
  constexpr bool release = false;
#endif
  QLoggingCategory::setFilterRules(QString());
  EXPECT_EQ(logOutbox().isDebugEnabled(), !release);
  EXPECT_TRUE(logOutbox().isInfoEnabled());
  EXPECT_TRUE(logOutbox().isWarningEnabled());
  QLoggingCategory::setFilterRules(QStringLiteral("veltrix.outbox.debug=true"));
  EXPECT_TRUE(logOutbox().isDebugEnabled());
  EXPECT_EQ(logSync().isDebugEnabled(), !release) << "the rule turns on the category it names only";
  QLoggingCategory::setFilterRules(QString());
}

}  // namespace
}  // namespace veltrix
