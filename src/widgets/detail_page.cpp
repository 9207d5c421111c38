#include "widgets/detail_page.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "widgets/content_frame.h"
#include "widgets/keyboard.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"

namespace veltrix {

DetailPage::DetailPage(const QString& objectName, QWidget* parent) : QWidget(parent) { setObjectName(objectName); }

void DetailPage::setFrame(QWidget* header, QWidget* body, QWidget* footer) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new ContentFrame(header, footer, {body}, this));
}

ContentDetailHeader* DetailPage::buildDetailHeader(char32_t glyph, const QString& title, QWidget* action) {
  header_ = new ContentDetailHeader(glyph, title, action);
  return header_;
}

ContentFooter* DetailPage::buildPlainFooter() {
  footer_ = new ContentFooter(QString(), nullptr, false);
  return footer_;
}

ContentFooter* DetailPage::buildEditFooter(const EditFooterSpec& spec, std::function<void()> cancel,
                                           std::function<void()> save) {
  edit_ = veltrix::buildEditFooter(spec);
  connect(edit_.cancel, &QPushButton::clicked, this, std::move(cancel));
  connect(edit_.save, &QPushButton::clicked, this, std::move(save));
  footer_ = edit_.footer;
  return footer_;
}

void DetailPage::showEditState(const EditState& state) {
  if (!edit_.footer) return;
  QWidget* focus = QApplication::focusWidget();
  if (editing_ && (!state.editing || state.saving) && focus && isAncestorOf(focus)) refocus_ = true;
  editing_ = state.editing;
  edit_.cancel->setVisible(state.editing);
  edit_.cancel->setEnabled(state.editing);
  edit_.save->setBusy(state.saving);
  edit_.save->setEnabled(state.canSave && !state.saving);
  edit_.setError(state.error);  // and lays the bar out for the window
  edit_.footer->setVisible(!Screen::isPhone() || state.editing);
  if (refocus_ && !state.saving) {
    refocus_ = false;
    // After the page has rebuilt what the edit changed.
    QTimer::singleShot(0, this, [this, stillEditing = state.editing] { restoreFocusAfterEdit(stillEditing); });
  }
}

void DetailPage::restoreFocusAfterEdit(bool stillEditing) {
  QWidget* target = stillEditing && edit_.save->isEnabled() ? edit_.save : editHome();
  if (!target || !target->isVisible() || !target->isEnabled()) target = firstInput(this);
  if (target) placeFocus(target);
}

QWidget* DetailPage::buildBodyPlace(QWidget* placeholder) {
  bodyPlace_ = new QStackedWidget;
  bodyPlace_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  bodyPlace_->addWidget(placeholder);
  return bodyPlace_;
}

void DetailPage::showInBody(QWidget* content) {
  if (bodyPlace_->indexOf(content) < 0) bodyPlace_->addWidget(content);
  bodyPlace_->setCurrentWidget(content);
}

QWidget* DetailPage::shownInBody() const { return bodyPlace_ ? bodyPlace_->currentWidget() : nullptr; }

void DetailPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  refreshFooter();
}

}  // namespace veltrix
