/*
 * Runs the real free-space source against the file system: an existing temporary folder must
 * report some bytes, and a missing nested path must throw.
 */
#include "platform/free_space.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

namespace veltrix {
namespace {

class FreeSpaceTest : public test::TempDirTest {};

TEST_F(FreeSpaceTest, ReadsTheVolumeOfAFolderAndFailsForAMissingOne) {
  SystemFreeSpace source;
  EXPECT_GT(test::runTask(source.freeBytes(tempPath())), 0);
  EXPECT_THROW(test::runTask(source.freeBytes(tempFile(QStringLiteral("missing/deeper")))), FreeSpaceError);
}

}  // namespace
}  // namespace veltrix
