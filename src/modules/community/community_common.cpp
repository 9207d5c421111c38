/*
 * Provides the small helpers the pages share: access to the database and the service through the
 * locator, styled push buttons, and texts for roles and community ids. The button makers differ in
 * the look they pass to setButtonLook, which stores it as a style state for the sheet to act on.
 */
#include "modules/community/community_common.h"

#include <QPushButton>

#include "api/veltrix_api.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "model/assignment_role.h"
#include "widgets/style_sheet.h"

namespace veltrix {

db::AppDb& appDb() { return locator().get<db::AppDb>(); }
api::VeltrixApi& appApi() { return locator().get<api::VeltrixApi>(); }

void setButtonLook(QPushButton* button, const QString& look) { setStyleState(button, "look", look); }

QPushButton* filledButton(const QString& label, QWidget* parent) {
  auto* button = new QPushButton(label, parent);
  button->setAccessibleName(label);
  setButtonLook(button, QStringLiteral("filled"));
  return button;
}

QPushButton* addButton(const QString& label, QWidget* parent) {
  auto* button = filledButton(QStringLiteral("+  ") + label, parent);
  // Replaces the accessible name that filledButton took from the decorated text, so assistive
  // tools read "New Community" rather than "+  New Community".
  button->setAccessibleName(label);
  return button;
}

QPushButton* outlinedButton(const QString& label, QWidget* parent) {
  auto* button = new QPushButton(label, parent);
  button->setAccessibleName(label);
  setButtonLook(button, QStringLiteral("outlined"));
  return button;
}

QString roleLabel(AssignmentRole role) {
  switch (role) {
    case AssignmentRole::none:
      return QStringLiteral("None");
    case AssignmentRole::field:
      return QStringLiteral("Field");
    case AssignmentRole::preinspection:
      return QStringLiteral("Preinspection");
    case AssignmentRole::sales:
      return QStringLiteral("Sales");
    // Values outside the four named cases still get a readable label.
    default:
      return QStringLiteral("Undefined");
  }
}

QString communityTag(std::int64_t communityId) { return QString::number(communityId); }

}  // namespace veltrix
