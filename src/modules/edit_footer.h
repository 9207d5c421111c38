#pragma once
// The footer of pages edited in place: "Cancel Changes" and "Save Changes".

class QPushButton;

namespace veltrix {

class BusyButton;
class ContentFooter;

struct EditFooter {
  ContentFooter* footer = nullptr;
  QPushButton* cancel = nullptr;
  BusyButton* save = nullptr;
};

// The bar with both buttons, 8 px apart; Save shows a 20 px spinner while busy.
EditFooter buildEditFooter();

}  // namespace veltrix
