#include "helpers/storage_extensions.h"

#include <gtest/gtest.h>

#include "core/settings_store.h"
#include "harness/test_support.h"
#include "model/timestamp.h"

using namespace veltrix;
using namespace veltrix::test;

namespace {

class StorageExtensionsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    store = std::make_unique<SettingsStore>(QStringLiteral("veltrix"), tempPath());
  }
  std::unique_ptr<SettingsStore> store;
};

}  // namespace

TEST_F(StorageExtensionsTest, LastSyncServerTimeIsIsoTextWithMillisecondsOrMicroseconds) {
  EXPECT_EQ(StorageExtensions::readDate(*store), std::nullopt);

  const auto millis = Timestamp::parse(QStringLiteral("2024-05-01T12:34:56.789Z"));
  StorageExtensions::writeDate(*store, millis);
  EXPECT_EQ(store->readString("lastSyncServerTime"), QStringLiteral("2024-05-01T12:34:56.789Z"));
  EXPECT_EQ(StorageExtensions::readDate(*store), millis);

  const auto micros = Timestamp::fromMicrosecondsSinceEpoch(millis.microsecondsSinceEpoch() + 12);
  StorageExtensions::writeDate(*store, micros);
  EXPECT_EQ(store->readString("lastSyncServerTime"), QStringLiteral("2024-05-01T12:34:56.789012Z"));
  EXPECT_EQ(StorageExtensions::readDate(*store), micros);

  store->writeString("lastSyncServerTime", "yesterday");
  EXPECT_ANY_THROW(StorageExtensions::readDate(*store));
}

TEST_F(StorageExtensionsTest, ExcludedTaskNamesAreAJsonArrayOfTexts) {
  EXPECT_TRUE(StorageExtensions::readStringList(*store).isEmpty());
  store->writeString("taskFilterExcludeNames", R"(["Walk","Punch \"A\""])");
  EXPECT_EQ(StorageExtensions::readStringList(*store), (QStringList{"Walk", "Punch \"A\""}));
  store->writeString("taskFilterExcludeNames", "[]");
  EXPECT_TRUE(StorageExtensions::readStringList(*store).isEmpty());

  for (const char* bad : {R"({"a":"b"})", "[1]", "[\"a\",", ""}) {
    SCOPED_TRACE(bad);
    store->writeString("taskFilterExcludeNames", bad);
    EXPECT_THROW(StorageExtensions::readStringList(*store), std::runtime_error);
  }
  store->writeInt("taskFilterExcludeNames", 3);
  EXPECT_THROW(StorageExtensions::readStringList(*store), SettingsTypeError);
}
