/*
 * Builds the market page from a header, a body with one list card and a plain footer, and fills
 * the card from the controller's watched query. Each result of the query replaces the rows of the
 * card. The button in the header opens the name dialog.
 */
#include "modules/market/market_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/async.h"
#include "modules/common/admin_parts.h"
#include "modules/common/community_common.h"
#include "modules/common/name_dialog.h"
#include "modules/common/page_controls.h"
#include "modules/market/market_controller.h"
#include "widgets/colors.h"
#include "widgets/content_frame.h"
#include "widgets/detail_body.h"
#include "widgets/icons.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"
#include "widgets/watched_list_card.h"

namespace veltrix {

namespace {
QWidget* divisionBadge(std::int64_t count) {
  // A count of 3 gives a chip with "3 Divisions"; 0 gives a plain label that shortens its text.
  if (count > 0) return compactChip(divisionCountText(count));
  // Cut rather than past the edge of a narrow row, as the market's name is.
  auto* none = new ElidingLabel(divisionCountText(count));
  none->setObjectName(QStringLiteral("secondaryText"));
  return none;
}
}  // namespace

MarketView::MarketView(std::shared_ptr<MarketController> controller, QWidget* parent)
    : DetailPage(QStringLiteral("marketView"), parent), controller_(std::move(controller)) {
  // The body has to be built before bindController runs, since buildBody creates the card that the
  // query fills.
  setFrame(buildHeader(), buildBody(), buildPlainFooter());
  bindController();
}

QWidget* MarketView::buildHeader() {
  auto* create = addButton(QStringLiteral("New Market"));
  create->setObjectName(QStringLiteral("newMarketButton"));
  // Each click asks for a new dialog controller, so no text from an earlier dialog is carried
  // over.
  connect(create, &QPushButton::clicked, this, [this] { spawn(openNameDialog(controller_->newMarketDialog())); });
  return buildDetailHeader(glyphs::markets, QStringLiteral("Markets"), create);
}

QWidget* MarketView::buildBody() {
  auto* body = new DetailBody;
  body->setObjectName(QStringLiteral("marketDetailBody"));
  list_ =
      new WatchedListCard(QStringLiteral("Markets"), nullptr, glyphs::markets, QStringLiteral("No markets available."));
  list_->setObjectName(QStringLiteral("marketsCard"));
  // The card fills a wide body and stands in a scrolling list on narrow ones.
  body->setCards({{{list_}, 1}}, {list_});
  return body;
}

void MarketView::bindController() {
  WatchedListCard* card = list_;
  card->watch<db::MarketListData>(controller_->getMarkets(), [card](const std::vector<db::MarketListData>& markets) {
    // A result holds the whole list, so the old rows go first; otherwise markets would stand there
    // twice.
    card->clearRows();
    for (const auto& market : markets) {
      // The last argument puts the row in one phrase, such as "North, 3 Divisions".
      card->addRow(listRow(glyphs::markets, market.marketName, {divisionBadge(market.divisionCount)}),
                   market.marketName + QStringLiteral(", ") + divisionCountText(market.divisionCount));
    }
  });
}

}  // namespace veltrix
