// The lot page over a real route stack, real widgets offscreen, a real
// database file and the outbox talking to the stand-in service: "Lot not
// found", the cards of a lot, editing and saving from the card, the
// identifier-type chooser, a stage edit through its popover, the tasks,
// deletion from the header (both also from the keyboard alone), and a
// refused lot creation.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "controllers/attachment_service.h"
#include "controllers/navigation_service.h"
#include "core/service_locator.h"
#include "database/app_paths.h"
#include "helpers/helpers.h"
#include "helpers/storage_extensions.h"
#include "model/job_site_create.h"
#include "model/lot_grid_config.h"
#include "model/serializers.h"
#include "modules/lot_detail/identifier_item.h"
#include "modules/lot_detail/info_section.h"
#include "modules/lot_detail/lot_detail_fixture.h"
#include "modules/lot_detail/lot_detail_pages.h"
#include "modules/lot_detail/lot_detail_view.h"
#include "modules/lot_detail/status_section.h"
#include "modules/lot_detail/task_section.h"
#include "modules/lotgrid/lot_grid_drawer.h"
#include "modules/lotgrid/status_editor.h"
#include "modules/notes/notes_drawer.h"
#include "navigation/navigator_host.h"
#include "outgoing_dispatcher/outbox_payloads.h"
#include "support/accessibility_check.h"
#include "support/app_state_scope.h"
#include "support/layout_check.h"
#include "support/sample_world.h"
#include "support/user_input.h"
#include "support/zone_guard.h"
#include "widgets/card_section.h"
#include "widgets/content_frame.h"
#include "widgets/detail_body.h"
#include "widgets/detail_row.h"
#include "widgets/dialog_flow.h"
#include "widgets/editable_text_field.h"
#include "widgets/not_sent_bar.h"
#include "widgets/popover.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix::test {
namespace {

using ::testing::IsEmpty;

class LotPageTest : public LotDetailTest {
 protected:
  void SetUp() override {
    LotDetailTest::SetUp();
    // The page takes its outbox and its notes drawer's attachment store from
    // the locator, as in the program.
    locator().add<OutgoingDispatcher>(
        std::shared_ptr<OutgoingDispatcher>(dispatcher.get(), [](OutgoingDispatcher*) {}));
    locator().emplace<AttachmentService>();
    GlobalTheme::setThemeMode(ThemeMode::dark);
    GlobalTheme::applyToApplication();
    navigation =
        &locator().emplace<NavigationService>(QStringLiteral("/lots"), makeRouteTable({}, lotDetailRoutePages()));
    host = std::make_unique<NavigatorHost>(*navigation);
    host->resize(1300, 900);
    host->show();
    host->activateWindow();
    ASSERT_TRUE(test::waitForActive(host.get()));
  }
  void TearDown() override {
    for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
    waitUntil([] { return openDialogPanels().isEmpty(); });
    host.reset();
    locator().remove<NavigationService>();
    locator().remove<AttachmentService>();
    locator().remove<OutgoingDispatcher>();
    LotDetailTest::TearDown();
  }

  // The page's footer shows whether the client is online.
  AppStateScope appState;

  LotDetailView* openPage(const QString& lotId, bool expectLot = true) {
    navigation->push(QStringLiteral("/lots/detail"), lotId);
    LotDetailView* view = page();
    EXPECT_NE(view, nullptr);
    if (view && expectLot) EXPECT_TRUE(waitUntil([&] { return view->bodyShown(); }));
    return view;
  }
  LotDetailView* page() const {
    return host->currentPage() ? host->currentPage()->findChild<LotDetailView*>() : nullptr;
  }
  LotDetailController& pageController(const QString& lotId = QStringLiteral("L1")) {
    return locator().get<LotDetailController>(lotId);
  }
  // Opens the info card for editing by its pencil and types `text` over the
  // field, ending with Enter, as a user does.
  void retypeField(LotDetailView* view, LotTextField kind, const QString& text) {
    QTest::mouseClick(static_cast<QToolButton*>(view->infoSection()->editIcon()), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
      auto* field = view->infoSection()->field(kind);
      return field && field->isFieldEnabled();
    }));
    QLineEdit* edit = view->infoSection()->field(kind)->lineEdit();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  static QStringList labelTexts(QWidget* root) {
    QStringList texts;
    for (auto* label : root->findChildren<QLabel*>()) {
      if (label->isVisibleTo(root) && !label->text().isEmpty()) texts << label->text();
    }
    return texts;
  }
  QWidget* dialogConfirm() {
    QWidget* found = nullptr;
    waitUntil([&] {
      const auto panels = openDialogPanels();
      found = panels.isEmpty() ? nullptr : panels.last()->findChild<QWidget*>(QStringLiteral("lotDeleteText"));
      return found != nullptr;
    });
    return found ? confirmButtonOf(found) : nullptr;
  }

  // Queues the lot's creation and sends it as its last attempt, refused.
  std::int64_t giveUp(const QString& lotId) {
    JobSiteCreate::Builder create;
    create.jobSiteIdExternal(lotId);
    create.identifierMethod(IdentifierMethod::manual);
    create.identifier(lotId);
    create.accountId(100);
    create.communityId(10);
    run(dispatcher->insertOutgoingItem(create.build(), lotId, EntityType::jobSite, db::OutgoingType::jobSiteCreate,
                                       {.shouldExecute = false}));
    const auto id = lastItemId();
    setFailureCount(id, 9);
    online.set(true);
    runPass();
    EXPECT_EQ(item(id).status, db::OutgoingItemStatus::failed);
    return id;
  }

  NavigationService* navigation = nullptr;
  std::unique_ptr<NavigatorHost> host;
};

TEST_F(LotPageTest, AMissingLotShowsABusyBarUntilItsReadComesBackThenLotNotFound) {
  LotDetailView* view = openPage(QStringLiteral("nope"), false);
  ASSERT_NE(view, nullptr);
  // A slow read is not a missing lot.
  auto* loading = view->findChild<QWidget*>(QStringLiteral("lotLoading"));
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(loading->isVisibleTo(view));
  EXPECT_EQ(view->notFound(), nullptr);
  EXPECT_EQ(view->header()->title(), QString());
  ASSERT_TRUE(waitUntil([&] { return view->notFound() != nullptr; }));
  EXPECT_TRUE(waitUntil([&] { return view->findChild<QWidget*>(QStringLiteral("lotLoading")) == nullptr; }));
  EXPECT_EQ(view->header()->title(), QStringLiteral("Lot not found"));
  EXPECT_THAT(labelTexts(view->notFound()),
              ::testing::Contains(QStringLiteral("Lot not found or it may have been removed.\n")));
  EXPECT_EQ(view->footer()->status(), QStringLiteral("Last updated: N/A"));
  EXPECT_FALSE(view->saveButton()->isVisibleTo(view));
  EXPECT_FALSE(view->deleteButton()->isVisibleTo(view));
}

TEST_F(LotPageTest, ALotShowsItsCardsAndOnlyALotWithoutNotesCanBeDeleted) {
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->header()->title(), QStringLiteral("Lot 1"));
  EXPECT_TRUE(view->deleteButton()->isVisibleTo(view));
  EXPECT_FALSE(view->phoneDeleteButton()->isVisibleTo(view));
  // The card in viewing mode: read-only fields, builder and community as chips.
  auto* buyer = view->infoSection()->field(LotTextField::buyerName);
  ASSERT_NE(buyer, nullptr);
  EXPECT_FALSE(buyer->isFieldEnabled());
  EXPECT_EQ(buyer->text(), QStringLiteral("Garcia"));
  EXPECT_EQ(view->infoSection()->field(LotTextField::jobNumber), nullptr);  // empty rows stay hidden
  auto* builderChip = view->findChild<QPushButton*>(QStringLiteral("builderChip"));
  ASSERT_NE(builderChip, nullptr);
  EXPECT_EQ(builderChip->text(), QStringLiteral("Acme"));
  // "Notes" lines up with the rows above it: its label at their labels' start,
  // its button where the market's text starts.
  QApplication::processEvents();
  const auto leftOf = [view](QWidget* widget) { return widget->mapTo(view, QPoint()).x(); };
  const auto rowLabel = [&](const char* row) {
    return view->infoSection()
        ->content()
        ->findChild<DetailItem*>(QLatin1String(row))
        ->findChild<QLabel*>(QStringLiteral("detailLabel"));
  };
  EXPECT_EQ(leftOf(rowLabel("Notes")), leftOf(rowLabel("Market")));
  // A chip as wide as its name, not a bar across the value column.
  EXPECT_EQ(builderChip->width(), builderChip->sizeHint().width());
  EXPECT_LT(builderChip->width(), rowLabel("Builder")->parentWidget()->width() / 2);
  auto* market = view->findChild<QLabel*>(QStringLiteral("marketName"));
  EXPECT_EQ(leftOf(view->findChild<QPushButton*>(QStringLiteral("viewNotesButton"))),
            leftOf(market) + market->contentsMargins().left());
  // The default configuration's visible stages, then the Lot Complete card.
  StatusSection* status = view->statusSection();
  ASSERT_TRUE(waitUntil([&] { return status->hasRows(); }));
  EXPECT_EQ(status->rowLabels(), (QStringList{"Foundation", "Framing", "Mechanical", "Drywall"}));
  EXPECT_NE(status->rowValue(QStringLiteral("Lot Complete")), nullptr);
  EXPECT_FALSE(status->isOverdueShown());
  EXPECT_THAT(controlsWithoutAccessibleName(host.get()), IsEmpty());

  OutboxTest::addNote(QStringLiteral("N1"), QStringLiteral("L1"));
  ASSERT_TRUE(waitUntil([&] { return !view->deleteButton()->isVisibleTo(view); }));
}

