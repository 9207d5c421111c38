#include "widgets/edit_footer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

#include "widgets/content_frame.h"
#include "widgets/screen.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"

namespace veltrix {

namespace {
constexpr int kSaveSpinnerSize = 20;
constexpr int kButtonPadding = 2 * 16 + 8;
constexpr int kDetailButtonWidth = 140;
constexpr int kErrorLines = 2;

const QString kCancel = QStringLiteral("Cancel Changes");
const QString kSave = QStringLiteral("Save Changes");

// "Cancel Changes": as wide as asked where there is room, and no wider than
// its label needs where there is none, like Save beside it; never wider, so
// a phone's bar spreads the buttons instead of stretching them.
class CancelButton : public QPushButton {
 public:
  CancelButton(int preferredWidth, QWidget* parent) : QPushButton(kCancel, parent), preferredWidth_(preferredWidth) {
    setSizePolicy(QSizePolicy::Maximum, sizePolicy().verticalPolicy());
  }
  QSize sizeHint() const override { return QPushButton::sizeHint().expandedTo(QSize(preferredWidth_, 0)); }
  QSize minimumSizeHint() const override { return QPushButton::sizeHint(); }

 private:
  int preferredWidth_;
};

void styleDetail(QPushButton* cancel, BusyButton* save) {
  cancel->setObjectName(QStringLiteral("cancelChangesButton"));
  save->setObjectName(QStringLiteral("saveChangesButton"));
  setStyleState(cancel, "look", QStringLiteral("outlined"));
  setStyleState(save, "look", QStringLiteral("filled"));
  save->setPreferredWidth(kDetailButtonWidth);
}

void styleAdmin(QPushButton* cancel, BusyButton* save) {
  cancel->setObjectName(QStringLiteral("outlinedButton"));
  save->setObjectName(QStringLiteral("filledButton"));
  // Room for the label, the spinner before it and the sheet's padding: the
  // button's own size hint does not count the label it lays out itself.
  save->setMinimumWidth(save->layout()->sizeHint().width() + kSaveSpinnerSize + kButtonPadding);
  save->setSizePolicy(QSizePolicy::Maximum, save->sizePolicy().verticalPolicy());
}

ElidingLabel* errorLine(QWidget* parent) {
  auto* error = new ElidingLabel(QString(), parent);
  error->setObjectName(QStringLiteral("footerError"));
  error->setTextFormat(Qt::PlainText);
  // A long message goes on to a second line and is cut at its end with "…"
  // (whole in its tooltip) rather than widening the window; it takes the
  // room the status leaves and ends next to the buttons.
  error->setMaximumLines(kErrorLines);
  error->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  error->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  error->hide();
  return error;
}

}  // namespace

EditFooter buildEditFooter(const EditFooterSpec& spec) {
  EditFooter parts;
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  if (spec.gap >= 0) row->setSpacing(spec.gap);
  if (spec.errorLine) {
    parts.error = errorLine(actions);
    row->addWidget(parts.error, 1);
  }
  const bool detail = spec.look == EditFooterLook::detail;
  parts.cancel = new CancelButton(detail ? kDetailButtonWidth : 0, actions);
  parts.cancel->setAccessibleName(kCancel);
  parts.save = new BusyButton(kSave, {}, kSaveSpinnerSize, actions);
  parts.save->setAccessibleName(kSave);
  if (detail) {
    styleDetail(parts.cancel, parts.save);
  } else {
    styleAdmin(parts.cancel, parts.save);
  }
  row->addWidget(parts.cancel);
  parts.spread = new QSpacerItem(0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
  row->addSpacerItem(parts.spread);
  row->addWidget(parts.save);
  parts.footer = new ContentFooter(spec.status, actions, spec.onlineOnly);
  return parts;
}

void EditFooter::setError(const QString& text) const {
  if (error) error->setWholeText(text);
  arrange(Screen::isPhone());
}

void EditFooter::arrange(bool phone) const {
  const bool errorShown = error && !error->wholeText().isEmpty() && !phone;
  if (error) error->setVisible(errorShown);
  spread->changeSize(0, 0, phone ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Minimum);
  save->parentWidget()->layout()->invalidate();
  // The reason needs the bar's free width, as the phone's spread buttons do.
  footer->setActionSpansBar(phone || errorShown);
}

}  // namespace veltrix
