#pragma once
// The community list page: header with "New Community", the read-only grid
// of the user's communities (read once per build) and the count footer.

#include <QWidget>
#include <memory>

namespace veltrix {

class CommunityController;
class ContentFooter;
class DataGrid;

class CommunitiesView : public QWidget {
  Q_OBJECT

 public:
  explicit CommunitiesView(std::shared_ptr<CommunityController> controller, QWidget* parent = nullptr);

  DataGrid* grid() const { return grid_; }
  ContentFooter* footer() const { return footer_; }

 private:
  QWidget* buildHeader();
  QWidget* buildBody();
  QWidget* buildFooter();
  void bindController();

  // Shared: queued answers can reach the view after its route let go.
  std::shared_ptr<CommunityController> controllerShare_;
  CommunityController& controller_;
  DataGrid* grid_ = nullptr;
  ContentFooter* footer_ = nullptr;
};

}  // namespace veltrix