TEST_F(LotPageTest, EditingFromTheCardQueuesTheSaveAndLeavesEditing) {
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->cancelButton()->isVisibleTo(view));
  EXPECT_FALSE(view->saveButton()->isEnabled());
  QTest::mouseClick(static_cast<QToolButton*>(view->infoSection()->editIcon()), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    auto* field = view->infoSection()->field(LotTextField::jobNumber);
    return field && field->isFieldEnabled();
  }));
  EXPECT_TRUE(view->cancelButton()->isVisibleTo(view));
  auto* jobNumber = view->infoSection()->field(LotTextField::jobNumber);
  QTest::keyClicks(jobNumber->lineEdit(), QStringLiteral("J-42"));
  auto* row = view->infoSection()->content()->findChild<DetailItem*>(QStringLiteral("Job Number"));
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->isDirty());
  EXPECT_TRUE(view->saveButton()->isEnabled());
  // Enter in the field saves.
  QTest::keyClick(view->infoSection()->field(LotTextField::jobNumber)->lineEdit(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return items().size() == 1; }));
  EXPECT_EQ(queuedUpdates()[0], updateOf().hasJobNumber(true).jobNumber(QStringLiteral("J-42")).build());
  ASSERT_TRUE(waitUntil([&] { return !pageController().isEditing.get(); }));
  ASSERT_TRUE(waitUntil([&] {
    auto* field = view->infoSection()->field(LotTextField::jobNumber);
    return field && !field->isFieldEnabled() && field->text() == QStringLiteral("J-42");
  }));
}

// Every text field of the card, as the user edits it: a click in the field,
// its text replaced by keys, Enter. The field is in the queued update, and
// in what reaches the stand-in, whatever its place in the card.
struct TypedField {
  LotTextField field;
  const char* name;
  // Whether the update sets the field, and to what.
  std::pair<bool, std::optional<QString>> (*sent)(const JobSiteUpdate&);
};

void PrintTo(const TypedField& typed, std::ostream* out) { *out << typed.name; }

constexpr TypedField kTypedFields[] = {
#define VELTRIX_TYPED_FIELD(name, member, Member)                                                                      \
  {LotTextField::name, #name,                                                                                          \
   [](const JobSiteUpdate& u) { return std::pair(u.has##Member().value_or(false), u.member()); }},
    VELTRIX_LOT_TEXT_FIELDS(VELTRIX_TYPED_FIELD)
#undef VELTRIX_TYPED_FIELD
};

class LotTextFieldTest : public LotPageTest, public ::testing::WithParamInterface<TypedField> {};

TEST_P(LotTextFieldTest, ATypedFieldIsQueuedAndSent) {
  const TypedField typed = GetParam();
  const QString text = QStringLiteral("Q7");
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  QTest::mouseClick(static_cast<QToolButton*>(view->infoSection()->editIcon()), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] {
    auto* field = view->infoSection()->field(typed.field);
    return field && field->isFieldEnabled();
  }));
  QLineEdit* edit = view->infoSection()->field(typed.field)->lineEdit();
  QTest::mouseClick(edit, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), edit);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), text);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return items().size() == 1; }));
  const JobSiteUpdate queued = queuedUpdates()[0];
  EXPECT_EQ(typed.sent(queued), std::pair(true, std::optional<QString>(text))) << queued.toString().toStdString();

  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt));
  online.set(true);
  runPass();
  const auto requests = service.requestsTo(QStringLiteral("/jobsite/update"));
  ASSERT_EQ(requests.size(), 1);
  const auto sent = standardSerializers().fromText<JobSiteUpdate>(requests[0].body.toStdString());
  EXPECT_EQ(sent, queued);
  EXPECT_EQ(typed.sent(sent), std::pair(true, std::optional<QString>(text)));
}

INSTANTIATE_TEST_SUITE_P(EveryTextField, LotTextFieldTest, ::testing::ValuesIn(kTypedFields),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LotPageTest, TheIdentifierChooserSwitchesTheMethodAndStartsEditing) {
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  auto* item = view->infoSection()->content()->findChild<IdentifierItem*>(QStringLiteral("Identifier"));
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(item->isChangedShown());
  Popover* chooser = item->button()->doPopover();
  QStringList choices;
  for (auto* radio : chooser->findChildren<QRadioButton*>()) choices << radio->text();
  EXPECT_EQ(choices, (QStringList{"Address", "Lot/Block", "Manual"}));
  EXPECT_TRUE(chooser->findChildren<QRadioButton*>()[2]->isChecked());
  QPointer<Popover> guard(chooser);
  chooser->findChildren<QRadioButton*>()[0]->click();
  ASSERT_TRUE(waitUntil([&] { return guard.isNull() || !guard->isVisible(); }));
  EXPECT_TRUE(pageController().isEditing.get());
  ASSERT_TRUE(waitUntil([&] {
    auto* address = view->infoSection()->content()->findChild<IdentifierItem*>(QStringLiteral("Address"));
    return address && address->isChangedShown();
  }));
  EXPECT_TRUE(view->saveButton()->isEnabled());
}

// More Tabs than the lot page has controls.
constexpr int kMostTabsOnPage = 60;

bool focusedInside(const QWidget* root) {
  QWidget* focus = QApplication::focusWidget();
  return focus && (focus == root || root->isAncestorOf(focus));
}

// The chooser walked from the keyboard alone: Tab reaches its button past
// the task list, Space opens it on the method in use, the arrows move
// between the methods without choosing, Tab keeps the keyboard inside it,
// and Return chooses the focused method.
TEST_F(LotPageTest, TheIdentifierChooserWorksFromTheKeyboardAlone) {
  addTask(1, QStringLiteral("L1"), QStringLiteral("Frame walk"));
  addTask(2, QStringLiteral("L1"), QStringLiteral("Final walk"));
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(showActive(host.get()));
  ASSERT_TRUE(waitUntil([&] {
    auto* tasks = view->findChild<QTableView*>(QStringLiteral("lotTaskTable"));
    return tasks && tasks->isVisible() && tasks->model()->rowCount() == 2;
  }));
  auto* item = view->infoSection()->content()->findChild<IdentifierItem*>(QStringLiteral("Identifier"));
  ASSERT_NE(item, nullptr);
  IdentifierButton* opener = item->button();
  ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == opener; }, kMostTabsOnPage)) << describeFocus();

  pressKey(Qt::Key_Space);
  Popover* chooser = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (chooser = host->window()->findChild<Popover*>()) != nullptr; }));
  const QPointer<Popover> open(chooser);
  const auto focusedMethod = [] {
    auto* radio = qobject_cast<QRadioButton*>(QApplication::focusWidget());
    return radio ? radio->text() : QString();
  };
  ASSERT_TRUE(waitUntil([&] { return focusedMethod() == QStringLiteral("Manual"); })) << describeFocus();
  EXPECT_THAT(controlsWithoutAccessibleName(chooser), IsEmpty());
  struct Step {
    int key;
    const char* focused;
  };
  // The arrows go round; the methods are one Tab stop, so Tab and
  // Shift+Tab keep the keyboard on the focused one, inside the chooser.
  const Step steps[] = {{Qt::Key_Down, "Address"}, {Qt::Key_Down, "Lot/Block"}, {Qt::Key_Up, "Address"},
                        {Qt::Key_Up, "Manual"},    {Qt::Key_Tab, "Manual"},     {Qt::Key_Backtab, "Manual"}};
  for (const Step& step : steps) {
    pressKey(step.key);
    EXPECT_EQ(focusedMethod(), QString::fromUtf8(step.focused)) << describeFocus();
    EXPECT_TRUE(open && open->isVisible()) << "moving is not choosing";
    EXPECT_EQ(pageController().identifierMethod.get(), IdentifierMethod::manual);
  }
  pressKey(Qt::Key_Up);
  ASSERT_EQ(focusedMethod(), QStringLiteral("Lot/Block"));
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return open.isNull() || !open->isVisible(); }));
  EXPECT_EQ(pageController().identifierMethod.get(), IdentifierMethod::lotBlock);
  EXPECT_TRUE(pageController().isEditing.get());
  // The keyboard stays on the page, never nowhere.
  EXPECT_TRUE(waitUntil([&] { return focusedInside(view); })) << describeFocus();
}

