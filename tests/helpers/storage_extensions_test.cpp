/*
 * Pins down the exact text each typed setting is stored as, and how reading treats absent, damaged
 * or wrongly typed values. Most tests write through the typed function, look at the raw string in
 * the store, then read it back. Others put raw text in the store first, to reach input the writers
 * would not produce. The last two tests work on TaskFilterPrefs alone, without a store.
 */
#include "helpers/storage_extensions.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/settings_store.h"
#include "helpers/task_filter_prefs.h"
#include "model/lot_grid_config.h"
#include "model/timestamp.h"
#include "model/user.h"
#include "model/user_role.h"
#include "support/test_support.h"

using namespace veltrix;
using namespace veltrix::test;

namespace {

class StorageExtensionsTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Created after the base set-up, in the test's temporary folder, so each test starts with no
    // stored settings.
    store = std::make_unique<SettingsStore>(QStringLiteral("veltrix"), tempPath());
  }
  std::unique_ptr<SettingsStore> store;
};

// Users differ only in their id, which is enough to notice when the entries of two keys are mixed
// up.
User sampleUser(std::int64_t id) {
  UserBuilder b;
  b.userId(id).userType(UserType::internal).username("jdoe").email("j@example.com");
  b.firstName("Jane").lastName("Doe").isEnabled(true);
  return b.build();
}

}  // namespace

// The names earlier versions of the client stored their settings under.
TEST(SettingsKeysTest, KeysKeepTheNamesEarlierVersionsStored) {
  // The literals are spelled out on purpose: a changed key would no longer find settings that are
  // already stored.
  const std::pair<const SettingsKey*, const char*> cases[] = {
      {&SettingsKeys::kLastSyncServerTime, "lastSyncServerTime"},
      {&SettingsKeys::kUser, "user"},
      {&SettingsKeys::kLastUser, "lastUser"},
      {&SettingsKeys::kRoles, "roles"},
      {&SettingsKeys::kLotGridConfig, "lotGridConfig"},
      {&SettingsKeys::kTaskFilterExcludeNames, "taskFilterExcludeNames"},
      {&SettingsKeys::kTaskSortConfig, "taskSortConfig"},
      {&SettingsKeys::kThemeMode, "themeMode"},
  };
  for (const auto& [key, name] : cases) EXPECT_EQ(key->text(), QString::fromLatin1(name));
}

TEST_F(StorageExtensionsTest, LastSyncServerTimeIsIsoTextWithMillisecondsOrMicroseconds) {
  EXPECT_EQ(StorageExtensions::readDate(*store), std::nullopt);

  const auto millis = Timestamp::parse(QStringLiteral("2024-05-01T12:34:56.789Z"));
  StorageExtensions::writeDate(*store, millis);
  EXPECT_EQ(store->readString(SettingsKeys::kLastSyncServerTime), QStringLiteral("2024-05-01T12:34:56.789Z"));
  EXPECT_EQ(StorageExtensions::readDate(*store), millis);

  // Twelve microseconds more turn .789 into .789012: six digits are written when three cannot hold
  // the value, and nothing is rounded away.
  const auto micros = Timestamp::fromMicrosecondsSinceEpoch(millis.microsecondsSinceEpoch() + 12);
  StorageExtensions::writeDate(*store, micros);
  EXPECT_EQ(store->readString(SettingsKeys::kLastSyncServerTime), QStringLiteral("2024-05-01T12:34:56.789012Z"));
  EXPECT_EQ(StorageExtensions::readDate(*store), micros);

  store->writeString(SettingsKeys::kLastSyncServerTime, "yesterday");
  // Damaged text throws, while an absent key gives nullopt, so callers must handle both.
  EXPECT_ANY_THROW(StorageExtensions::readDate(*store));
}

TEST_F(StorageExtensionsTest, ExcludedTaskNamesAreAJsonArrayOfTexts) {
  EXPECT_TRUE(StorageExtensions::readStringList(*store).isEmpty());
  store->writeString(SettingsKeys::kTaskFilterExcludeNames, R"(["Walk","Punch \"A\""])");
  EXPECT_EQ(StorageExtensions::readStringList(*store), (QStringList{"Walk", "Punch \"A\""}));
  store->writeString(SettingsKeys::kTaskFilterExcludeNames, "[]");
  EXPECT_TRUE(StorageExtensions::readStringList(*store).isEmpty());

  // An object, a non-text element, a truncated array and empty text are all refused. Empty text is
  // therefore not the same as an absent key, which reads as an empty list.
  for (const char* bad : {R"({"a":"b"})", "[1]", "[\"a\",", ""}) {
    SCOPED_TRACE(bad);
    store->writeString(SettingsKeys::kTaskFilterExcludeNames, bad);
    EXPECT_THROW(StorageExtensions::readStringList(*store), std::runtime_error);
  }
  store->writeInt(SettingsKeys::kTaskFilterExcludeNames, 3);
  // A value of another stored type fails in the store's own way, with SettingsTypeError, before
  // any JSON is looked at.
  EXPECT_THROW(StorageExtensions::readStringList(*store), SettingsTypeError);
}

