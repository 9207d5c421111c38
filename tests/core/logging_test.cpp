// The logging categories as the program names them, the header describes
// them and the architecture guide lists them: the three agree.

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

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

  const QStringList defined = pairs(source, QStringLiteral(R"re(Q_LOGGING_CATEGORY\((\w+), "(veltrix[\w.]*)"\))re"));
  ASSERT_GE(defined.size(), 8);
  EXPECT_EQ(pairs(header, QStringLiteral(R"re(Q_DECLARE_LOGGING_CATEGORY\((\w+)\)\s*// "(veltrix[\w.]*)")re")), defined)
      << "src/core/logging.h: one declaration per category, its name in the comment";
  QStringList listed;
  for (const QString& pair : pairs(guide, QStringLiteral(R"re(\| `(veltrix[\w.]*)` \| `(\w+)` \|)re")))
    listed << pair.section(QLatin1Char(' '), 1) + QLatin1Char(' ') + pair.section(QLatin1Char(' '), 0, 0);
  listed.sort();
  EXPECT_EQ(listed, defined) << "docs/architecture.md: the logging table lists every category once";
}

}  // namespace
}  // namespace veltrix
