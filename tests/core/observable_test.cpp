/*
 * Changes an Observable and counts the calls its watchers get, for plain values, strings and a
 * list edited through update(). A watch lasts as long as the Subscription that watch() returns, or
 * as long as the QObject passed as its context. The tests end one or the other early and then
 * check that no further call comes.
 */
#include "core/observable.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace veltrix;

TEST(Observable, WatcherFiresOncePerChange) {
  Observable<int> value(1);
  std::vector<int> seen;
  auto sub = value.watch([&](const int& v) { seen.push_back(v); });
  value.set(2);
  value.set(2);  // unchanged: no call
  value.set(3);
  // forceSet() notifies although the value is already 3, which gives the second 3 in seen.
  value.forceSet(3);
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 3}));
  EXPECT_EQ(value.get(), 3);
}

TEST(Observable, SubscriptionEndsWatch) {
  Observable<QString> value;
  int calls = 0;
  {
    auto sub = value.watch([&](const QString&) { ++calls; });
    value.set(QStringLiteral("a"));
  }
  value.set(QStringLiteral("b"));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(value.watcherCount(), 0u);
}

TEST(Observable, ContextWatchEndsWithContext) {
  Observable<int> value;
  int calls = 0;
  auto context = std::make_unique<QObject>();
  value.watch(context.get(), [&](const int&) { ++calls; });
  value.set(1);
  context.reset();
  value.set(2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(value.watcherCount(), 0u);
}

TEST(Observable, WatcherMayUnsubscribeOthersAndItself) {
  Observable<int> value;
  int first = 0, second = 0;
  // Declared ahead of subFirst because that watcher's lambda refers to it. The watcher registered
  // first runs first and ends this one before its turn, so second stays 0.
  Subscription subSecond;
  Subscription subFirst = value.watch([&](const int&) {
    ++first;
    subSecond.reset();
    subFirst.reset();
  });
  subSecond = value.watch([&](const int&) { ++second; });
  value.set(1);
  value.set(2);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
}

TEST(Observable, SubscriptionOutlivingObservableIsHarmless) {
  Subscription sub;
  {
    Observable<int> value;
    sub = value.watch([](const int&) {});
  }
  sub.reset();
  SUCCEED();
}

TEST(Observable, UpdateEditsCopyAndNotifies) {
  Observable<std::vector<int>> list;
  int calls = 0;
  auto sub = list.watch([&](const std::vector<int>&) { ++calls; });
  list.update([](std::vector<int>& v) { v.push_back(4); });
  // The edited copy equals the old {4}, so calls stays at 1.
  list.update([](std::vector<int>&) {});
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(list.get(), (std::vector<int>{4}));
}
