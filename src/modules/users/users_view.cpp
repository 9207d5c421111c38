/*
 * Shows a searchable user list beside cards for the selected user and keeps both in step with the
 * controller. Input goes to the controller, whose observables then trigger one of three refreshes:
 * the rows, the whole detail area, or just the checks and dirty marks. A new configuration
 * rebuilds the detail widgets, while a pending edit only updates the existing ones. The
 * constructor builds the widgets first, then binds the controller, since its watchers reach into
 * those widgets.
 */
#include "modules/users/users_view.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>

#include "api/conversions.h"
#include "controllers/glyph_codes.h"
#include "core/async.h"
#include "database/app_db.h"
#include "model/user_type.h"
#include "modules/common/admin_parts.h"
#include "modules/users/user_add_dialog.h"
#include "modules/users/users_controller.h"
#include "widgets/card_section.h"
#include "widgets/colors.h"
#include "widgets/content_frame.h"
#include "widgets/detail_body.h"
#include "widgets/detail_row.h"
#include "widgets/editable_text_field.h"
#include "widgets/icons.h"
#include "widgets/screen.h"
#include "widgets/section_placeholders.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"
#include "widgets/watched_list_card.h"

namespace veltrix {

namespace {

constexpr int kMargin = 8;
constexpr int kLabelPixels = 14;
constexpr int kEmailWidth = 220;
// The layer over the detail area while a configuration loads fades in and out.
constexpr int kFadeMs = 500;

// Raises only the first letter and keeps the rest: "office" becomes "Office". An empty name is
// returned as it is.
QString capitalised(const QString& name) { return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1); }

// A checkbox row: the box, the name, and the dirty mark shown while dirty.
// A long name (a division's) is cut with "…", never holding the card wider.
QWidget* checkRow(char32_t icon, const QString& name, QCheckBox** box, QLabel** mark, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 2, 8, 2);
  // An icon of 0 means none, which is how the role rows are built.
  if (icon) layout->addWidget(glyphLabel(icon, lookColors::bodyText, 18, 32, row));
  *box = new ElidingCheckBox(name, row);
  QFont font = (*box)->font();
  font.setPixelSize(kLabelPixels);
  (*box)->setFont(font);
  layout->addWidget(*box);
  *mark = dirtyMark(row);
  layout->addWidget(*mark);
  layout->addStretch(1);
  return row;
}

}  // namespace

// The mark is set once from isDirty and not updated later, so a caller whose state changes needs a
// new label or has to reach the mark itself.
QWidget* buildDirtyLabel(bool isDirty, const QString& text, QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  auto* label = new QLabel(text, holder);
  QFont font = label->font();
  font.setPixelSize(kLabelPixels);
  label->setFont(font);
  row->addWidget(label);
  QLabel* mark = dirtyMark(holder);
  mark->setVisible(isDirty);
  row->addWidget(mark);
  row->addStretch(1);
  return holder;
}

