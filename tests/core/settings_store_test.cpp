/*
 * Runs a SettingsStore against real files in a temporary folder and checks both what it answers
 * and what it leaves on disk. Each container has a main file, .gs, and a copy, .bak. Reads see a
 * write at once, while the files follow later: after a wait, on flush(), or when the store goes.
 * The tests therefore settle, flush or close a store before they look at its files. Failures are
 * staged with damaged content, a folder in a file's place and a file size limit, and the values
 * held in memory have to outlast them.
 */
#include "core/settings_store.h"

#include <QDir>
#include <QFile>

#include <sys/resource.h>

#include <csignal>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <type_traits>

#include "core/app_storage_directory.h"
#include "support/settings_key_for_tests.h"
#include "support/test_support.h"

using namespace veltrix;
using namespace veltrix::test;
using Json = nlohmann::ordered_json;

namespace {

SettingsKey key(const QString& text) { return settingsKey(text); }

// A key spelled anywhere but in the list of keys does not compile.
static_assert(!std::is_constructible_v<SettingsKey, QString>);
static_assert(!std::is_convertible_v<const char*, SettingsKey>);

class SettingsStoreTest : public TempDirTest {
 protected:
  void put(const QString& name, const QByteArray& content) {
    QFile file(tempFile(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  QByteArray contentOf(const QString& name) {
    QFile file(tempFile(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // A missing or unreadable file arrives here as no bytes, which Json::parse rejects by throwing,
  // so the test fails rather than comparing with an empty object.
  Json jsonOf(const QString& name) {
    const auto bytes = contentOf(name);
    return Json::parse(bytes.begin(), bytes.end());
  }
  static void settle(SettingsStore& store) {
    ASSERT_TRUE(waitUntil([&] { return !store.hasPendingWrites(); }));
  }
};

// Restores an environment variable when the test ends.
class EnvGuard {
 public:
  // qgetenv() gives an empty array both for an unset variable and for an empty one, so had_ keeps
  // the two apart for the destructor. Only the pointer to the name is kept, so the name must
  // outlive the guard.
  explicit EnvGuard(const char* name) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {}
  ~EnvGuard() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

struct RecoveryCase {
  const char* label;
  // No value means the file does not exist; an empty array means it exists with no bytes in it.
  std::optional<QByteArray> main;
  std::optional<QByteArray> copy;
  const char* expected;
};

}  // namespace

TEST_F(SettingsStoreTest, InitialReadingRecoversFromMissingEmptyOrDamagedFiles) {
  const QByteArray good = R"({"user":"[\"user_id\",7]","themeMode":1})";
  const std::vector<RecoveryCase> cases = {
      {"first start", std::nullopt, std::nullopt, "{}"},
      {"valid file wins over its copy", QByteArray(R"({"themeMode":2})"), good, R"({"themeMode":2})"},
      // The copy is for a damaged file only: missing or empty is an empty store.
      {"empty file, copy left", QByteArray(), good, "{}"},
      {"blank file, no copy", QByteArray(" \n"), std::nullopt, "{}"},
      {"truncated file", QByteArray(R"({"user":"[\"us)"), good, good.constData()},
      {"not an object", QByteArray("[1,2]"), good, good.constData()},
      {"file missing, copy left", std::nullopt, good, "{}"},
      {"both damaged", QByteArray("{\"a\":"), QByteArray("nul"), "{}"},
      {"invalid UTF-8", QByteArray("{\"a\":\"\xff\"}"), std::nullopt, "{}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // All cases share one folder, so a file left by the case before would turn an absent file into
    // a present one.
    QFile::remove(tempFile("veltrix.gs"));
    QFile::remove(tempFile("veltrix.bak"));
    if (c.main) put("veltrix.gs", *c.main);
    if (c.copy) put("veltrix.bak", *c.copy);
    {
      SettingsStore store(QStringLiteral("veltrix"), tempPath());
      runTask(store.initialize());
      settle(store);
    }
    // The result is written back whole to both files.
    const auto expected = Json::parse(c.expected);
    EXPECT_EQ(jsonOf("veltrix.gs"), expected);
    EXPECT_EQ(jsonOf("veltrix.bak"), expected);
  }
}

TEST_F(SettingsStoreTest, TextsAndIntegersKeepTheirTypesInTheFile) {
  put("veltrix.gs", R"({"other":true,"ratio":2.0,"themeMode":7})");
  SettingsStore store(QStringLiteral("veltrix"), tempPath());
  runTask(store.initialize());

  store.writeString(key("roles"), "[1,3]");
  store.writeString(key("name"), QStringLiteral("Zoë \"quoted\""));
  // Replaces the 7 from the file in its place, so themeMode stays third in the output, ahead of
  // the added keys.
  store.writeInt(key("themeMode"), 2);

  EXPECT_EQ(store.readString(key("roles")), QStringLiteral("[1,3]"));
  EXPECT_EQ(store.readString(key("name")), QStringLiteral("Zoë \"quoted\""));
  EXPECT_EQ(store.readInt(key("themeMode")), 2);
  EXPECT_EQ(store.readString(key("missing")), std::nullopt);
  EXPECT_EQ(store.readInt(key("missing")), std::nullopt);
  // A key that holds another kind of value throws, whereas a missing key gives nullopt.
  EXPECT_THROW(store.readInt(key("roles")), SettingsTypeError);
  EXPECT_THROW(store.readString(key("themeMode")), SettingsTypeError);
  EXPECT_THROW(store.readInt(key("ratio")), SettingsTypeError);  // 2.0 is no integer
  EXPECT_THROW(store.readString(key("other")), SettingsTypeError);

  store.flush();
  // Values of other kinds are kept as found; a text is a JSON string, an integer a number.
  EXPECT_EQ(contentOf("veltrix.gs"),
            QByteArray(R"({"other":true,"ratio":2.0,"themeMode":2,"roles":"[1,3]","name":"Zoë \"quoted\""})"));
  EXPECT_EQ(contentOf("veltrix.bak"), contentOf("veltrix.gs"));
}

TEST_F(SettingsStoreTest, ReadsSeeWritesAtOnceAndBurstsAreWrittenTogether) {
  SettingsStore store(QStringLiteral("veltrix"), tempPath());
  runTask(store.initialize());
  for (int i = 0; i < 50; ++i) store.writeInt(key(QStringLiteral("k%1").arg(i)), i);
  store.remove(key("k0"));
  store.remove(key("absent"));  // no effect, no failure
  EXPECT_EQ(store.readInt(key("k49")), 49);
  EXPECT_FALSE(store.contains(key("k0")));
  EXPECT_TRUE(store.hasPendingWrites());
  settle(store);
  EXPECT_EQ(store.completedWrites(), 1);  // the load's write-back and the burst together

  store.writeString(key("lastSyncServerTime"), "2024-05-01T12:34:56.789Z");
  settle(store);
  EXPECT_EQ(store.completedWrites(), 2);

  SettingsStore reopened(QStringLiteral("veltrix"), tempPath());
  // k0 to k49 make 50 keys; k0 was removed and lastSyncServerTime added, so 50 - 1 + 1 = 50.
  EXPECT_EQ(reopened.keys().size(), 50);
  EXPECT_EQ(reopened.readInt(key("k1")), 1);
  EXPECT_EQ(reopened.readString(key("lastSyncServerTime")), QStringLiteral("2024-05-01T12:34:56.789Z"));
}

TEST_F(SettingsStoreTest, ChangesPendingAtDestructionReachTheFile) {
  {
    SettingsStore store(QStringLiteral("veltrix"), tempPath());
    // No flush or wait follows, so it is left to the destructor to bring both writes to disk.
    store.writeString(key("user"), "u");
    store.writeInt(key("themeMode"), 1);
  }
  SettingsStore reopened(QStringLiteral("veltrix"), tempPath());
  EXPECT_EQ(reopened.readString(key("user")), QStringLiteral("u"));
  EXPECT_EQ(reopened.readInt(key("themeMode")), 1);
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheFilesWholeAndIsTriedAgain) {
  SettingsStore store(QStringLiteral("veltrix"), tempPath());
  store.writeString(key("a"), "1");
  store.flush();

  // A folder in the file's place makes every write of it fail.
  ASSERT_TRUE(QFile::remove(tempFile("veltrix.gs")));
  ASSERT_TRUE(QDir(tempPath()).mkdir("veltrix.gs"));
  store.writeString(key("b"), "2");
  store.flush();
  // After the failed flush the change is still pending and readable from memory, and the copy
  // keeps the last state that was stored in full, without b.
  EXPECT_TRUE(store.hasPendingWrites());
  EXPECT_EQ(store.readString(key("b")), QStringLiteral("2"));
  EXPECT_EQ(jsonOf("veltrix.bak"), Json::parse(R"({"a":"1"})"));

  // Nothing is written or flushed once the folder is gone, so the store has to retry by itself.
  ASSERT_TRUE(QDir(tempPath()).rmdir("veltrix.gs"));
  settle(store);  // the retry writes the whole map
  EXPECT_EQ(jsonOf("veltrix.gs"), Json::parse(R"({"a":"1","b":"2"})"));
  EXPECT_EQ(jsonOf("veltrix.bak"), Json::parse(R"({"a":"1","b":"2"})"));
}

TEST_F(SettingsStoreTest, WritesInterruptedByACrashAreClearedAtTheNextStartAndOthersKept) {
  put("veltrix.gs", R"({"a":"1"})");
  // Leftovers carry the store's own file names with a dot and a suffix added. other.gs.aB3xYz has
  // the same shape but belongs to another container, so it must stay.
  put("veltrix.gs.aB3xYz", R"({"a":"half)");
  put("veltrix.bak.Q1w2E3", "");
  put("other.gs.aB3xYz", "not ours");
  SettingsStore store(QStringLiteral("veltrix"), tempPath());
  runTask(store.initialize());
  EXPECT_EQ(store.readString(key("a")), QStringLiteral("1"));
  EXPECT_FALSE(QFile::exists(tempFile("veltrix.gs.aB3xYz")));
  EXPECT_FALSE(QFile::exists(tempFile("veltrix.bak.Q1w2E3")));
  EXPECT_TRUE(QFile::exists(tempFile("other.gs.aB3xYz")));
}

TEST_F(SettingsStoreTest, FilesAreReadableByTheUserAlone) {
  SettingsStore store(QStringLiteral("veltrix"), tempPath());
  store.writeString(key("user"), "u");
  store.flush();
  for (const char* name : {"veltrix.gs", "veltrix.bak"}) {
    SCOPED_TRACE(name);
    // The mask drops Qt's user bits (0x0700) and leaves owner, group and others, so a right given
    // to group or others fails the comparison.
    EXPECT_EQ(QFile::permissions(tempFile(name)) & 0x7077, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
}

// Files may grow no further than a few bytes: a write of the map fails as on
// a full disk, and works again once the limit is lifted.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    rlimit limited = old_;
    // Only the soft limit is lowered; the hard limit stays as it was, so an unprivileged process
    // can raise the soft one again in lift(). The limit holds for the whole process, not just for
    // the store.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() { lift(); }
  void lift() {
    // The test lifts the limit itself and the destructor calls this again, so the second call must
    // do nothing.
    if (lifted_) return;
    lifted_ = true;
    // The limit goes first and the handler second: in the other order a write in between could
    // raise SIGXFSZ under the old handler, and the signal's default action ends the process.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit old_{};
  sighandler_t previousHandler_ = nullptr;
  bool lifted_ = false;
};

TEST_F(SettingsStoreTest, AFullDiskKeepsThePreviousFilesAndTheNextWriteAfterwardsStoresEverything) {
  SettingsStore store(QStringLiteral("veltrix"), tempPath());
  store.writeString(key("a"), "1");
  store.flush();
  const QByteArray before = contentOf("veltrix.gs");

  // The file holds {"a":"1"}, which is 9 bytes. Files may reach that size, but not the more than
  // 4096 bytes that b needs.
  FileSizeLimit full(before.size());
  store.writeString(key("b"), QString(4096, QLatin1Char('x')));
  {
    LogCapture log;
    EXPECT_FALSE(store.flush());
    // The warning names the cause the system gave, not the cancelled write.
    const QString warning = log.lines().join(QLatin1Char('\n'));
    EXPECT_TRUE(warning.contains(QLatin1String("File too large"))) << warning.toStdString();
    EXPECT_FALSE(warning.contains(QLatin1String("canceled"))) << warning.toStdString();
  }
  EXPECT_TRUE(store.hasPendingWrites());
  EXPECT_EQ(contentOf("veltrix.gs"), before);
  EXPECT_EQ(contentOf("veltrix.bak"), before);
  EXPECT_EQ(store.readString(key("b"))->size(), 4096);

  full.lift();
  store.flush();
  EXPECT_FALSE(store.hasPendingWrites());
  EXPECT_EQ(jsonOf("veltrix.gs")["b"].get<std::string>().size(), 4096u);
  EXPECT_EQ(contentOf("veltrix.bak"), contentOf("veltrix.gs"));
}

TEST_F(SettingsStoreTest, OneInstancePerContainerInTheStorageFolder) {
  EnvGuard guard("VELTRIX_DATA_DIR");
  const QString folder = tempFile("data/nested");
  qputenv("VELTRIX_DATA_DIR", folder.toUtf8());
  // Closes stores opened earlier in this process, so that the next one opened takes the folder
  // just set.
  SettingsStore::closeAll();

  EXPECT_EQ(getAppStorageDirectory(), folder);
  EXPECT_TRUE(QDir(folder).exists());
  for (const QString& level : {tempFile("data"), folder}) {
    SCOPED_TRACE(level.toStdString());
    EXPECT_EQ(QFile::permissions(level) & QFileDevice::Permissions(0x7077),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  SettingsStore& first = getStorageInstance();
  SettingsStore& second = getStorageInstance();
  EXPECT_EQ(&first, &second);
  // An open container is found by its name alone: the folder passed here is ignored.
  EXPECT_EQ(&first, &SettingsStore::container("veltrix", "/elsewhere"));
  EXPECT_EQ(first.filePath(), QDir(folder).filePath("veltrix.gs"));
  first.writeString(key("lastUser"), "x");
  EXPECT_EQ(second.readString(key("lastUser")), QStringLiteral("x"));

  // No flush comes before this, so closing must itself leave both files. The references first and
  // second are not to be used from here on.
  SettingsStore::closeAll();
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath("veltrix.gs")));
  EXPECT_TRUE(QFile::exists(QDir(folder).filePath("veltrix.bak")));
}

#ifndef Q_OS_WIN
TEST_F(SettingsStoreTest, StorageFolderDefaultsToTheUsersDataFolder) {
  EnvGuard dataDir("VELTRIX_DATA_DIR");
  EnvGuard xdg("XDG_DATA_HOME");
  // The override has to be gone for XDG_DATA_HOME to count, so both variables are changed and both
  // are guarded.
  qunsetenv("VELTRIX_DATA_DIR");
  qputenv("XDG_DATA_HOME", tempPath().toUtf8());
  const QString expected = tempPath() + "/Orvell/Veltrix";
  EXPECT_EQ(getAppStorageDirectory(), expected);
  EXPECT_TRUE(QDir(expected).exists());
}
#endif
