#pragma once
// One process-wide registry of shared instances, keyed by type and an optional tag.
// Nothing is removed except by an explicit remove().
//
// A service the program always registers at start-up is taken with get(),
// which throws ServiceNotRegistered when it is missing, so a missing
// registration is a fault that shows. find() is for what may normally be
// absent (a page's controller while its page is closed, an optional target);
// its call site says why absence is normal.

#include <QString>

#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <utility>

namespace veltrix {

// get() found nothing under the type and tag: a fault of the registrations.
class ServiceNotRegistered : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ServiceLocator {
 public:
  static ServiceLocator& instance();

  // Registers an instance; registering the same type and tag twice is an error.
  template <typename T>
  T& add(std::shared_ptr<T> service, const QString& tag = {}) {
    if (!service) throw std::invalid_argument("ServiceLocator: null instance");
    T& ref = *service;
    insert(Key{std::type_index(typeid(T)), tag}, std::shared_ptr<void>(std::move(service)));
    return ref;
  }

  template <typename T, typename... Args>
  T& emplace(Args&&... args) {
    return add<T>(std::make_shared<T>(std::forward<Args>(args)...));
  }
  template <typename T, typename... Args>
  T& emplaceTagged(const QString& tag, Args&&... args) {
    return add<T>(std::make_shared<T>(std::forward<Args>(args)...), tag);
  }

  // The instance, or nullptr when none is registered under that type and tag.
  template <typename T>
  T* find(const QString& tag = {}) const {
    auto it = entries_.find(Key{std::type_index(typeid(T)), tag});
    return it == entries_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  template <typename T>
  std::shared_ptr<T> findShared(const QString& tag = {}) const {
    auto it = entries_.find(Key{std::type_index(typeid(T)), tag});
    return it == entries_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

  // The instance; throws ServiceNotRegistered when it is missing.
  template <typename T>
  T& get(const QString& tag = {}) const {
    if (T* found = find<T>(tag)) return *found;
    throw ServiceNotRegistered(std::string("ServiceLocator: not registered: ") + typeid(T).name() +
                               (tag.isEmpty() ? "" : " tag " + tag.toStdString()));
  }

  template <typename T>
  bool contains(const QString& tag = {}) const {
    return find<T>(tag) != nullptr;
  }

  // Removes the instance; returns whether one was registered.
  template <typename T>
  bool remove(const QString& tag = {}) {
    return erase(Key{std::type_index(typeid(T)), tag});
  }

  // Drops every registration (tests and shutdown).
  void clear();

 private:
  struct Key {
    std::type_index type;
    QString tag;
    bool operator<(const Key& other) const {
      if (type != other.type) return type < other.type;
      return tag < other.tag;
    }
  };
  void insert(Key key, std::shared_ptr<void> service);
  bool erase(const Key& key);

  std::map<Key, std::shared_ptr<void>> entries_;
};

// Shorthand for ServiceLocator::instance().
inline ServiceLocator& locator() { return ServiceLocator::instance(); }

}  // namespace veltrix
