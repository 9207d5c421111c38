/*
 * Builds and shows the dialog for a new builder over a NewAccountDialogController. The opener
 * first waits for the choice lists, then builds the fields, then shows the dialog until it closes.
 * Input goes from each field to a controller method, and the selected observables lead back to the
 * selectors, so a choice made by the controller shows as well. Confirming runs saveAccount.
 */
#include "modules/builder/new_account_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "modules/common/org_common.h"
#include "modules/common/page_controls.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

// Counted in characters; QLineEdit cuts longer pasted text to this length.
constexpr int kNameLimit = 100;

// A selector over one of the loaded choice lists, following its selection.
SearchChooseField* selector(const std::shared_ptr<NewAccountDialogController>& controller, const QString& things,
                            const QString& hint, char32_t icon, const QString& objectName,
                            QCoro::Task<std::vector<Suggestion>> (NewAccountDialogController::*search)(QString),
                            void (NewAccountDialogController::*changed)(std::optional<IdName>),
                            Observable<std::optional<IdName>>& selected, QWidget* parent) {
  auto* field = idNameChooser<NewAccountDialogController>(
      things, hint, icon, controller, search,
      [changed](NewAccountDialogController& c, std::optional<IdName> chosen) { (c.*changed)(std::move(chosen)); },
      parent);
  field->setObjectName(objectName);
  field->lineEdit()->setAccessibleName(hint);
  // Mirrors the controller's selection in the field; no selection clears the field's choice.
  const auto show = [field](const std::optional<IdName>& value) {
    field->setChoice(value ? std::optional<QString>(value->name) : std::nullopt);
  };
  // Applied once by hand for the value already there, such as a lone market preselected by onInit
  // before this field existed; the watch then follows later changes.
  show(selected.get());
  selected.watch(field, show);
  return field;
}

QWidget* buildNewAccountFields(const std::shared_ptr<NewAccountDialogController>& controller) {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("newBuilderBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  const std::weak_ptr<NewAccountDialogController> weak = controller;

  auto* name = new QLineEdit(body);
  name->setObjectName(QStringLiteral("builderNameField"));
  name->setPlaceholderText(QStringLiteral("Enter a new builder name"));
  name->setAccessibleName(QStringLiteral("Enter a new builder name"));
  name->setMaxLength(kNameLimit);
  name->setMinimumHeight(40);
  column->addWidget(name);
  // The connection holds the controller weakly, so the widget does not prolong its life, and an
  // edit after its end is dropped.
  QObject::connect(name, &QLineEdit::textChanged, body, [weak](const QString& text) {
    if (auto c = weak.lock()) c->onAccountNameChanged(text);
  });

  auto* market = selector(controller, QStringLiteral("markets"), QStringLiteral("Select a market"), glyphs::markets,
                          QStringLiteral("marketField"), &NewAccountDialogController::searchMarkets,
                          &NewAccountDialogController::onSelectedMarketChanged, controller->selectedMarket, body);
  column->addWidget(market);
  auto* line = new QFrame(body);
  line->setFrameShape(QFrame::HLine);
  column->addWidget(line);
  auto* division =
      selector(controller, QStringLiteral("divisions"), QStringLiteral("Select a division (optional)"),
               glyphs::divisions, QStringLiteral("divisionField"), &NewAccountDialogController::searchDivisions,
               &NewAccountDialogController::onSelectedDivisionChanged, controller->selectedDivision, body);
  column->addWidget(division);
  // The end of the tab chain: the national builder field where it exists, otherwise the division
  // field.
  QWidget* last = division;
  // External users get no national builder field, and saveAccount applies the same test before
  // sending one. Keep the two in step.
  if (!userIsExternal()) {
    auto* master = selector(
        controller, QStringLiteral("builders"), QStringLiteral("Select a national builder (optional)"),
        glyphs::builders, QStringLiteral("nationalBuilderField"), &NewAccountDialogController::searchAccountMasters,
        &NewAccountDialogController::onSelectedNationalAccountChanged, controller->selectedAccountMaster, body);
    column->addWidget(master);
    last = master;
  }
  // Return in the name field moves on to the market.
  QObject::connect(name, &QLineEdit::returnPressed, market, [market] { market->setFocus(); });
  // Each call places its second widget right after its first, so the chain is built from front to
  // back: name, market, division, national builder.
  QWidget::setTabOrder(name, market);
  QWidget::setTabOrder(market, division);
  // Without the last field, last is still division, and there is no further pair to order.
  if (last != division) QWidget::setTabOrder(division, last);
  // Focus is asked for from the event loop, after the code now running has returned, since the
  // body has no parent window yet. With name as context, the timer does nothing if the field is
  // destroyed first.
  QTimer::singleShot(0, name, [name] { name->setFocus(); });
  return body;
}

}  // namespace

QCoro::Task<> openNewAccountDialog(std::shared_ptr<NewAccountDialogController> controllerOfDialog) {
  DialogControllerScope<NewAccountDialogController> scope(std::move(controllerOfDialog));
  const auto controller = scope.shared();
  // Its choices are in before it shows: a lone market or division chosen for
  // the user once they had reached its field would take the field from them.
  auto loading = controller->onInit();
  // onInit catches failed reads itself, so the dialog still opens after one, with that list empty.
  co_await std::move(loading);
  StandardDialog dialog;
  dialog.title = QStringLiteral("Create new builder");
  // Built only now, because the selectors read the preselected values while they are being
  // created.
  dialog.body = buildNewAccountFields(controller);
  dialog.confirm = [controller]() { return controller->saveAccount(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

}  // namespace veltrix
