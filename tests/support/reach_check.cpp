/*
 * Walks the shown widgets below a window and describes, a line per finding, what a user could not
 * reach or read there. The checks share the list shownBelow() gives: controls are followed up
 * through their parents, names compared with drawn text, text widths with their room, and cards
 * with the width their controls need. reachFaults() runs these checks and joins their lines. They
 * read geometry as it stands, so the window has to be shown and laid out first; a hidden one
 * yields no lines. PageWindow and nameOfLength() prepare such a window and the long names for it.
 */
#include "support/reach_check.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>

#include "widgets/card_section.h"
#include "widgets/small_controls.h"

namespace veltrix::test {

namespace {

// Rounding in layouts and fonts: a pixel either way is no fault.
constexpr int kReachSlack = 1;
// As many letters of a name as tell it apart on a page.
constexpr int kTellingLetters = 12;
// The desktop frame's extended rail and its divider beside a page.
constexpr int kRailAndDivider = 245;

QString reachName(const QWidget* w) {
  return w->objectName().isEmpty() ? QString::fromUtf8(w->metaObject()->className()) : w->objectName();
}

// Where the widget sits: its class and up to four named ancestors.
QString reachPath(const QWidget* widget) {
  QStringList path;
  int named = 0;
  for (const QWidget* w = widget->parentWidget(); w && named < 4; w = w->parentWidget()) {
    // Unnamed ancestors are passed over without using up one of the four places. A button "save"
    // in an unnamed box in "card" in "page" gives "page/card/save".
    if (w->objectName().isEmpty()) continue;
    path.prepend(w->objectName());
    ++named;
  }
  path.append(reachName(widget));
  return path.join(QLatin1Char('/'));
}

// The text a widget draws, as one line of plain text.
QString drawnText(const QWidget* w) {
  QString text;
  if (auto* label = qobject_cast<const QLabel*>(w)) {
    text = label->text();
    // For AutoText this asks the same question the label asks itself, so that markup is stripped
    // where the label would render it and kept where it would show as typed.
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
      QTextDocument doc;
      doc.setHtml(text);
      text = doc.toPlainText();
    }
  } else if (auto* button = qobject_cast<const QAbstractButton*>(w)) {
    text = button->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
  } else if (auto* edit = qobject_cast<const QLineEdit*>(w)) {
    text = edit->text();
  }
  // Line breaks and runs of blanks become single spaces, so a name still matches when the widget
  // spreads it over two lines.
  return text.replace(QChar::LineSeparator, u' ').simplified();
}

// A text of 40 characters stays whole; one of 41 becomes its first 39 and the "…", 40 again.
QString shortened(const QString& text) { return text.size() > 40 ? text.left(39) + QStringLiteral("…") : text; }

QString reachFault(const char* kind, const QWidget* w, const QString& detail) {
  QString line = QString::fromUtf8(kind) + QStringLiteral(": ") + reachPath(w);
  const QString text = drawnText(w);
  if (!text.isEmpty()) line += QStringLiteral(" \"") + shortened(text) + QStringLiteral("\"");
  return line + QStringLiteral(" (") + detail + QStringLiteral(")");
}

// Widgets a user operates. Labels are not among them, so a label out of view is no fault to
// controlsOutOfReach(); a list or table counts as one control, whatever its rows do.
bool isReachableControl(const QWidget* w) {
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w);
}

// The scroll area whose viewport the widget is.
QAbstractScrollArea* reachAreaOfViewport(QWidget* w) {
  auto* area = qobject_cast<QAbstractScrollArea*>(w->parentWidget());
  // The area is also the parent of its scroll bars, so having an area as parent is not enough: the
  // widget must be the viewport itself.
  return area && area->viewport() == w ? area : nullptr;
}

// How far the area can move its content each way: the wheel scrolls it up
// and down whenever it has room to, sideways only by a shown bar.
int shiftInto(int low, int high, int size, int back, int forward) {
  // The smallest move that brings low..high into 0..size, limited by the scrolling left. With size
  // 500, a span 480..520 and 10 left to scroll forward, it gives -10, and the span still ends at
  // 510. A span sticking out at both ends is moved by its start.
  if (low < 0) return std::min(-low, back);
  if (high > size) return -std::min(high - size, forward);
  return 0;
}

