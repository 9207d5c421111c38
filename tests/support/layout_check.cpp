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
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <cmath>
#include <map>

#include "support/accessibility_check.h"
#include "support/test_support.h"
#include "widgets/card_section.h"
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

// Where a label draws its text: its content rectangle less its margin, less
// the border and padding a style sheet gives it, and less the indent a
// label with a frame sets its text in by.
QRect textRoom(QLabel* label) {
  QStyleOptionFrame option;
  option.initFrom(label);
  option.rect = label->rect();
  const QRect styled = label->style()->subElementRect(QStyle::SE_ShapedFrameContents, &option, label);
  const QMargins padding(std::max(0, styled.left() - option.rect.left()), std::max(0, styled.top() - option.rect.top()),
                         std::max(0, option.rect.right() - styled.right()),
                         std::max(0, option.rect.bottom() - styled.bottom()));
  // The content margins hold the frame's width, and padding where the style set them from it.
  const QMargins held = label->contentsMargins();
  const QMargins larger(std::max(padding.left(), held.left()), std::max(padding.top(), held.top()),
                        std::max(padding.right(), held.right()), std::max(padding.bottom(), held.bottom()));
  const int m = label->margin();
  QRect room = label->rect().marginsRemoved(larger).adjusted(m, m, -m, -m);
  // A label with a frame (a style sheet's border or padding) and no indent
  // of its own sets its text in by half an "x" at the side it is aligned to.
  int indent = label->indent();
  if (indent < 0 && label->frameWidth() > 0) indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
  if (indent > 0) {
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    if (align & Qt::AlignLeft) room.setLeft(room.left() + indent);
    if (align & Qt::AlignRight) room.setRight(room.right() - indent);
    if (align & Qt::AlignTop) room.setTop(room.top() + indent);
    if (align & Qt::AlignBottom) room.setBottom(room.bottom() - indent);
  }
  return room;
}

