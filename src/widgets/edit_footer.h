#pragma once
// The footer of pages edited in place: the status at the left (the record's
// last update), then "Cancel Changes" and "Save Changes"; Save shows a
// spinner while busy. Two looks exist: the detail pages' wider buttons and
// the admin pages' buttons sized to their labels.

#include <QString>

class QLabel;
class QPushButton;

namespace veltrix {

class BusyButton;
class ContentFooter;

enum class EditFooterLook {
  // 140 px wide outlined Cancel and filled Save, styled by their own names.
  detail,
  // Buttons as wide as their labels, styled as the admin pages' buttons.
  admin,
};

struct EditFooterSpec {
  EditFooterLook look = EditFooterLook::detail;
  QString status;
  // The buttons give way to "Cannot edit offline." while offline.
  bool onlineOnly = false;
  // A line before the buttons that says why the last save failed.
  bool errorLine = false;
  // The gap between the buttons; the style's own when negative.
  int gap = 8;
};

struct EditFooter {
  ContentFooter* footer = nullptr;
  QPushButton* cancel = nullptr;
  BusyButton* save = nullptr;
  QLabel* error = nullptr;  // only with `errorLine`
};

EditFooter buildEditFooter(const EditFooterSpec& spec = {});

}  // namespace veltrix