UsersView::UsersView(std::shared_ptr<UsersController> controller, QWidget* parent)
    : DetailPage(QStringLiteral("usersView"), parent), keep_(std::move(controller)), controller_(*keep_) {
  body_ = new DetailBody;
  body_->setObjectName(QStringLiteral("usersBody"));
  // Fills userList_, which setCards() below needs, and starts watching the users at once.
  buildUserList();
  details_ = new QWidget;
  details_->setObjectName(QStringLiteral("userDetails"));
  detailColumn_ = new QVBoxLayout(details_);
  detailColumn_->setContentsMargins(0, 0, 0, 0);
  detailColumn_->setSpacing(kMargin);
  // The list takes a third of a wide body; narrow ones list the cards under it.
  body_->setCards({{{userList_}, 1}, {{details_}, 2}}, {userList_, details_});
  // The body decides between wide and narrow, so the card direction is brought in line whenever it
  // has arranged itself anew.
  connect(body_, &DetailBody::arranged, this, [this](ResponsiveLayout) { applyWidth(); });
  // The layer is a child of the detail area but sits in no layout, so that it can cover the cards.
  // Its size therefore has to be set by hand, in fadeLoadingLayer() and applyWidth().
  loadingLayer_ = new QWidget(details_);
  loadingLayer_->setObjectName(QStringLiteral("loadingScrim"));
  loadingLayer_->setAttribute(Qt::WA_StyledBackground);
  auto* layerColumn = new QVBoxLayout(loadingLayer_);
  layerColumn->addWidget(new ProgressSpinner(32, 3, loadingLayer_), 0, Qt::AlignCenter);
  loadingLayer_->hide();
  auto* opacity = new QGraphicsOpacityEffect(loadingLayer_);
  opacity->setOpacity(0.0);
  loadingLayer_->setGraphicsEffect(opacity);
  loadingFade_ = new QPropertyAnimation(opacity, "opacity", this);
  loadingFade_->setDuration(kFadeMs);
  loadingFade_->setEasingCurve(QEasingCurve::InExpo);
  // Hidden only after a fade to zero. A layer that is transparent but still shown would go on
  // taking the mouse clicks meant for the cards below it.
  connect(loadingFade_, &QPropertyAnimation::finished, this, [this, opacity] {
    if (opacity->opacity() <= 0.0) loadingLayer_->hide();
  });

  // The frame is set before the controller is bound, because bindController() refreshes the footer
  // straight away.
  setFrame(buildHeader(), body_, buildFooter());
  bindController();
  // Builds the cards for a configuration the controller may already hold when the page is created.
  buildDetails();
  applyWidth();
}

QWidget* UsersView::buildHeader() {
  addUser_ = filledIconButton(QStringLiteral("Add User"), glyphs::plus);
  addUser_->setObjectName(QStringLiteral("addUserButton"));
  // Each click asks for a new dialog controller, so no choice from an earlier dialog carries over.
  connect(addUser_, &QPushButton::clicked, this, [this] { spawn(openAddUserDialog(controller_.addUserDialog())); });
  return buildDetailHeader(glyphs::user, QStringLiteral("Users"), addUser_);
}

QWidget* UsersView::buildUserList() {
  search_ = new QLineEdit;
  search_->setObjectName(QStringLiteral("userSearch"));
  search_->setPlaceholderText(QStringLiteral("Search Users"));
  search_->setAccessibleName(QStringLiteral("Search Users"));
  QAction* searchIcon = addGlyphAction(search_, glyphs::search, lookColors::bodyText, 16, QLineEdit::LeadingPosition);
  searchIcon->setText(QStringLiteral("Search Users"));
  // The text takes the way through the controller: its filter changes, and the watcher of the
  // filter calls watchUsers().
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { controller_.updateUserFilter(text); });
  userList_ =
      new WatchedListCard(QStringLiteral("Select User"), search_, glyphs::user, QStringLiteral("No users available."));
  userList_->setObjectName(QStringLiteral("userList"));
  userList_->setMinimumWidth(kListPaneMinimumWidth);
  userList_->list()->setAccessibleName(QStringLiteral("Users"));
  // A row's index is used as an index into users_, hence the range check. While one configuration
  // is being read, further choices are ignored, so two reads started from this list cannot
  // overlap.
  connect(userList_, &WatchedListCard::rowActivated, this, [this](int index) {
    if (controller_.isLoading.get() || index < 0 || index >= static_cast<int>(users_.size())) return;
    spawn(controller_.selectUser(users_[index]));
  });
  watchUsers();
  return userList_;
}

// Runs once when the list is built and again for each new filter, because getUsers() puts the
// filter text into the query itself.
void UsersView::watchUsers() {
  const auto query = controller_.getUsers();
  if (!query) {
    // Someone who administers nobody: an empty list and its message.
    userList_->watch<db::UserData>(UsersController::noUsers(), [this](const std::vector<db::UserData>&) {
      users_.clear();
      userList_->clearRows();
    });
    return;
  }
  userList_->watch<db::UserData>(*query, [this](const std::vector<db::UserData>& rows) {
    // Stored before the rows are rebuilt, since refreshRows() reads users_ and an activated row is
    // looked up there.
    users_ = rows;
    refreshRows();
  });
}

