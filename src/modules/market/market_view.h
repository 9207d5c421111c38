#pragma once
// The market page: header with "New Market", the watched list of markets
// with their division counts, and an empty footer bar.

#include <memory>

#include "widgets/detail_page.h"

namespace veltrix {

class MarketController;
class WatchedListCard;

class MarketView : public DetailPage {
  Q_OBJECT

 public:
  explicit MarketView(std::shared_ptr<MarketController> controller, QWidget* parent = nullptr);

  WatchedListCard* list() const { return list_; }

 private:
  QWidget* buildHeader();
  QWidget* buildBody();
  void bindController();

  std::shared_ptr<MarketController> controller_;
  WatchedListCard* list_ = nullptr;
};

}  // namespace veltrix
