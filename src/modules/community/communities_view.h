#pragma once
// The community list page: header with "New Community", the read-only grid
// of the user's communities (read once per build) and the count footer.

#include <memory>

#include "modules/common/grid_list_page.h"

namespace veltrix {

class CommunityController;

class CommunitiesView : public GridListPage {
  Q_OBJECT

 public:
  explicit CommunitiesView(std::shared_ptr<CommunityController> controller, QWidget* parent = nullptr);

 private:
  void bindController();

  // Shared: queued answers can reach the view after its route let go.
  std::shared_ptr<CommunityController> controller_;
};

}  // namespace veltrix