TEST_F(StorageExtensionsTest, UsersAreKeptInListFormUnderTheirKey) {
  EXPECT_EQ(StorageExtensions::readUser(*store, SettingsKeys::kUser), std::nullopt);
  StorageExtensions::writeUser(*store, SettingsKeys::kUser, sampleUser(7));
  StorageExtensions::writeUser(*store, SettingsKeys::kLastUser, sampleUser(8));
  // List form puts field names and values in turn in one flat array instead of a keyed object.
  // Checking the start is enough to tell the two forms apart.
  EXPECT_TRUE(store->readString(SettingsKeys::kUser)->startsWith(R"(["user_id",7,"user_type",1,)"));
  EXPECT_EQ(StorageExtensions::readUser(*store, SettingsKeys::kUser), sampleUser(7));
  EXPECT_EQ(StorageExtensions::readUser(*store, SettingsKeys::kLastUser), sampleUser(8));

  // The keyed object form is refused here, even though it is valid JSON.
  store->writeString(SettingsKeys::kUser, R"({"user_id":7})");
  EXPECT_ANY_THROW(StorageExtensions::readUser(*store, SettingsKeys::kUser));
}

TEST_F(StorageExtensionsTest, RolesAreAnArrayOfCodesReadInOrderWithoutRepeats) {
  using R = UserRole;
  EXPECT_EQ(StorageExtensions::readRoles(*store), std::nullopt);

  StorageExtensions::writeRoles(*store, {});
  EXPECT_EQ(store->readString(SettingsKeys::kRoles), QStringLiteral("[]"));
  // A stored empty list reads as an empty vector, distinct from the nullopt of a key that was
  // never written.
  EXPECT_EQ(StorageExtensions::readRoles(*store), std::vector<R>{});

  StorageExtensions::writeRoles(*store, {R::field, R::globalAdmin});
  EXPECT_EQ(store->readString(SettingsKeys::kRoles), QStringLiteral("[3,1]"));

  struct Case {
    const char* stored;
    std::vector<R> expected;
  };
  // Repeats are dropped after the first and the order is kept. In [3, 1, 3, -7, 0] the second 3
  // goes, -7 becomes undefined and 0 becomes unknown; an unlisted code such as 9 is undefined too,
  // not an error.
  for (const auto& c : std::vector<Case>{{"[1,9]", {R::globalAdmin, R::undefined}},
                                         {"[3, 1, 3, -7, 0]", {R::field, R::globalAdmin, R::undefined, R::unknown}}}) {
    store->writeString(SettingsKeys::kRoles, c.stored);
    EXPECT_EQ(StorageExtensions::readRoles(*store), c.expected) << c.stored;
  }
  // Unknown codes are tolerated, but wrong shapes are not: an object, a quoted number, a fraction
  // and a truncated array all throw.
  for (const char* bad : {"{}", R"(["1"])", "[1.5]", "[1"}) {
    store->writeString(SettingsKeys::kRoles, bad);
    EXPECT_THROW(StorageExtensions::readRoles(*store), std::runtime_error) << bad;
  }
}

TEST_F(StorageExtensionsTest, LotGridConfigIsWrittenReadAndRemoved) {
  StorageExtensions::removeLotGridConfig(*store);  // absent: no effect, no failure
  EXPECT_EQ(StorageExtensions::readLotGridConfig(*store), std::nullopt);

  LotGridConfigBuilder b;
  b.columns().add(LotGridColumnConfigBuilder().key("framing").isVisible(false).build());
  const LotGridConfig config = b.build();
  StorageExtensions::writeLotGridConfig(*store, config);
  // is_enabled is written as true although the builder was not given it, so the stored text
  // includes defaults.
  EXPECT_EQ(store->readString(SettingsKeys::kLotGridConfig),
            QStringLiteral(R"(["columns",[["key","framing","is_enabled",true,"is_visible",false]]])"));
  EXPECT_EQ(StorageExtensions::readLotGridConfig(*store), config);

  StorageExtensions::removeLotGridConfig(*store);
  EXPECT_FALSE(store->contains(SettingsKeys::kLotGridConfig));
}

