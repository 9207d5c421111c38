#pragma once
// The part of a lot page's controller that the outbox reaches when the
// service refuses a lot created offline. The lot page registers its
// controller under this type in the service locator, tagged with the lot's
// job_site_id_external, while the page is built.

#include <QString>

namespace veltrix {

class LotCreationErrorTarget {
 public:
  virtual ~LotCreationErrorTarget() = default;
  // Shows the service's reason on the lot's page.
  virtual void setErrorMessage(const QString& message) = 0;
};

}  // namespace veltrix
