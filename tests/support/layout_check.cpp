#include "support/layout_check.h"

#include <QAbstractAnimation>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionHeader>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <cmath>
#include <map>

#include "support/accessibility_check.h"
#include "support/test_support.h"
#include "widgets/colors.h"
#include "widgets/small_controls.h"

namespace veltrix::test {

namespace {

// Rounding in layouts and fonts: a pixel either way is no fault.
constexpr int kSlack = 1;
// WCAG AA: normal text 4.5:1, large text (24 px, or bold from 18.67 px) 3:1.
constexpr double kTextContrast = 4.5;
constexpr double kLargeTextContrast = 3.0;
constexpr int kLargePixels = 24;
constexpr int kLargeBoldPixels = 19;
// Turns of the event loop a settled tree keeps its geometry for.
constexpr int kSettledTurns = 3;

QString nameOf(const QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromUtf8(w->metaObject()->className()) : w->objectName();
}

// Where the widget sits: its class and up to four named ancestors.
QString describe(const QWidget* widget) {
  QStringList path;
  int named = 0;
  for (const QWidget* w = widget->parentWidget(); w && named < 4; w = w->parentWidget()) {
    if (w->objectName().isEmpty()) continue;
    path.prepend(w->objectName());
    ++named;
  }
  path.append(nameOf(widget));
  return path.join(QLatin1Char('/'));
}

QString shownText(const QWidget* w) {
  QString text;
  if (auto* label = qobject_cast<const QLabel*>(w)) text = label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) text = button->text();
  if (Qt::mightBeRichText(text)) {
    QTextDocument doc;
    doc.setHtml(text);
    text = doc.toPlainText();
  }
  text = text.simplified();
  return text.size() > 40 ? text.left(39) + QStringLiteral("…") : text;
}

QString fault(const char* kind, const QWidget* w, const QString& detail) {
  QString line = QString::fromUtf8(kind) + QStringLiteral(": ") + describe(w);
  const QString text = shownText(w);
  if (!text.isEmpty()) line += QStringLiteral(" \"") + text + QStringLiteral("\"");
  return line + QStringLiteral(" (") + detail + QStringLiteral(")");
}

bool isRich(const QLabel* label) {
  return label->textFormat() == Qt::RichText ||
         (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

// The room and the need of a label's text, in pixels.
QSize textNeed(const QLabel* label) {
  if (isRich(label)) {
    QTextDocument doc;
    doc.setDefaultFont(label->font());
    doc.setDocumentMargin(0);
    doc.setHtml(label->text());
    return {int(std::ceil(doc.idealWidth())), int(std::ceil(doc.size().height()))};
  }
  const QFontMetrics metrics = label->fontMetrics();
  const QStringList lines = label->text().split(QLatin1Char('\n'));
  int width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  return {width, metrics.height() + int(lines.size() - 1) * metrics.lineSpacing()};
}

void checkLabel(QLabel* label, QStringList& faults) {
  if (label->text().isEmpty() || !label->pixmap().isNull()) return;
  const int margin = label->margin();
  const QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
  if (label->wordWrap()) {
    const int need = label->heightForWidth(label->width());
    if (need > label->height() + kSlack) {
      faults << fault("clipped", label, QStringLiteral("wraps to %1 px in %2 px").arg(need).arg(label->height()));
    }
    return;
  }
  const QSize need = textNeed(label);
  if (need.width() > room.width() + kSlack) {
    faults << fault("clipped", label, QStringLiteral("%1 px wide in %2 px").arg(need.width()).arg(room.width()));
  } else if (need.height() > room.height() + kSlack + 1) {
    faults << fault("clipped", label, QStringLiteral("%1 px high in %2 px").arg(need.height()).arg(room.height()));
  }
}

bool showsText(const QToolButton* button) {
  return !button->text().isEmpty() && (button->toolButtonStyle() != Qt::ToolButtonIconOnly || button->icon().isNull());
}

void checkButton(QAbstractButton* button, QStringList& faults) {
  if (button->text().isEmpty()) return;
  const bool sized = qobject_cast<QToolButton*>(button)
                         ? showsText(qobject_cast<QToolButton*>(button))
                         : qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
  // A check box that cut its name with "…" (whole in its tooltip) asks for the whole name's width.
  const bool cutWithEllipsis = button->text().endsWith(QStringLiteral("…")) && !button->toolTip().isEmpty();
  if (sized && !cutWithEllipsis && button->sizeHint().width() > button->width() + kSlack) {
    faults << fault("clipped", button,
                    QStringLiteral("needs %1 px, has %2 px").arg(button->sizeHint().width()).arg(button->width()));
  }
}

// A drop-down's choice wider than its field: drawn cut at the field's end,
// with nothing to say so, unless the box ends it in "…" itself.
void checkCombo(QComboBox* box, QStringList& faults) {
  if (box->isEditable() || box->currentText().isEmpty() || qobject_cast<ElidingComboBox*>(box)) return;
  QStyleOptionComboBox option;
  option.initFrom(box);
  option.editable = false;
  option.currentText = box->currentText();
  option.currentIcon = box->itemIcon(box->currentIndex());
  option.iconSize = box->iconSize();
  int room = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box).width();
  if (!option.currentIcon.isNull()) room -= option.iconSize.width() + 4;
  const int need = box->fontMetrics().horizontalAdvance(box->currentText());
  if (need > room + kSlack) {
    faults << fault("clipped", box,
                    QStringLiteral("choice \"%1\" %2 px wide in %3 px").arg(box->currentText()).arg(need).arg(room));
  }
}

// A column title wider than its column: headers draw it centred and cut
// at both sides.
void checkHeader(QHeaderView* header, QStringList& faults) {
  if (header->orientation() != Qt::Horizontal || !header->model()) return;
  for (int section = 0; section < header->count(); ++section) {
    if (header->isSectionHidden(section) || header->sectionSize(section) <= 0) continue;
    const QStringList lines = header->model()->headerData(section, Qt::Horizontal).toString().split(QLatin1Char('\n'));
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = section;
    option.text = lines.value(0);
    int need = 0;
    for (const QString& line : lines) {
      option.text = line;
      need =
          std::max(need, header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width());
    }
    const int room = header->sectionSize(section);
    if (need > room + kSlack) {
      faults << fault(
          "clipped", header,
          QStringLiteral("column \"%1\" needs %2 px, has %3 px").arg(lines.join(QLatin1Char(' '))).arg(need).arg(room));
    }
  }
}

// Whether the layout, or one nested in it, places the widget.
bool layoutHolds(QLayout* layout, const QWidget* widget) {
  if (!layout) return false;
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (item->widget() == widget) return true;
    if (item->layout() && layoutHolds(item->layout(), widget)) return true;
  }
  return false;
}

bool isScrolledContent(const QWidget* parent) {
  auto* area = parent ? qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
  return area && area->viewport() == parent;
}

bool laidOutChild(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  return parent && !w->isWindow() && !isScrolledContent(parent) && layoutHolds(parent->layout(), w) &&
         !w->size().isEmpty();
}

void checkPlacement(QWidget* parent, QStringList& faults) {
  QList<QWidget*> placed;
  for (QObject* object : parent->children()) {
    auto* w = qobject_cast<QWidget*>(object);
    if (w && w->isVisible() && laidOutChild(w)) placed << w;
  }
  const QRect room = parent->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack);
  for (QWidget* w : placed) {
    if (!room.contains(w->geometry())) {
      const QRect g = w->geometry();
      faults << fault("overflow", w,
                      QStringLiteral("%1,%2 %3x%4 in %5x%6 of %7")
                          .arg(g.x())
                          .arg(g.y())
                          .arg(g.width())
                          .arg(g.height())
                          .arg(parent->width())
                          .arg(parent->height())
                          .arg(nameOf(parent)));
    }
  }
  auto* grid = qobject_cast<QGridLayout*>(parent->layout());
  for (int i = 0; i < placed.size(); ++i) {
    for (int j = i + 1; j < placed.size(); ++j) {
      const QRect common = placed[i]->geometry().intersected(placed[j]->geometry());
      if (common.width() <= kSlack || common.height() <= kSlack) continue;
      // A grid may stack two widgets in one cell on purpose.
      if (grid && grid->indexOf(placed[i]) >= 0 && grid->indexOf(placed[j]) >= 0) continue;
      faults << fault(
          "overlap", placed[j],
          QStringLiteral("over %1 by %2x%3").arg(describe(placed[i])).arg(common.width()).arg(common.height()));
    }
  }
}

