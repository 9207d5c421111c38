#pragma once
// The footer of pages edited in place: the status at the left (the record's
// last update), then "Cancel Changes" and "Save Changes"; Save shows a
// spinner while busy. Two looks exist: the detail pages' wider buttons and
// the admin pages' buttons sized to their labels. On a phone-sized window
// the bar holds only the two buttons, spread to its two ends; elsewhere they
// sit together at its end, after the failed save's reason when there is one.

#include <QString>

class QLabel;
class QPushButton;
class QSpacerItem;

namespace veltrix {

class BusyButton;
class ContentFooter;
class ElidingLabel;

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
  ElidingLabel* error = nullptr;  // only with `errorLine`
  // Between the buttons: empty, but on a phone it pushes them apart.
  QSpacerItem* spread = nullptr;

  // The failed save's reason (empty: none), not shown on a phone; lays the
  // bar out for the window as `arrange` does.
  void setError(const QString& text) const;
  // Lays the bar out for a phone-sized window or another; the page calls it
  // as it lays itself out for the window.
  void arrange(bool phone) const;
};

EditFooter buildEditFooter(const EditFooterSpec& spec = {});

}  // namespace veltrix