// While editing, Tab goes through the page as it is drawn: the Lot Details
// card (the identifier chooser before the fields right of it, every field
// before the tasks under them), the stage card, then Cancel, and never
// leaves the page between them; so again after a stage is chosen and
// the method changed, which make their rows anew.
TEST_F(LotPageTest, WhileEditingTabFollowsThePageAsDrawn) {
  addTask(1, QStringLiteral("L1"), QStringLiteral("Frame walk"));
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(showActive(host.get()));
  ASSERT_TRUE(waitUntil([&] { return view->statusSection()->hasRows(); }));
  auto* editIcon = view->infoSection()->editIcon();
  ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == editIcon; }, kMostTabsOnPage)) << describeFocus();
  pressKey(Qt::Key_Space);
  const auto fieldsShown = [&](LotTextField kind) {
    return waitUntil([&] {
      auto* field = view->infoSection()->field(kind);
      return field && field->isFieldEnabled() && field->isVisible() && view->cancelButton()->isVisible();
    });
  };
  ASSERT_TRUE(fieldsShown(LotTextField::identifier));

  const auto checkWalk = [&](const QString& firstField) {
    SCOPED_TRACE(firstField.toStdString());
    ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == editIcon; }, kMostTabsOnPage)) << describeFocus();
    QWidgetList walk;
    // Save waits for a change, so Cancel is the page's last stop.
    while (walk.size() < kMostTabsOnPage && QApplication::focusWidget() != view->cancelButton()) {
      pressKey(Qt::Key_Tab);
      walk << QApplication::focusWidget();
    }
    QStringList walked;
    for (QWidget* widget : walk) {
      walked << QStringLiteral("%1:%2:%3")
                    .arg(QString::fromUtf8(widget ? widget->metaObject()->className() : "none"),
                         widget ? widget->objectName() : QString(), widget ? widget->accessibleName() : QString());
    }
    ASSERT_EQ(walk.last(), view->cancelButton()) << walked.join(QLatin1Char('\n')).toStdString();
    const auto where = [&](QWidget* widget) -> int {
      if (!widget || !view->isAncestorOf(widget)) return -1;
      if (view->infoSection()->content()->isAncestorOf(widget)) return 1;
      if (qobject_cast<QTableView*>(widget)) return 2;
      if (view->statusSection()->isAncestorOf(widget)) return 3;
      if (widget == view->cancelButton() || widget == view->saveButton()) return 4;
      return 0;
    };
    QList<int> places;
    for (QWidget* widget : walk) places << where(widget);
    EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << testing::PrintToString(places);
    EXPECT_FALSE(places.contains(-1)) << "left the page: " << testing::PrintToString(places);
    ASSERT_GE(walk.size(), 2);
    auto* item = view->infoSection()->content()->findChild<IdentifierItem*>();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(walk[0], item->button()) << walked.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(walk[1]->accessibleName(), firstField);
    EXPECT_EQ(places.count(2), 1) << "the tasks";
    EXPECT_GE(places.count(3), 5) << "the stages";
  };
  checkWalk(QStringLiteral("Identifier"));
  // "Lot Complete" ticked by keys makes the stage rows anew.
  QWidget* complete = view->statusSection()->lotCompleteCard();
  ASSERT_NE(complete, nullptr);
  ASSERT_TRUE(tabUntil(
      [&] {
        return qobject_cast<QCheckBox*>(QApplication::focusWidget()) &&
               complete->isAncestorOf(QApplication::focusWidget());
      },
      kMostTabsOnPage))
      << describeFocus();
  pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] {
    return view->statusSection()->lotCompleteCard() != complete && view->statusSection()->lotCompleteCard() &&
           view->statusSection()->lotCompleteCard()->isVisible();
  }));
  checkWalk(QStringLiteral("Identifier"));
  pageController().onIdentifierMethodChanged(IdentifierMethod::lotBlock);
  ASSERT_TRUE(fieldsShown(LotTextField::lot));
  checkWalk(QStringLiteral("Lot"));
}

// The delete dialog from the keyboard alone: the header's button by Tab,
// the dialog opened with Space on "Yes, delete", Tab going round its two
// buttons, Escape giving the focus back, and Return answering it.
TEST_F(LotPageTest, DeletingALotWorksFromTheKeyboardAlone) {
  OutboxTest::addLot(QStringLiteral("L2"), SyncStatus::pending);
  LotDetailView* view = openPage(QStringLiteral("L2"));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(showActive(host.get()));
  QWidget* opener = view->deleteButton();
  ASSERT_TRUE(waitUntil([&] { return opener->isVisible(); }));
  ASSERT_TRUE(tabUntil([&] { return QApplication::focusWidget() == opener; }, kMostTabsOnPage)) << describeFocus();
  const auto openDialog = [&]() -> QWidget* {
    pressKey(Qt::Key_Space);
    if (!waitUntil([] { return !openDialogPanels().isEmpty(); })) return nullptr;
    QWidget* panel = openDialogPanels().last();
    return waitForFocusInside(panel) ? panel : nullptr;
  };
  QWidget* panel = openDialog();
  ASSERT_NE(panel, nullptr) << describeFocus();
  QWidget* cancel = cancelButtonOf(panel);
  QWidget* confirm = confirmButtonOf(panel);
  EXPECT_EQ(QApplication::focusWidget(), confirm) << "the question opens on its answer, for Enter";
  for (QWidget* expected : {cancel, confirm, cancel}) {
    pressKey(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), expected) << describeFocus();
  }
  pressKey(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
  EXPECT_TRUE(waitForFocus(opener)) << describeFocus();
  EXPECT_EQ(count(QStringLiteral("JobSite"), QStringLiteral("job_site_id_external = 'L2'")), 1);

  panel = openDialog();
  ASSERT_NE(panel, nullptr) << describeFocus();
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return navigation->currentPath() == QStringLiteral("/lots"); }));
  EXPECT_EQ(count(QStringLiteral("JobSite"), QStringLiteral("job_site_id_external = 'L2'")), 0);
}

TEST_F(LotPageTest, AStageEditIsQueuedAndMarkedAndTheSameChoiceQueuesNothing) {
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  StatusSection* status = view->statusSection();
  ASSERT_TRUE(waitUntil([&] { return status->hasRows(); }));
  auto* framing = qobject_cast<StatusCell*>(status->rowValue(QStringLiteral("Framing")));
  ASSERT_NE(framing, nullptr);
  const auto choose = [&](const QString& label) {
    auto* cell = qobject_cast<StatusCell*>(status->rowValue(QStringLiteral("Framing")));
    Popover* popover = cell->openEditor();
    ASSERT_NE(popover, nullptr);
    auto* editor = popover->findChild<StatusEditor*>();
    ASSERT_NE(editor, nullptr);
    const auto found = editor->findItems(label, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    editor->setCurrentItem(found[0]);
    QTest::keyClick(editor, Qt::Key_Return);
  };
  choose(QStringLiteral("Roof"));
  ASSERT_TRUE(waitUntil([&] { return items().size() == 1; }));
  EXPECT_EQ(queuedUpdates()[0], updateOf().hasFramingStatus(true).framingStatus(FramingStatus::roof).build());
  ASSERT_TRUE(waitUntil([&] {
    auto* cell = status->rowValue(QStringLiteral("Framing"));
    return cell && cell->accessibleName() == QStringLiteral("Framing: Roof, change not sent yet");
  }));
  choose(QStringLiteral("Roof"));
  EXPECT_EQ(items().size(), 1u);
}

// A stage chosen or a box ticked by keys rebuilds the rows; the focus stays
// on the row the user worked on, so the next key goes on from there.
TEST_F(LotPageTest, AStageChosenByKeysOrABoxTickedKeepsTheFocusOnItsRow) {
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  StatusSection* status = view->statusSection();
  ASSERT_TRUE(waitUntil([&] { return status->hasRows(); }));
  ASSERT_TRUE(showActive(host.get()));
  QWidget* framing = status->rowValue(QStringLiteral("Framing"));
  ASSERT_NE(framing, nullptr);
  framing->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitForFocus(framing));
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([] { return qobject_cast<StatusEditor*>(QApplication::focusWidget()) != nullptr; }));
  pressKey(Qt::Key_Down);
  pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return items().size() == 1; }));
  const auto onRow = [&](const QString& label) {
    return waitUntil([&] {
      QWidget* row = status->rowValue(label);
      return row && (row == QApplication::focusWidget() || row->isAncestorOf(QApplication::focusWidget()));
    });
  };
  EXPECT_TRUE(onRow(QStringLiteral("Framing"))) << describeFocus();

  QWidget* complete = status->rowValue(QStringLiteral("Lot Complete"));
  ASSERT_NE(complete, nullptr);
  auto* box = complete->findChild<QCheckBox*>();
  ASSERT_NE(box, nullptr);
  box->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitForFocus(box));
  pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return items().size() == 2; }));
  EXPECT_TRUE(onRow(QStringLiteral("Lot Complete"))) << describeFocus();
}

