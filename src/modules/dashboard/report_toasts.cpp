/*
 * Builds the two toasts that end a report download, one for a saved workbook and one for an error
 * message. Both are made the same way: toastBody sets a main line beside an icon and over a short
 * status, and showToast puts the result over the context widget. The click handlers are connected
 * only after that, since they close the Toast and use it as their context object, so they end with
 * it.
 */
#include "modules/dashboard/report_toasts.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "modules/dashboard/reports_controller.h"
#include "widgets/icons.h"
#include "widgets/theme.h"
#include "widgets/toast.h"

namespace veltrix {

namespace {

constexpr int kToastIconSize = 32;
// In pixels, for the saved file's name and for the lines of an error message alike.
constexpr int kNameWidth = 220;
constexpr int kMessageLines = 3;
const QColor kExcelGreen = QColor::fromRgb(0x1D, 0x6F, 0x42);
const QColor kErrorRed = QColor::fromRgb(0xD3, 0x2F, 0x2F);

QLabel* hintLine(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("reportToastHint"));
  return label;
}

QLabel* iconLabel(const QPixmap& pixmap, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setPixmap(pixmap);
  label->setFixedSize(kToastIconSize, kToastIconSize);
  return label;
}

// The toast's body: the icon, then the main line over the status line.
QWidget* toastBody(QLabel* icon, QWidget* mainLine, const QString& status) {
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  // The icon comes in without a parent and gets one here; the main line gets its own when
  // addLayout puts the column into the body's row.
  icon->setParent(body);
  row->addWidget(icon, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(2);
  column->addWidget(mainLine);
  column->addWidget(hintLine(status, body));
  row->addLayout(column, 1);
  return body;
}

}  // namespace

// The drawing scales with the size: at 32 the corner radius is 4.8 and the letter's font 19 pixels
// (32 * 6 / 10 in whole numbers).
QPixmap excelIcon(int size) {
  QPixmap pixmap(size, size);
  // A new pixmap starts with undefined content, which would otherwise show in the corners outside
  // the rounded square.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kExcelGreen);
  painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.15, size * 0.15);
  QFont font;
  font.setBold(true);
  font.setPixelSize(size * 6 / 10);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("X"));
  return pixmap;
}

Toast* showSaveToast(QWidget* context, const QString& path) {
  auto* line = new QWidget;
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);

  const QString name = QFileInfo(path).fileName();
  auto* link = new QPushButton(line);
  link->setObjectName(QStringLiteral("savedReportLink"));
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  // Only the label is shortened to the width; the tooltip and the accessible name keep the full
  // name.
  link->setText(QFontMetrics(link->font()).elidedText(name, Qt::ElideRight, kNameWidth));
  link->setToolTip(name);
  link->setAccessibleName(QStringLiteral("Open ") + name);
  row->addWidget(link);

  auto* folder = new QToolButton(line);
  folder->setObjectName(QStringLiteral("revealReportButton"));
  setGlyphIcon(folder, glyphs::folder, lookColors::bodyText, 18);
  folder->setAutoRaise(true);
  folder->setToolTip(QStringLiteral("Show in folder"));
  folder->setAccessibleName(QStringLiteral("Show in folder"));
  row->addWidget(folder);
  row->addStretch(1);

  Toast* toast =
      showToast(context, toastBody(iconLabel(excelIcon(kToastIconSize), nullptr), line, QStringLiteral("Saved")));
  toast->setAccessibleName(QStringLiteral("Saved ") + name);
  QObject::connect(link, &QPushButton::clicked, toast, [toast, path] {
    openReportFile(path);
    toast->close();
  });
  QObject::connect(folder, &QToolButton::clicked, toast, [toast, path] {
    openFileInFileManager(path);
    toast->close();
  });
  return toast;
}

Toast* showErrorToast(QWidget* context, const QString& message) {
  auto* text = new QPushButton;
  text->setObjectName(QStringLiteral("toastMessage"));
  text->setFlat(true);
  text->setAccessibleName(message);
  // Up to three lines; longer messages end in an ellipsis.
  const QFontMetrics metrics(text->font());
  QStringList lines;
  QString rest = message;
  // Breaks by character, not by word: each round takes the longest prefix that fits the width, but
  // at least one character, so the loop moves on even when a single glyph is too wide. When the
  // third line cannot hold all that is left, it gets the whole rest shortened with an ellipsis,
  // and the loop ends.
  while (!rest.isEmpty() && lines.size() < kMessageLines) {
    int fit = rest.size();
    while (fit > 1 && metrics.horizontalAdvance(rest.left(fit)) > kNameWidth) --fit;
    if (lines.size() == kMessageLines - 1 && fit < rest.size()) {
      lines.append(metrics.elidedText(rest, Qt::ElideRight, kNameWidth));
      break;
    }
    lines.append(rest.left(fit));
    // Trimmed so that a line does not begin with the space it was broken at.
    rest = rest.mid(fit).trimmed();
  }
  text->setText(lines.join(u'\n'));

  Toast* toast = showToast(context, toastBody(iconLabel(glyphPixmap(glyphs::error, kErrorRed, kToastIconSize), nullptr),
                                              text, QStringLiteral("Error")));
  toast->setAccessibleName(message);
  QObject::connect(text, &QPushButton::clicked, toast, [toast] { toast->close(); });
  return toast;
}

}  // namespace veltrix
