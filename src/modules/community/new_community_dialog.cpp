/*
 * Builds the create-community dialog's widgets and ties them to a controller that holds the
 * entered state. Edits go from the fields into the controller; its two observed selections come
 * back through one refresh function that redraws both choosers. Opening awaits the presets first,
 * builds the body from them, then shows the dialog and waits for it. Saving is handed to the
 * controller, so no request is made here.
 */
#include "modules/community/new_community_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async.h"
#include "modules/common/org_common.h"
#include "widgets/icons.h"

namespace veltrix {

namespace {
constexpr int kNameLimit = 100;

// Refuses white space at the start of a field's text.
QValidator* noLeadingBlanks(QObject* parent) {
  // Matches empty text, so the field can be cleared, or text whose first character is not white
  // space: "Oak Hill" passes, " Oak" is refused.
  return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^(\\S.*)?$")), parent);
}

QWidget* buildNewCommunityFields(const std::shared_ptr<NewCommunityDialogController>& controller) {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("newCommunityBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  // The name field's connection holds the controller weakly, so it does not keep it alive, and a
  // change after it has gone is ignored.
  const std::weak_ptr<NewCommunityDialogController> weak = controller;

  auto* name = new QLineEdit(body);
  name->setObjectName(QStringLiteral("communityNameField"));
  name->setPlaceholderText(QStringLiteral("Community Name"));
  name->setAccessibleName(QStringLiteral("Community Name"));
  name->setMaxLength(kNameLimit);
  name->setValidator(noLeadingBlanks(name));
  name->setMinimumHeight(40);
  column->addWidget(new QLabel(QStringLiteral("Community Name"), body));
  column->addWidget(name);
  QObject::connect(name, &QLineEdit::textChanged, body, [weak](const QString& text) {
    if (auto c = weak.lock()) c->onCommunityNameChanged(text);
  });

  auto* market = idNameChooser<NewCommunityDialogController>(
      QStringLiteral("markets"), QStringLiteral("Search for market"), glyphs::builders, controller,
      &NewCommunityDialogController::assignedMarkets,
      [](NewCommunityDialogController& c, std::optional<IdName> chosen) { c.onSelectedMarketChanged(chosen); }, body);
  market->setObjectName(QStringLiteral("marketField"));
  auto* builder = idNameChooser<NewCommunityDialogController>(
      QStringLiteral("builders"), QStringLiteral("Search for builder"), glyphs::builders, controller,
      &NewCommunityDialogController::searchAccount,
      [](NewCommunityDialogController& c, std::optional<IdName> chosen) {
        // Only the id is passed on; the controller reads the row itself. Clearing the choice
        // passes nullopt, which clears the builder.
        const auto id = chosen ? std::optional<std::int64_t>(chosen->id) : std::nullopt;
        spawnKept(keptController(c),
                  [id](NewCommunityDialogController& kept) { return kept.onSelectedAccountChanged(id); });
      },
      body);
  builder->setObjectName(QStringLiteral("builderField"));
  column->addWidget(new QLabel(QStringLiteral("Market"), body));
  column->addWidget(market);
  column->addWidget(new QLabel(QStringLiteral("Builder"), body));
  column->addWidget(builder);
  QObject::connect(name, &QLineEdit::returnPressed, market, [market] { market->setFocus(); });

  // Both choosers are redrawn together because a market change also clears the builder. Without a
  // market the builder search stays off, as searchAccount would find nothing.
  const auto refresh = [market, builder, controller = controller.get()] {
    const auto m = controller->selectedMarket.get();
    const auto a = controller->selectedAccount.get();
    market->setChoice(m ? std::optional<QString>(m->name) : std::nullopt);
    builder->setChoice(a ? std::optional<QString>(a->name) : std::nullopt);
    builder->setSearchable(m.has_value());
  };
  refresh();
  controller->selectedMarket.watch(body, [refresh](const std::optional<IdName>&) { refresh(); });
  controller->selectedAccount.watch(body, [refresh](const std::optional<IdName>&) { refresh(); });
  // The body has no parent window yet, so focus is asked for from the event loop after this
  // function has returned. The field is the timer's context, so nothing runs if it is destroyed
  // first.
  QTimer::singleShot(0, name, [name] { name->setFocus(); });
  return body;
}

}  // namespace

QCoro::Task<> openNewCommunityDialog(QCoro::Task<std::shared_ptr<NewCommunityDialogController>> presetting) {
  DialogControllerScope<NewCommunityDialogController> scope(co_await std::move(presetting));
  const auto controller = scope.shared();
  StandardDialog dialog;
  dialog.title = QStringLiteral("Create new community");
  dialog.body = buildNewCommunityFields(controller);
  dialog.confirm = [controller]() { return controller->saveCommunity(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

}  // namespace veltrix