QString rectText(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Where the control lies out of reach, or nothing: followed up its parents,
// each scroll area on the way scrolling it as far into view as it can.
QString outOfReach(QWidget* control, QWidget* window) {
  QRect r(QPoint(0, 0), control->size());
  QWidget* child = control;
  for (QWidget* parent = control->parentWidget(); parent; child = parent, parent = parent->parentWidget()) {
    // The rectangle was in the child's coordinates and is now in the parent's, so it can be held
    // against the parent's own rectangle at each step up.
    r.translate(child->pos());
    if (QAbstractScrollArea* area = reachAreaOfViewport(parent)) {
      const QScrollBar* h = area->horizontalScrollBar();
      const QScrollBar* v = area->verticalScrollBar();
      const bool sideways = h->isVisible();
      const int dx = shiftInto(r.left(), r.right() + 1, parent->width(), sideways ? h->value() - h->minimum() : 0,
                               sideways ? h->maximum() - h->value() : 0);
      // The + 1 is there because QRect::bottom() is the last row inside, top + height - 1. A
      // control at 700..730 in a viewport 400 high needs -330 and gets it if the bar has 330 left
      // to its maximum.
      const int dy =
          shiftInto(r.top(), r.bottom() + 1, parent->height(), v->value() - v->minimum(), v->maximum() - v->value());
      // The moved position is carried further up, so an outer parent judges the control where the
      // inner area would leave it after scrolling.
      r.translate(dx, dy);
    }
    const QRect room = parent->rect().adjusted(-kReachSlack, -kReachSlack, kReachSlack, kReachSlack);
    // Tested at each parent, not just at the window: a parent clips its children, so a control can
    // lie within the window and still be cut off by a narrower box between them.
    if (!room.contains(r)) {
      return QStringLiteral("%1 in %2 of %3").arg(rectText(r), rectText(parent->rect()), reachName(parent));
    }
    if (parent == window) break;
  }
  return {};
}

// The width a label draws its text in: its contents rectangle less its
// margin, and less the border and padding its style gives it.
int labelRoom(const QLabel* label) {
  QStyleOptionFrame option;
  // initFrom() fills in the state common to all widgets; the frame's shape and line widths have to
  // be copied by hand for the style to work out the contents.
  option.initFrom(label);
  option.frameShape = label->frameShape();
  option.lineWidth = label->lineWidth();
  option.midLineWidth = label->midLineWidth();
  option.rect = label->rect();
  const QRect styled = label->style()->subElementRect(QStyle::SE_ShapedFrameContents, &option, label);
  const QRect inside = label->contentsRect().intersected(styled.isValid() ? styled : label->rect());
  // A label indents a text it aligns to one side: a framed one (a chip) by
  // half an "x" unless told otherwise.
  int indent = label->indent();
  if (indent < 0)
    indent = label->frameWidth() > 0 ? label->fontMetrics().horizontalAdvance(u'x') / 2 - label->margin() : 0;
  if (label->alignment() & Qt::AlignHCenter) indent = 0;
  // With 100 px inside, a margin of 2 and a framed label whose "x" is 8 wide, the indent is 8 / 2
  // - 2 = 2 and the room 100 - 4 - 2 = 94. A margin wider than half an "x" makes the indent
  // negative, which counts as none.
  return inside.width() - 2 * label->margin() - std::max(0, indent);
}

int widestLine(const QFont& font, const QString& text) {
  const QFontMetricsF metrics(font);
  qreal widest = 0;
  for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\n\u2028]")))) {
    widest = std::max(widest, metrics.horizontalAdvance(line));
  }
  // Rounds up, as a part of a pixel still needs a whole one, but forgives float noise: 80.004
  // stays 80 while 80.3 becomes 81.
  return static_cast<int>(std::ceil(widest - 0.01));
}

