/*
 * Paints a two-part chip that opens a popover of radio buttons when clicked, and hands the picked
 * method to the controller. The chip holds the controller weakly, so whatever uses it locks it
 * first. The popover's body is built before the popover, whose size depends on it, so both share a
 * pointer slot that is filled afterwards and read by the radio handlers to close the popover. The
 * row widget sets the chip and its change mark in a label column beside the fields, and resizes
 * that column with the row.
 */
#include "modules/lot_detail/identifier_item.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QRadioButton>
#include <QVBoxLayout>

#include "modules/lot_detail/lot_detail_controller.h"
#include "widgets/colors.h"
#include "widgets/detail_row.h"
#include "widgets/keyboard.h"
#include "widgets/popover.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

// sizeHint and paintEvent both measure the label with kPadH, so the padding must stay the same in
// the two or the text no longer fits its part.
constexpr int kPadH = 8;
constexpr int kPadV = 2;
constexpr int kRadius = 4;
constexpr int kLabelTop = 6;
constexpr int kMarkGap = 4;
constexpr int kDarkAlpha = 100;

// The look the application shows, which the program sets from the user's choice.
bool lightMode() { return GlobalTheme::lightSlotsSelected(); }

const QString kIdText = QStringLiteral("ID");

// The text is read with fromLatin1, so it has to stay within Latin-1.
struct MethodChoice {
  IdentifierMethod method;
  const char* text;
};
// Always in this order, whatever the current method.
constexpr MethodChoice kChoices[] = {
    {IdentifierMethod::address, "Address"},
    {IdentifierMethod::lotBlock, "Lot/Block"},
    {IdentifierMethod::manual, "Manual"},
};

// The chooser's keys: the arrows move between the methods without choosing
// (a choice closes the chooser), Return and Enter choose as Space does.
class ChoiceKeys : public QObject {
 public:
  // The group is the filter's parent, so the filter is deleted with it and group_ stays valid for
  // the filter's life.
  explicit ChoiceKeys(QButtonGroup* group) : QObject(group), group_(group) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    const QList<QAbstractButton*> buttons = group_->buttons();
    // The cast only gives indexOf a pointer to compare. An object outside the group yields -1 and
    // its event passes on untouched.
    const auto at = buttons.indexOf(static_cast<QAbstractButton*>(watched));
    if (at < 0) return false;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // click() emits clicked even on the radio button that is already checked, so Return on the
      // current method still reaches the handler that closes the chooser.
      buttons[at]->click();
      return true;
    }
    const int step = key == Qt::Key_Down || key == Qt::Key_Right ? 1
                     : key == Qt::Key_Up || key == Qt::Key_Left  ? -1
                                                                 : 0;
    if (step == 0) return false;
    const auto count = buttons.size();
    // Adding count before the remainder keeps the index from going negative. With three methods,
    // Up on the first gives (0 - 1 + 3) % 3 = 2, the last, and Down on the last gives (2 + 1 + 3)
    // % 3 = 0.
    buttons[(at + step + count) % count]->setFocus(Qt::TabFocusReason);
    // Returning true keeps the key from the radio button, whose own arrow handling would check the
    // neighbour.
    return true;
  }

 private:
  QButtonGroup* group_;
};

}  // namespace

IdentifierButton::IdentifierButton(const QString& label, std::shared_ptr<LotDetailController> controller,
                                   QWidget* parent)
    : QPushButton(parent), label_(label), controller_(controller) {
  setObjectName(QStringLiteral("identifierTypeButton"));
  setFlat(true);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(label + QStringLiteral(" identifier, change identifier type"));
  setToolTip(QStringLiteral("Set identifier type"));
  connect(this, &QPushButton::clicked, this, [this] { doPopover(); });
}

