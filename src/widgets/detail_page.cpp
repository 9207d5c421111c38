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

DetailPage::DetailPage(const QString& objectName, QWidget* parent) : QWidget(parent) {
  setObjectName(objectName);
  // The page moves the keys itself when an edit ends (to its edit button,
  // maybe scrolled out of view): the rule that shows where they land holds
  // wherever the page is shown, not only in the desktop's frame.
  installFocusStaysOnPage();
}

void DetailPage::setFrame(QWidget* header, QWidget* body, QWidget* footer) {
  frameBody_ = body;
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
  // While saving, Save keeps the keys it has (its controller refuses a second
  // save): turned off it would hand them round the window, past the rail.
  const bool saveOn = (state.canSave && !state.saving) || (state.saving && edit_.save->hasFocus());
  // Turned on first, so that it can take the keys below; turned off only after they left it.
  if (saveOn) edit_.save->setEnabled(true);
  if (refocus_ && !state.saving) {
    refocus_ = false;
    // Straight to where the keys land, before the button they are on hides
    // or turns off; again once the page has rebuilt what the edit changed.
    if (QWidget* target = landingAfterEdit(state.editing && state.canSave)) placeFocus(target);
    QTimer::singleShot(0, this, [this, stillEditing = state.editing] { restoreFocusAfterEdit(stillEditing); });
  }
  edit_.cancel->setVisible(state.editing);
  edit_.cancel->setEnabled(state.editing);
  edit_.save->setBusy(state.saving);
  edit_.save->setEnabled(saveOn);
  edit_.setError(state.error);  // and lays the bar out for the window
  edit_.footer->setVisible(!Screen::isPhone() || state.editing);
}

QWidget* DetailPage::landingAfterEdit(bool toSave) {
  QWidget* target = toSave ? edit_.save : editHome();
  const auto usable = [](const QWidget* w) { return w && w->isVisible() && w->isEnabled(); };
  if (!usable(target)) target = firstInput(this);
  return usable(target) ? target : nullptr;
}

void DetailPage::restoreFocusAfterEdit(bool stillEditing) {
  // The control the keys landed on keeps them; one the rebuild made anew takes them.
  if (QWidget* target = landingAfterEdit(stillEditing && edit_.save->isEnabled())) placeFocus(target);
}

void DetailPage::orderTabStops() {
  chainTabStops(QList<QWidget*>{header_, frameBody_} + readingOrder() + QList<QWidget*>{footer_});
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