// Rebuilds all rows from users_. The current row follows the loaded configuration, whereas the
// spinner follows selectedUserId: with user 5 loaded and user 9 being read, row 5 stays current
// and row 9 shows the spinner.
void UsersView::refreshRows() {
  userList_->clearRows();
  const std::int64_t selected =
      controller_.selectedConfig.get() ? controller_.selectedConfig.get()->user().userId() : -1;
  int selectedRow = -1;
  for (int i = 0; i < static_cast<int>(users_.size()); ++i) {
    const db::UserData& user = users_[i];
    // A narrow card cuts the address with "…" rather than past its end.
    auto* email = new ElidingLabel(user.email);
    email->setObjectName(QStringLiteral("secondaryText"));
    email->setMaximumWidth(kEmailWidth);
    QWidget* end = nullptr;
    if (controller_.isLoading.get() && controller_.selectedUserId.get() == user.userId) {
      end = new ProgressSpinner(16, 2);
    } else {
      end = glyphLabel(glyphs::chevronRight, lookColors::bodyText, 16);
    }
    userList_->addRow(listRow(glyphs::user, user.fullName, {email, end}),
                      user.fullName + QStringLiteral(", ") + user.email);
    if (user.userId == selected) selectedRow = i;
  }
  // selectedRow is still -1 when no user is loaded or the filter leaves the loaded one out; then
  // no row is made current.
  QListView* list = userList_->list();
  // The list stays enabled while a user is read (a choice then waits): disabling it would take the keyboard away.
  if (selectedRow >= 0 && list->model()) list->setCurrentIndex(list->model()->index(selectedRow, 0));
}

ContentFooter* UsersView::buildFooter() {
  // The first callback drops the edits by returning to the loaded configuration, the second sends
  // them.
  return buildEditFooter(
      {.look = EditFooterLook::admin}, [this] { controller_.endEditing(); }, [this] { spawn(controller_.saveUser()); });
}

void UsersView::bindController() {
  controller_.userFilter.watch(this, [this](const QString&) { watchUsers(); });
  // The divisions, markets and even the kind of content differ from user to user, so the detail
  // area is built anew. The rows follow because the current one depends on the configuration.
  controller_.selectedConfig.watch(this, [this](const auto&) {
    buildDetails();
    refreshRows();
  });
  controller_.isLoading.watch(this, [this](const bool& loading) {
    // The layer covers the details only in the wide layout; in a narrow one the spinner in the
    // user's row is the sign of loading.
    fadeLoadingLayer(loading && body_->isWide());
    refreshRows();
  });
  controller_.pendingRevision.watch(this, [this](const int&) { refreshChecks(); });
  // Typing changes editedEmail without raising this key, so the field is rewritten only on a reset
  // and not under the user's cursor.
  controller_.emailFieldKey.watch(this, [this](const int&) {
    if (emailField_) emailField_->lineEdit()->setText(controller_.editedEmail);
    refreshChecks();
  });
  // These flags affect marks and buttons but not which widgets exist, so refreshing is enough and
  // the field being edited survives.
  for (auto* flag :
       {&controller_.emailChanged, &controller_.enabledChanged, &controller_.canSave, &controller_.isSaving,
        &controller_.divisionsChanged, &controller_.marketsChanged, &controller_.rolesChanged}) {
    flag->watch(this, [this](const bool&) {
      refreshChecks();
      refreshFooter();
    });
  }
  refreshFooter();
}