TEST_F(LotPageTest, TasksShowWhetherAndWhenAndByWhomTheyWereCompleted) {
  addUser(7, QStringLiteral("Ann"), QStringLiteral("Lee"));
  addTask(1, QStringLiteral("L1"), QStringLiteral("Frame walk"));
  const Timestamp done = db::testing::utcAt(1740871800);  // 2025-03-01 23:30 UTC
  addTask(2, QStringLiteral("L1"), QStringLiteral("Tile check"), done, 7);
  addTask(3, QStringLiteral("L1"), QStringLiteral("Paint"), done, 99);  // completed by someone not stored
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  TaskSection* tasks = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    tasks = view->findChild<TaskSection*>();
    return tasks && tasks->rowCount() == 3;
  }));
  const QString date = getLocalDateString(done);
  std::vector<QStringList> rows;
  for (int r = 0; r < 3; ++r) rows.push_back(tasks->rowTexts(r));
  EXPECT_THAT(rows, ::testing::UnorderedElementsAre(QStringList{"Frame walk", "Pending", ""},
                                                    QStringList{"Tile check", date, "Ann Lee"},
                                                    QStringList{"Paint", date, ""}));
  // Completing a task elsewhere reaches the list.
  addTask(1, QStringLiteral("L1"), QStringLiteral("Frame walk"), done, 7);
  ASSERT_TRUE(waitUntil([&] {
    auto* current = view->findChild<TaskSection*>();
    if (!current) return false;
    for (int r = 0; r < current->rowCount(); ++r) {
      if (current->rowTexts(r) == QStringList{"Frame walk", date, "Ann Lee"}) return true;
    }
    return false;
  }));
}

// A task's date is its completion day in local time: late on the first of
// March in UTC is still that day an hour behind UTC and the next day an hour
// ahead, in the list as in the controller's text.
TEST_F(LotDetailTest, TaskDatesAreTheLocalDayOfTheirCompletion) {
  struct ZoneCase {
    const char* zone;
    QString shown;
  };
  const std::vector<ZoneCase> cases = {
      {"<-01>1", QStringLiteral("03-01-2025")},
      {"<+01>-1", QStringLiteral("03-02-2025")},
      {"UTC", QStringLiteral("03-01-2025")},
  };
  const Timestamp done = db::testing::utcAt(1740871800);  // 2025-03-01 23:30 UTC
  addTask(1, QStringLiteral("L1"), QStringLiteral("Tile check"), done);
  open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    ZoneGuard zone(c.zone);
    db::GetJobSiteTasksForJobSiteResult task{QStringLiteral("Tile check"), done, std::nullopt};
    EXPECT_EQ(LotDetailController::displayTaskCompletedDate(task), c.shown);
    TaskSection tasks(*controller);
    ASSERT_TRUE(waitUntil([&] { return tasks.rowCount() == 1; }));
    EXPECT_EQ(tasks.rowTexts(0), (QStringList{QStringLiteral("Tile check"), c.shown, QString()}));
  }
}

// Desktop-wide windows put the two cards side by side, each scrolling its
// own body; tablet and phone widths list them in one scrolling column, which
// on a phone ends in the red "Delete Lot" (the header's trash is then gone,
// and the footer shows only while editing).
TEST_F(LotPageTest, NarrowWindowsListTheCardsAndAPhoneDeletesFromTheList) {
  struct SizeCase {
    QSize window;
    bool wide;
    bool phone;
  };
  const std::vector<SizeCase> cases = {
      {{1300, 900}, true, false},
      {{1000, 700}, true, false},
      {{999, 900}, false, false},
      // Phones by their shorter side, upright and on their side.
      {{800, 900}, false, false},
      {{400, 800}, false, true},
      {{900, 470}, false, true},
      {{360, 640}, false, true},
      {{1300, 900}, true, false},
  };
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.window.width()).arg(c.window.height()).toStdString());
    host->resize(c.window);
    DetailBody* body = view->detailBody();
    ASSERT_NE(body, nullptr);
    ASSERT_TRUE(waitUntil([&] { return body->isWide() == c.wide && Screen::isPhone() == c.phone; }))
        << host->width() << " min " << host->minimumSizeHint().width() << " view " << view->minimumSizeHint().width()
        << " info " << view->infoSection()->minimumSizeHint().width() << " status "
        << view->statusSection()->minimumSizeHint().width() << " footer " << view->footer()->minimumSizeHint().width()
        << " header " << view->header()->minimumSizeHint().width();
    QApplication::processEvents();
    // Nothing on the page holds the window wider or taller than it was made.
    EXPECT_EQ(host->size(), c.window);
    QWidget* info = view->infoSection();
    QWidget* status = view->statusSection();
    EXPECT_TRUE(body->isArranged(info));
    EXPECT_TRUE(body->isArranged(status));
    EXPECT_EQ(view->infoSection()->card()->bodyScrolls(), c.wide);
    const QPoint infoAt = info->mapTo(view, QPoint());
    const QPoint statusAt = status->mapTo(view, QPoint());
    if (c.wide) {
      EXPECT_EQ(infoAt.y(), statusAt.y());
      // Four parts of the width to two, unless the status card would go
      // below what its controls need: then it keeps that and no less.
      const int statusLeast = std::max(status->minimumSizeHint().width(), status->minimumWidth());
      if (status->width() > statusLeast + 1) {
        EXPECT_NEAR(double(info->width()) / status->width(), 2.0, 0.1);
      } else {
        EXPECT_GT(info->width(), status->width());
      }
    } else {
      EXPECT_LT(infoAt.y() + info->height(), statusAt.y() + 1);
      EXPECT_EQ(info->width(), status->width());
    }
    EXPECT_EQ(view->deleteButton()->isVisibleTo(view), !c.phone);
    EXPECT_EQ(view->phoneDeleteButton()->isVisibleTo(view), c.phone);
    EXPECT_EQ(body->isArranged(view->phoneDeleteButton()), !c.wide);
    EXPECT_EQ(view->footer()->isVisibleTo(view), !c.phone);
    if (c.phone) {
      // The list ends in the delete button, under both cards.
      EXPECT_GT(view->phoneDeleteButton()->mapTo(view, QPoint()).y(), statusAt.y() + status->height() - 1);
      EXPECT_THAT(buttonsWithClippedLabels(view), IsEmpty());
      pageController().toggleEditing();
      EXPECT_TRUE(waitUntil([&] { return view->footer()->isVisibleTo(view); }));
      QApplication::processEvents();
      EXPECT_EQ(host->size(), c.window) << "the editing footer fits the phone";
      // The footer's two buttons sit at its two ends.
      const QRect bar = view->footer()->contentsRect().marginsRemoved(view->footer()->layout()->contentsMargins());
      const QRect cancel(view->cancelButton()->mapTo(view->footer(), QPoint()), view->cancelButton()->size());
      const QRect save(view->saveButton()->mapTo(view->footer(), QPoint()), view->saveButton()->size());
      EXPECT_EQ(cancel.left(), bar.left());
      EXPECT_EQ(save.right(), bar.right());
      EXPECT_THAT(buttonsWithClippedLabels(view->footer()), IsEmpty());
      pageController().endEditing();
      EXPECT_TRUE(waitUntil([&] { return !view->footer()->isVisibleTo(view); }));
    }
  }
}

