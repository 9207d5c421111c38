// A second start of the client on a data folder a running client holds, as
// a double click on the icon makes one: it hands over to the running client,
// which brings its window forward, and ends without reading the folder's
// settings or database, so the running client's outbox is the only one. A
// running client that does not answer is named in a window of the second
// start's own. The lock of a client killed outright does not block the
// next start.

#include "app/data_folder_in_use.h"
#include "app/startup.h"
#include "app/veltrix_app.h"
#include "app_fixture.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "database/app_paths.h"
#include "database/sqlite.h"
#include "platform/data_folder_claim.h"
#include "support/accessibility_check.h"
#include "support/test_support.h"
#include "support/user_input.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

namespace veltrix {
namespace {

using namespace std::chrono_literals;

// In the running client: the second start is the program's own start-up run
// once more, in this process, on the same folder.
class SecondStartInProcessTest : public test::AppTest {};

TEST_F(SecondStartInProcessTest, ItBringsTheRunningWindowForwardAndEnds) {
  start();
  ASSERT_TRUE(test::showActive(window));
  window->showMinimized();
  QWidget elsewhere;
  ASSERT_TRUE(test::showActive(&elsewhere));
  ASSERT_FALSE(window->isActiveWindow());

  try {
    test::runTask(startApplication(platform()));
    ADD_FAILURE() << "the second start went on";
  } catch (const DataFolderInUse& inUse) {
    EXPECT_TRUE(inUse.handedOver());
    EXPECT_EQ(QDir(inUse.folder()), QDir(tempPath()));
  }
  EXPECT_TRUE(test::waitUntil([&] { return window->isActiveWindow(); })) << test::describeFocus();
  EXPECT_FALSE(window->isMinimized());
  // Still the one window of the one start.
  EXPECT_EQ(locator().find<VeltrixApp>(), window);
}

// Says why it ends, in the application's look, from the keyboard alone:
// the keys start on Close, and Return or Escape closes it.
TEST(DataFolderInUseNoticeTest, ItNamesTheFolderAndClosesFromTheKeyboard) {
  for (const int closingKey : {Qt::Key_Return, Qt::Key_Escape}) {
    SCOPED_TRACE(closingKey);
    int closed = 0;
    QPointer<DataFolderInUseNotice> notice =
        showDataFolderInUse(QStringLiteral("/home/ann/Veltrix"), [&] { ++closed; });
    ASSERT_TRUE(test::showActive(notice));
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("Veltrix"));
    EXPECT_EQ(notice->headline()->text(), QStringLiteral("Veltrix is already open with this data folder."));
    auto* path = notice->findChild<QLabel*>(QStringLiteral("dataFolderInUsePath"));
    ASSERT_NE(path, nullptr);
    EXPECT_THAT(path->text().toStdString(), ::testing::HasSubstr("/home/ann/Veltrix"));
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    EXPECT_THAT(test::controlsWithoutAccessibleName(notice), ::testing::IsEmpty());
    EXPECT_THAT(test::buttonsWithClippedLabels(notice), ::testing::IsEmpty());
    ASSERT_TRUE(test::waitForFocus(notice->closeButton())) << test::describeFocus();
    test::pressKey(closingKey);
    EXPECT_TRUE(test::waitUntil([&] { return notice.isNull(); }));
    EXPECT_EQ(closed, 1);
  }
}

// The built client, started as a user starts it, on a folder of the test's own.
class SecondStartTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_TRUE(QDir().mkpath(tempFile(QStringLiteral("tmp"))));
  }
  void TearDown() override {
    for (auto& client : clients_) {
      if (client->processId() > 0) ::kill(pid_t(client->processId()), SIGCONT);
      client->kill();
      client->waitForFinished(test::kWaitLimitMs);
    }
  }

  QString folder() const { return tempFile(QStringLiteral("data")); }
  QString databaseFile() const { return QDir(folder()).filePath(db::currentDatabaseGeneration().fileName); }

  // The client, offscreen, talking to no service (nobody is signed in).
  QProcess* startClient() {
    auto client = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VELTRIX_DATA_DIR"), folder());
    environment.insert(QStringLiteral("VELTRIX_API_URL"), QStringLiteral("http://127.0.0.1:9/v1"));
    // Its local socket and whatever a killed client leaves go with the test's folder.
    environment.insert(QStringLiteral("TMPDIR"), tempFile(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("veltrix.*.info=true"));
    client->setProcessEnvironment(environment);
    client->setProcessChannelMode(QProcess::MergedChannels);
    QProcess* raw = client.get();
    QObject::connect(raw, &QProcess::readyRead, raw, [this, raw] { output_[raw] += raw->readAll(); });
    client->start(QStringLiteral(VELTRIX_CLIENT), {});
    EXPECT_TRUE(client->waitForStarted(test::kWaitLimitMs));
    clients_.push_back(std::move(client));
    return raw;
  }
  QString output(QProcess* client) const { return QString::fromLocal8Bit(output_.value(client)); }
  // Every client of the test, in the order started: running or how it
  // ended, and what it wrote.
  std::string story() const {
    QString told;
    for (std::size_t i = 0; i < clients_.size(); ++i) {
      QProcess* client = clients_[i].get();
      const QString state = !ended(client) ? QStringLiteral("running")
                            : client->exitStatus() == QProcess::NormalExit
                                ? QStringLiteral("ended with code %1").arg(client->exitCode())
                                : QStringLiteral("crashed");
      told += QStringLiteral("\nclient %1, %2:\n%3").arg(i + 1).arg(state, output(client));
    }
    return told.toStdString();
  }
  static bool ended(QProcess* client) { return client->state() == QProcess::NotRunning; }

  // An outbox item claimed by an earlier run, in a database made as the client makes it.
  void storeClaimedItem() {
    db::AppDb database([file = databaseFile()] { return file; });
    test::runTask(database.run<std::int64_t>([](db::DbContext& c) {
      return c.execute(QStringLiteral(
          "INSERT INTO OutgoingItem (type, outgoing_type, entity_type, entity_id, priority, status, data) VALUES "
          "('JobSiteUpdate', 1, 7, 'L1', 50, 0, '[\"job_site_id_external\",\"L1\",\"framing_status\",2]')"));
    }));
    claim();
  }
  // Claims the item, as the client sending it does.
  void claim() {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    db::Connection c = db::Connection::open(databaseFile());
    c.prepare(QStringLiteral("UPDATE OutgoingItem SET lock_time = %1, lock_expires_time = %2").arg(now).arg(now + 3600))
        .step();
  }
  bool claimed() const {
    db::Connection c = db::Connection::open(databaseFile());
    db::Statement st = c.prepare(QStringLiteral("SELECT COUNT(*) FROM OutgoingItem WHERE lock_time IS NOT NULL"));
    return st.step() && st.columnInt(0) == 1;
  }

  // Started on the folder of the earlier run, a client frees its claims once its outbox runs.
  QProcess* startFirst() {
    storeClaimedItem();
    QProcess* first = startClient();
    EXPECT_TRUE(test::waitUntil([&] { return !claimed() || ended(first); })) << story();
    EXPECT_FALSE(ended(first)) << story();
    // Now the first client is sending it.
    claim();
    return first;
  }

 private:
  std::vector<std::unique_ptr<QProcess>> clients_;
  QHash<QProcess*, QByteArray> output_;
};

