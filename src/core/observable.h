#pragma once
// Observable values: the one mechanism by which controllers publish state and
// views follow it. Watchers run synchronously on the thread that sets the value.

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace veltrix {

// Ends a watch when destroyed (or on reset()).
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, {})) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      reset();
      cancel_ = std::exchange(other.cancel_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset() {
    if (auto cancel = std::exchange(cancel_, {})) cancel();
  }
  // Keeps the watch for the observable's lifetime.
  void release() { cancel_ = {}; }

 private:
  std::function<void()> cancel_;
};

template <typename T>
class Observable {
 public:
  using Watcher = std::function<void(const T&)>;

  Observable() : state_(std::make_shared<State>()) {}
  explicit Observable(T initial) : state_(std::make_shared<State>()) { state_->value = std::move(initial); }
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  const T& get() const { return state_->value; }
  const T& operator()() const { return state_->value; }

  // Stores the value and notifies the watchers when it differs from the current one.
  void set(T value) {
    if (state_->value == value) return;
    state_->value = std::move(value);
    notify();
  }
  // Stores and notifies even when unchanged (for values edited in place).
  void forceSet(T value) {
    state_->value = std::move(value);
    notify();
  }
  // Takes the value out, leaving a default one, and tells no watcher: for an
  // owner that hands a large value elsewhere as it ends.
  T take() { return std::exchange(state_->value, T{}); }
  template <typename F>
  void update(F&& edit) {
    T copy = state_->value;
    edit(copy);
    set(std::move(copy));
  }

  // Calls the watcher after each change until the subscription ends.
  [[nodiscard]] Subscription watch(Watcher watcher) {
    const auto id = ++state_->nextId;
    state_->watchers.push_back({id, std::move(watcher), {}, false});
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto state = weak.lock()) state->removeWatcher(id);
    });
  }

  // As watch(), ended with the context object's life.
  void watch(const QObject* context, Watcher watcher) {
    const auto id = ++state_->nextId;
    state_->watchers.push_back({id, std::move(watcher), QPointer<const QObject>(context), true});
    std::weak_ptr<State> weak = state_;
    QObject::connect(context, &QObject::destroyed, [weak, id] {
      if (auto state = weak.lock()) state->removeWatcher(id);
    });
  }

  std::size_t watcherCount() const { return state_->watchers.size(); }

 private:
  struct Entry {
    std::uint64_t id;
    Watcher fn;
    QPointer<const QObject> context;
    bool hasContext;
  };
  struct State {
    T value{};
    std::vector<Entry> watchers;
    std::uint64_t nextId = 0;
    void removeWatcher(std::uint64_t id) {
      std::erase_if(watchers, [id](const Entry& e) { return e.id == id; });
    }
  };

  void notify() {
    // Watchers may add or remove watchers, or destroy this observable.
    auto state = state_;
    std::vector<std::uint64_t> ids;
    ids.reserve(state->watchers.size());
    for (const auto& e : state->watchers) ids.push_back(e.id);
    for (auto id : ids) {
      auto it =
          std::find_if(state->watchers.begin(), state->watchers.end(), [id](const Entry& e) { return e.id == id; });
      if (it == state->watchers.end()) continue;
      if (it->hasContext && !it->context) continue;
      auto fn = it->fn;
      fn(state->value);
    }
  }

  std::shared_ptr<State> state_;
};

}  // namespace veltrix