void checkLabelGlyphs(QLabel* label, QStringList& faults) {
  // A text squeezed to nothing, or to its "…" alone, reads as nothing.
  if (auto* eliding = qobject_cast<ElidingLabel*>(label); eliding && !eliding->wholeText().isEmpty()) {
    const QString shown = label->text().trimmed();
    if (shown.isEmpty() || shown == QStringLiteral("…")) {
      faults << reachFault("glyph cut", label,
                           QStringLiteral("shows nothing of \"%1\"").arg(shortened(eliding->wholeText())));
    }
  }
  // A wrapping label can move words to the next line and a picture has no letters, so a one-line
  // width says nothing about either. Rich text is left out below because its fonts may differ from
  // the label's own.
  if (label->text().isEmpty() || !label->pixmap().isNull() || label->wordWrap()) return;
  if (label->textFormat() == Qt::RichText ||
      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
    return;
  const int need = widestLine(label->font(), label->text());
  const int room = labelRoom(label);
  if (need > room + kReachSlack) {
    faults << reachFault("glyph cut", label, QStringLiteral("%1 px of text in %2 px").arg(need).arg(room));
  }
}

void checkButtonGlyphs(QAbstractButton* button, QStringList& faults) {
  const QString text = drawnText(button);
  if (text.isEmpty()) return;
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  QStyle::SubElement element;
  if (qobject_cast<QCheckBox*>(button)) {
    element = QStyle::SE_CheckBoxContents;
  } else if (qobject_cast<QRadioButton*>(button)) {
    element = QStyle::SE_RadioButtonContents;
  } else {
    // Other buttons are not measured; the style is asked for the room beside the indicator of a
    // check box or radio button.
    return;
  }
  const int room = button->style()->subElementRect(element, &option, button).width();
  const int need = widestLine(button->font(), text);
  if (need > room + kReachSlack) {
    faults << reachFault("glyph cut", button, QStringLiteral("%1 px of text in %2 px").arg(need).arg(room));
  }
}

// A name shown in part: cut with "…", and whole in the tooltip and accessible name.
void checkPartOfName(QWidget* w, const QString& shown, const QString& name, QStringList& faults) {
  // Twelve letters from either end decide whether this widget shows this name at all. For "Hill
  // Country Ridge" they are "Hill Country" and "ountry Ridge"; a text with neither belongs to
  // something else. A name of twelve letters or fewer is its own head and tail, so it cannot be
  // reported here, as the caller has already passed over texts that contain it whole.
  const QString head = name.left(kTellingLetters);
  const QString tail = name.right(kTellingLetters);
  const bool showsHead = shown.contains(head);
  if (!showsHead && !shown.contains(tail)) return;
  if (!showsHead) {
    faults << reachFault("not whole", w, QStringLiteral("shows the end of \"%1\"").arg(shortened(name)));
    return;
  }
  if (!shown.contains(u'…')) {
    faults << reachFault("not whole", w, QStringLiteral("cut without \"…\""));
    return;
  }
  QString tip = w->toolTip();
  tip.replace(QChar::LineSeparator, u' ');
  if (!tip.simplified().contains(name)) faults << reachFault("not whole", w, QStringLiteral("tooltip lacks the name"));
  if (!w->accessibleName().simplified().contains(name)) {
    faults << reachFault("not whole", w, QStringLiteral("accessible name lacks the name"));
  }
}

// A read-only field whose name is wider than it shows the name's start and tooltips it whole.
void checkFieldStart(QLineEdit* edit, const QString& name, QStringList& faults) {
  if (!edit->isReadOnly() || !edit->text().simplified().contains(name)) return;
  // A field wide enough shows the name whole wherever its cursor is. In a narrower one the view
  // follows the cursor, so position 0 is what shows the start.
  if (QFontMetrics(edit->font()).horizontalAdvance(edit->text()) <= edit->contentsRect().width()) return;
  if (edit->cursorPosition() != 0) {
    faults << reachFault("not whole", edit, QStringLiteral("shows from character %1").arg(edit->cursorPosition()));
  }
  if (!edit->toolTip().simplified().contains(name)) {
    faults << reachFault("not whole", edit, QStringLiteral("tooltip lacks the name"));
  }
}

QList<QWidget*> shownBelow(QWidget* root) {
  QList<QWidget*> shown;
  QList<QWidget*> all = root->findChildren<QWidget*>();
  all.prepend(root);
  for (QWidget* w : all) {
    // isVisible() is false below a hidden parent too, so pages not on show drop out. The window()
    // test leaves out dialogs and popups that are children of the root but windows of their own.
    if (w->isVisible() && !w->size().isEmpty() && w->window() == root->window()) shown << w;
  }
  return shown;
}

}  // namespace

QStringList controlsOutOfReach(QWidget* window) {
  QStringList faults;
  for (QWidget* w : shownBelow(window)) {
    if (!isReachableControl(w) || w == window) continue;
    const QString where = outOfReach(w, window);
    if (!where.isEmpty()) {
      QString label = drawnText(w);
      // An icon button or a combo box gives no drawn text, so its accessible name stands in to
      // identify it.
      if (label.isEmpty()) label = w->accessibleName();
      faults << QStringLiteral("out of reach: ") + reachPath(w) + QStringLiteral(" \"") + shortened(label) +
                    QStringLiteral("\" (") + where + QStringLiteral(")");
    }
  }
  return faults;
}