// The "Address" label stands level with the address, the group's first
// line, not in the middle of the address and the city under it.
TEST_F(LotPageTest, TheAddressLabelStandsByTheFirstLine) {
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(settleLayouts());
  auto* row = view->infoSection()->findChild<DetailItem*>(QStringLiteral("Address"));
  ASSERT_NE(row, nullptr);
  QWidget* address = view->infoSection()->field(LotTextField::address);
  QWidget* city = view->infoSection()->field(LotTextField::city);
  ASSERT_TRUE(address && city);
  ASSERT_GT(city->mapTo(row, QPoint()).y(), address->mapTo(row, QPoint()).y()) << "two lines";
  auto* label = row->findChild<QLabel*>(QStringLiteral("detailLabel"));
  const int labelMiddle = label->mapTo(row, label->rect().center()).y();
  const int addressMiddle = address->mapTo(row, address->rect().center()).y();
  EXPECT_NEAR(labelMiddle, addressMiddle, 2);
}

// City, state and zip stand in one row where the address group is wider
// than 500, else the city above state and zip.
TEST_F(LotPageTest, CityStateAndZipShareARowInAWideAddressGroup) {
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  pageController().toggleEditing();
  for (const auto& [window, wide] : {std::pair{QSize(1600, 1000), true}, std::pair{QSize(400, 800), false}}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(window.width()).arg(window.height()).toStdString());
    host->resize(window);
    ASSERT_TRUE(waitUntil([&] { return view->infoSection()->field(LotTextField::zip) != nullptr; }));
    ASSERT_TRUE(settleLayouts());
    InfoSection* info = view->infoSection();
    QWidget* city = info->field(LotTextField::city);
    QWidget* state = info->field(LotTextField::state);
    QWidget* zip = info->field(LotTextField::zip);
    ASSERT_TRUE(city && state && zip);
    EXPECT_EQ(city->parentWidget()->width() > InfoSection::kWideAddressGroup, wide);
    const auto top = [info](QWidget* field) { return field->mapTo(info, QPoint()).y(); };
    EXPECT_EQ(top(state), top(zip));
    if (wide) {
      EXPECT_EQ(top(city), top(state));
      EXPECT_NEAR(double(city->width()) / state->width(), 2.0, 0.2);
    } else {
      EXPECT_LT(top(city), top(state));
    }
  }
}

// Side by side, the stage card's inner cards are as tall as their rows,
// whatever room the window leaves under them.
TEST_F(LotPageTest, TheInnerStageCardsKeepTheirContentsHeightOnWideWindows) {
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  StatusSection* status = view->statusSection();
  ASSERT_TRUE(waitUntil([&] { return status->hasRows(); }));
  for (const QSize window : {QSize(1300, 900), QSize(1600, 1200)}) {
    SCOPED_TRACE(QStringLiteral("%1x%2").arg(window.width()).arg(window.height()).toStdString());
    host->resize(window);
    ASSERT_TRUE(waitUntil([&] { return view->detailBody()->isWide() && host->size() == window; }));
    QApplication::processEvents();
    for (QWidget* card : {status->stagesCard(), status->lotCompleteCard()}) {
      EXPECT_EQ(card->height(), card->sizeHint().height()) << card->objectName().toStdString();
    }
    EXPECT_LT(status->lotCompleteCard()->geometry().bottom(), status->card()->height() - 1);
  }
}

// Each card follows the window on its own as well as the body that holds
// it, so for a moment a card may stand in the other arrangement's form. That
// moment must leave no trace: after narrowing and widening, the window keeps
// the size it was given and the editing rows of "Lot Details" keep their
// height, the card scrolling them instead.
TEST_F(LotPageTest, NarrowingAndWideningKeepsTheEditingRowsWhole) {
  // Window sizes in turn; an empty size presses the card's edit icon.
  const QSize edit;
  struct Path {
    const char* name;
    std::vector<QSize> steps;
  };
  const std::vector<Path> paths = {
      {"narrow, then wide, then edit", {{800, 900}, {1300, 700}, edit}},
      {"phone, then wide, then edit", {{800, 900}, {400, 800}, {900, 460}, {1300, 700}, edit}},
      {"edit, then narrow and wide", {edit, {800, 900}, {400, 800}, {1300, 700}}},
      {"narrow and wide, edit, narrow and wide",
       {{800, 900}, {400, 800}, {900, 460}, {1300, 900}, edit, {800, 900}, {400, 800}, {900, 460}, {1300, 700}}},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    QSize last(1300, 900);
    host->resize(last);
    LotDetailView* view = openPage(QStringLiteral("L1"));
    ASSERT_NE(view, nullptr);
    for (const QSize step : path.steps) {
      if (step.isEmpty()) {
        QTest::mouseClick(static_cast<QToolButton*>(view->infoSection()->editIcon()), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] {
          auto* field = view->infoSection()->field(LotTextField::jobNumber);
          return field && field->isFieldEnabled();
        }));
        continue;
      }
      host->resize(step);
      QApplication::processEvents();
      EXPECT_EQ(host->size(), step);
      last = step;
    }
    ASSERT_TRUE(view->detailBody()->isWide());
    QApplication::processEvents();
    EXPECT_EQ(host->size(), last);
    QWidget* content = view->infoSection()->content();
    // The rows settle at their full height (a squeezed row would stay so).
    const auto squeezedRows = [content] {
      QStringList rows;
      for (auto* row : content->findChildren<DetailItem*>()) {
        if (row->isVisibleTo(content) && row->height() < row->minimumSizeHint().height()) rows << row->labelText();
      }
      return rows;
    };
    EXPECT_TRUE(waitUntil([&] { return squeezedRows().isEmpty(); })) << squeezedRows().join(u',').toStdString();
    // The rows are taller than the card at this height: the card scrolls them.
    CardSection* card = view->infoSection()->card();
    ASSERT_TRUE(card->bodyScrolls());
    auto* scroll = card->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(content->height(), scroll->viewport()->height());
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    pageController().endEditing();
    navigation->go(QStringLiteral("/lots"));
  }
}

// "View Notes" opens the lot's notes in the drawer over this page; a click
// on the shade closes it again.
TEST_F(LotPageTest, ViewNotesOpensTheLotsNotesOverThePage) {
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  LotGridDrawer* drawer = view->notesDrawer();
  ASSERT_NE(drawer, nullptr);
  EXPECT_FALSE(drawer->isOpen());
  auto* button = view->findChild<QPushButton*>(QStringLiteral("viewNotesButton"));
  ASSERT_NE(button, nullptr);
  QTest::mouseClick(button, Qt::LeftButton);
  ASSERT_TRUE(drawer->isOpen());
  EXPECT_EQ(drawer->selectedLot(), QStringLiteral("L1"));
  ASSERT_NE(drawer->notes(), nullptr);
  EXPECT_TRUE(drawer->panel()->isAncestorOf(drawer->notes()));
  // The panel slides in at the page's right edge, 600 wide, above the cards.
  ASSERT_TRUE(waitUntil([&] { return drawer->panel()->geometry().right() == view->rect().right(); }));
  EXPECT_EQ(drawer->panel()->width(), LotGridDrawer::kNotesWidth);
  EXPECT_EQ(drawer->panel()->parentWidget(), view);
  QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_FALSE(drawer->isOpen());
  EXPECT_TRUE(waitUntil([&] { return !drawer->selectedLot().has_value() && drawer->notes() == nullptr; }));
}

// The page's colours come from the one theme sheet: none of its parts
// carries a sheet of its own, and an open page follows a switch of look.
TEST_F(LotPageTest, AnOpenPageFollowsASwitchOfLook) {
  addTask(1, QStringLiteral("L1"), QStringLiteral("Frame walk"));
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(waitUntil([&] { return view->statusSection()->hasRows(); }));
  pageController().toggleEditing();  // dividers and the editing fields
  ASSERT_TRUE(waitUntil([&] { return view->findChild<QFrame*>(QStringLiteral("cardDivider")) != nullptr; }));
  EXPECT_THAT(widgetsWithOwnStyleSheet(view), IsEmpty());
  struct Probe {
    const char* object;
    QPalette::ColorRole role;
    const char* slot;
  };
  const std::vector<Probe> probes = {
      {"marketName", QPalette::WindowText, "editableReadOnly"},
      {"overdueText", QPalette::WindowText, "overdueText"},
      {"lotSaveError", QPalette::WindowText, "danger"},
      {"cardDivider", QPalette::WindowText, "divider"},
      {"saveChangesButton", QPalette::ButtonText, "onPrimary"},
      {"cancelChangesButton", QPalette::ButtonText, "primary"},
      {"deleteLotWideButton", QPalette::ButtonText, "white"},
  };
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    GlobalTheme::setThemeMode(mode);
    GlobalTheme::applyToApplication();
    const auto colours = sheetColors();
    for (const Probe& probe : probes) {
      SCOPED_TRACE(std::string(probe.object) + (mode == ThemeMode::light ? " light" : " dark"));
      auto* widget = view->findChild<QWidget*>(QString::fromLatin1(probe.object));
      ASSERT_NE(widget, nullptr);
      widget->ensurePolished();
      EXPECT_EQ(widget->palette().color(probe.role), colours.value(QString::fromLatin1(probe.slot)));
    }
  }
}