// Fades the layer in or out. A request to fade out a layer that is already hidden returns early,
// so no animation runs for it.
void UsersView::fadeLoadingLayer(bool shown) {
  if (shown) {
    loadingLayer_->setGeometry(details_->rect());
    loadingLayer_->raise();
    loadingLayer_->show();
  } else if (loadingLayer_->isHidden()) {
    return;
  }
  // No start value is set, so the animation begins at the current opacity: a fade reversed at 0.4
  // goes on from 0.4 without a jump. Stopping it does not emit finished, so the hiding step is not
  // triggered here.
  loadingFade_->stop();
  loadingFade_->setEndValue(shown ? 1.0 : 0.0);
  loadingFade_->start();
}

// Empties the column and builds it again for the current configuration: nothing without one, a
// message for a user who may not be edited, otherwise the cards. The widgets go through
// deleteLater() so that events still under way for them can finish; the layout items are not
// widgets and are deleted directly.
void UsersView::buildDetails() {
  while (QLayoutItem* item = detailColumn_->takeAt(0)) {
    if (QWidget* widget = item->widget()) widget->deleteLater();
    delete item;
  }
  // The old boxes exist until the event loop deletes them, so the lists are emptied now to keep
  // lookups and refreshes away from them.
  roleRows_.clear();
  divisionBoxes_.clear();
  marketBoxes_.clear();
  const auto& config = controller_.selectedConfig.get();
  if (!config) {
    detailColumn_->addStretch(1);
    return;
  }
  // Returns before any input is created, which leaves the box lists empty and the later refreshes
  // with nothing to do there.
  if (!UsersController::isUserEditable(config)) {
    const User& user = config->user();
    detailColumn_->addWidget(buildSectionEmpty(
        details_, glyphs::warning, user.firstName() + u' ' + user.lastName() + QStringLiteral(" cannot be edited.")));
    return;
  }
  auto* links = new QWidget(details_);
  auto* linkColumn = new QVBoxLayout(links);
  linkColumn->setContentsMargins(0, 0, 0, 0);
  linkColumn->setSpacing(kMargin);
  linkColumn->addWidget(buildLinkCard(true));
  linkColumn->addWidget(buildLinkCard(false));
  // The direction is chosen here for the present layout; applyWidth() changes it later through
  // detailRow_ without building the cards again.
  auto* row = new QBoxLayout(body_->isWide() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  detailRow_ = row;
  row->setSpacing(kMargin);
  row->addWidget(buildUserCard(), 1);
  row->addWidget(links, 1);
  auto* holder = new QWidget(details_);
  row->setContentsMargins(0, 0, 0, 0);
  holder->setLayout(row);
  detailColumn_->addWidget(holder);
  // The role, division and market boxes start unchecked, and this call gives them their state and
  // their marks.
  refreshChecks();
}

// Needs a loaded configuration, which it dereferences unchecked; buildDetails() tests for one
// first. Fields start from the edited values rather than the stored ones.
QWidget* UsersView::buildUserCard() {
  const UserConfig& config = *controller_.selectedConfig.get();
  const User& user = config.user();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 8, 16, 8);
  emailField_ = new EditableTextField(controller_.editedEmail, QString(), 0, true,
                                      [this](const QString& text) { controller_.onEmailChanged(text); });
  emailField_->lineEdit()->setAccessibleName(QStringLiteral("Email"));
  emailItem_ = new DetailItem(QStringLiteral("Email"), emailField_, controller_.emailChanged.get());
  column->addWidget(emailItem_);
  enabledBox_ = new QCheckBox;
  enabledBox_->setAccessibleName(QStringLiteral("User Enabled"));
  // Set before the signal is connected, so filling in the value does not count as an edit.
  enabledBox_->setChecked(controller_.editedIsEnabled);
  connect(enabledBox_, &QCheckBox::toggled, this, [this](bool on) { controller_.onUserEnabledChanged(on); });
  enabledItem_ = new DetailItem(QStringLiteral("User Enabled"), enabledBox_, controller_.enabledChanged.get());
  column->addWidget(enabledItem_);
  column->addWidget(cardDivider(body));
  auto* heading = new QLabel(QStringLiteral("Assigned Roles:"), body);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  column->addWidget(heading);
  auto* box = new QFrame(body);
  box->setObjectName(QStringLiteral("roleBox"));
  auto* roles = new QVBoxLayout(box);
  // Rows exist only for roles the signed-in user may grant. Any other role the shown user holds
  // has no box here and stays as it is.
  for (const RoleDescription& description : RoleDescription::getAllowed()) {
    QCheckBox* check = nullptr;
    QLabel* mark = nullptr;
    roles->addWidget(checkRow(0, description.title, &check, &mark, box));
    if (!description.description.isEmpty()) {
      QLabel* subtitle = secondaryLabel(description.description, box);
      subtitle->setContentsMargins(32, 0, 0, 4);
      roles->addWidget(subtitle);
    }
    const UserRole role = description.role;
    // clicked comes only from the user, not from setChecked(), so refreshChecks() can set these
    // boxes without sending a change back to the controller.
    connect(check, &QCheckBox::clicked, this, [this, role](bool on) { controller_.onRoleToggled(role, on); });
    roleRows_.push_back({role, check, mark});
  }
  column->addWidget(box);
  column->addStretch(1);
  const QString type = capitalised(toString(user.userType()));
  auto* chip = new QLabel(type);
  chip->setObjectName(QStringLiteral("userTypeChip"));
  auto* card = new CardSection(body, api::fullName(user), chip);
  card->setObjectName(QStringLiteral("userCard"));
  return card;
}

