#include "modules/edit_footer.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "widgets/content_frame.h"
#include "widgets/small_controls.h"

namespace veltrix {

namespace {
constexpr int kSpinnerSize = 20;
constexpr int kButtonPadding = 2 * 16 + 8;
}  // namespace

EditFooter buildEditFooter() {
  EditFooter parts;
  auto* actions = new QWidget;
  auto* row = new QHBoxLayout(actions);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  parts.cancel = new QPushButton(QStringLiteral("Cancel Changes"), actions);
  parts.cancel->setObjectName(QStringLiteral("outlinedButton"));
  parts.cancel->setAccessibleName(QStringLiteral("Cancel Changes"));
  parts.save = new BusyButton(QStringLiteral("Save Changes"), {}, kSpinnerSize, actions);
  parts.save->setObjectName(QStringLiteral("filledButton"));
  parts.save->setAccessibleName(QStringLiteral("Save Changes"));
  // Room for the label, the spinner before it and the sheet's padding: the
  // button's own size hint does not count the label it lays out itself.
  parts.save->setMinimumWidth(parts.save->layout()->sizeHint().width() + kSpinnerSize + kButtonPadding);
  row->addWidget(parts.cancel);
  row->addWidget(parts.save);
  parts.footer = new ContentFooter(QString(), actions, false);
  return parts;
}

}  // namespace veltrix