// The stage rows follow the user's own column configuration in the store
// the page was given: a stored configuration that shows tile and hides
// framing puts tile where framing stood.
TEST_F(LotDetailTest, TheStageRowsFollowTheStoredColumnConfiguration) {
  open();
  {
    StatusSection section(controller);
    ASSERT_TRUE(waitUntil([&] { return section.hasRows(); }));
    EXPECT_EQ(section.rowLabels(), (QStringList{"Foundation", "Framing", "Mechanical", "Drywall"}));
  }
  LotGridConfigBuilder config;
  config.columns().add(LotGridColumnConfigBuilder().key(QStringLiteral("tile")).build());
  config.columns().add(LotGridColumnConfigBuilder().key(QStringLiteral("framing")).isVisible(false).build());
  StorageExtensions::writeLotGridConfig(*store, config.build());
  StatusSection section(controller);
  ASSERT_TRUE(waitUntil([&] { return section.hasRows(); }));
  EXPECT_EQ(section.rowLabels(), (QStringList{"Foundation", "Tile", "Mechanical", "Drywall"}));
}

TEST_F(LotPageTest, DeletingFromTheHeaderStepsBackToThePreviousPage) {
  OutboxTest::addLot(QStringLiteral("L2"), SyncStatus::pending);
  LotDetailView* view = openPage(QStringLiteral("L2"));
  ASSERT_NE(view, nullptr);
  QTest::mouseClick(static_cast<QToolButton*>(view->deleteButton()), Qt::LeftButton);
  QWidget* confirm = dialogConfirm();
  ASSERT_NE(confirm, nullptr);
  // "Yes, delete" shows whole.
  EXPECT_TRUE(waitUntil([] { return buttonsWithClippedLabels(openDialogPanels().last()).isEmpty(); }))
      << buttonsWithClippedLabels(openDialogPanels().last()).join(u'\n').toStdString();
  // "Cancel" and "Yes, delete" stand at the bar's two ends.
  QWidget* bar = confirm->parentWidget();
  QWidget* cancel = cancelButtonOf(confirm);
  ASSERT_NE(cancel, nullptr);
  const QMargins inset = bar->layout()->contentsMargins();
  EXPECT_EQ(cancel->geometry().left(), inset.left());
  EXPECT_EQ(confirm->geometry().right(), bar->width() - 1 - inset.right());
  QTest::mouseClick(static_cast<QPushButton*>(confirm), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return navigation->currentPath() == QStringLiteral("/lots"); }));
  EXPECT_EQ(count(QStringLiteral("JobSite"), QStringLiteral("job_site_id_external = 'L2'")), 0);
  EXPECT_TRUE(waitUntil([] { return openDialogPanels().isEmpty(); }));
  EXPECT_FALSE(locator().contains<LotDetailController>(QStringLiteral("L2")));
}

// A creation the service refuses leaves the lot on its page, marked not sent
// with the service's reason. The user changes the identifier on the card and
// sends the lot again from the keyboard: it goes out as changed.
TEST_F(LotPageTest, ARefusedCreationShowsTheServicesReasonAndGoesOutAgainWithTheIdentifierChanged) {
  const QString reason = QStringLiteral("A lot with this identifier already exists.");
  OutboxTest::addLot(QStringLiteral("L2"), SyncStatus::pending, QStringLiteral("L2"));
  JobSiteCreate::Builder create;
  create.jobSiteIdExternal(QStringLiteral("L2"));
  create.identifierMethod(IdentifierMethod::manual);
  create.identifier(QStringLiteral("L2"));
  create.accountId(100);
  create.communityId(10);
  run(dispatcher->insertOutgoingItem(create.build(), QStringLiteral("L2"), EntityType::jobSite,
                                     db::OutgoingType::jobSiteCreate, {.shouldExecute = false}));
  const auto creation = lastItemId();
  service.on("POST", QStringLiteral("/jobsite/new"), lotResult(std::nullopt, false, reason));
  LotDetailView* view = openPage(QStringLiteral("L2"));
  ASSERT_NE(view, nullptr);
  online.set(true);
  runPass();
  ASSERT_TRUE(waitUntil([&] { return view->notSentBar()->isVisibleTo(view); }));
  EXPECT_EQ(item(creation).status, db::OutgoingItemStatus::failed);
  EXPECT_EQ(view->header()->title(), QStringLiteral("L2"));
  EXPECT_THAT(labelTexts(view->notSentBar()), ::testing::Contains(QStringLiteral("Not sent: ") + reason));
  EXPECT_THAT(controlsWithoutAccessibleName(host.get()), IsEmpty());

  retypeField(view, LotTextField::identifier, QStringLiteral("L2-B"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(waitUntil([&] { return items().size() == 2; }));
  ASSERT_TRUE(waitUntil([&] { return !pageController(QStringLiteral("L2")).isEditing.get(); }));

  service.on("POST", QStringLiteral("/jobsite/new"),
             lotResult(serviceLot(QStringLiteral("L2"), FramingStatus::complete, QStringLiteral("L2-B"))));
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt));
  view->notSentBar()->retryButton()->setFocus();
  pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return item(creation).status == db::OutgoingItemStatus::success; }));
  const auto sent = service.requestsTo(QStringLiteral("/jobsite/new"));
  ASSERT_EQ(sent.size(), 2);
  EXPECT_TRUE(sent[1].body.contains("\"L2-B\"")) << sent[1].body.toStdString();
  EXPECT_TRUE(waitUntil([&] { return !view->notSentBar()->isVisibleTo(view); }));
  EXPECT_TRUE(waitUntil([&] { return view->header()->title() == QStringLiteral("L2-B"); }))
      << view->header()->title().toStdString();
}

TEST_F(LotPageTest, AGivenUpCreationShowsNotSentWithRetryAndDeleteAndKeepsTheNotes) {
  service.on("POST", QStringLiteral("/jobsite/new"), FakeResponse::json("{}", 500));
  OutboxTest::addLot(QStringLiteral("L2"), SyncStatus::pending, QStringLiteral("L2"));
  OutboxTest::addNote(QStringLiteral("N2"), QStringLiteral("L2"));
  LotDetailView* view = openPage(QStringLiteral("L2"));
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->notSentBar()->isVisibleTo(view));
  const auto create = giveUp(QStringLiteral("L2"));
  ASSERT_TRUE(waitUntil([&] { return view->notSentBar()->isVisibleTo(view); }));
  EXPECT_EQ(view->header()->title(), QStringLiteral("L2"));
  EXPECT_EQ(count(QStringLiteral("JobSiteNote"), QStringLiteral("job_site_id_external = 'L2'")), 1);
  EXPECT_THAT(labelTexts(view->notSentBar()), ::testing::Contains(QStringLiteral("Not sent")));
  EXPECT_EQ(view->notSentBar()->retryButton()->accessibleName(), QStringLiteral("Retry sending the lot"));
  EXPECT_EQ(view->notSentBar()->deleteButton()->accessibleName(), QStringLiteral("Delete the unsent lot"));
  EXPECT_THAT(controlsWithoutAccessibleName(host.get()), IsEmpty());

  // Retry from the keyboard: the lot goes out again and, once the service
  // has it, the page shows it as any other.
  service.on("POST", QStringLiteral("/jobsite/new"), lotResult(serviceLot(QStringLiteral("L2"))));
  view->notSentBar()->retryButton()->setFocus();
  pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return item(create).status == db::OutgoingItemStatus::success; }));
  EXPECT_TRUE(waitUntil([&] { return !view->notSentBar()->isVisibleTo(view); }));
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/new")).size(), 2);
  // Retry went with its bar: the keyboard stays on a named control of the lot's page.
  EXPECT_TRUE(waitUntil([&] {
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->isVisible() && view->isAncestorOf(focus) && !focusedName().isEmpty();
  })) << describeFocus();
}