void checkLabel(QLabel* label, bool padding, QStringList& faults) {
  if (label->text().isEmpty() || !label->pixmap().isNull()) return;
  const int margin = label->margin();
  const QRect room = padding ? textRoom(label) : label->contentsRect().adjusted(margin, margin, -margin, -margin);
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

// A text cut with "…" reads whole in its tooltip and its accessible name.
QString wholeOf(QWidget* w) {
  if (auto* label = dynamic_cast<FitsWholeText<QLabel>*>(w)) return label->wholeText();
  if (auto* button = dynamic_cast<FitsWholeText<QPushButton>*>(w)) return button->wholeText();
  return w->toolTip();
}

// Shorter static texts end in "…" as words do ("Loading…"); a longer one
// so ended is a name cut short.
constexpr int kLongestStaticEllipsis = 20;

void checkCutText(QWidget* w, QStringList& faults) {
  QString shown;
  if (auto* label = qobject_cast<QLabel*>(w)) shown = label->text();
  if (auto* button = qobject_cast<QAbstractButton*>(w))
    shown = button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
  if (Qt::mightBeRichText(shown)) return;
  shown = shown.section(QLatin1Char('\n'), -1);
  const QString ellipsis = QStringLiteral("…");
  if (!shown.endsWith(ellipsis)) return;
  const bool fits = dynamic_cast<FitsWholeText<QLabel>*>(w) || dynamic_cast<FitsWholeText<QPushButton>*>(w);
  if (!fits && shown.size() <= kLongestStaticEllipsis) return;
  const QString whole = wholeOf(w);
  const QString start = shown.chopped(1).trimmed();
  if (whole.isEmpty()) {
    if (shown.size() > kLongestStaticEllipsis)
      faults << fault("cut", w, QStringLiteral("no tooltip with the whole text"));
    return;
  }
  if (whole == shown) return;
  if (w->toolTip() != whole) {
    faults << fault("cut", w, QStringLiteral("tooltip \"%1\" is not the whole text").arg(w->toolTip().left(40)));
  }
  if (!w->accessibleName().contains(whole)) {
    faults << fault("cut", w,
                    QStringLiteral("accessible name \"%1\" lacks the whole text").arg(w->accessibleName().left(40)));
  }
  // Eliding right-to-left words may set marks of direction around them.
  const auto letters = [](QString text) {
    text.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
    return text.simplified();
  };
  if (!letters(whole).contains(letters(start))) {
    faults << fault("cut", w, QStringLiteral("shows what the whole text does not hold"));
  }
}

// A read-only field too narrow for its value shows the value's start.
void checkReadOnlyStart(QLineEdit* edit, QStringList& faults) {
  if (!edit->isReadOnly() || edit->text().isEmpty() || edit->hasFocus()) return;
  const int need = edit->fontMetrics().horizontalAdvance(edit->displayText());
  if (need > edit->width() && edit->cursorPosition() != 0) {
    faults << fault("clipped", edit, QStringLiteral("read-only value shows its end, not its start"));
  }
}

// Whether the control is one a user reaches for: a button, an input, a list.
bool isControl(const QWidget* w) {
  if (qobject_cast<const QScrollBar*>(w)) return false;
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
         (w->focusPolicy() & Qt::TabFocus) != 0;
}

// The scroll area whose viewport the widget is, or nullptr.
QAbstractScrollArea* areaOfViewport(QWidget* w) {
  auto* area = w ? qobject_cast<QAbstractScrollArea*>(w->parentWidget()) : nullptr;
  return area && area->viewport() == w ? area : nullptr;
}

// How far a scroll bar takes the content past its viewport's side, in
// pixels; a list scrolled by rows brings any row into view.
constexpr int kAnyRow = 1 << 24;

int scrollRange(const QAbstractScrollArea* area, Qt::Orientation orientation) {
  if (auto* view = qobject_cast<const QAbstractItemView*>(area)) {
    const auto mode = orientation == Qt::Vertical ? view->verticalScrollMode() : view->horizontalScrollMode();
    if (mode == QAbstractItemView::ScrollPerItem) return kAnyRow;
  }
  if (orientation == Qt::Horizontal) {
    // No bar, no sideways scrolling for a user's pointer.
    return area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff ? 0 : area->horizontalScrollBar()->maximum();
  }
  return area->verticalScrollBar()->maximum();
}

// Where the area's content stands scrolled, in pixels (a list scrolled by
// rows counts none: its rows are all within reach).
QPoint scrolledBy(const QAbstractScrollArea* area) {
  auto* view = qobject_cast<const QAbstractItemView*>(area);
  const bool rowsAcross = view && view->horizontalScrollMode() == QAbstractItemView::ScrollPerItem;
  const bool rowsDown = view && view->verticalScrollMode() == QAbstractItemView::ScrollPerItem;
  return {rowsAcross ? 0 : area->horizontalScrollBar()->value(), rowsDown ? 0 : area->verticalScrollBar()->value()};
}

// A control a user cannot bring into view: reaching out of the window, or
// out of an ancestor that neither shows nor scrolls it.
void checkReach(QWidget* control, QStringList& faults) {
  if (!isControl(control) || control->isWindow() || control->size().isEmpty()) return;
  QRect rect = control->rect();
  for (QWidget* w = control; !w->isWindow(); w = w->parentWidget()) {
    QWidget* parent = w->parentWidget();
    const QRect inParent = rect.translated(w->pos());
    if (QAbstractScrollArea* area = areaOfViewport(parent)) {
      // In the content's own places, wherever the area is scrolled now.
      const QRect inContent = inParent.translated(scrolledBy(area));
      const int across = scrollRange(area, Qt::Horizontal);
      const int down = scrollRange(area, Qt::Vertical);
      const QRect reach(across == kAnyRow ? -kAnyRow : 0, down == kAnyRow ? -kAnyRow : 0,
                        parent->width() + across * (across == kAnyRow ? 2 : 1),
                        parent->height() + down * (down == kAnyRow ? 2 : 1));
      if (!reach.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(inContent)) {
        faults << fault("out of reach", control,
                        QStringLiteral("%1,%2 %3x%4 beyond what %5 scrolls to, %6x%7")
                            .arg(inContent.x())
                            .arg(inContent.y())
                            .arg(inContent.width())
                            .arg(inContent.height())
                            .arg(nameOf(area))
                            .arg(reach.width())
                            .arg(reach.height()));
        return;
      }
      // Scrolled into view, it stands inside the viewport.
      rect = QRect(QPoint(0, 0), inParent.size().boundedTo(parent->size()));
      continue;
    }
    if (!parent->rect().adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(inParent)) {
      const QRect inWindow(control->mapTo(control->window(), QPoint(0, 0)), control->size());
      faults << fault("out of reach", control,
                      QStringLiteral("at %1,%2 %3x%4 of the window, outside %5 (%6x%7)")
                          .arg(inWindow.x())
                          .arg(inWindow.y())
                          .arg(inWindow.width())
                          .arg(inWindow.height())
                          .arg(nameOf(parent))
                          .arg(parent->width())
                          .arg(parent->height()));
      return;
    }
    rect = inParent;
  }
}

// A card narrower than its own controls need, or whose scrolled body
// needs more width than the card shows and so scrolls it sideways.
void checkSqueeze(CardSection* card, QStringList& faults) {
  const int need = card->minimumSizeHint().width();
  if (card->width() + kSlack < need) {
    faults << fault("squeezed", card,
                    QStringLiteral("%1 px wide, its controls need %2 px").arg(card->width()).arg(need));
  }
  for (QScrollArea* area : card->findChildren<QScrollArea*>()) {
    if (!area->isVisible() || !area->widget() || !area->widgetResizable()) continue;
    const int body = area->widget()->minimumSizeHint().width();
    if (body > area->viewport()->width() + kSlack) {
      faults << fault("squeezed", card,
                      QStringLiteral("body needs %1 px, shown in %2 px").arg(body).arg(area->viewport()->width()));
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
    if (auto* label = qobject_cast<QLabel*>(w)) checkLabel(label, check.reachAndWholeText, faults);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) checkButton(button, faults);
    if (auto* header = qobject_cast<QHeaderView*>(w)) checkHeader(header, faults);
    if (auto* box = qobject_cast<QComboBox*>(w)) checkCombo(box, faults);
    checkPlacement(w, faults);
    if (check.reachAndWholeText) {
      checkReach(w, faults);
      checkCutText(w, faults);
      if (auto* edit = qobject_cast<QLineEdit*>(w)) checkReadOnlyStart(edit, faults);
      if (auto* card = qobject_cast<CardSection*>(w)) checkSqueeze(card, faults);
    }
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

namespace {

// The widgets of the shown windows, the windows too.
QList<QWidget*> shownWidgets() {
  QList<QWidget*> shown;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible()) continue;
    shown << top;
    for (QWidget* w : top->findChildren<QWidget*>()) {
      if (w->isVisible()) shown << w;
    }
  }
  return shown;
}

// Redoes now every shown widget's layout that was asked to lay out again
// and has not yet: activating a top layout redoes it only then. A widget
// that asks again each time without moving anything (a text set anew) is
// at rest all the same: the geometry says so.
void layOutWhatWaits() {
  for (QWidget* w : shownWidgets()) {
    if (QLayout* layout = w->layout(); layout && layout->isEnabled()) layout->activate();
  }
}

// Whether an animation of a set length runs below a shown window (a fade, a
// slide, a height growing); one that runs for ever (a busy sign) is left.
bool animating() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    for (const QAbstractAnimation* animation : window->findChildren<QAbstractAnimation*>()) {
      if (animation->state() == QAbstractAnimation::Running && animation->loopCount() >= 0) return true;
    }
  }
  return false;
}

// Waits until no animation of a set length runs (when asked) and the
// geometry of every shown widget stays the same over consecutive passes,
// each pass after the layouts that wait are redone and what they posted is
// sent: a step a turn apart (a layout request, a deferred resize) shows in
// the next pass.
bool settleGeometry(bool animations) {
  QByteArray last;
  int same = 0;
  return waitUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents();
    layOutWhatWaits();
    QCoreApplication::sendPostedEvents();
    const bool moving = animations && animating();
    const QByteArray print = geometryPrint();
    same = !moving && print == last ? same + 1 : 0;
    last = print;
    return same >= kSettledTurns;
  });
}

}  // namespace

bool settleLayouts() { return settleGeometry(false); }

bool settleForAPicture() { return settleGeometry(true); }

}  // namespace veltrix::test
