/*
 * Opens pages through the registered navigation service and filters lists of choices by name.
 */
#include "modules/common/org_common.h"

#include "controllers/navigation_service.h"
#include "core/service_locator.h"

namespace veltrix {

void pushRoute(const QString& path, const QVariant& argument) {
  locator().get<NavigationService>().push(path, argument);
}

std::vector<Suggestion> filterChoices(const std::vector<IdName>& choices, const QString& text) {
  const QString needle = text.toLower();
  std::vector<Suggestion> out;
  for (const IdName& choice : choices) {
    // The match may be anywhere in the name: "gate" finds "North Gate".
    if (choice.name.toLower().contains(needle)) out.push_back({choice.name, QVariant::fromValue<qlonglong>(choice.id)});
  }
  return out;
}

// Takes the list by value, so the coroutine owns what it searches.
QCoro::Task<std::vector<Suggestion>> searchChoices(std::vector<IdName> choices, QString text) {
  co_return filterChoices(choices, text);
}

}  // namespace veltrix