TEST_F(StorageExtensionsTest, TaskFilterIsStoredAsCompactJsonInFieldOrder) {
  EXPECT_EQ(StorageExtensions::readTaskFilterPrefs(*store), std::nullopt);

  TaskFilterPrefs prefs;
  // Deliberately not ascending: the stored text must keep the order 7, 3. Comparing the prefs
  // alone would not show this, as their equality ignores order.
  prefs.markets = {7, 3};
  prefs.builders = {12};
  prefs.taskNames = {QStringLiteral("Order Cabinets"), QStringLiteral("Walk \"A\"")};
  prefs.sortColumn = QStringLiteral("identifier");
  prefs.hideCompleted = true;
  StorageExtensions::writeTaskFilterPrefs(*store, prefs);
  // Unset fields are written too, as with sortDirection, which is stored as empty text.
  EXPECT_EQ(store->readString(SettingsKeys::kTaskSortConfig),
            QStringLiteral(R"({"markets":[7,3],"builders":[12],"taskNames":["Order Cabinets","Walk \"A\""],)"
                           R"("sortColumn":"identifier","sortDirection":"","hideCompleted":true})"));
  EXPECT_EQ(StorageExtensions::readTaskFilterPrefs(*store), prefs);

  StorageExtensions::removeTaskFilterPrefs(*store);
  EXPECT_FALSE(store->contains(SettingsKeys::kTaskSortConfig));
  EXPECT_EQ(StorageExtensions::readTaskFilterPrefs(*store), std::nullopt);
}

TEST(TaskFilterPrefsTest, ReadingFillsDefaultsCollapsesIdsAndRefusesWrongKinds) {
  struct Case {
    const char* json;
    TaskFilterPrefs expected;
  };
  TaskFilterPrefs three;
  three.markets = {3};
  TaskFilterPrefs named;
  named.taskNames = {QStringLiteral("a")};
  named.builders = {4, 2};
  // Missing and null fields both take the defaults. Numbers are cut to whole ids before repeats
  // collapse, so 3, 3.0 and 3.7 become the single id 3.
  const std::vector<Case> cases = {
      {"{}", TaskFilterPrefs{}},
      {R"({"markets":null,"builders":null,"taskNames":null,"sortColumn":null,"sortDirection":null,"hideCompleted":null})",
       TaskFilterPrefs{}},
      {R"({"markets":[3,3.0,3.7]})", three},
      {R"({"builders":[4,2,4],"taskNames":["a"]})", named},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(TaskFilterPrefs::fromJson(nlohmann::ordered_json::parse(c.json)), c.expected);
  }
  // Fractions are accepted as ids, but text is not converted: "3" is no id and "true" is no
  // boolean. The top level must be an object.
  for (const char* bad : {R"({"markets":{}})", R"({"markets":["3"]})", R"({"taskNames":[1]})",
                          R"({"hideCompleted":"true"})", R"({"sortColumn":5})", "[]"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(TaskFilterPrefs::fromJson(nlohmann::ordered_json::parse(bad)), TaskFilterPrefsFormatError);
  }
}

TEST(TaskFilterPrefsTest, EqualityAndHashIgnoreTheOrderOfTheSets) {
  TaskFilterPrefs a;
  a.markets = {1, 2};
  a.taskNames = {QStringLiteral("x"), QStringLiteral("y")};
  TaskFilterPrefs b;
  b.markets = {2, 1};
  b.taskNames = {QStringLiteral("y"), QStringLiteral("x")};
  EXPECT_EQ(a, b);
  // Equal values must hash alike, so the hash may not depend on the order of insertion either.
  EXPECT_EQ(std::hash<TaskFilterPrefs>()(a), std::hash<TaskFilterPrefs>()(b));
  EXPECT_EQ(TaskFilterPrefs::fromJson(a.toJson()), b);
  // One differing flag is enough to make them unequal, although the sets still match.
  b.hideCompleted = true;
  EXPECT_NE(a, b);
  EXPECT_TRUE(TaskFilterPrefs{}.isDefault());
  EXPECT_FALSE(b.isDefault());
  // The readable form follows insertion order and leaves texts unquoted, so it is not the JSON
  // that fromJson reads.
  EXPECT_EQ(a.toString(), QStringLiteral("TaskFilterPrefs(markets: {1, 2}, builders: {}, taskNames: {x, y}, "
                                         "sortColumn: , sortDirection: , hideCompleted: false)"));
}