QStringList namesNotWhole(QWidget* root, const QStringList& names) {
  QStringList faults;
  for (QWidget* w : shownBelow(root)) {
    const QString shown = drawnText(w);
    if (shown.isEmpty()) continue;
    for (const QString& whole : names) {
      const QString name = whole.simplified();
      // A line edit's text() holds the whole name even when the screen shows part of it, so the
      // contains() test below would pass it unseen; it is judged by width instead.
      if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        checkFieldStart(edit, name, faults);
        continue;
      }
      if (shown.contains(name)) continue;
      checkPartOfName(w, shown, name, faults);
    }
  }
  return faults;
}

QStringList glyphsCut(QWidget* root) {
  QStringList faults;
  for (QWidget* w : shownBelow(root)) {
    if (auto* label = qobject_cast<QLabel*>(w)) checkLabelGlyphs(label, faults);
    if (auto* button = qobject_cast<QAbstractButton*>(w)) checkButtonGlyphs(button, faults);
  }
  return faults;
}

bool insideCard(const QWidget* w) {
  for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
    if (qobject_cast<const CardSection*>(p)) return true;
  }
  return false;
}

QStringList squeezedCards(QWidget* root) {
  QStringList faults;
  for (QWidget* w : shownBelow(root)) {
    if (auto* card = qobject_cast<CardSection*>(w)) {
      const int need = card->minimumSizeHint().width();
      if (card->width() + kReachSlack < need) {
        faults << reachFault("squeezed card", card,
                             QStringLiteral("%1 px for controls that need %2 px").arg(card->width()).arg(need));
      }
    }
    // A card's scrolling body narrower than its controls: they lie past its edge.
    auto* area = qobject_cast<QScrollArea*>(w);
    if (!area || !area->widget() || !insideCard(area)) continue;
    // The larger of the layout's need and a minimum set by hand. A widget without a layout may
    // hint -1, which the set minimum, 0 by default, replaces.
    const int need = area->widget()->minimumSizeHint().expandedTo(area->widget()->minimumSize()).width();
    const int room = area->viewport()->width();
    if (room + kReachSlack < need) {
      faults << reachFault("squeezed card", area,
                           QStringLiteral("%1 px for controls that need %2 px").arg(room).arg(need));
    }
  }
  return faults;
}

QStringList reachFaults(QWidget* window, const QStringList& names) {
  QStringList faults = controlsOutOfReach(window);
  faults << namesNotWhole(window, names) << glyphsCut(window) << squeezedCards(window);
  // Two names with the same first twelve letters can give the same line for one widget, since
  // lines such as "tooltip lacks the name" do not quote the name.
  faults.removeDuplicates();
  return faults;
}

PageWindow::PageWindow(QWidget* page, QSize size) : window_(std::make_unique<QWidget>()) {
  window_->setObjectName(QStringLiteral("pageWindow"));
  auto* row = new QHBoxLayout(window_.get());
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* rail = new QWidget(window_.get());
  rail->setObjectName(QStringLiteral("railStandIn"));
  rail->setFixedWidth(kRailAndDivider);
  row->addWidget(rail);
  // The page takes the width the fixed rail leaves: 655 of 900. Adding it to the layout makes it a
  // child of the window, which deletes it, so the page must come from new and not be deleted
  // elsewhere.
  row->addWidget(page, 1);
  window_->resize(size);
  window_->show();
}

// Defined here, where QWidget is a complete type; the header merely declares it, and unique_ptr
// needs the full type to delete.
PageWindow::~PageWindow() = default;

void PageWindow::resize(QSize size) { window_->resize(size); }

void savePictureIfAsked(QWidget* window, const QString& name) {
  const QString folder = qEnvironmentVariable("VELTRIX_SHOTS_DIR");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  window->grab().save(folder + u'/' + name + QStringLiteral(".png"));
}

QString nameOfLength(const QString& start, int length) {
  static const QStringList words = {QStringLiteral("Hill"),    QStringLiteral("Country"),  QStringLiteral("Ridge"),
                                    QStringLiteral("Meadows"), QStringLiteral("Crossing"), QStringLiteral("Lakeside")};
  // It ends as it starts, so that its end too tells it apart from another's.
  const QString end = u' ' + start.section(u' ', 0, 0);
  QString name = start;
  for (int i = 0; name.size() < length; ++i) name += u' ' + words[i % words.size()];
  // "Oak Park" at length 30 grows to 35 characters, is cut to 26, "Oak Park Hill Country Ridg",
  // and gets " Oak" back. `length` has to leave room for that ending.
  name.truncate(length - end.size());
  // A cut just after a word would put two blanks before the ending; simplified() would merge them
  // and the name would come out one short.
  if (name.endsWith(u' ')) name[name.size() - 1] = u'x';
  return name + end;
}

}  // namespace veltrix::test
