/*
 * Shows the selected division's settings and its related markets, with dialogs to add and remove a
 * market. The section keeps no edits of its own: the controls report to the controller, and its
 * observables drive what the controls and their dirty marks show. A change of selection runs
 * showDivision, which hides the content or watches the new division's markets. The dialogs run as
 * spawned coroutines, with controllers that the page's controller makes at the click.
 */
#include "modules/division/division_market_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async.h"
#include "modules/common/org_common.h"
#include "modules/common/page_controls.h"
#include "modules/division/division_detail_controller.h"
#include "widgets/detail_row.h"
#include "widgets/icons.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"
#include "widgets/watched_list_card.h"

namespace veltrix {

namespace {
constexpr int kPhoneBodyHeight = 150;
constexpr int kRemoveWidth = 350;

// The drop-down's order and labels.
const std::vector<std::pair<IdentifierMethod, QString>>& methodChoices() {
  // Built once and handed out by reference. The combo box stores the enum value with each label,
  // so reordering the entries changes only the display.
  static const std::vector<std::pair<IdentifierMethod, QString>> choices = {
      {IdentifierMethod::address, QStringLiteral("Address")},
      {IdentifierMethod::lotBlock, QStringLiteral("Lot/Block")},
      {IdentifierMethod::manual, QStringLiteral("Manual")},
  };
  return choices;
}
}  // namespace

// Both names are filled in by one arg call, so a market called "A%2" is shown as it is; two
// chained calls would put the division name into it.
QString removeMarketQuestion(const QString& marketName, const std::optional<QString>& divisionName) {
  return QStringLiteral("Are you sure you want to remove \"%1\" market from \"%2\" division?")
      .arg(marketName, divisionName.value_or(QStringLiteral("<error>")));
}

// Only words the common link dialog for markets; the controller is moved on and cannot be used
// here afterwards.
QCoro::Task<> openAddMarketDialog(std::shared_ptr<DivisionMarketAddDialogController> controller) {
  LinkDialogLook look;
  look.title = QStringLiteral("Add market");
  look.bodyName = QStringLiteral("addMarketBody");
  look.things = QStringLiteral("markets");
  look.hint = QStringLiteral("Search for market...");
  look.icon = glyphs::markets;
  look.fieldName = QStringLiteral("marketField");
  look.fieldAccessibleName = QStringLiteral("Market");
  look.noneLeft = QStringLiteral("All possible markets are already added.");
  look.noneLeftName = QStringLiteral("noMarketsLeft");
  look.phoneHeight = kPhoneBodyHeight;
  auto opening = openLinkDialog(std::move(controller), std::move(look));
  co_await std::move(opening);
}

QCoro::Task<> openDeleteDivisionMarketDialog(std::shared_ptr<DivisionMarketDeleteDialogController> controllerOfDialog,
                                             std::optional<QString> divisionName) {
  DialogControllerScope<DivisionMarketDeleteDialogController> scope(std::move(controllerOfDialog));
  const auto controller = scope.shared();
  auto* body = new QLabel(removeMarketQuestion(controller->divisionMarket.marketName, divisionName));
  body->setObjectName(QStringLiteral("removeMarketBody"));
  // A name with angle brackets is then shown as written, not read as markup.
  body->setTextFormat(Qt::PlainText);
  body->setWordWrap(true);
  body->setAlignment(Qt::AlignCenter);
  body->setContentsMargins(16, 16, 16, 0);
  // A phone fixes the height and leaves the width open; elsewhere the width is fixed and the
  // wrapped text decides the height.
  if (Screen::isPhone()) {
    body->setFixedHeight(kPhoneBodyHeight);
  } else {
    body->setFixedWidth(kRemoveWidth);
  }
  auto showing = showRemovalDialog(QStringLiteral("Remove Market"), body, controller->state,
                                   [controller] { return controller->deleteDivisionMarket(); });
  co_await std::move(showing);
}

DivisionMarketSection::DivisionMarketSection(std::shared_ptr<DivisionDetailController> controller, QWidget* parent)
    : QWidget(parent),
      controller_(std::move(controller)),
      rows_(std::make_shared<std::vector<db::DivisionMarketExpanded>>()) {
  setObjectName(QStringLiteral("divisionMarketSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(8, 8, 8, 8);
  content_ = new QWidget(this);
  auto* rows = new QVBoxLayout(content_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->addWidget(getIdentifierMethodRow());
  // External users get no email row, so this section does not report that setting for them.
  if (!userIsExternal()) rows->addWidget(getEmailNoteSelfRow());

  auto* add = addButton(QStringLiteral("Add Market"));
  add->setObjectName(QStringLiteral("addMarketButton"));
  markets_ = new WatchedListCard(QStringLiteral("Related Markets"), add, glyphs::markets,
                                 QStringLiteral("This division currently has no markets attached to it."), content_);
  markets_->setObjectName(QStringLiteral("relatedMarketsCard"));
  rows->addWidget(markets_, 1);
  column->addWidget(content_);
  DivisionDetailController* c = controller_.get();
  // The selection is read at the click, not when the button is made; without one nothing opens.
  connect(add, &QPushButton::clicked, this, [c] {
    if (const auto& division = c->selectedDivision.get())
      spawn(openAddMarketDialog(c->addMarketDialog(division->divisionId)));
  });
  c->selectedDivision.watch(this, [this](const std::optional<db::DivisionData>&) { showDivision(); });
  showDivision();
}

QWidget* DivisionMarketSection::getIdentifierMethodRow() {
  method_ = new QComboBox;
  method_->setObjectName(QStringLiteral("identifierMethodBox"));
  method_->setAccessibleName(QStringLiteral("Default identifier method"));
  method_->setPlaceholderText(QStringLiteral("Select identifier method"));
  for (const auto& [method, label] : methodChoices())
    method_->addItem(label, QVariant::fromValue(static_cast<int>(method)));
  DivisionDetailController* c = controller_.get();
  // Takes the present mark, so a section built in the middle of an edit shows it from the start.
  auto* item = new DetailItem(QStringLiteral("Default identifier method"), method_, c->isIdentifierMethodChanged.get());
  item->setObjectName(QStringLiteral("identifierMethodRow"));
  const auto show = [this](const std::optional<IdentifierMethod>& method) {
    const QSignalBlocker quiet(method_);
    // No method, or one that is not in the list, gives index -1, which shows the placeholder.
    method_->setCurrentIndex(method ? method_->findData(static_cast<int>(*method)) : -1);
  };
  show(c->selectedIdentifierMethod.get());
  c->selectedIdentifierMethod.watch(method_, show);
  c->isIdentifierMethodChanged.watch(item, [item](const bool& d) { item->setDirty(d); });
  // The activated signal comes only from a choice by the user, so values set by the code above do
  // not return as edits. The method is read from the item data, not from the index.
  connect(method_, &QComboBox::activated, this, [this, c](int index) {
    if (index < 0) return;
    c->onSelectedIdentifierMethodChange(static_cast<IdentifierMethod>(method_->itemData(index).toInt()));
  });
  return item;
}

QWidget* DivisionMarketSection::getEmailNoteSelfRow() {
  email_ = new QCheckBox;
  email_->setObjectName(QStringLiteral("emailNoteSelfBox"));
  const QString label = QStringLiteral("Enable \"Send to my email\" for notes");
  email_->setAccessibleName(label);
  DivisionDetailController* c = controller_.get();
  auto* item = new DetailItem(label, email_, c->isEmailNoteSelfChanged.get());
  item->setObjectName(QStringLiteral("emailNoteSelfRow"));
  const auto show = [this](const bool& on) {
    // setChecked emits toggled when the state changes, so without the blocker a stored value being
    // shown would come back to onSelectEmailNoteSelf as an edit.
    const QSignalBlocker quiet(email_);
    email_->setChecked(on);
  };
  show(c->emailNoteSelf.get());
  c->emailNoteSelf.watch(email_, show);
  c->isEmailNoteSelfChanged.watch(item, [item](const bool& d) { item->setDirty(d); });
  connect(email_, &QCheckBox::toggled, this, [c](bool on) { c->onSelectEmailNoteSelf(on); });
  return item;
}

void DivisionMarketSection::showDivision() {
  const auto& division = controller_->selectedDivision.get();
  content_->setVisible(division.has_value());
  if (!division) return;
  WatchedListCard* card = markets_;
  auto rows = rows_;
  // A copy, since the callback runs later, when the selection may have changed. The weak pointer
  // below lets the watch live on without holding the controller.
  const std::optional<QString> divisionName = division->divisionName;
  const std::weak_ptr<DivisionDetailController> page = controller_;
  card->watch<db::DivisionMarketExpanded>(
      controller_->getMarketStream(division->divisionId),
      [card, rows, divisionName, page](const std::vector<db::DivisionMarketExpanded>& list) {
        *rows = list;
        // Each delivery is the full list, so the old rows go first, or markets already shown would
        // appear twice.
        card->clearRows();
        for (const auto& market : list) {
          auto* remove = removeRowButton(QStringLiteral("Remove market %1").arg(market.marketName));
          // Market and division name are copied into the handler, so each button removes the
          // market of its own row even after the list it came from is gone. Once the page's
          // controller is gone, a click does nothing.
          QObject::connect(remove, &QToolButton::clicked, card, [page, market, divisionName] {
            if (const auto c = page.lock())
              spawn(openDeleteDivisionMarketDialog(c->removeMarketDialog(market), divisionName));
          });
          card->addRow(listRow(glyphs::markets, market.marketName, {remove}), market.marketName);
        }
      });
}

}  // namespace veltrix
