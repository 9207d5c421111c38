#include "modules/community/alias_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "api/community_api.h"
#include "api/conversions.h"
#include "api/veltrix_api.h"
#include "core/async.h"
#include "database/app_db.h"
#include "model/community_alias_result.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "modules/community/community_detail_controller.h"
#include "widgets/icons.h"
#include "widgets/watched_list_card.h"

namespace veltrix {

namespace {
constexpr int kAliasLimit = 100;
}  // namespace

AliasDialogController::AliasDialogController(std::int64_t id, std::optional<db::CommunityAliasData> row)
    : communityId(id), alias(std::move(row)), aliasName_(alias ? alias->aliasName : QString()) {
  updateSaveButton();
}

std::shared_ptr<AliasDialogController> AliasDialogController::create(std::int64_t communityId) {
  return std::make_shared<AliasDialogController>(communityId, std::nullopt);
}

std::shared_ptr<AliasDialogController> AliasDialogController::edit(db::CommunityAliasData row) {
  const std::int64_t community = row.communityId;
  return std::make_shared<AliasDialogController>(community, std::move(row));
}

void AliasDialogController::onAliasNameChanged(const QString& text) {
  aliasName_ = text;
  updateSaveButton();
}

void AliasDialogController::updateSaveButton() { state.enable.set(!aliasName_.isEmpty()); }

QCoro::Task<bool> AliasDialogController::saveAlias() {
  if (aliasName_.isEmpty()) co_return false;
  const QString name = aliasName_;
  const std::int64_t community = communityId;
  const std::optional<std::int64_t> aliasId =
      alias ? std::optional<std::int64_t>(alias->communityAliasId) : std::nullopt;
  auto call = [name, community, aliasId]() {
    return aliasId ? appApi().getCommunityApi().updateCommunityAlias(*aliasId, name)
                   : appApi().getCommunityApi().createCommunityAlias(community, name);
  };
  auto has = [](const CommunityAliasResult& r) { return r.communityAlias().has_value(); };
  auto store = [](const CommunityAliasResult& r) -> QCoro::Task<> {
    auto writing = appDb().communityAlias().insertOnConflictUpdate(api::toCompanion(*r.communityAlias()));
    co_await std::move(writing);
  };
  const QString failure = aliasId ? QStringLiteral("Failed to update alias.") : QStringLiteral("Failed to create alias.");
  auto saving = runSave<CommunityAliasResult>(state, failure, call, has, store);
  co_return co_await std::move(saving);
}

QCoro::Task<bool> AliasDeleteDialogController::deleteAlias() {
  const std::int64_t id = alias.communityAliasId;
  auto call = [id]() { return appApi().getCommunityApi().deleteCommunityAlias(id); };
  auto remove = [id]() -> QCoro::Task<> {
    auto deleting = appDb().communityAlias().deleteWhere(QStringLiteral("community_alias_id = ?1"), {id});
    co_await std::move(deleting);
  };
  auto removing = runRemoval(state, QStringLiteral("Failed to remove alias from community"), call, remove);
  co_return co_await std::move(removing);
}

namespace {

QCoro::Task<> showAliasDialog(std::shared_ptr<AliasDialogController> controller) {
  DialogControllerScope<AliasDialogController> scope(controller);
  const bool editing = controller->alias.has_value();
  auto* body = new QWidget;
  body->setObjectName(editing ? QStringLiteral("editAliasBody") : QStringLiteral("createAliasBody"));
  auto* field = new QLineEdit(body);
  field->setObjectName(QStringLiteral("aliasNameField"));
  field->setMinimumHeight(40);
  if (editing) {
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(16, 16, 16, 0);
    row->addWidget(new QLabel(QStringLiteral("Alias name:"), body));
    row->addSpacing(16);
    field->setFixedWidth(300);
    field->setText(controller->aliasName());
    field->setAccessibleName(QStringLiteral("Alias name"));
    row->addWidget(field);
  } else {
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 0);
    auto* text = new QLabel(
        QStringLiteral("Enter an alternate name for this community. Aliases must be unique within a market."), body);
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(24);
    field->setPlaceholderText(QStringLiteral("New alias name"));
    field->setAccessibleName(QStringLiteral("New alias name"));
    field->setMaxLength(kAliasLimit);
    // A leading run of white space cannot be entered.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^(\\S.*)?$")), field));
    column->addWidget(field);
    body->setMinimumWidth(300);
  }
  const std::weak_ptr<AliasDialogController> weak = controller;
  QObject::connect(field, &QLineEdit::textChanged, field, [weak](const QString& text) {
    if (auto c = weak.lock()) c->onAliasNameChanged(text);
  });
  QTimer::singleShot(0, field, [field] { field->setFocus(); });
  StandardDialog dialog;
  dialog.title = editing ? QStringLiteral("Edit Alias") : QStringLiteral("Create Alias");
  dialog.body = body;
  dialog.enabledWhileSaving = true;
  dialog.confirm = [controller]() { return controller->saveAlias(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

}  // namespace

QCoro::Task<> openCreateAliasDialog(std::int64_t communityId) {
  auto showing = showAliasDialog(AliasDialogController::create(communityId));
  co_await std::move(showing);
}

QCoro::Task<> openEditAliasDialog(db::CommunityAliasData alias) {
  auto showing = showAliasDialog(AliasDialogController::edit(std::move(alias)));
  co_await std::move(showing);
}

QCoro::Task<> openDeleteAliasDialog(db::CommunityAliasData alias, QString communityName) {
  DialogControllerScope<AliasDeleteDialogController> scope(
      std::make_shared<AliasDeleteDialogController>(alias, communityName));
  const auto controller = scope.shared();
  auto* body = new QLabel(QStringLiteral("Are you sure you want to remove alias \"%1\" from %2.")
                              .arg(alias.aliasName, communityName));
  body->setObjectName(QStringLiteral("deleteAliasBody"));
  body->setAlignment(Qt::AlignCenter);
  body->setWordWrap(true);
  body->setContentsMargins(16, 16, 16, 0);
  body->setMinimumWidth(300);
  auto showing = showRemovalDialog(QStringLiteral("Delete Alias"), body, controller->state,
                                   [controller] { return controller->deleteAlias(); });
  co_await std::move(showing);
}

WatchedListCard* buildAliasSection(CommunityDetailController& controller, QWidget* parent) {
  auto* add = addButton(QStringLiteral("New Alias"));
  add->setObjectName(QStringLiteral("newAliasButton"));
  auto* card = new WatchedListCard(QStringLiteral("Aliases"), add, glyphs::at,
                                   QStringLiteral("This community currently has no aliases attached to it."), parent);
  card->setObjectName(QStringLiteral("aliasesCard"));
  CommunityDetailController* page = &controller;
  QObject::connect(add, &QPushButton::clicked, card, [page] { spawn(openCreateAliasDialog(page->communityId)); });
  auto rows = std::make_shared<std::vector<db::CommunityAliasData>>();
  card->watch<db::CommunityAliasData>(controller.getCommunityAliasStream(),
                                      [card, rows, page](const std::vector<db::CommunityAliasData>& aliases) {
                                        *rows = aliases;
                                        card->clearRows();
                                        for (const auto& alias : aliases) {
                                          auto* remove = removeRowButton(QStringLiteral("Delete alias %1").arg(alias.aliasName));
                                          QObject::connect(remove, &QToolButton::clicked, card, [alias, page] {
                                            spawn(openDeleteAliasDialog(alias, page->communityNameOrError()));
                                          });
                                          card->addRow(listRow(glyphs::at, alias.aliasName, {remove}), alias.aliasName);
                                        }
                                      });
  // A double click renames; Enter on the current row does the same for the keyboard.
  const auto edit = [rows](int index) {
    if (index < 0 || index >= static_cast<int>(rows->size())) return;
    spawn(openEditAliasDialog((*rows)[static_cast<std::size_t>(index)]));
  };
  QObject::connect(card, &WatchedListCard::rowDoubleClicked, card, edit);
  card->setEnterDoubleClicks(true);
  return card;
}

}  // namespace veltrix
