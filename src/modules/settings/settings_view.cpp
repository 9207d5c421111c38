/*
 * Lays out the settings page as a rail beside a stack of two pages, the menu and the lot-grid
 * columns, and opens the account deletion dialog. Choosing a page in the rail, the menu or by the
 * back arrow only sets the controller's route; the watcher on that route then switches the stack.
 * Since the route lives in the controller, a view rebuilt on the same controller opens where the
 * last one stood. The constructor needs items_ before buildLayout(), which in turn makes the rail
 * and pages that bindController() works on.
 */
#include "modules/settings/settings_view.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "controllers/glyph_codes.h"
#include "core/async.h"
#include "modules/common/column_config_editor.h"
#include "modules/settings/delete_account_dialog_controller.h"
#include "modules/settings/settings_controller.h"
#include "widgets/content_frame.h"
#include "widgets/dialog_flow.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {

namespace {
const QString& kColumnsRoute = SettingsController::kColumnsRoute;
constexpr int kRailWidth = 220;

// An entry that opens a page of its own: the arrow after its words is drawn,
// not read out.
QPushButton* menuEntry(const QString& words, QWidget* parent) {
  auto* entry = new QPushButton(words + QStringLiteral("  \u203A"), parent);
  entry->setAccessibleName(words);
  return entry;
}
}  // namespace

std::vector<SettingsNavigationItem> settingsNavigation(bool isExternal, std::function<void()> signOut) {
  // An entry with an action runs it when chosen in the rail; one without changes the route
  // instead. "Settings" stays out of the rail, so the rail has two rows for an internal user and
  // three for an external one.
  return {
      {SettingsController::kMenuRoute, QStringLiteral("Settings"), glyphs::settings, false, {}, true},
      {kColumnsRoute, QStringLiteral("Lot Grid Columns"), glyphs::tableColumns, true, {}, true},
      {QStringLiteral("/signout"), QStringLiteral("Sign out"), glyphs::signOut, true, std::move(signOut), true},
      {QStringLiteral("/delete-account"), QStringLiteral("Delete Account"), glyphs::ban, isExternal,
       [] { spawn(openDeleteDialog()); }, false},
  };
}

