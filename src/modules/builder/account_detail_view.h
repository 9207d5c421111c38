#pragma once
// A builder's page: the builder card (name, national builder, market, note
// e-mail recipients, counters and communities) beside the divisions card,
// with the save bar of the edit mode in the footer.

#include <QPointer>

#include <memory>

#include "widgets/detail_page.h"

namespace veltrix {

class AccountDetailController;
class DetailBody;
class EditIcon;

class AccountDetailView : public DetailPage {
  Q_OBJECT

 public:
  explicit AccountDetailView(std::shared_ptr<AccountDetailController> controller, QWidget* parent = nullptr);

  // Whether the cards are shown (the builder was found).
  bool bodyShown() const { return bodyShown_; }
  // The responsive body, once the builder has been read.
  DetailBody* body() const { return body_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildBody();
  QWidget* buildFooter();
  void bindController();
  void showBody(bool found);
  void buildInfo();
  void orderTabStops();
  QWidget* buildNationalBuilder(QWidget* parent);
  QWidget* buildCounters(QWidget* parent);
  QWidget* buildCommunities(QWidget* parent);
  QWidget* buildDivisions(QWidget* parent);
  void refreshFooter() override;
  QWidget* editHome() const override;
  void applyWidth();

  std::shared_ptr<AccountDetailController> controller_;
  DetailBody* body_ = nullptr;
  QWidget* infoHolder_ = nullptr;
  QWidget* divisions_ = nullptr;
  QWidget* infoBody_ = nullptr;
  QPointer<QWidget> infoContent_;
  EditIcon* editIcon_ = nullptr;
  bool bodyShown_ = false;
  bool counterRow_ = true;
};

}  // namespace veltrix
