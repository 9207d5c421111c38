/*
 * Shows the controller's addresses as chips in a wrapping layout, with a line edit as the last
 * item. Typing and Enter go to the controller, and a chip's button asks it to remove an address.
 * The controller answers with valueChanged, which showValue copies into the line edit, or with an
 * address notification, upon which rebuildChips replaces the chips. The widgets only mirror the
 * controller, so changes must go through it.
 */
#include "modules/common/email_text_field.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QToolButton>

#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kGap = 4;
// Pixels allowed per character when showValue sizes the typing area, not measured from the font.
// Two characters give 28 and are raised to the minimum of 40; three give 42.
constexpr int kCharWidth = 14;
constexpr int kMinTypingWidth = 40;

// Lays its items out left to right, wrapping to a new line when full; items
// of a line are centred vertically.
class WrapLayout : public QLayout {
 public:
  explicit WrapLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }
  // QLayout leaves its items to the subclass. Only the layout items are deleted here; the widgets
  // belong to their parent widget.
  ~WrapLayout() override {
    while (QLayoutItem* item = takeAt(0)) delete item;
  }
  void addItem(QLayoutItem* item) override { items_.append(item); }
  int count() const override { return static_cast<int>(items_.size()); }
  // Qt walks a layout until it gets a null item, so an index past the end must return nullptr, as
  // value does here.
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
  }
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // A dry run of place: it computes the wrapped height without moving an item.
  int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
  void setGeometry(const QRect& rect) override {
    QLayout::setGeometry(rect);
    place(rect, true);
  }
  QSize sizeHint() const override { return minimumSize(); }
  // The widest item, and at least one line as high as its items ask: an
  // empty field keeps the typing area's whole height.
  QSize minimumSize() const override {
    QSize size;
    for (const QLayoutItem* item : items_) {
      size = size.expandedTo(QSize(item->minimumSize().width(), item->sizeHint().height()));
    }
    return size;
  }

 private:
  // Fills lines from the left and returns the height used, 0 without items. With apply false only
  // the sizes are added up, so heightForWidth and setGeometry wrap by the same rule.
  int place(const QRect& rect, bool apply) const {
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    QList<QLayoutItem*> line;
    const auto finishLine = [&] {
      if (apply) {
        for (QLayoutItem* item : line) {
          const QSize hint = item->sizeHint();
          const QRect g = item->geometry();
          item->setGeometry(QRect(QPoint(g.x(), y + (lineHeight - hint.height()) / 2), hint));
        }
      }
      line.clear();
    };
    for (QLayoutItem* item : items_) {
      const QSize hint = item->sizeHint();
      // QRect::right is one less than the true edge, hence the + 1. In a width of 100, an item of
      // 60 leaves x at 64: one of 36 still fits, one of 40 wraps. The second condition keeps an
      // item wider than the whole rect on its own line instead of wrapping before it.
      if (x + hint.width() > rect.right() + 1 && x > rect.x()) {
        // Must run before y and lineHeight change, since it reads both by reference.
        finishLine();
        x = rect.x();
        y += lineHeight + kGap;
        lineHeight = 0;
      }
      if (apply) item->setGeometry(QRect(QPoint(x, y), hint));
      line.append(item);
      x += hint.width() + kGap;
      lineHeight = std::max(lineHeight, hint.height());
    }
    finishLine();
    return y + lineHeight - rect.y();
  }
  QList<QLayoutItem*> items_;
};

}  // namespace

EmailTextField::EmailTextField(EmailTextEditingController& controller, EmailTextEditingController::Validator validator,
                               bool editable, QWidget* parent)
    : QWidget(parent), controller_(controller), editable_(editable) {
  setObjectName(QStringLiteral("emailTextField"));
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleState(this, "editable", editable);
  controller_.setValidator(std::move(validator));
  chipBox_ = this;
  new WrapLayout(this);
  edit_ = new QLineEdit(this);
  edit_->setObjectName(QStringLiteral("emailTypingArea"));
  edit_->setAccessibleName(QStringLiteral("Note Email Recipients"));
  edit_->setFrame(false);
  edit_->setReadOnly(!editable);
  // textEdited is emitted for user input only, so the setText in showValue does not come back here
  // as typing.
  connect(edit_, &QLineEdit::textEdited, this,
          [this](const QString& text) { controller_.setValue(text, edit_->cursorPosition()); });
  connect(edit_, &QLineEdit::returnPressed, this, [this] {
    controller_.submit();
    edit_->setFocus();
  });
  connect(&controller_, &EmailTextEditingController::valueChanged, this, [this] { showValue(); });
  addressesWatch_ = controller_.addresses().addListener([this] { rebuildChips(); });
  // Draws what the controller already holds; the connections above only report later changes. The
  // layout and edit_ must exist by now, as rebuildChips moves edit_ within the layout.
  rebuildChips();
  showValue();
}