QCoro::Task<> openDeleteDialog() {
  // Registered while the dialog is open.
  DialogControllerScope<DeleteAccountDialogController> scope(std::make_shared<DeleteAccountDialogController>());
  // Held in this coroutine's frame until the dialog has closed, since the dialog is given
  // controller->state; the confirm handler keeps a reference of its own.
  const auto controller = scope.shared();
  auto* question =
      new QLabel(QStringLiteral("Are you sure you want to delete your account?\nThis action is permanent."));
  question->setObjectName(QStringLiteral("deleteAccountQuestion"));
  question->setAlignment(Qt::AlignCenter);
  question->setWordWrap(true);
  StandardDialog dialog =
      removalDialog(QStringLiteral("Delete Account"), question, [controller] { return controller->deleteAccount(); });
  dialog.confirmLabel = QStringLiteral("Yes, Delete.");
  dialog.style = ConfirmStyle::dangerText;
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

SettingsView::SettingsView(std::shared_ptr<SettingsController> controller, QWidget* parent)
    : QWidget(parent),
      controller_(controller),
      items_(settingsNavigation(controller->userIsExternal(), [controller = std::weak_ptr(controller)] {
        // Only a weak pointer is captured, as items_ lives as long as the view and would otherwise
        // keep the controller alive with it.
        if (auto settings = controller.lock()) settings->signOut();
      })) {
  setObjectName(QStringLiteral("settingsView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  QWidget* header = nullptr;
  if (!Screen::isPhone()) {
    header =
        new ContentHeader(glyphIcon(glyphs::settings, GlobalTheme::theme().iconColor, 22), QStringLiteral("Settings"));
  }
  column->addWidget(new ContentFrame(header, nullptr, {buildLayout(*controller)}, this));
  bindController();
}

QWidget* SettingsView::buildLayout(SettingsController& controller) {
  auto* box = new QWidget(this);
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  rail_ = new QListWidget(box);
  rail_->setObjectName(QStringLiteral("settingsRail"));
  rail_->setAccessibleName(QStringLiteral("Settings"));
  rail_->setFixedWidth(kRailWidth);
  rail_->setFrameShape(QFrame::NoFrame);
  keepItemFocusWithView(rail_);
  for (const auto& item : items_) {
    if (!item.showInRail) continue;
    // The selected entry's icon takes the selection's text colour.
    QIcon icon = glyphIcon(item.icon, GlobalTheme::theme().cardIconColor, 18);
    icon.addPixmap(glyphIcon(item.icon, rail_->palette().color(QPalette::HighlightedText), 18).pixmap(18),
                   QIcon::Selected);
    // Naming rail_ as the parent also appends the entry to the list.
    auto* entry = new QListWidgetItem(icon, item.title, rail_);
    // The route is what leads from a row back to its item. Row numbers would not do, because
    // hidden items are skipped: row 0 is items_[1].
    entry->setData(Qt::UserRole, item.route);
    entry->setSizeHint(QSize(0, 48));
  }
  auto* divider = new QFrame(box);
  divider->setFrameShape(QFrame::VLine);
  divider->setFixedWidth(1);
  pages_ = new QStackedWidget(box);
  pages_->setObjectName(QStringLiteral("settingsPages"));
  menu_ = buildMenu();
  columns_ = new QWidget(pages_);
  auto* columnsLayout = new QVBoxLayout(columns_);
  columnsLayout->setContentsMargins(0, 0, 0, 0);
  auto* back = new ContentAppBar(QStringLiteral("Lot Grid Columns"), true, columns_);
  // This arrow moves within the nested stack, from the columns to the menu, and does not leave the
  // settings page.
  connect(back, &ContentAppBar::backRequested, this, [this] { showRoute(SettingsController::kMenuRoute); });
  columnsLayout->addWidget(back);
  columnsLayout->addWidget(new LotGridColumnConfigView(controller.editUserColumnConfig(nullptr), columns_), 1);
  pages_->addWidget(menu_);
  pages_->addWidget(columns_);
  row->addWidget(rail_);
  row->addWidget(divider);
  row->addWidget(pages_, 1);
  return box;
}

QWidget* SettingsView::buildMenu() {
  auto* page = new QWidget(this);
  page->setObjectName(QStringLiteral("settingsMenu"));
  auto* column = new QVBoxLayout(page);
  auto* bar = new ContentAppBar(QStringLiteral("Settings"), false, page);
  column->addWidget(bar);
  auto* columnsEntry = menuEntry(QStringLiteral("Lot Grid Columns"), page);
  columnsEntry->setObjectName(QStringLiteral("menuLotGridColumns"));
  columnsEntry->setIcon(glyphIcon(glyphs::tableColumns, GlobalTheme::theme().cardIconColor, 18));
  connect(columnsEntry, &QPushButton::clicked, this, [this] { showRoute(kColumnsRoute); });
  column->addWidget(columnsEntry);
  auto* light = new QCheckBox(QStringLiteral("Light Mode"), page);
  light->setObjectName(QStringLiteral("lightModeSwitch"));
  light->setIcon(glyphIcon(glyphs::lightMode, GlobalTheme::theme().cardIconColor, 18));
  if (auto controller = controller_.lock()) {
    // The flag belongs to LocalState, so this reference does not depend on the controller locked
    // here.
    Observable<bool>& lightMode = controller->lightMode();
    // Set before `toggled` is connected below, so the initial value is not taken for a change by
    // the user.
    light->setChecked(lightMode.get());
    lightMode.watch(light, [light](const bool& on) {
      // Without the blocker, a change of the flag made elsewhere would come back through the
      // `toggled` handler as another setLightMode() call.
      const QSignalBlocker blocker(light);
      light->setChecked(on);
    });
    connect(light, &QCheckBox::toggled, this, [this](bool on) {
      if (auto controller = controller_.lock()) controller->setLightMode(on);
    });
  }
  column->addWidget(light);
  // The same test decides whether the rail lists the entry, so it appears in both places or in
  // neither. It is made once, while the page is built.
  if (auto controller = controller_.lock(); controller && controller->userIsExternal()) {
    auto* line = new QFrame(page);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    auto* remove = menuEntry(QStringLiteral("Delete Account"), page);
    remove->setObjectName(QStringLiteral("menuDeleteAccount"));
    remove->setIcon(glyphIcon(glyphs::ban, GlobalTheme::theme().cardIconColor, 18));
    connect(remove, &QPushButton::clicked, this, [] { spawn(openDeleteDialog()); });
    column->addWidget(remove);
  }
  column->addStretch(1);
  return page;
}

void SettingsView::bindController() {
  // Highlights "Lot Grid Columns", the first row. Setting the row emits no itemClicked, so the
  // controller's route stays as it is, even when that is the menu.
  rail_->setCurrentRow(0);
  // Shared by mouse and keyboard: finds the item by the route stored in the row, then runs its
  // action or shows its page. The entry is null when the rail has no current item.
  auto choose = [this](QListWidgetItem* entry) {
    if (!entry) return;
    const QString route = entry->data(Qt::UserRole).toString();
    for (const auto& item : items_) {
      if (item.route != route) continue;
      if (item.action) item.action();
      else showRoute(route);
    }
  };
  connect(rail_, &QListWidget::itemClicked, this, choose);
  // Qt tells the main Return key from the keypad's Enter, so each needs a shortcut. The widget
  // context limits them to the time the rail itself has the focus, leaving Return alone in the
  // rest of the page.
  for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
    auto* shortcut = new QShortcut(QKeySequence(key), rail_, nullptr, nullptr, Qt::WidgetShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, choose] { choose(rail_->currentItem()); });
  }
  // Used without a null check because this runs inside the constructor, whose shared_ptr parameter
  // still holds the controller.
  const auto controller = controller_.lock();
  const auto showPage = [this](const QString& route) {
    // Any route other than the columns' shows the menu, so an unknown one also ends there.
    pages_->setCurrentWidget(route == kColumnsRoute ? columns_ : menu_);
  };
  controller->route.watch(this, showPage);
  // Shows the route the controller already has, which for a new controller is the columns page.
  showPage(controller->route.get());
}

void SettingsView::showRoute(const QString& route) {
  if (const auto controller = controller_.lock()) controller->route.set(route);
}

}  // namespace veltrix
