#pragma once
// The form dropdowns of the assignment and user dialogs; each offers the one
// value the service accepts from this client.

#include <functional>

class QComboBox;
class QWidget;

namespace veltrix {

enum class AssignmentRole : int;
enum class UserType : int;

// "Field" only, chosen at once; a choice calls `onChanged` with the role.
QComboBox* buildRoleDropdown(std::function<void(AssignmentRole)> onChanged, QWidget* parent = nullptr);
// "Internal" only; without a change handler, so it is shown disabled.
QComboBox* buildUserTypeDropdown(QWidget* parent = nullptr);

// The value of a dropdown's current item.
AssignmentRole chosenRole(const QComboBox* dropdown);
UserType chosenUserType(const QComboBox* dropdown);

}  // namespace veltrix