// Serves both cards, with the flag choosing the list, the toggle method and the place where the
// boxes are kept. Like the user card, it needs a loaded configuration.
QWidget* UsersView::buildLinkCard(bool divisions) {
  const UserConfig& config = *controller_.selectedConfig.get();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(0);
  auto addRow = [&](std::int64_t id, const QString& name, bool removable, char32_t icon) {
    QCheckBox* check = nullptr;
    QLabel* mark = nullptr;
    QWidget* row = checkRow(icon, name, &check, &mark, body);
    // Disabling the row disables its box as well, so a link the signed-in user may not remove
    // cannot be clicked.
    row->setEnabled(removable);
    mark->setProperty("linkId", QVariant::fromValue<qlonglong>(id));
    // The id and the flag are captured by value because the connection outlives this function.
    connect(check, &QCheckBox::clicked, this, [this, id, divisions](bool on) {
      if (divisions) controller_.toggleDivision(id, on);
      else controller_.toggleMarket(id, on);
    });
    (divisions ? divisionBoxes_ : marketBoxes_).push_back({id, check});
    column->addWidget(row);
  };
  if (divisions) {
    for (const auto& division : config.divisions()) {
      addRow(division.divisionId(), division.divisionName(), division.queryingUserRemovable(), glyphs::divisions);
    }
  } else if (config.markets().empty()) {
    // Takes the place of the rows when the configuration lists no markets.
    column->addWidget(
        buildSectionEmpty(body, glyphs::markets, QStringLiteral("Assign division and save to see available markets.")));
  } else {
    for (const auto& market : config.markets()) {
      addRow(market.marketId(), market.marketName(), market.queryingUserRemovable(), glyphs::markets);
    }
  }
  column->addStretch(1);
  auto* card = new CardSection(body, divisions ? QStringLiteral("User Divisions") : QStringLiteral("User Markets"));
  card->setObjectName(divisions ? QStringLiteral("userDivisionsCard") : QStringLiteral("userMarketsCard"));
  return card;
}

