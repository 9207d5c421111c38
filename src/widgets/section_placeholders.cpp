#include "widgets/section_placeholders.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

#include "core/disk_full.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
// The loading placeholder's message, which tells a loading part.
const QString kSectionLoadingName = QStringLiteral("sectionLoadingMessage");

// The sheet draws these names in the disabled colour.
QLabel* disabledText(const QString& text, const QString& name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  return label;
}

// Asks for the disk's state on each call, so the same function serves the first text and every
// later change.
QString noDataText() {
  return DiskFullNotices::instance().isFull() ? QString::fromUtf8(kDiskFullMessage)
                                              : QStringLiteral("No data is available, please try again later.");
}
}  // namespace

QWidget* buildSectionEmpty(QWidget* context, char32_t icon, const QString& message) {
  auto* box = new QWidget(context);
  auto* column = new QVBoxLayout(box);
  // This stretch and its equal at the end keep the content centred vertically.
  column->addStretch(1);
  column->addWidget(glyphLabel(icon, lookColors::disabled, 30, 0, box), 0, Qt::AlignHCenter);
  column->addSpacing(16);
  column->addWidget(disabledText(message, QStringLiteral("sectionEmptyMessage"), box));
  column->addStretch(1);
  return box;
}

QWidget* buildSectionNoData(QWidget* context) {
  QWidget* box = buildSectionEmpty(context, glyphs::warning, noDataText());
  auto* message = box->findChild<QLabel*>(QStringLiteral("sectionEmptyMessage"));
  // The label is the connection's context: once it is destroyed the connection ends, so the
  // notices never call into a deleted label.
  QObject::connect(&DiskFullNotices::instance(), &DiskFullNotices::fullChanged, message,
                   [message] { message->setText(noDataText()); });
  return box;
}

bool showsLoadingSign(const QWidget* part) {
  const auto messages = part->findChildren<QLabel*>(kSectionLoadingName);
  // isVisible() also needs every ancestor shown, so a loading label on a hidden page does not
  // count.
  return std::any_of(messages.begin(), messages.end(), [](const QLabel* message) { return message->isVisible(); });
}

QWidget* buildSectionLoading(QWidget* parent, const QString& message) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->addStretch(1);
  auto* progress = new QProgressBar(box);
  // Equal limits of 0 make Qt draw a moving busy bar, not a percentage.
  progress->setRange(0, 0);
  progress->setTextVisible(false);
  progress->setFixedSize(120, 4);
  column->addWidget(progress, 0, Qt::AlignHCenter);
  column->addSpacing(16);
  column->addWidget(disabledText(message, kSectionLoadingName, box));
  column->addStretch(1);
  return box;
}

QWidget* typeAheadError(const QString& text, QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("typeAheadError"));
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(14, 14, 14, 14);
  column->setSpacing(8);
  column->addWidget(glyphLabel(glyphs::warning, lookColors::disabled, 40, 0, box), 0, Qt::AlignHCenter);
  column->addWidget(disabledText(text, QStringLiteral("typeAheadErrorMessage"), box));
  box->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
  return box;
}

}  // namespace veltrix