void checkBoxHeight(QWidget* w, QStringList& faults) {
  const int line = w->fontMetrics().height();
  int inner = -1;
  if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)) {
    inner = w->height();
  } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
    inner = text->viewport()->height();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
    inner = plain->viewport()->height();
  }
  if (inner >= 0 && inner < line) {
    faults << fault("short box", w, QStringLiteral("%1 px for a %2 px line").arg(inner).arg(line));
  }
}

void checkSideScroll(QScrollBar* bar, QStringList& faults) {
  if (bar->orientation() != Qt::Horizontal || bar->maximum() <= 0) return;
  QWidget* area = bar->parentWidget() ? bar->parentWidget()->parentWidget() : nullptr;
  if (qobject_cast<QAbstractItemView*>(area) || !qobject_cast<QAbstractScrollArea*>(area)) return;
  faults << fault("side scroll", area, QStringLiteral("scrolls %1 px sideways").arg(bar->maximum()));
}

// Pictures of the windows, taken once per check.
class Grabs {
 public:
  const QImage& of(QWidget* window) {
    auto it = images_.find(window);
    if (it == images_.end())
      it = images_.insert(window, window->grab().toImage().convertToFormat(QImage::Format_RGB32));
    return *it;
  }

 private:
  QHash<QWidget*, QImage> images_;
};