TEST_F(SecondStartTest, ItHandsOverAndNeverTouchesTheRunningClientsOutbox) {
  QProcess* first = startFirst();

  QProcess* second = startClient();
  ASSERT_TRUE(test::waitUntil([&] { return ended(second) || !claimed(); })) << "the second start went on";
  EXPECT_TRUE(claimed()) << "the second start freed an item the first is sending";
  ASSERT_TRUE(test::waitUntil([&] { return ended(second); })) << "the second start went on";
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0) << story();
  EXPECT_TRUE(test::waitUntil([&] { return output(first).contains(QStringLiteral("handed over")); })) << story();
  EXPECT_FALSE(ended(first));

  // Killed outright, the first leaves its lock behind: the next start takes
  // the folder all the same, and its outbox frees what the first had claimed.
  first->kill();
  ASSERT_TRUE(test::waitUntil([&] { return ended(first); }));
  EXPECT_TRUE(QFile::exists(QDir(folder()).filePath(QLatin1String(kDataFolderLockName))));
  QProcess* next = startClient();
  EXPECT_TRUE(test::waitUntil([&] { return !claimed() || ended(next); })) << story();
  EXPECT_FALSE(ended(next)) << story();
}

TEST_F(SecondStartTest, ItSaysTheFolderIsInUseWhenTheRunningClientDoesNotAnswer) {
  QProcess* first = startFirst();
  // A client that ended has no process to stop (and id 0 would stop the test's own group).
  ASSERT_FALSE(ended(first)) << story();
  ASSERT_EQ(::kill(pid_t(first->processId()), SIGSTOP), 0);

  QProcess* second = startClient();
  EXPECT_TRUE(test::waitUntil([&] {
    return output(second).contains(QStringLiteral("did not answer")) || ended(second);
  })) << story();
  // Its notice stays until the user closes it.
  EXPECT_FALSE(ended(second)) << story();
  EXPECT_TRUE(claimed()) << "the second start freed an item the first is sending";
}

}  // namespace
}  // namespace veltrix
