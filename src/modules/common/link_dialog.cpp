/*
 * Builds the dialog's body as a stack of three pages (a spinner, a line of text and a search
 * field) and runs the standard dialog around it. The read of the choices is started first; when
 * the controller's `loading` changes, the stack turns to the page that fits. A pick goes from the
 * field to the controller, which sets `selected`, and a watch hands it back to the field.
 */
#include "modules/common/link_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"

namespace veltrix {

namespace {
constexpr int kBodyMargin = 16;
constexpr int kSpinnerSize = 24;
constexpr int kSpinnerStroke = 3;
}  // namespace

QWidget* buildLinkDialogBody(const std::shared_ptr<LinkChoices>& controller, const LinkDialogLook& look) {
  auto* body = new QWidget;
  body->setObjectName(look.bodyName);
  if (Screen::isPhone()) body->setFixedHeight(look.phoneHeight);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(kBodyMargin, kBodyMargin, kBodyMargin, 0);
  auto* stack = new QStackedWidget(body);
  column->addWidget(stack);

  auto* loading = new QWidget(stack);
  (new QVBoxLayout(loading))->addWidget(new ProgressSpinner(kSpinnerSize, kSpinnerStroke, loading), 0, Qt::AlignCenter);
  stack->addWidget(loading);

  auto* none = new QLabel(look.noneLeft, stack);
  none->setObjectName(look.noneLeftName);
  none->setAlignment(Qt::AlignCenter);
  none->setWordWrap(true);
  stack->addWidget(none);

  auto* choose = new QWidget(stack);
  auto* chooseColumn = new QVBoxLayout(choose);
  chooseColumn->setContentsMargins(0, 0, 0, 0);
  if (!look.caption.isEmpty()) chooseColumn->addWidget(new QLabel(look.caption, choose));
  auto* field = idNameChooser<LinkChoices>(
      look.things, look.hint, look.icon, controller, &LinkChoices::search,
      [](LinkChoices& c, std::optional<IdName> chosen) { c.onSelectedChanged(std::move(chosen)); }, choose);
  field->setObjectName(look.fieldName);
  field->lineEdit()->setAccessibleName(look.fieldAccessibleName);
  chooseColumn->addWidget(field);
  stack->addWidget(choose);

  // The field also follows `selected`, so a pick set from elsewhere shows in it; no pick is passed
  // on as nullopt.
  controller->selected.watch(field, [field](const std::optional<IdName>& chosen) {
    field->setChoice(chosen ? std::optional<QString>(chosen->name) : std::nullopt);
  });
  // Holds the controller as a plain pointer because this callback is given to the controller's own
  // `loading`: a shared pointer there would make the controller keep itself alive.
  const auto showState = [stack, loading, none, choose, field, c = controller.get()] {
    if (c->loading.get()) {
      stack->setCurrentWidget(loading);
    } else if (c->choices.get().empty()) {
      stack->setCurrentWidget(none);
    } else {
      stack->setCurrentWidget(choose);
      field->setFocus();
    }
  };
  // The choices themselves are not watched, so they must be set before `loading` turns false, as
  // loadChoices() does. In the other order an empty list would bring up the none-left line.
  controller->loading.watch(stack, [showState](const bool&) { showState(); });
  showState();
  return body;
}

// Both parameters are taken by value so that they live in the coroutine's frame while the dialog
// is open.
QCoro::Task<> showLinkDialog(std::shared_ptr<LinkChoices> controller, LinkDialogLook look) {
  spawnKept(controller, [](LinkChoices& c) { return c.loadChoices(); });
  StandardDialog dialog;
  dialog.title = look.title;
  dialog.body = buildLinkDialogBody(controller, look);
  dialog.confirm = [controller]() { return controller->save(); };
  auto showing = showStandardDialog(std::move(dialog), controller->state);
  co_await std::move(showing);
}

}  // namespace veltrix
