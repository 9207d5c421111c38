/*
 * Builds the form, ties its search field to the controller and waits for the dialog, all in one
 * coroutine. Typed text goes to the controller's directory search, a picked result goes to its
 * selection, and that selection is watched to write the choice back into the field. Confirming
 * runs the controller's save, and the controller's finishing step runs after the wait for the
 * dialog.
 */
#include "modules/users/user_add_dialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <memory>

#include "controllers/glyph_codes.h"
#include "modules/common/admin_parts.h"
#include "modules/common/indexed_choices.h"
#include "widgets/dialog_flow.h"
#include "widgets/form_dropdowns.h"
#include "widgets/screen.h"
#include "widgets/search_choose_field.h"

namespace veltrix {

namespace {

constexpr int kSmallBodyHeight = 250;

}  // namespace

QCoro::Task<> openAddUserDialog(std::shared_ptr<UserAddDialogController> controllerOfDialog) {
  // The scope lives in the coroutine frame, so the reference taken from it stays usable across
  // both waits below.
  DialogControllerScope<UserAddDialogController> scope(std::move(controllerOfDialog));
  UserAddDialogController& controller = *scope;
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(8);
  if (Screen::isPhone()) body->setFixedHeight(kSmallBodyHeight);
  column->addWidget(fieldLabel(QStringLiteral("User Type"), body));
  QComboBox* type = buildUserTypeDropdown(body);
  type->setAccessibleName(QStringLiteral("User Type"));
  // Its one choice cannot change, so it takes no focus: the search field is
  // the first input.
  type->setEnabled(false);
  column->addWidget(type);
  column->addWidget(fieldLabel(QStringLiteral("Active Directory User"), body));
  const IndexedChoices<UserAdSearchResult> choices;
  // The search function holds its own share of the controller, which therefore lives at least as
  // long as the function does.
  auto search = choices.search(
      [keep = scope.shared()](QString text) { return keep->searchUserAd(std::move(text)); },
      [](const UserAdSearchResult& found) { return found.username() + QStringLiteral(" \u2014 ") + found.email(); });
  auto chosen = choices.chosen(
      [&controller](std::optional<UserAdSearchResult> found) { controller.onSelectedUserChanged(found); });
  auto* account = new SearchChooseField(QStringLiteral("users"), QStringLiteral("Search for user..."), glyphs::user,
                                        search, chosen, body);
  account->setObjectName(QStringLiteral("directoryUserField"));
  account->setMinimumSearchLength(kMinDirectorySearchLength);
  column->addWidget(account);
  // The field follows the controller's selection rather than its own last pick; an empty selection
  // is passed on as no choice.
  controller.selectedAdUser.watch(account, [account](const std::optional<UserAdSearchResult>& chosenAccount) {
    account->setChoice(chosenAccount ? std::optional<QString>(chosenAccount->username()) : std::nullopt);
  });

  StandardDialog dialog;
  dialog.title = QStringLiteral("Add user");
  dialog.body = body;
  dialog.confirm = [&controller] { return controller.saveUser(); };
  auto showing = showStandardDialog(std::move(dialog), controller.state);
  co_await std::move(showing);
  // Without a created user, as after a cancelled dialog, finish() returns without telling anybody.
  auto finishing = controller.finish();
  co_await std::move(finishing);
}

}  // namespace veltrix
