#pragma once
// A view whose controller is registered per record under a tag.

#include <QString>

#include "core/service_locator.h"

namespace veltrix {

template <typename Controller>
class StatelessTagWidget {
 public:
  explicit StatelessTagWidget(QString tag = {}) : tag_(std::move(tag)) {}
  const QString& tag() const { return tag_; }
  // The controller registered under the tag (the untagged one when there is no tag).
  Controller& controller() const { return locator().get<Controller>(tag_); }

 private:
  QString tag_;
};

}  // namespace veltrix
