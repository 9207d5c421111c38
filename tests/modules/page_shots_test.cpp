// Pictures of the community, crawler and import pages over the sample world,
// in the light and the dark look, for looking at by hand:
//   veltrix_modules_tests --gtest_also_run_disabled_tests --gtest_filter='*PageShots*'
// writes PNG files to $VELTRIX_SHOTS_DIR (without it, to the test's own folder,
// which goes with the test).

#include <QTimer>

#include <gtest/gtest.h>

#include "core/service_locator.h"
#include "modules/community/alias_section.h"
#include "modules/community/communities_view.h"
#include "modules/community/community_controller.h"
#include "modules/community/community_detail_controller.h"
#include "modules/community/community_detail_view.h"
#include "modules/community/lot_create_dialog.h"
#include "modules/crawlers/crawler_controller.h"
#include "modules/crawlers/crawler_view.h"
#include "modules/import/import_controller.h"
#include "modules/import/import_view.h"
#include "sample_shots_fixture.h"
#include "support/layout_check.h"
#include "widgets/screen.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix::test {
namespace {

// Takes each page through the same cycle in both looks: build the view on the heap, bring its
// controller into a telling state, hand it to shoot with a picture name, then delete it. The
// community detail page also needs its controller in the locator under a tag, where the view and
// the dialogs pick it up. That entry is removed at the end of a pass so the next look can start
// afresh. Almost nothing is asserted, since the result is the set of pictures.
class PageShots : public SampleShotsTest {};

TEST_F(PageShots, DISABLED_EveryPageInBothLooks) {
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    useLook(mode);

    auto* listView = new CommunitiesView(std::make_shared<CommunityController>(OrgServices::fromLocator()));
    shoot(listView, QStringLiteral("community-list"));
    delete listView;

    // The tag and the community id are both 10. The reference stays usable until the entry is
    // removed at the end of this section, and the lookups below share this same controller.
    auto& detail =
        locator().emplaceTagged<CommunityDetailController>(QStringLiteral("10"), 10, OrgServices::fromLocator());
    auto* detailView = new CommunityDetailView(locator().findShared<CommunityDetailController>(QStringLiteral("10")));
    shoot(detailView, QStringLiteral("community-detail"));
    detail.toggleEditing();
    EXPECT_TRUE(settleForAPicture());
    shoot(detailView, QStringLiteral("community-detail-editing"));
    spawn(openAliasDialog(detail.newAliasDialog()));
    shoot(detailView, QStringLiteral("alias-dialog"));
    for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
    // The controller is taken by value, so the coroutine frame keeps it alive across both awaits.
    // The lambda captures nothing that could go away while it is suspended.
    auto rangeDialog = [](std::shared_ptr<CommunityDetailController> page) -> QCoro::Task<> {
      auto making = page->lotCreateDialog(true);
      auto controller = co_await std::move(making);
      auto showing = openCreateLotDialog(std::move(controller), false);
      co_await std::move(showing);
    };
    spawn(rangeDialog(locator().findShared<CommunityDetailController>(QStringLiteral("10"))));
    // The dialog opens after its controller has been awaited, so the picture has to wait for the
    // dialog's body.
    waitForDialogBody(QStringLiteral("lotCreateBody"));
    shoot(detailView, QStringLiteral("lot-range-dialog"));
    for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
    waitUntil([] { return openDialogPanels().isEmpty(); });
    delete detailView;
    locator().remove<CommunityDetailController>(QStringLiteral("10"));

    auto* crawlers = new CrawlerView(std::make_shared<CrawlerController>(CrawlerServices::fromLocator()));
    waitUntil([crawlers] { return crawlers->showsPanes(); });
    // Index 1 is the second pending entry: the sample world must hold at least two, and the panes
    // must be showing first.
    crawlers->controller().fromCrawlerCommunity(crawlers->controller().lists().pending[1]);
    crawlers->controller().setSelectedMarket(QStringLiteral("Austin"));
    crawlers->controller().setChoice(CrawlerChoice::create);
    crawlers->controller().setEnteredCommunityName(QStringLiteral("Cedar Park"));
    shoot(crawlers, QStringLiteral("crawlers"));
    delete crawlers;

    auto importShare = std::make_shared<ImportController>(OrgServices::fromLocator());
    ImportController& importing = *importShare;
    auto* importView = new ImportView(importShare);
    shoot(importView, QStringLiteral("import-start"));
    importing.selectFile(tempFile(QStringLiteral("empty-lots.csv")));
    // Opening for writing creates a file of zero bytes, and the temporary QFile closes it at the
    // end of the statement. Validation then has an empty file to complain about.
    QFile(tempFile(QStringLiteral("empty-lots.csv"))).open(QIODevice::WriteOnly);
    run(importing.validateFile());
    shoot(importView, QStringLiteral("import-errors"));
    delete importView;
  }
}

}  // namespace
}  // namespace veltrix::test
