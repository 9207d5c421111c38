/*
 * Builds the form for creating lots and keeps it in step with a LotCreateDialogController. Edits
 * flow from the fields into the controller's handlers; its observables flow back and refresh the
 * identifier rows, the two choices and the preview. The identifier rows are thrown away and
 * rebuilt when the method changes, so the controller, not the widgets, holds what was typed.
 * openCreateLotDialog keeps the controller alive while the form shows and reads the created lot's
 * id from it at the end.
 */
#include "modules/community/lot_create_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "core/async.h"
#include "modules/common/org_common.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {

namespace {

// The short limit is for lot and block, the long one for addresses and custom identifiers. Ten
// digits still fit the 64-bit numbers that the controller parses lots into.
constexpr int kShortLimit = 10;
constexpr int kLongLimit = 100;

QString methodLabel(IdentifierMethod method) {
  switch (method) {
    case IdentifierMethod::address:
      return QStringLiteral("Address");
    case IdentifierMethod::lotBlock:
      return QStringLiteral("Lot/Block");
    case IdentifierMethod::manual:
      return QStringLiteral("Manual");
    default:
      return QString();
  }
}

// The hint also becomes the object name and the accessible name, so a new hint text changes how
// the field is found by name. When both flags are set, digitsOnly wins.
QLineEdit* lotField(const QString& hint, int limit, bool digitsOnly, bool noBlanks, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(hint);
  field->setPlaceholderText(hint);
  field->setAccessibleName(hint);
  field->setMaxLength(limit);
  field->setMinimumHeight(36);
  if (digitsOnly) {
    // The star accepts an empty field as well. QLineEdit emits returnPressed only for acceptable
    // input, so Enter in an empty field still reaches the save attempt.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field));
  } else if (noBlanks) {
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\S*")), field));
  }
  return field;
}

// The button that heads a single lot's identifier row and changes the method.
QPushButton* identifierButton(const std::shared_ptr<LotCreateDialogController>& controller, const QString& label,
                              QWidget* parent) {
  auto* button = new QPushButton(label + QStringLiteral("  ID"), parent);
  button->setObjectName(QStringLiteral("identifierButton"));
  button->setAccessibleName(QStringLiteral("Set identifier type, now ") + label);
  auto* menu = new QMenu(button);
  menu->setTitle(QStringLiteral("Set identifier type"));
  menu->addSection(QStringLiteral("Set identifier type"));
  // Held weakly, since the connections below live as long as the button and should not own the
  // controller.
  const std::weak_ptr<LotCreateDialogController> weak = controller;
  for (IdentifierMethod method : {IdentifierMethod::address, IdentifierMethod::lotBlock, IdentifierMethod::manual}) {
    QAction* action = menu->addAction(methodLabel(method));
    action->setCheckable(true);
    // Set once here: a change of method rebuilds the row together with this menu.
    action->setChecked(controller->identifierMethod.get() == method);
    QObject::connect(action, &QAction::triggered, button, [weak, method] {
      if (auto c = weak.lock()) c->onIdentifierMethodChanged(method);
    });
  }
  button->setMenu(menu);
  return button;
}

QWidget* buildLotCreateBody(const std::shared_ptr<LotCreateDialogController>& controller) {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("lotCreateBody"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 16, 16, 0);
  column->setSpacing(10);
  const std::weak_ptr<LotCreateDialogController> weak = controller;
  LotCreateDialogController* c = controller.get();
  // Enter saves just as the confirm button does. No check is needed here, because saveLot itself
  // refuses while Save is disabled or a save is running.
  const auto saveOnEnter = [weak](QLineEdit* field) {
    QObject::connect(field, &QLineEdit::returnPressed, field, [weak, field] {
      const auto self = weak.lock();
      if (!self) return;
      // A coroutine without captures: its parameters are stored in the coroutine frame, whereas
      // captures would be gone with the lambda object once this handler returns, in the middle of
      // the save.
      auto save = [](std::shared_ptr<LotCreateDialogController> kept, QPointer<QLineEdit> guard) -> QCoro::Task<> {
        auto saving = kept->saveLot();
        // The field can be destroyed while the save is awaited; the QPointer is null then and
        // closing is skipped. A failed save yields false and leaves the dialog open with its error
        // text.
        if (co_await std::move(saving) && guard) closeDialog(guard);
      };
      spawn(save(self, QPointer<QLineEdit>(field)));
    });
  };

  // The identifier rows, rebuilt when the method changes.
  auto* identifiers = new QWidget(body);
  identifiers->setObjectName(QStringLiteral("identifierRows"));
  auto* idLayout = new QVBoxLayout(identifiers);
  idLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(identifiers);
  // Captures by value, the shared pointer to the controller included, because the lambda runs
  // again after this function has returned.
  const auto buildIdentifiers = [=] {
    // takeAt hands over only the layout item, so its widget is deleted separately, before the item
    // that points to it. On the first call the layout is empty and the loop does nothing.
    while (QLayoutItem* item = idLayout->takeAt(0)) {
      delete item->widget();
      delete item;
    }
    auto* rows = new QWidget(identifiers);
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    if (c->rangeMode) {
      // The range rows have no button for changing the method, and their fields take no earlier
      // text from the controller.
      auto* start = lotField(QStringLiteral("Lot start"), kShortLimit, true, false, rows);
      auto* end = lotField(QStringLiteral("Lot end"), kShortLimit, true, false, rows);
      auto* blockField = lotField(QStringLiteral("Block"), kShortLimit, false, true, rows);
      grid->addWidget(new QLabel(QStringLiteral("Lot Range"), rows), 0, 0);
      grid->addWidget(start, 0, 1);
      grid->addWidget(new QLabel(QStringLiteral("–"), rows), 0, 2);
      grid->addWidget(end, 0, 3);
      grid->addWidget(new QLabel(QStringLiteral("Block"), rows), 1, 0);
      grid->addWidget(blockField, 1, 1, 1, 3);
      QObject::connect(start, &QLineEdit::textChanged, rows, [c](const QString& t) { c->onLotStartChanged(t); });
      QObject::connect(end, &QLineEdit::textChanged, rows, [c](const QString& t) { c->onLotEndChanged(t); });
      QObject::connect(blockField, &QLineEdit::textChanged, rows, [c](const QString& t) { c->onBlockChanged(t); });
      for (QLineEdit* f : {start, end, blockField}) saveOnEnter(f);
      // The focus is set from the event loop, once the rows are in the layout. With the field as
      // context, the call is dropped if the field is deleted first.
      QTimer::singleShot(0, start, [start] { start->setFocus(); });
    } else {
      // An unset method counts as undefined. The switch adds nothing for it and first stays null,
      // hence the check after the switch.
      const IdentifierMethod method = c->identifierMethod.get().value_or(IdentifierMethod::undefined);
      QLineEdit* first = nullptr;
      switch (method) {
        case IdentifierMethod::address: {
          grid->addWidget(identifierButton(controller, QStringLiteral("Address"), rows), 0, 0);
          first = lotField(QStringLiteral("Address"), kLongLimit, false, false, rows);
          first->setText(c->address.value_or(QString()));
          // textEdited reports typing only, unlike textChanged, so filling a field from the
          // controller does not count as an edit.
          QObject::connect(first, &QLineEdit::textEdited, rows,
                           [c](const QString& t) { c->onIdentifierAddressChanged(t); });
          grid->addWidget(first, 0, 1, 1, 2);
          break;
        }
        case IdentifierMethod::lotBlock: {
          grid->addWidget(identifierButton(controller, QStringLiteral("Lot/Block"), rows), 0, 0);
          first = lotField(QStringLiteral("Lot"), kShortLimit, false, true, rows);
          first->setText(c->lot.value_or(QString()));
          auto* blockField = lotField(QStringLiteral("Block"), kShortLimit, false, true, rows);
          blockField->setText(c->block.value_or(QString()));
          QObject::connect(first, &QLineEdit::textEdited, rows, [c](const QString& t) { c->onLotChanged(t); });
          QObject::connect(blockField, &QLineEdit::textEdited, rows, [c](const QString& t) { c->onBlockChanged(t); });
          grid->addWidget(first, 0, 1);
          grid->addWidget(blockField, 0, 2);
          saveOnEnter(blockField);
          break;
        }
        case IdentifierMethod::manual: {
          grid->addWidget(identifierButton(controller, QStringLiteral("Identifier"), rows), 0, 0);
          first = lotField(QStringLiteral("Custom identifier"), kLongLimit, false, false, rows);
          first->setText(c->identifier.value_or(QString()));
          QObject::connect(first, &QLineEdit::textEdited, rows,
                           [c](const QString& t) { c->onIdentifierManualChanged(t); });
          grid->addWidget(first, 0, 1, 1, 2);
          break;
        }
        default:
          break;
      }
      if (first) {
        saveOnEnter(first);
        QTimer::singleShot(0, first, [first] { first->setFocus(); });
      }
    }
    idLayout->addWidget(rows);
  };
  buildIdentifiers();
  controller->identifierMethod.watch(identifiers,
                                     [identifiers, buildIdentifiers](const std::optional<IdentifierMethod>&) {
                                       // The rebuild waits for the event loop because the change
                                       // can come from a menu action whose button sits in the rows
                                       // about to be deleted; rebuilding at once would destroy the
                                       // sender during its own signal.
                                       QTimer::singleShot(0, identifiers, buildIdentifiers);
                                     });

  auto* builder = idNameChooser<LotCreateDialogController>(
      QStringLiteral("builders"), QStringLiteral("Select builder"), glyphs::builders, controller,
      &LotCreateDialogController::searchAccount,
      [](LotCreateDialogController& c, std::optional<IdName> chosen) {
        // Choosing a builder awaits a database read, so the controller is kept for the length of
        // that task. Choosing a community finishes at once and is called directly.
        spawnKept(keptController(c),
                  [chosen](LotCreateDialogController& kept) { return kept.onSelectedAccountChanged(chosen); });
      },
      body);
  builder->setObjectName(QStringLiteral("builderField"));
  auto* community = idNameChooser<LotCreateDialogController>(
      QStringLiteral("communities"), QStringLiteral("Select community"), glyphs::communities, controller,
      &LotCreateDialogController::searchCommunity,
      [](LotCreateDialogController& c, std::optional<IdName> chosen) { c.onSelectedCommunityChanged(chosen); }, body);
  community->setObjectName(QStringLiteral("communityField"));
  auto* choices = new QGridLayout;
  choices->addWidget(new QLabel(QStringLiteral("Builder"), body), 0, 0);
  choices->addWidget(builder, 0, 1);
  choices->addWidget(new QLabel(QStringLiteral("Community"), body), 1, 0);
  choices->addWidget(community, 1, 1);
  column->addLayout(choices);
  // Passes on the name alone; the id stays with the controller, and no choice becomes nullopt.
  const auto showChoice = [](SearchChooseField* field, const std::optional<IdName>& chosen) {
    field->setChoice(chosen ? std::optional<QString>(chosen->name) : std::nullopt);
  };
  // Shown by hand first, so that a builder and community given to the constructor appear without
  // waiting for a change.
  showChoice(builder, controller->selectedAccount.get());
  showChoice(community, controller->selectedCommunity.get());
  // The field follows the controller, which sets selectedAccount only after it has read the
  // builder's pad length.
  controller->selectedAccount.watch(builder,
                                    [builder, showChoice](const std::optional<IdName>& v) { showChoice(builder, v); });
  controller->selectedCommunity.watch(
      community, [community, showChoice](const std::optional<IdName>& v) { showChoice(community, v); });

  auto* preview = new QLabel(body);
  preview->setObjectName(QStringLiteral("lotPreview"));
  preview->setAlignment(Qt::AlignCenter);
  // Qt layouts give hidden widgets no room, so an empty preview leaves no gap in the column.
  const auto showPreview = [preview](const QString& text) {
    preview->setText(text);
    preview->setAccessibleName(text);
    preview->setVisible(!text.isEmpty());
  };
  showPreview(controller->preview.get());
  controller->preview.watch(preview, showPreview);
  column->addWidget(preview);
  return body;
}

}  // namespace

QCoro::Task<QString> openCreateLotDialog(std::shared_ptr<LotCreateDialogController> controllerOfDialog,
                                         bool navigateAfterCreate) {
  DialogControllerScope<LotCreateDialogController> scope(std::move(controllerOfDialog));
  const auto controller = scope.shared();
  StandardDialog dialog;
  dialog.title = controller->rangeMode ? QStringLiteral("Create Lots From Range") : QStringLiteral("Create New Lot");
  dialog.body = buildLotCreateBody(controller);
  dialog.confirm = [controller]() { return controller->saveLot(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
  // After a cancel neither rangeCreated nor createdLotId is set, so this opens nothing.
  if (navigateAfterCreate) controller->openCreated();
  co_return controller->createdLotId;
}

}  // namespace veltrix
