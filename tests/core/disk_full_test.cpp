// A full disk recognised as one error: a real device with no room
// (/dev/full), a file that cannot be written for another reason, and what a
// refused edit tells the user.

#include "core/disk_full.h"

#include "core/clock.h"
#include "support/test_support.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace veltrix {
namespace {

TEST(DiskFull, AWriteWithNoRoomIsADiskFullError) {
  QFile full(QStringLiteral("/dev/full"));
  if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) GTEST_SKIP() << "no /dev/full here";
  EXPECT_THROW(writeAll(full, QByteArray(10000, 'x'), QStringLiteral("/dev/full")), DiskFullError);
}

TEST(DiskFull, OtherWriteFailuresAreNot) {
  QTemporaryDir dir;
  QFile readOnly(dir.filePath(QStringLiteral("r")));
  ASSERT_TRUE(readOnly.open(QIODevice::WriteOnly));
  readOnly.close();
  ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
  try {
    writeAll(readOnly, "x", readOnly.fileName());
    FAIL() << "written to a file open for reading";
  } catch (const FileWriteError& error) {
    EXPECT_FALSE(isDiskFull(std::current_exception())) << error.what();
  }
}

TEST(DiskFull, ARefusedEditTellsAFullDiskApart) {
  const QString fallback = QStringLiteral("The change could not be saved. Please try again.");
  EXPECT_EQ(refusalMessage(std::make_exception_ptr(DiskFullError("no room")), fallback),
            QString::fromUtf8(kDiskFullMessage));
  EXPECT_EQ(refusalMessage(std::make_exception_ptr(std::runtime_error("locked")), fallback), fallback);
  EXPECT_EQ(refusalMessage(nullptr, fallback), fallback);
}

// However long the disk stays full and however often the work hits it, the
// user is alerted once and the disk counts as full until every place that
// found it so has written again; a later full disk alerts again.
TEST(DiskFull, TheDiskStaysFullUntilEveryPlaceThatFoundItSoWritesAgain) {
  auto clock = std::make_shared<ManualClock>(0, 1'000'000'000);
  Clock::setCurrent(clock);
  auto& notices = DiskFullNotices::instance();
  notices.forgetFailures();
  QSignalSpy posted(&notices, &DiskFullNotices::posted);
  QSignalSpy changed(&notices, &DiskFullNotices::fullChanged);
  const auto error = std::make_exception_ptr(DiskFullError("no room"));
  notices.post(QStringLiteral("Sync"), error);
  notices.post(QStringLiteral("Thumbnails"), error);
  ASSERT_EQ(posted.size(), 1);
  EXPECT_EQ(posted[0][0].toString(), QString::fromUtf8(kDiskFullMessage));
  // Ten minutes of failing runs: still full, nothing alerted again.
  for (int minute = 0; minute < 10; ++minute) {
    clock->advanceMillis(60'000);
    notices.post(QStringLiteral("Sync"), error);
    EXPECT_TRUE(notices.isFull());
  }
  EXPECT_EQ(posted.size(), 1);
  notices.recovered(QStringLiteral("Sync"));
  EXPECT_TRUE(notices.isFull()) << "the thumbnails still find no room";
  notices.recovered(QStringLiteral("Outbox"));  // never found it full
  EXPECT_TRUE(notices.isFull());
  notices.recovered(QStringLiteral("Thumbnails"));
  EXPECT_FALSE(notices.isFull());
  ASSERT_EQ(changed.size(), 2);
  EXPECT_TRUE(changed[0][0].toBool());
  EXPECT_FALSE(changed[1][0].toBool());
  notices.post(QStringLiteral("Outbox"), error);
  EXPECT_EQ(posted.size(), 2);
  EXPECT_TRUE(notices.isFull());
  notices.forgetFailures();
  Clock::setCurrent(nullptr);
}

}  // namespace
}  // namespace veltrix
