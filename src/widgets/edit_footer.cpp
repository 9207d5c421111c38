#include "widgets/edit_footer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "widgets/content_frame.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"

namespace veltrix {

namespace {
constexpr int kSpinnerSize = 20;
constexpr int kButtonPadding = 2 * 16 + 8;
constexpr int kDetailButtonWidth = 140;

const QString kCancel = QStringLiteral("Cancel Changes");
const QString kSave = QStringLiteral("Save Changes");

void styleDetail(QPushButton* cancel, BusyButton* save) {
  cancel->setObjectName(QStringLiteral("cancelChangesButton"));
  save->setObjectName(QStringLiteral("saveChangesButton"));
  setStyleState(cancel, "look", QStringLiteral("outlined"));
  setStyleState(save, "look", QStringLiteral("filled"));
  cancel->setMinimumWidth(kDetailButtonWidth);
  save->setMinimumWidth(kDetailButtonWidth);
}

void styleAdmin(QPushButton* cancel, BusyButton* save) {
  cancel->setObjectName(QStringLiteral("outlinedButton"));
  save->setObjectName(QStringLiteral("filledButton"));
  // Room for the label, the spinner before it and the sheet's padding: the
  // button's own size hint does not count the label it lays out itself.
  save->setMinimumWidth(save->layout()->sizeHint().width() + kSpinnerSize + kButtonPadding);
}

QLabel* errorLine(QWidget* parent) {
  auto* error = new QLabel(parent);
  error->setObjectName(QStringLiteral("footerError"));
  error->setTextFormat(Qt::PlainText);
  // A long message is cut rather than widening the window.
  error->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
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
  parts.cancel = new QPushButton(kCancel, actions);
  parts.cancel->setAccessibleName(kCancel);
  parts.save = new BusyButton(kSave, {}, kSpinnerSize, actions);
  parts.save->setAccessibleName(kSave);
  if (spec.look == EditFooterLook::detail) {
    styleDetail(parts.cancel, parts.save);
  } else {
    styleAdmin(parts.cancel, parts.save);
  }
  row->addWidget(parts.cancel);
  row->addWidget(parts.save);
  parts.footer = new ContentFooter(spec.status, actions, spec.onlineOnly);
  return parts;
}

}  // namespace veltrix
