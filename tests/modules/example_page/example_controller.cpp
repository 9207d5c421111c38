/*
 * Keeps the full list of names private and publishes the part that passes the filter. A finished
 * load and a filter change both end in applyFilter(), so the published rows follow whichever came
 * last.
 */
#include "example_controller.h"

#include "controllers/navigation_service.h"
#include "core/service_locator.h"

namespace veltrix {

ExampleServices ExampleServices::fromLocator() { return {locator().get<ExampleNames>()}; }

ExampleController::ExampleController(LeRouteState& entry) : ExampleController(entry, ExampleServices::fromLocator()) {}

ExampleController::ExampleController(LeRouteState& entry, ExampleServices services) : services_(services) {
  title.set(entry.arguments.isValid() ? entry.arguments.toString() : QStringLiteral("Example"));
}

QCoro::Task<> ExampleController::load() {
  // The page may be left while the names load: keep this alive until then.
  const auto self = shared_from_this();
  loading.set(true);
  errorText.set(QString());
  try {
    auto loadingNames = services_.names.load();
    // A throw here leaves all_ untouched, so shown keeps its rows.
    all_ = co_await std::move(loadingNames);
    applyFilter();
  } catch (const std::exception&) {
    errorText.set(QStringLiteral("The names could not be loaded."));
  }
  loading.set(false);
}

void ExampleController::setFilter(const QString& text) {
  filter.set(text);
  applyFilter();
}

// An empty filter passes every name; "an" passes "Ann Lee" and "Ana Cruz" but not "Bob Hart".
void ExampleController::applyFilter() {
  QStringList passing;
  for (const QString& name : all_) {
    if (name.contains(filter.get(), Qt::CaseInsensitive)) passing.append(name);
  }
  shown.set(passing);
}

}  // namespace veltrix
