// Proves the test environment has a working secret store, so the session
// token's storage is tested for real. Skipped outside scripts/with-keyring.

#include <qt6keychain/keychain.h>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

// Connects before starting, so a job that finishes early is still noticed, then waits for the
// signal and hands back the job's error.
QKeychain::Error runJob(QKeychain::Job& job) {
  bool finished = false;
  QObject::connect(&job, &QKeychain::Job::finished, [&finished] { finished = true; });
  // Jobs delete themselves after finishing by default; these live on the caller's stack and are
  // read afterwards.
  job.setAutoDelete(false);
  job.start();
  EXPECT_TRUE(veltrix::test::waitUntil([&finished] { return finished; }));
  return job.error();
}

}  // namespace

TEST(KeyringEnvironment, SecretRoundTrips) {
  if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
  const QString service = QStringLiteral("veltrix-test");
  const QString key = QStringLiteral("probe");

  QKeychain::WritePasswordJob write(service);
  write.setKey(key);
  write.setTextData(QStringLiteral("s3cret"));
  ASSERT_EQ(runJob(write), QKeychain::NoError) << write.errorString().toStdString();

  // A separate job reads the value back, so it must come from the store and not from the writing
  // object.
  QKeychain::ReadPasswordJob read(service);
  read.setKey(key);
  ASSERT_EQ(runJob(read), QKeychain::NoError) << read.errorString().toStdString();
  EXPECT_EQ(read.textData(), QStringLiteral("s3cret"));

  // Leaves no probe entry behind in the store.
  QKeychain::DeletePasswordJob remove(service);
  remove.setKey(key);
  EXPECT_EQ(runJob(remove), QKeychain::NoError);
}