TEST_F(LotPageTest, DeletingAnUnsentLotTakesItsNotesAndWhatIsQueuedForThem) {
  service.on("POST", QStringLiteral("/jobsite/new"), FakeResponse::json("{}", 500));
  OutboxTest::addLot(QStringLiteral("L2"), SyncStatus::pending, QStringLiteral("L2"));
  OutboxTest::addNote(QStringLiteral("N2"), QStringLiteral("L2"));
  addAttachment(attachment(QStringLiteral("A2"), QStringLiteral("N2"), QStringLiteral("L2")));
  const QStringList files{
      db::getImagePath(QStringLiteral("L2"), QStringLiteral("N2"), QStringLiteral("A2"), QStringLiteral("jpg")),
      db::getThumbnailPath(QStringLiteral("L2"), QStringLiteral("N2"), QStringLiteral("A2"))};
  for (const QString& file : files) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("photo");
  }
  run(dispatcher->insertOutgoingItem(JobSiteNoteAttachmentUpload{QStringLiteral("A2"), QStringLiteral("L2/N2.A2.jpg")},
                                     QStringLiteral("A2"), EntityType::jobSiteNoteAttachment,
                                     db::OutgoingType::jobSiteNoteAttachmentUpload,
                                     {.groupKey = QStringLiteral("N2"), .shouldExecute = false}));
  LotDetailView* view = openPage(QStringLiteral("L2"));
  ASSERT_NE(view, nullptr);
  giveUp(QStringLiteral("L2"));
  ASSERT_TRUE(waitUntil([&] { return view->notSentBar()->isVisibleTo(view); }));
  view->notSentBar()->deleteButton()->setFocus();
  pressKey(Qt::Key_Space);
  QWidget* confirm = dialogConfirm();
  ASSERT_NE(confirm, nullptr);
  EXPECT_THAT(labelTexts(openDialogPanels().last()).join(u' ').toStdString(),
              ::testing::HasSubstr("with its notes and photos"));
  QTest::mouseClick(static_cast<QPushButton*>(confirm), Qt::LeftButton);
  ASSERT_TRUE(
      waitUntil([&] { return count(QStringLiteral("JobSite"), QStringLiteral("job_site_id_external = 'L2'")) == 0; }));
  EXPECT_EQ(count(QStringLiteral("JobSiteNote"), QStringLiteral("job_site_id_external = 'L2'")), 0);
  EXPECT_EQ(count(QStringLiteral("OutgoingItem")), 0);
  // Its photo's files go, and with them the lot's folders.
  for (const QString& file : files) {
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(QFileInfo(file).path()); })) << file.toStdString();
  }
}

// A lot edit the service refuses stays on the lot page where it was made:
// the field shows the user's value marked not sent, with the service's
// reason in its tooltip and accessible name, and the bar above the cards
// says why. Retry by keys sends it once more; a refused one discarded by
// the mouse gives the field the service's value back.
TEST_F(LotPageTest, ARefusedEditStaysInItsFieldWithTheReasonUntilSentAgainOrDiscarded) {
  const QString reason = QStringLiteral("Job numbers are given by the office.");
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt, false, reason));
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  const std::optional<QString> stored = pageController().text(LotTextField::jobNumber);
  online.set(true);
  const auto editJobNumber = [&](const QString& text) {
    retypeField(view, LotTextField::jobNumber, text);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return !pageController().isEditing.get(); }));
    runPass();
  };
  const auto markedField = [&]() -> EditableTextField* {
    auto* field = view->infoSection()->field(LotTextField::jobNumber);
    return field && field->isNotSent() ? field : nullptr;
  };
  editJobNumber(QStringLiteral("J-77"));
  ASSERT_TRUE(waitUntil([&] { return view->editsNotSentBar()->isVisibleTo(view) && markedField(); }));
  EXPECT_EQ(view->editsNotSentBar()->text(), QStringLiteral("Not sent: ") + reason);
  EditableTextField* field = markedField();
  EXPECT_EQ(field->text(), QStringLiteral("J-77")) << "the user's value stays";
  EXPECT_EQ(field->lineEdit()->toolTip(), QStringLiteral("Not sent: ") + reason);
  EXPECT_EQ(field->lineEdit()->accessibleName(), QStringLiteral("Job Number, not sent: ") + reason);
  EXPECT_EQ(view->editsNotSentBar()->retryButton()->accessibleName(), QStringLiteral("Retry sending the change"));
  EXPECT_EQ(view->editsNotSentBar()->deleteButton()->accessibleName(), QStringLiteral("Discard the unsent change"));
  EXPECT_THAT(controlsWithoutAccessibleName(host.get()), IsEmpty());
  runPass();
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/update")).size(), 1) << "not retried on its own";

  // The retry starts a pass of its own: the answer waits until the test has
  // seen the edit queued again.
  Gate taken;
  service.on("POST", QStringLiteral("/jobsite/update"),
             lotResult(std::nullopt).when([&taken] { return taken.isOpen(); }));
  view->editsNotSentBar()->retryButton()->setFocus();
  pressKey(Qt::Key_Space);
  ASSERT_TRUE(waitUntil([&] { return count(QStringLiteral("OutgoingItem"), QStringLiteral("status = 0")) == 1; }));
  taken.open();
  runPass();
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/update")).size(), 2) << "sent again once";
  EXPECT_TRUE(waitUntil([&] { return !view->editsNotSentBar()->isVisibleTo(view) && !markedField(); }));

  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt, false, reason));
  editJobNumber(QStringLiteral("J-78"));
  ASSERT_TRUE(waitUntil([&] { return view->editsNotSentBar()->isVisibleTo(view) && markedField(); }));
  QTest::mouseClick(view->editsNotSentBar()->deleteButton(), Qt::LeftButton);
  EXPECT_TRUE(waitUntil([&] { return !view->editsNotSentBar()->isVisibleTo(view) && !markedField(); }));
  EXPECT_EQ(pageController().text(LotTextField::jobNumber), stored) << "the service's value is back";
  EXPECT_EQ(service.requestsTo(QStringLiteral("/jobsite/update")).size(), 3);
}

// The lot page over the sample world the stand-in keeps, as the demo user:
// what the outbox sends is kept there as the service keeps it, and the
// stand-in refuses a route on demand.
class LotPageWorldTest : public LotPageTest {
 protected:
  void SetUp() override {
    LotPageTest::SetUp();
    if (HasFatalFailure()) return;
    serveSampleWorldAsDemo(service, *session->token, *db);
    online.set(true);
  }
  void TearDown() override {
    LotPageTest::TearDown();
    leaveSampleWorld();
  }
  // A field of the lot as the service keeps it.
  static QString serviceField(const QString& lot, const char* key) {
    const auto record = sample::SampleStore::world().find("job_sites", lot.toStdString());
    return record && record->contains(key) && (*record)[key].is_string()
               ? QString::fromStdString((*record)[key].get<std::string>())
               : QString();
  }
};

// One field of the lot page's card, and its key in the service's lot.
struct LotFieldValue {
  LotTextField field;
  const char* key;
  QString value;
};

