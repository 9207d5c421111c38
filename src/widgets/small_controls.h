#pragma once
// Small shared controls: a button with a counter, a text that changes colour
// under the mouse, a one-line text, a button and a check box that end in "…"
// where they have no room, a pulsing dot, and the named icon button.

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <functional>
#include <optional>

class QStyleOptionComboBox;
class QToolButton;
class QVariantAnimation;

namespace veltrix {

class CounterButton : public QPushButton {
  Q_OBJECT

 public:
  CounterButton(const QString& title, const QString& count, std::function<void()> onPressed, QWidget* parent = nullptr);
  QString countText() const;

 private:
  QLabel* count_;
};

class HoverText : public QWidget {
  Q_OBJECT

 public:
  explicit HoverText(const QString& text, QWidget* parent = nullptr);
  bool isHovered() const { return hovered_; }
  QColor currentColor() const;

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  QSize sizeHint() const override;

 private:
  QString text_;
  bool hovered_ = false;
};

// What the controls that cut a text with "…" share: the whole text, shown
// as it fits each time the control's size, font or style changes; screen
// readers read it whole (unless the control is named otherwise) and, while
// it is cut, the tooltip shows it.
template <class Base>
class FitsWholeText : public Base {
 public:
  using Base::Base;
  void setWholeText(const QString& text) {
    whole_ = text;
    showFitting();
    this->updateGeometry();
  }
  QString wholeText() const { return whole_; }

 protected:
  // Shows the whole text as it fits now, and tells it whole (tellWhole).
  virtual void showFitting() = 0;
  void tellWhole(bool cut) {
    if (this->accessibleName().isEmpty() || this->accessibleName() == namedWhole_) {
      this->setAccessibleName(whole_);
      namedWhole_ = whole_;
    }
    this->setToolTip(cut ? whole_ : QString());
  }
  void resizeEvent(QResizeEvent* event) override {
    Base::resizeEvent(event);
    showFitting();
  }
  void changeEvent(QEvent* event) override {
    Base::changeEvent(event);
    // A style sheet's padding reaches the contents rectangle after its font
    // does, without a resize: the text is fitted again to the room it has.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ContentsRectChange) {
      showFitting();
    }
  }

  QString whole_;

 private:
  // The accessible name it gave itself, which follows the text.
  QString namedWhole_;
};

// One line that ends in "…" where it is narrower than its text, and needs no
// width of its own: a text of the service's, however long, never holds a
// page or the window wider. text() is what shows, wholeText() the whole of it.
// The text fits the room inside the style sheet's border and padding (a
// chip's) and any indent, which its size hints count too.
class ElidingLabel : public FitsWholeText<QLabel> {
  Q_OBJECT

 public:
  explicit ElidingLabel(const QString& text, QWidget* parent = nullptr);
  // Up to that many lines, broken between words, the last one cut (one at first).
  void setMaximumLines(int lines);
  // Never narrower than a text of that many letters (a short one whole), for
  // a text that must not vanish beside a longer one (a chip's role).
  void keepLetters(int letters);
  // As wide as the whole text: what is cut now is not what it asks for.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void showFitting() override;

 private:
  // The width the text is drawn in: inside the margins, border and padding.
  int textRoom() const;
  // The width of the margins, border, padding and indent around the text.
  int widthAround() const;

  int lines_ = 1;
  int lettersKept_ = 0;
};

// A button whose one line ends in "…" where it is narrower than its text,
// as ElidingLabel does: a name of the service's on a button (a link to the
// record) never holds a page or the window wider. A "&" in the text shows
// as itself, not as a shortcut's mark.
class ElidingButton : public FitsWholeText<QPushButton> {
  Q_OBJECT

 public:
  explicit ElidingButton(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void showFitting() override;

 private:
  // The button's size around a text of that width.
  QSize sizeAround(int textWidth) const;
};

// A check box whose name ends in "…" where it is narrower than the name, as
// ElidingLabel does: a name of the service's beside a box (a division's)
// never holds a card or the page wider. It asks room for the box and a few
// letters at least.
class ElidingCheckBox : public FitsWholeText<QCheckBox> {
  Q_OBJECT

 public:
  explicit ElidingCheckBox(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void showFitting() override;

 private:
  // The box's size around a name of that width.
  QSize sizeAround(int textWidth) const;
};

// A drop-down whose shown choice ends in "…" where it is narrower than the
// text, and that needs no more width than a few letters, as ElidingLabel
// does: names of the service's among its choices never hold a page or the
// window wider. While cut, its tooltip shows the whole choice; screen readers
// read it whole as the box's value.
class ElidingComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit ElidingComboBox(QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The choice as it fits the box's field.
  QString fittingText(const QStyleOptionComboBox& option) const;
  void showWholeWhenCut();
};

// A circular progress indicator: spinning while indeterminate, else an arc
// for the value 0..1.
class ProgressSpinner : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressSpinner(int size = 24, int stroke = 3, QWidget* parent = nullptr);
  // Nothing: indeterminate.
  void setValue(std::optional<double> value);
  std::optional<double> value() const { return value_; }
  void setColor(const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int stroke_;
  std::optional<double> value_;
  QColor color_;
  int angle_ = 0;
  QVariantAnimation* spin_;
};

// A button whose label is led by a spinner while busy and followed by an
// icon while not.
class BusyButton : public QPushButton {
  Q_OBJECT

 public:
  BusyButton(const QString& text, const QIcon& trailingIcon = {}, int spinnerSize = 24, QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool isBusy() const { return busy_; }
  void setLabel(const QString& text);
  QString label() const;
  // As wide as this where there is room, else no wider than its content
  // (a fixed minimum would hold a narrowing window wide); never wider.
  void setPreferredWidth(int width);
  // Wide enough for the label, the spinner and the icon it holds.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  QSize contentSize() const;

  bool busy_ = false;
  int preferredWidth_ = 0;
  ProgressSpinner* spinner_;
  QLabel* label_;
  QLabel* trailing_;
};

// An orange dot with a ring that widens and fades every 2 s.
class PulsingRing : public QWidget {
  Q_OBJECT

 public:
  explicit PulsingRing(int size = 22, QWidget* parent = nullptr);
  // The animation's value, 0.1 .. 1.0.
  double value() const { return value_; }
  // The ring at a value: its diameter and alpha.
  static double ringDiameter(double value, int size) { return (value + 0.4) * size; }
  static int ringAlpha(double value) { return static_cast<int>((1.0 - value) * 255); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int size_;
  double value_ = 0.1;
  QVariantAnimation* animation_;
};

// An icon button whose frame shows only under the mouse, saying what it does
// by one name: its tooltip, and what screen readers read.
QToolButton* namedToolButton(const QString& name, QWidget* parent);

}  // namespace veltrix
