/*
 * Builds combo boxes whose items carry an enum value as int data and reads that value back from
 * the current item, so that callers handle enums and not labels.
 */
#include "widgets/form_dropdowns.h"

#include <QComboBox>

#include "model/assignment_role.h"
#include "model/user_type.h"

namespace veltrix {

QComboBox* buildRoleDropdown(std::function<void(AssignmentRole)> onChanged, QWidget* parent) {
  auto* dropdown = new QComboBox(parent);
  dropdown->setObjectName(QStringLiteral("roleDropdown"));
  dropdown->addItem(QStringLiteral("Field"), int(AssignmentRole::field));
  dropdown->setCurrentIndex(0);
  if (onChanged) {
    // With a single item the index cannot change by a choice; activated still fires when the user
    // picks the current item, and stays silent on setCurrentIndex.
    QObject::connect(dropdown, &QComboBox::activated, dropdown,
                     [dropdown, onChanged](int) { onChanged(chosenRole(dropdown)); });
  }
  return dropdown;
}

QComboBox* buildUserTypeDropdown(QWidget* parent) {
  auto* dropdown = new QComboBox(parent);
  dropdown->setObjectName(QStringLiteral("userTypeDropdown"));
  dropdown->addItem(QStringLiteral("Internal"), int(UserType::internal));
  dropdown->setCurrentIndex(0);
  dropdown->setEnabled(false);
  return dropdown;
}

AssignmentRole chosenRole(const QComboBox* dropdown) {
  // Without a current item, currentData is an invalid variant that toInt would turn into 0.
  return dropdown->currentIndex() < 0 ? AssignmentRole::undefined
                                      : static_cast<AssignmentRole>(dropdown->currentData().toInt());
}

UserType chosenUserType(const QComboBox* dropdown) {
  return dropdown->currentIndex() < 0 ? UserType::undefined : static_cast<UserType>(dropdown->currentData().toInt());
}

}  // namespace veltrix
