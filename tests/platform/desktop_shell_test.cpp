#include "platform/desktop_shell.h"

#include <gtest/gtest.h>

#include "harness/test_support.h"

namespace veltrix {
namespace {

class DesktopShellTest : public test::TempDirTest {};

TEST_F(DesktopShellTest, MissingPathsReturnNormally) {
  SystemDesktopShell shell;
  EXPECT_FALSE(shell.open(tempFile(QStringLiteral("missing.xlsx"))));
  EXPECT_FALSE(shell.reveal(tempFile(QStringLiteral("missing.xlsx"))));
}

TEST_F(DesktopShellTest, RevealCommandKeepsThePathOneArgument) {
  const QString path = tempFile(QStringLiteral("report, final; $(rm -rf).xlsx"));
  const QStringList command = revealCommand(path);
  ASSERT_FALSE(command.isEmpty());
  const QString last = command.size() > 2 ? command[command.size() - 2] : command.last();
  int holding = 0;
  for (const QString& argument : command) {
    if (argument.contains(QStringLiteral("final"))) ++holding;
  }
  EXPECT_EQ(holding, 1);
#if !defined(Q_OS_WIN) && !defined(Q_OS_MACOS)
  EXPECT_FALSE(last.mid(QStringLiteral("array:string:").size()).contains(u','));
#endif
}

}  // namespace
}  // namespace veltrix
