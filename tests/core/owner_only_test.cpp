// The client's folders are the user's alone: every folder of the data folder
// is made through makeOwnerOnlyFolder, which limits each level it creates.

#include "core/owner_only.h"

#include "support/test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace veltrix {
namespace {

// Owner, group and others, without Qt's "user" bits, which repeat the owner's.
constexpr QFileDevice::Permissions kRightsMask(0x7077);

class OwnerOnlyTest : public test::TempDirTest {};

TEST_F(OwnerOnlyTest, EveryLevelMadeIsTheUsersAloneAndAnOpenParentStaysAsItIs) {
  const QString open = tempFile(QStringLiteral("open"));
  ASSERT_TRUE(QDir().mkpath(open));
  ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7755)));
  const QString deepest = open + QStringLiteral("/attach/L1");
  ASSERT_TRUE(makeOwnerOnlyFolder(deepest));
  for (const QString& folder : {open + QStringLiteral("/attach"), deepest}) {
    SCOPED_TRACE(folder.toStdString());
    EXPECT_EQ(QFile::permissions(folder) & kRightsMask, kOwnerOnlyFolder);
  }
  EXPECT_EQ(QFile::permissions(open) & kRightsMask, QFileDevice::Permissions(0x7055));
}

// A folder made anywhere else is made with the process's default rights,
// which on most systems let everyone read it.
TEST(OwnerOnlyRule, NoOtherCodeMakesAFolder) {
  const QString source = QStringLiteral(VELTRIX_SOURCE_DIR "/src");
  static const QRegularExpression makesFolder(
      QStringLiteral(R"(\b(mkpath|mkdir|create_directory|create_directories|CreateDirectory\w*)\s*\()"));
  QStringList offenders;
  QDirIterator it(source, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString relative = QDir(source).relativeFilePath(path);
    if (relative == QLatin1String("core/owner_only.cpp")) continue;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    if (const auto match = makesFolder.match(text); match.hasMatch()) offenders << relative + ": " + match.captured(0);
  }
  EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace veltrix