// Brings the existing inputs in line with the controller without creating any. It can run while
// there are no cards, hence the null tests and the loops over possibly empty lists.
void UsersView::refreshChecks() {
  if (emailItem_) emailItem_->setDirty(controller_.emailChanged.get());
  if (enabledItem_) enabledItem_->setDirty(controller_.enabledChanged.get());
  if (enabledBox_) {
    // This box reports through toggled, which setChecked() does emit, so its signals are blocked
    // while it is set.
    const QSignalBlocker quiet(enabledBox_);
    enabledBox_->setChecked(controller_.editedIsEnabled);
  }
  const std::vector<UserRole> effective = controller_.effectiveRoles();
  // Works on the roles as they would be after a save, so checking global admin takes effect on the
  // other boxes at once.
  const bool global = std::find(effective.begin(), effective.end(), UserRole::globalAdmin) != effective.end();
  for (const RoleRow& row : roleRows_) {
    if (!row.box) continue;
    const bool has = std::find(effective.begin(), effective.end(), row.role) != effective.end();
    const bool dirty = controller_.rolesToAdd.contains(row.role) || controller_.rolesToRemove.contains(row.role);
    // Global admin covers the other roles: their boxes appear checked and disabled, and their
    // marks are hidden. With only field assigned and global admin just checked, the office box is
    // checked too, yet rolesToAdd holds global admin alone. Unchecking it returns the boxes to the
    // roles really held.
    const bool dominated = global && row.role != UserRole::globalAdmin;
    row.box->setChecked(global || has);
    row.box->setEnabled(!dominated);
    if (row.label) row.label->setVisible(dirty && !dominated);
  }
  auto refreshLinks = [](auto& boxes, auto isEffective, auto& add, auto& remove) {
    for (auto& [id, box] : boxes) {
      if (!box) continue;
      box->setChecked(isEffective(id));
      // The mark is found by its object name inside the row that holds the box. The lookup depends
      // on box and mark sharing that parent, as checkRow() arranges, and on the name staying the
      // same.
      if (auto* mark = box->parentWidget()->template findChild<QLabel*>(QStringLiteral("dirtyMark"))) {
        mark->setVisible(add.contains(id) || remove.contains(id));
      }
    }
  };
  refreshLinks(
      divisionBoxes_, [this](std::int64_t id) { return controller_.isDivisionEffective(id); },
      controller_.divisionsToAdd, controller_.divisionsToRemove);
  refreshLinks(
      marketBoxes_, [this](std::int64_t id) { return controller_.isMarketEffective(id); }, controller_.marketsToAdd,
      controller_.marketsToRemove);
}

void UsersView::refreshFooter() {
  // Any pending change is the edit: Cancel and Save come with it.
  const bool pending = controller_.canSave.get();
  showEditState({.editing = pending, .saving = controller_.isSaving.get(), .canSave = pending});
}

// Null for a role that has no row, either because it may not be granted or because no cards are
// shown.
QCheckBox* UsersView::roleBox(UserRole role) const {
  for (const RoleRow& row : roleRows_) {
    if (row.role == role) return row.box;
  }
  return nullptr;
}

// Null when the loaded configuration does not list the division or no cards are shown.
QCheckBox* UsersView::divisionBox(std::int64_t id) const {
  for (const auto& [key, box] : divisionBoxes_) {
    if (key == id) return box;
  }
  return nullptr;
}

QCheckBox* UsersView::marketBox(std::int64_t id) const {
  for (const auto& [key, box] : marketBoxes_) {
    if (key == id) return box;
  }
  return nullptr;
}

void UsersView::resizeEvent(QResizeEvent* event) {
  DetailPage::resizeEvent(event);
  applyWidth();
}

// Called at construction, on each resize and after the body has arranged itself, so it must be
// harmless to repeat. detailRow_ is tested because no cards may exist.
void UsersView::applyWidth() {
  // The user card stands beside the link cards only on wide windows.
  if (detailRow_) detailRow_->setDirection(body_->isWide() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // No layout resizes the layer, so while it is visible it has to be fitted to the detail area
  // again.
  if (loadingLayer_->isVisible()) loadingLayer_->setGeometry(details_->rect());
  refreshFooter();
}

}  // namespace veltrix