// The colour most pixels of the image's area have.
QColor commonColour(const QImage& image, const QRect& area) {
  const QRect inside = area.intersected(image.rect());
  if (inside.isEmpty()) return {};
  std::map<QRgb, int> counts;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[line[x]];
  }
  auto most = counts.begin();
  for (auto it = counts.begin(); it != counts.end(); ++it) {
    if (it->second > most->second) most = it;
  }
  return QColor::fromRgb(most->first);
}

// The colour most of the widget's pixels have: what its text is drawn on.
QColor backgroundUnder(QWidget* w, Grabs& grabs) {
  QWidget* window = w->window();
  const QImage& image = grabs.of(window);
  const qreal ratio = image.devicePixelRatio();
  return commonColour(image, QRect(QPointF(w->mapTo(window, QPoint(0, 0))).toPoint() * ratio, w->size() * ratio));
}

bool isLargeText(const QWidget* w) {
  const int pixels = QFontInfo(w->font()).pixelSize();
  return pixels >= kLargePixels || (w->font().bold() && pixels >= kLargeBoldPixels);
}

void checkContrast(QWidget* w, QPalette::ColorRole role, Grabs& grabs, QStringList& faults) {
  if (!w->isEnabled() || w->visibleRegion().boundingRect() != w->rect()) return;
  const QColor bg = backgroundUnder(w, grabs);
  if (!bg.isValid()) return;
  const QPalette::ColorGroup group = w->isActiveWindow() ? QPalette::Active : QPalette::Inactive;
  const QColor fg = alphaBlend(w->palette().color(group, role), bg);
  const double ratio = contrastRatio(fg, bg);
  const double minimum = isLargeText(w) ? kLargeTextContrast : kTextContrast;
  if (ratio < minimum) {
    faults << fault("contrast", w, QStringLiteral("%1 on %2 is %3:1").arg(fg.name(), bg.name()).arg(ratio, 0, 'f', 2));
  }
}

void checkTextColours(QWidget* w, Grabs& grabs, QStringList& faults) {
  if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().trimmed().isEmpty() && label->pixmap().isNull()) {
    checkContrast(w, w->foregroundRole(), grabs, faults);
  } else if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->text().trimmed().isEmpty()) {
    auto* tool = qobject_cast<QToolButton*>(w);
    if (!tool || showsText(tool)) checkContrast(w, w->foregroundRole(), grabs, faults);
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    const bool placeholder = edit->text().isEmpty() && !edit->placeholderText().isEmpty();
    if (placeholder || !edit->text().isEmpty()) {
      checkContrast(w, placeholder ? QPalette::PlaceholderText : QPalette::Text, grabs, faults);
    }
  }
}

QByteArray geometryPrint() {
  QCryptographicHash hash(QCryptographicHash::Md5);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* w : widgets) {
      if (!w->isVisible()) continue;
      const QRect g = w->geometry();
      const int values[] = {g.x(), g.y(), g.width(), g.height()};
      hash.addData(QByteArrayView(reinterpret_cast<const char*>(values), sizeof(values)));
    }
  }
  return hash.result();
}

}  // namespace

QStringList layoutFaults(QWidget* root, const LayoutCheck& check) {
  QStringList faults;
  Grabs grabs;
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    if (!w->isVisible()) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) checkLabel(label, faults);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) checkButton(button, faults);
    if (auto* header = qobject_cast<QHeaderView*>(w)) checkHeader(header, faults);
    if (auto* box = qobject_cast<QComboBox*>(w)) checkCombo(box, faults);
    checkPlacement(w, faults);
    checkBoxHeight(w, faults);
    if (auto* bar = qobject_cast<QScrollBar*>(w); bar && !check.pageScrollsSideways) checkSideScroll(bar, faults);
    if (check.contrast) checkTextColours(w, grabs, faults);
  }
  for (const QString& line : buttonsWithClippedLabels(root)) faults << QStringLiteral("clipped: ") + line;
  faults.removeDuplicates();
  return faults;
}

double strongestContrast(QWidget* widget, const QRect& area) {
  const QImage image = widget->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const QRect inWindow(widget->mapTo(widget->window(), area.topLeft()), area.size());
  const QColor background = commonColour(image, inWindow);
  if (!background.isValid()) return 0.0;
  const QRect inside = inWindow.intersected(image.rect());
  double strongest = 1.0;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      strongest = std::max(strongest, contrastRatio(image.pixelColor(x, y), background));
    }
  }
  return strongest;
}

bool settleLayouts() {
  QByteArray last;
  int same = 0;
  return waitUntil([&] {
    QCoreApplication::sendPostedEvents();
    const QByteArray print = geometryPrint();
    same = print == last ? same + 1 : 0;
    last = print;
    return same >= kSettledTurns;
  });
}

bool settleForAPicture() {
  const auto animating = [] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (!window->isVisible()) continue;
      for (const QAbstractAnimation* animation : window->findChildren<QAbstractAnimation*>()) {
        if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0) return true;
      }
    }
    return false;
  };
  return waitUntil([&] { return !animating(); }) && settleLayouts();
}

}  // namespace veltrix::test