// Each text has kPadH on both of its sides, hence four paddings, and the extra 2 leaves a pixel at
// each edge. The height adds kPadV above and below in the same way.
QSize IdentifierButton::sizeHint() const {
  const QFontMetrics metrics(font());
  return {metrics.horizontalAdvance(label_) + metrics.horizontalAdvance(kIdText) + 4 * kPadH + 2,
          metrics.height() + 2 * kPadV + 2};
}

// Replaces the push button's own painting completely, so the border, fill, texts and focus ring
// all have to be drawn here.
void IdentifierButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeData& theme = GlobalTheme::theme();
  const bool light = lightMode();
  const QColor dark = withAlpha(theme.primaryColorDark, kDarkAlpha);
  const QFontMetrics metrics(font());
  const int leftWidth = metrics.horizontalAdvance(label_) + 2 * kPadH;
  // The half-pixel inset centres the 1-pixel pen on whole pixels, which keeps the straight edges
  // sharp under antialiasing.
  const QRectF whole = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QRectF left(whole.left(), whole.top(), leftWidth, whole.height());
  // The left part is as wide as its label needs, and the right part takes whatever remains when
  // the button is wider than its size hint.
  const QRectF right(left.right(), whole.top(), whole.right() - left.right(), whole.height());
  // Left part: rounded on the left only.
  QPainterPath leftPath;
  leftPath.addRoundedRect(left, kRadius, kRadius);
  QPainterPath squareRight;
  // Uniting the rounded rectangle with a plain one over its right half squares the two right
  // corners, so the parts meet without a notch. The right part does the same with its left half.
  squareRight.addRect(left.adjusted(left.width() / 2, 0, 0, 0));
  leftPath = leftPath.united(squareRight);
  p.setPen(QPen(light ? GlobalTheme::identifierBorderColor : dark, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPath(leftPath);
  QPainterPath rightPath;
  rightPath.addRoundedRect(right, kRadius, kRadius);
  QPainterPath squareLeft;
  squareLeft.addRect(right.adjusted(0, 0, -right.width() / 2, 0));
  rightPath = rightPath.united(squareLeft);
  const QColor fill = light ? GlobalTheme::identifierFillColor : dark;
  p.setPen(QPen(fill, 1));
  p.setBrush(fill);
  p.drawPath(rightPath);
  p.setPen(theme.bodyTextColor);
  p.drawText(left, Qt::AlignCenter, label_);
  p.setPen(light ? GlobalTheme::identifierTextColor : theme.bodyTextColor);
  p.drawText(right, Qt::AlignCenter, kIdText);
  if (hasFocus()) paintFocusRing(p, QRectF(whole).adjusted(1, 1, -1, -1), kRadius);
}

// The popover does not exist yet when this runs, so the handlers keep the reference and read the
// pointer only at the click. The caller must keep that pointer alive as long as the body's radio
// buttons can be clicked.
QWidget* IdentifierButton::buildPopoverBody(Popover*& popover) {
  auto* body = new QFrame;
  body->setObjectName(QStringLiteral("identifierChooser"));
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* title = new QLabel(QStringLiteral("Set identifier type"), body);
  QFont titleFont = title->font();
  titleFont.setPixelSize(16);
  title->setFont(titleFont);
  title->setContentsMargins(8, 8, 8, 8);
  column->addWidget(title);
  auto* line = new QFrame(body);
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  line->setObjectName(QStringLiteral("cardDivider"));
  column->addWidget(line);
  const auto controller = controller_.lock();
  const std::optional<IdentifierMethod> current = controller ? controller->identifierMethod.get() : std::nullopt;
  auto* group = new QButtonGroup(body);
  auto* keys = new ChoiceKeys(group);
  for (const MethodChoice& choice : kChoices) {
    auto* radio = new QRadioButton(QString::fromLatin1(choice.text), body);
    radio->setAccessibleName(QString::fromLatin1(choice.text));
    radio->setContentsMargins(8, 4, 8, 4);
    // An empty optional equals no method, so nothing is checked when the controller is gone or has
    // no method. The same holds for a method that is not among the choices.
    radio->setChecked(current == choice.method);
    radio->installEventFilter(keys);
    group->addButton(radio);
    column->addWidget(radio);
    const IdentifierMethod method = choice.method;
    // Acts on a press, so choosing the checked method closes the chooser too.
    connect(radio, &QRadioButton::clicked, body, [this, method, &popover] {
      const auto c = controller_.lock();
      // Without a loaded lot the choice does nothing and the chooser stays.
      if (!c || !c->jobSite.get()) return;
      c->onIdentifierMethodChanged(method);
      if (popover) popover->close();
    });
  }
  return body;
}

Popover* IdentifierButton::doPopover() {
  QWidget* host = window();
  // The chooser's width follows the text scale (the font's size against the default).
  const double scale = double(QFontInfo(font()).pixelSize()) / double(QFontInfo(QApplication::font()).pixelSize());
  // A chip font of 20 pixels against a default of 16 gives a scale of 1.25 and a width of 225. A
  // scale that is not positive falls back to 1, so the chooser cannot end up without width.
  const int width = int(kChooserWidth * (scale > 0 ? scale : 1.0));
  auto holder = std::make_shared<Popover*>(nullptr);
  QWidget* body = buildPopoverBody(*holder);
  // The popover is placed in the window's coordinates, so the chip's origin is mapped to the
  // window first.
  const QRect anchor(mapTo(host, QPoint(0, 0)), size());
  auto* popover = new Popover(host, body, anchor, QSize(width, body->sizeHint().height() + 2));
  *holder = popover;
  // The keyboard starts on the method in use.
  for (auto* radio : body->findChildren<QRadioButton*>()) {
    if (radio->isChecked()) radio->setFocus(Qt::PopupFocusReason);
  }
  // The body's handlers refer to the holder; it lives as long as the popover.
  connect(popover, &QObject::destroyed, [holder] {});
  return popover;
}

IdentifierItem::IdentifierItem(const QString& label, QWidget* child, bool isChanged,
                               std::shared_ptr<LotDetailController> controller, QWidget* parent)
    : QWidget(parent) {
  setObjectName(label);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  labelColumn_ = new QWidget(this);
  auto* labelRow = new QHBoxLayout(labelColumn_);
  labelRow->setContentsMargins(0, kLabelTop, 0, 0);
  labelRow->setSpacing(kMarkGap);
  button_ = new IdentifierButton(label, std::move(controller), labelColumn_);
  labelRow->addWidget(button_, 0, Qt::AlignTop);
  auto* mark = new QLabel(QStringLiteral("*"), labelColumn_);
  mark->setObjectName(QStringLiteral("changeMark"));
  mark->setAccessibleName(QStringLiteral("changed"));
  labelRow->addWidget(mark, 0, Qt::AlignTop);
  labelRow->addStretch(1);
  mark_ = mark;
  // mark_ must be set and have its parent by now: setChanged dereferences it, and showing a label
  // without a parent would open it as a window.
  setChanged(isChanged);
  row->addWidget(labelColumn_, 0, Qt::AlignTop);
  // The stretch of 1 gives the fields all the width that the fixed label column leaves.
  row->addWidget(child, 1, Qt::AlignTop);
  // The fields were made first; the chooser drawn left of them comes first.
  chainTabStops({labelColumn_, child});
}

// Asks isHidden, not isVisible, because isVisible is also false while the row or its window has
// not been shown yet.
bool IdentifierItem::isChangedShown() const { return !mark_->isHidden(); }
void IdentifierItem::setChanged(bool changed) { mark_->setVisible(changed); }
int IdentifierItem::labelWidth() const { return labelColumn_->width(); }

void IdentifierItem::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  labelColumn_->setFixedWidth(DetailItem::labelWidthFor(width(), 150));
}

}  // namespace veltrix