void EmailTextField::showValue() {
  // setText puts the cursor at the end and clears the undo history, so it is skipped for an equal
  // text, and the cursor is set after it.
  if (edit_->text() != controller_.text()) edit_->setText(controller_.text());
  edit_->setCursorPosition(controller_.cursor());
  const int screenWidth = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size().width() : 1000;
  // Ten characters give a width of 140. The inner max keeps the upper bound from falling below the
  // lower one, which std::clamp does not allow.
  edit_->setFixedWidth(std::clamp(static_cast<int>(controller_.text().size()) * kCharWidth, kMinTypingWidth,
                                  std::max(kMinTypingWidth, screenWidth)));
}

void EmailTextField::rebuildChips() {
  QWidget* focus = QApplication::focusWidget();
  // Asked before the old chips are hidden, because hiding a focused widget moves the focus away.
  const bool chipHadFocus =
      focus && std::any_of(chips_.begin(), chips_.end(), [focus](QWidget* chip) { return chip->isAncestorOf(focus); });
  for (QWidget* chip : std::as_const(chips_)) {
    chip->hide();
    // Deleted later, not at once: a click on a chip's remove button leads here while that button
    // is still emitting its signal.
    chip->deleteLater();
  }
  chips_.clear();
  auto* flow = layout();
  // Taken out here and added again after the new chips, so that the typing area stays the last
  // item.
  flow->removeWidget(edit_);
  const ThemeData& theme = GlobalTheme::theme();
  for (const QString& address : controller_.addresses().value()) {
    auto* chip = new QWidget(this);
    chip->setObjectName(QStringLiteral("emailChip"));
    chip->setAttribute(Qt::WA_StyledBackground, true);
    auto* row = new QHBoxLayout(chip);
    row->setContentsMargins(8, 2, 4, 2);
    row->setSpacing(2);
    auto* label = new QLabel(address, chip);
    label->setObjectName(QStringLiteral("emailChipLabel"));
    row->addWidget(label);
    if (editable_) {
      auto* remove = namedToolButton(QStringLiteral("Remove %1").arg(address), chip);
      remove->setObjectName(QStringLiteral("emailChipDelete"));
      remove->setIcon(glyphIcon(glyphs::close, theme.iconColor, 14));
      // chipDeleteButton finds the button by this property.
      remove->setProperty("address", address);
      // The address is captured by value, so it does not depend on the set that removeEmail is
      // about to change.
      connect(remove, &QToolButton::clicked, this, [this, address] { controller_.removeEmail(address); });
      row->addWidget(remove);
    }
    flow->addWidget(chip);
    chips_.append(chip);
  }
  flow->addWidget(edit_);
  flow->invalidate();
  updateGeometry();
  orderTabs();
  // A chip removed from the keyboard leaves the keys in the typing area.
  if (chipHadFocus) placeFocus(edit_);
}

void EmailTextField::orderTabs() {
  // New chips would join the window's Tab chain at its end: their remove
  // buttons go just before the field, in the order the chips stand, so Tab
  // reaches them and then the typing area.
  const auto isRemove = [](const QWidget* widget) { return widget->objectName() == QLatin1String("emailChipDelete"); };
  // Past the remove buttons already there (the old chips', going away).
  QWidget* previous = previousInFocusChain();
  while (previous != this && isRemove(previous)) previous = previous->previousInFocusChain();
  // The focus chain is a ring: arriving back at the field means there is no other widget to place
  // the buttons after.
  if (previous == this) return;
  for (QWidget* chip : std::as_const(chips_)) {
    for (auto* remove : chip->findChildren<QToolButton*>()) {
      // Each button follows the one before it: chips A and B give previous, A's button, B's
      // button. Chips of a read-only field have no button, so nothing moves.
      setTabOrder(previous, remove);
      previous = remove;
    }
  }
}

QStringList EmailTextField::chipTexts() const {
  QStringList out;
  for (QWidget* chip : chips_) {
    if (auto* label = chip->findChild<QLabel*>(QStringLiteral("emailChipLabel"))) out.append(label->text());
  }
  return out;
}

// Finds nothing in a read-only field, whose chips are built without buttons.
QWidget* EmailTextField::chipDeleteButton(const QString& address) const {
  for (QWidget* chip : chips_) {
    for (auto* button : chip->findChildren<QToolButton*>()) {
      if (button->property("address").toString() == address) return button;
    }
  }
  return nullptr;
}

// A press that no child takes, such as one on a chip's label or the empty space, puts the keys in
// the typing area. The base call then ignores the event, which passes it on to the parent.
void EmailTextField::mousePressEvent(QMouseEvent* event) {
  edit_->setFocus();
  QWidget::mousePressEvent(event);
}

}  // namespace veltrix
