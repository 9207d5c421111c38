#pragma once
// The builder list page: header with "New Builder", the read-only grid of
// the builders of the user's markets (read once per build) and the count
// footer.

#include <QWidget>

#include <memory>

namespace veltrix {

class AccountsController;
class ContentFooter;
class DataGrid;

class AccountsView : public QWidget {
  Q_OBJECT

 public:
  explicit AccountsView(std::shared_ptr<AccountsController> controller, QWidget* parent = nullptr);

  DataGrid* grid() const { return grid_; }
  ContentFooter* footer() const { return footer_; }

 private:
  QWidget* buildHeader();
  QWidget* buildBody();
  QWidget* buildFooter();
  void bindController();

  // The view keeps its controller while it lives: queued answers may reach it after the route has left.
  std::shared_ptr<AccountsController> controller_;
  DataGrid* grid_ = nullptr;
  ContentFooter* footer_ = nullptr;
};

}  // namespace veltrix
