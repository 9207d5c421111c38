/*
 * Registers small services in a ServiceLocator and checks what later lookups, removals and
 * repeated registrations give. An entry is keyed by its type together with a tag, so one type can
 * be held several times. find() and findShared() answer a missing entry with null, while get()
 * throws. The fixture gives each test a new locator, so nothing carries over between them.
 */
#include "core/service_locator.h"

#include <gtest/gtest.h>

using namespace veltrix;

namespace {
struct Service {
  explicit Service(int v = 0) : value(v) {}
  int value;
};
struct Other {};

class ServiceLocatorTest : public ::testing::Test {
 protected:
  ServiceLocator locator;
};
}  // namespace

TEST_F(ServiceLocatorTest, TaggedRegistrationIsFoundOnlyByItsTag) {
  locator.emplaceTagged<Service>(QStringLiteral("lot-1"), 1);
  EXPECT_EQ(locator.find<Service>(), nullptr);
  EXPECT_EQ(locator.find<Service>(QStringLiteral("lot-2")), nullptr);
  ASSERT_NE(locator.find<Service>(QStringLiteral("lot-1")), nullptr);
  EXPECT_EQ(locator.get<Service>(QStringLiteral("lot-1")).value, 1);
}

TEST_F(ServiceLocatorTest, TypesAndTagsAreIndependentKeys) {
  locator.emplace<Service>(10);
  locator.emplaceTagged<Service>(QStringLiteral("a"), 20);
  locator.emplace<Other>();
  EXPECT_EQ(locator.get<Service>().value, 10);
  EXPECT_EQ(locator.get<Service>(QStringLiteral("a")).value, 20);
  EXPECT_TRUE(locator.contains<Other>());
  EXPECT_FALSE(locator.contains<Other>(QStringLiteral("a")));
}

TEST_F(ServiceLocatorTest, GetOfAMissingServiceThrowsWhatFindAnswersWithNothing) {
  locator.emplaceTagged<Service>(QStringLiteral("lot-1"), 1);
  const struct {
    QString tag;
    bool registered;
  } cases[] = {{QStringLiteral("lot-1"), true}, {QString(), false}, {QStringLiteral("lot-2"), false}};
  // The three lookups must agree on each tag, so every case asks all of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag.toStdString());
    EXPECT_EQ(locator.find<Service>(c.tag) != nullptr, c.registered);
    EXPECT_EQ(locator.findShared<Service>(c.tag) != nullptr, c.registered);
    if (c.registered) {
      EXPECT_NO_THROW(locator.get<Service>(c.tag));
    } else {
      EXPECT_THROW(locator.get<Service>(c.tag), ServiceNotRegistered);
    }
  }
  EXPECT_THROW(locator.get<Other>(), ServiceNotRegistered);
}

TEST_F(ServiceLocatorTest, DuplicateRegistrationIsRefusedAndKeepsFirst) {
  locator.emplace<Service>(1);
  // The refusal must leave the entry alone: the value read afterwards is 1, not 2.
  EXPECT_THROW(locator.emplace<Service>(2), std::logic_error);
  EXPECT_EQ(locator.get<Service>().value, 1);
}

TEST_F(ServiceLocatorTest, RemoveIsExplicitAndReleasesInstance) {
  auto shared = std::make_shared<Service>(5);
  // Watches the instance without owning it. Once the only strong reference has moved into the
  // locator, weak expires when the locator lets go.
  std::weak_ptr<Service> weak = shared;
  locator.add(std::move(shared), QStringLiteral("t"));
  EXPECT_FALSE(weak.expired());
  // The instance sits under the tag t, so a removal without a tag finds nothing.
  EXPECT_FALSE(locator.remove<Service>());
  EXPECT_TRUE(locator.remove<Service>(QStringLiteral("t")));
  EXPECT_TRUE(weak.expired());
  EXPECT_FALSE(locator.remove<Service>(QStringLiteral("t")));
  // The error for a missing service can also be caught as std::logic_error, like that for a
  // duplicate registration.
  EXPECT_THROW(locator.get<Service>(QStringLiteral("t")), std::logic_error);
}

TEST_F(ServiceLocatorTest, DestructorMayUseLocatorWhileBeingRemoved) {
  struct Reentrant {
    ServiceLocator* owner;
    ~Reentrant() { owner->remove<Service>(); }
  };
  locator.emplace<Service>(1);
  locator.add(std::make_shared<Reentrant>(Reentrant{&locator}));
  EXPECT_TRUE(locator.remove<Reentrant>());
  EXPECT_FALSE(locator.contains<Service>());
}