// An edit of the lot's card refused by the service (one field, several in
// one save) and discarded from the page's bar, by the mouse and by keys in
// turn: the page shows the service's values again. A newer edit of one of
// those fields, taken by the service, leaves it holding that value and its
// own values of the others.
TEST_F(LotPageWorldTest, ADiscardedEditLeavesTheServiceHoldingWhatThePageShows) {
  struct Case {
    const char* name;
    std::vector<LotFieldValue> refused;
    LotFieldValue newer;
  };
  const Case cases[] = {
      {"one field",
       {{LotTextField::jobNumber, "job_number", QStringLiteral("J-501")}},
       {LotTextField::buyerName, "buyer_name", QStringLiteral("Okafor")}},
      {"several fields in one edit",
       {{LotTextField::jobNumber, "job_number", QStringLiteral("J-502")},
        {LotTextField::buyerName, "buyer_name", QStringLiteral("Lindqvist")},
        {LotTextField::city, "job_city", QStringLiteral("Round Rock")}},
       {LotTextField::jobNumber, "job_number", QStringLiteral("J-503")}},
  };
  const QString lot = QStringLiteral("sample-lot-02");
  LotDetailView* view = openPage(lot);
  ASSERT_NE(view, nullptr);
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++round;
    std::map<QString, QString> before;
    for (const LotFieldValue& f : c.refused) before[QLatin1String(f.key)] = serviceField(lot, f.key);
    const QString reason = QStringLiteral("Refused in round %1.").arg(round);
    sample::refuseRoute(QStringLiteral("/jobsite/update"), reason);
    // Every field typed over, then Enter saves them as one edit.
    QTest::mouseClick(static_cast<QToolButton*>(view->infoSection()->editIcon()), Qt::LeftButton);
    for (const LotFieldValue& f : c.refused) {
      ASSERT_TRUE(waitUntil([&] {
        auto* field = view->infoSection()->field(f.field);
        return field && field->isFieldEnabled() && field->isVisible();
      }));
      clickOn(view->infoSection()->field(f.field)->lineEdit());
      pressKey(Qt::Key_A, Qt::ControlModifier);
      typeText(f.value);
    }
    pressKey(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !pageController(lot).isEditing.get(); }));
    runPass();
    ASSERT_TRUE(waitUntil([&] { return view->editsNotSentBar()->isVisibleTo(view); }));
    EXPECT_EQ(count(QStringLiteral("OutgoingItem"), QStringLiteral("status = 2")), 1) << "one edit";
    for (const LotFieldValue& f : c.refused) {
      EXPECT_EQ(pageController(lot).text(f.field), f.value) << "the user's value stays";
      EXPECT_EQ(serviceField(lot, f.key), before[QLatin1String(f.key)]);
    }

    QPushButton* discard = view->editsNotSentBar()->deleteButton();
    if (round % 2 == 0) {
      discard->setFocus();
      pressKey(Qt::Key_Space);
    } else {
      clickOn(discard);
    }
    ASSERT_TRUE(waitUntil([&] { return !view->editsNotSentBar()->isVisibleTo(view); }));
    for (const LotFieldValue& f : c.refused) {
      EXPECT_TRUE(waitUntil([&] {
        return pageController(lot).text(f.field).value_or(QString()) == before[QLatin1String(f.key)];
      })) << "the service's value is back: "
          << before[QLatin1String(f.key)].toStdString();
    }

    sample::liftRefusal(QStringLiteral("/jobsite/update"));
    retypeField(view, c.newer.field, c.newer.value);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return !pageController(lot).isEditing.get(); }));
    runPass();
    ASSERT_TRUE(waitUntil([&] { return serviceField(lot, c.newer.key) == c.newer.value; }));
    for (const LotFieldValue& f : c.refused) {
      if (QLatin1String(f.key) == QLatin1String(c.newer.key)) continue;
      EXPECT_EQ(serviceField(lot, f.key), before[QLatin1String(f.key)]) << f.key << " as the service had it";
      EXPECT_EQ(pageController(lot).text(f.field).value_or(QString()), before[QLatin1String(f.key)]);
    }
    EXPECT_EQ(count(QStringLiteral("OutgoingItem"), QStringLiteral("status IN (0, 2)")), 0);
    if (HasFailure()) return;
  }
}

// After a refused edit, the page in edit mode keeps Shift+Tab on the page:
// from the refused field it goes to the control drawn before it, and Tab
// comes back to the field.
TEST_F(LotPageTest, ShiftTabFromARefusedFieldInEditModeStaysOnThePage) {
  const QString reason = QStringLiteral("Job numbers are given by the office.");
  service.on("POST", QStringLiteral("/jobsite/update"), lotResult(std::nullopt, false, reason));
  LotDetailView* view = openPage(QStringLiteral("L1"));
  ASSERT_NE(view, nullptr);
  online.set(true);
  retypeField(view, LotTextField::jobNumber, QStringLiteral("J-77"));
  ASSERT_TRUE(waitUntil([&] { return !pageController().isEditing.get(); }));
  runPass();
  const auto markedField = [&]() -> EditableTextField* {
    auto* field = view->infoSection()->field(LotTextField::jobNumber);
    return field && field->isNotSent() && field->isFieldEnabled() && field->isVisible() ? field : nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return view->editsNotSentBar()->isVisibleTo(view); }));

  QTest::mouseClick(static_cast<QToolButton*>(view->infoSection()->editIcon()), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return markedField() != nullptr; }));
  clickOn(markedField()->lineEdit());
  ASSERT_TRUE(waitUntil([&] { return markedField() && QApplication::focusWidget() == markedField()->lineEdit(); }))
      << describeFocus();
  pressKey(Qt::Key_Tab, Qt::ShiftModifier);
  QWidget* before = QApplication::focusWidget();
  ASSERT_NE(before, nullptr);
  EXPECT_TRUE(view->isAncestorOf(before)) << describeFocus();
  EXPECT_LT(before->mapTo(view, QPoint()).y(), markedField()->mapTo(view, QPoint()).y()) << describeFocus();
  pressKey(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), markedField()->lineEdit()) << describeFocus();
}

// Pictures of the lot page in both looks, for looking at by hand:
//   veltrix_lot_detail_tests --gtest_also_run_disabled_tests --gtest_filter='*LotPageShots*'
// writes PNG files to $VELTRIX_SHOTS_DIR (default: the temporary folder).
TEST_F(LotPageTest, DISABLED_LotPageShots) {
  addUser(7, QStringLiteral("Ann"), QStringLiteral("Lee"));
  addTask(1, QStringLiteral("L1"), QStringLiteral("Order trusses"), db::testing::utcAt(1740871800), 7);
  addTask(2, QStringLiteral("L1"), QStringLiteral("Schedule pre-drywall inspection"));
  queue(updateOf().hasFramingStatus(true).framingStatus(FramingStatus::roof).build());
  const QString folder = qEnvironmentVariable("VELTRIX_SHOTS_DIR", QDir::tempPath());
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    GlobalTheme::setThemeMode(mode);
    GlobalTheme::applyToApplication();
    const QString look = mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light");
    navigation->go(QStringLiteral("/lots"));
    LotDetailView* view = openPage(QStringLiteral("L1"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(waitUntil([&] {
      return view->statusSection()->hasRows() && view->findChild<TaskSection*>() &&
             view->findChild<TaskSection*>()->rowCount() == 2;
    }));
    EXPECT_TRUE(settleForAPicture());
    EXPECT_TRUE(host->grab().save(folder + QStringLiteral("/lot-page-%1.png").arg(look)));
    // Tablet and phone widths: one scrolling list of the cards.
    for (const QSize size : {QSize(800, 900), QSize(900, 460), QSize(400, 800)}) {
      host->resize(size);
      ASSERT_TRUE(waitUntil([&] { return !view->detailBody()->isWide(); }));
      EXPECT_TRUE(settleForAPicture());
      EXPECT_TRUE(host->grab().save(folder + QStringLiteral("/lot-page-%1-%2.png").arg(size.width()).arg(look)));
      view->detailBody()->narrowScroll()->verticalScrollBar()->setValue(
          view->detailBody()->narrowScroll()->verticalScrollBar()->maximum());
      EXPECT_TRUE(settleForAPicture());
      EXPECT_TRUE(host->grab().save(folder + QStringLiteral("/lot-page-%1-end-%2.png").arg(size.width()).arg(look)));
    }
    pageController().toggleEditing();
    EXPECT_TRUE(settleForAPicture());
    EXPECT_TRUE(host->grab().save(folder + QStringLiteral("/lot-page-phone-editing-%1.png").arg(look)));
    pageController().endEditing();
    host->resize(1300, 900);
    ASSERT_TRUE(waitUntil([&] { return view->detailBody()->isWide(); }));
    pageController().toggleEditing();
    EXPECT_TRUE(settleForAPicture());
    EXPECT_TRUE(host->grab().save(folder + QStringLiteral("/lot-page-editing-%1.png").arg(look)));
    pageController().endEditing();
    QTest::mouseClick(static_cast<QToolButton*>(view->deleteButton()), Qt::LeftButton);
    ASSERT_NE(dialogConfirm(), nullptr);
    EXPECT_TRUE(settleForAPicture());
    EXPECT_TRUE(host->grab().save(folder + QStringLiteral("/lot-delete-%1.png").arg(look)));
    for (QWidget* panel : openDialogPanels()) dismissDialog(panel);
    waitUntil([] { return openDialogPanels().isEmpty(); });
  }
  navigation->go(QStringLiteral("/lots"));
  openPage(QStringLiteral("nope"), false);
  EXPECT_TRUE(settleForAPicture());
  EXPECT_TRUE(host->grab().save(folder + QStringLiteral("/lot-not-found.png")));
}

}  // namespace
}  // namespace veltrix::test
