/*
 * Builds the page's widgets and ties them to a controller held by weak pointer. Typed text goes to
 * the controller's setFilter(); its shown and errorText observables come back through watches into
 * the list model and the error line. The build steps must run before bindController(), which uses
 * the widgets they store, and the load starts last.
 */
#include "example_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QVBoxLayout>

#include "controllers/glyph_codes.h"
#include "core/async.h"
#include "example_controller.h"
#include "widgets/content_frame.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/theme.h"

namespace veltrix {

ExampleView::ExampleView(std::shared_ptr<ExampleController> controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  setObjectName(QStringLiteral("exampleView"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new ContentFrame(buildHeader(), nullptr, {buildBody()}, this));
  bindController();
}

QWidget* ExampleView::buildHeader() {
  // The title is read once here, so a later change of it would not reach the header.
  const auto controller = controller_.lock();
  return new ContentHeader(glyphIcon(glyphs::teams, GlobalTheme::theme().iconColor, 22),
                           controller ? controller->title.get() : QString());
}

QWidget* ExampleView::buildBody() {
  auto* body = new QWidget;
  body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  auto* column = new QVBoxLayout(body);
  filter_ = new QLineEdit(body);
  filter_->setObjectName(QStringLiteral("exampleFilter"));
  filter_->setPlaceholderText(QStringLiteral("Filter"));
  filter_->setAccessibleName(QStringLiteral("Filter"));
  column->addWidget(filter_);
  // Rows in an item view, so assistive technology reads them as a list.
  model_ = new QStringListModel(body);
  list_ = new QListView(body);
  list_->setObjectName(QStringLiteral("exampleList"));
  list_->setAccessibleName(QStringLiteral("Names"));
  list_->setModel(model_);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A screen reader hears a row as focused only while the list has the keyboard.
  keepItemFocusWithView(list_);
  column->addWidget(list_, 1);
  error_ = new QLabel(body);
  error_->setObjectName(QStringLiteral("errorLine"));
  error_->hide();
  column->addWidget(error_);
  return body;
}

void ExampleView::bindController() {
  const auto controller = controller_.lock();
  if (!controller) return;
  const std::weak_ptr<ExampleController> weak = controller_;
  // textEdited reports the user's typing but not setText(), so copying the filter into the field
  // below does not call setFilter() again.
  connect(filter_, &QLineEdit::textEdited, this, [weak](const QString& text) {
    if (const auto controller = weak.lock()) controller->setFilter(text);
  });
  // Watches end with this view (the watch is tied to it as context).
  controller->shown.watch(this, [this](const QStringList& names) { model_->setStringList(names); });
  controller->errorText.watch(this, [this](const QString& text) {
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
  });
  // Starts the widgets from the controller's present values, so they agree with it before the load
  // changes anything.
  model_->setStringList(controller->shown.get());
  filter_->setText(controller->filter.get());
  // Started after the watches exist, so even a load that finishes or fails at once reaches the
  // widgets.
  spawn(controller->load());
}

}  // namespace veltrix
