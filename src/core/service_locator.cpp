/*
 * Holds every registration in one map, built on the first call to instance(). The templates in the
 * header reduce a type and tag to a Key; insert, erase and clear do the untyped work.
 */
#include "core/service_locator.h"

namespace veltrix {

ServiceLocator& ServiceLocator::instance() {
  static ServiceLocator locator;
  return locator;
}

void ServiceLocator::insert(Key key, std::shared_ptr<void> service) {
  // The key is copied, not moved, so its tag can still be named in the error.
  auto [it, inserted] = entries_.try_emplace(key, std::move(service));
  if (!inserted) {
    throw std::logic_error("ServiceLocator: already registered" +
                           (key.tag.isEmpty() ? std::string() : " under tag " + key.tag.toStdString()));
  }
}

bool ServiceLocator::erase(const Key& key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return false;
  // Release after unlinking, so a destructor may use the locator.
  auto held = std::move(it->second);
  entries_.erase(it);
  held.reset();
  return true;
}

void ServiceLocator::clear() {
  // Unlinked first, as in erase: destructors run by held.clear() find an empty registry.
  auto held = std::move(entries_);
  entries_.clear();
  held.clear();
}

}  // namespace veltrix
