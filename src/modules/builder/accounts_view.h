#pragma once
// The builder list page: header with "New Builder", the read-only grid of
// the builders of the user's markets (read once per build) and the count
// footer.

#include <memory>

#include "modules/common/grid_list_page.h"

namespace veltrix {

class AccountsController;

class AccountsView : public GridListPage {
  Q_OBJECT

 public:
  explicit AccountsView(std::shared_ptr<AccountsController> controller, QWidget* parent = nullptr);

 private:
  void bindController();

  // The view keeps its controller while it lives: queued answers may reach it after the route has left.
  std::shared_ptr<AccountsController> controller_;
};

}  // namespace veltrix
