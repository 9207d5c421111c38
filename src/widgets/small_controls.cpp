#include "widgets/small_controls.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QTextLayout>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "widgets/colors.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
// The text cut with "…" at its end to fit the room. Cut right-to-left text
// (a joiner kept beside the "…") can be wider than the room it was cut for:
// it is cut shorter until it fits.
QString fittedText(const QFont& font, const QString& text, int room) {
  const QFontMetrics metrics(font);
  const QFontMetricsF exact(font);
  const auto width = [&](const QString& shown) { return static_cast<int>(std::ceil(exact.horizontalAdvance(shown))); };
  int target = std::max(0, room);
  QString shown = metrics.elidedText(text, Qt::ElideRight, target);
  while (shown != text && target > 0 && width(shown) > room) {
    target -= std::max(1, width(shown) - room);
    shown = metrics.elidedText(text, Qt::ElideRight, std::max(0, target));
  }
  return shown;
}
}  // namespace

CounterButton::CounterButton(const QString& title, const QString& count, std::function<void()> onPressed,
                             QWidget* parent)
    : QPushButton(parent) {
  setObjectName(QStringLiteral("counterButton"));
  setMinimumHeight(38);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, 0, 0);
  row->setSpacing(8);
  auto* titleLabel = new QLabel(title, this);
  titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(titleLabel, 1);
  count_ = new QLabel(count, this);
  count_->setObjectName(QStringLiteral("counterCount"));
  count_->setAlignment(Qt::AlignCenter);
  count_->setFixedHeight(38);
  count_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(count_);
  if (onPressed) connect(this, &QPushButton::clicked, this, [fn = std::move(onPressed)] { fn(); });
}

QString CounterButton::countText() const { return count_->text(); }

HoverText::HoverText(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  QFont bold = font();
  bold.setBold(true);
  setFont(bold);
}

QColor HoverText::currentColor() const {
  const ThemeData& theme = GlobalTheme::theme();
  if (theme.isLight()) return hovered_ ? QColor::fromRgba(0xFF8995B2) : theme.primaryColor;
  return hovered_ ? material::white() : QColor::fromRgba(0xFFBAE0FF);
}

void HoverText::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void HoverText::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void HoverText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(currentColor());
  const QString shown = fontMetrics().elidedText(text_, Qt::ElideRight, width());
  painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

QSize HoverText::sizeHint() const { return {fontMetrics().horizontalAdvance(text_) + 2, fontMetrics().height() + 2}; }

ProgressSpinner::ProgressSpinner(int size, int stroke, QWidget* parent)
    : QWidget(parent), stroke_(stroke), color_(GlobalTheme::theme().primaryColor), spin_(new QVariantAnimation(this)) {
  setFixedSize(size, size);
  spin_->setStartValue(0);
  spin_->setEndValue(360);
  spin_->setDuration(1200);
  spin_->setLoopCount(-1);
  connect(spin_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    angle_ = value.toInt();
    update();
  });
  spin_->start();
}

void ProgressSpinner::setValue(std::optional<double> value) {
  value_ = value;
  if (value_) {
    spin_->stop();
  } else if (spin_->state() != QAbstractAnimation::Running) {
    spin_->start();
  }
  update();
}

void ProgressSpinner::setColor(const QColor& color) {
  color_ = color;
  update();
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(stroke_ / 2.0, stroke_ / 2.0, -stroke_ / 2.0, -stroke_ / 2.0);
  painter.setPen(QPen(color_, stroke_, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arcs in sixteenths of a degree, anticlockwise from three o'clock.
  if (value_) {
    painter.drawArc(box, 90 * 16, -static_cast<int>(std::clamp(*value_, 0.0, 1.0) * 360 * 16));
  } else {
    painter.drawArc(box, (90 - angle_) * 16, -270 * 16);
  }
}

BusyButton::BusyButton(const QString& text, const QIcon& trailingIcon, int spinnerSize, QWidget* parent)
    : QPushButton(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(8);
  row->addStretch(1);
  spinner_ = new ProgressSpinner(spinnerSize, 3, this);
  spinner_->setAttribute(Qt::WA_TransparentForMouseEvents);
  spinner_->hide();
  row->addWidget(spinner_);
  label_ = new QLabel(text, this);
  label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(label_);
  trailing_ = new QLabel(this);
  trailing_->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (!trailingIcon.isNull()) trailing_->setPixmap(trailingIcon.pixmap(18, 18));
  trailing_->setVisible(!trailingIcon.isNull());
  row->addWidget(trailing_);
  row->addStretch(1);
  setAccessibleName(text);
}

void BusyButton::setBusy(bool busy) {
  busy_ = busy;
  spinner_->setVisible(busy);
  trailing_->setVisible(!busy && trailing_->pixmap().isNull() == false);
  updateGeometry();
}

void BusyButton::setLabel(const QString& text) {
  label_->setText(text);
  setAccessibleName(text);
  updateGeometry();
}

// The label is a child, not the button's text, which the button's own hint
// measures: without this the button would clip it.
QSize BusyButton::contentSize() const { return QPushButton::sizeHint().expandedTo(layout()->sizeHint()); }

QSize BusyButton::sizeHint() const { return contentSize().expandedTo(QSize(preferredWidth_, 0)); }

void BusyButton::setPreferredWidth(int width) {
  preferredWidth_ = width;
  // Shrinks to its content but never grows past the width: its own row
  // of label and spinner would otherwise claim a bar's free room.
  setSizePolicy(QSizePolicy::Maximum, sizePolicy().verticalPolicy());
  updateGeometry();
}

QSize BusyButton::minimumSizeHint() const { return contentSize().expandedTo(layout()->minimumSize()); }

QString BusyButton::label() const { return label_->text(); }

PulsingRing::PulsingRing(int size, QWidget* parent)
    : QWidget(parent), size_(size), animation_(new QVariantAnimation(this)) {
  setFixedSize(static_cast<int>(size * 1.4) + 4, static_cast<int>(size * 1.4) + 4);
  animation_->setStartValue(0.1);
  animation_->setEndValue(1.0);
  animation_->setDuration(2000);
  animation_->setEasingCurve(QEasingCurve::OutCubic);
  animation_->setLoopCount(-1);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    value_ = value.toDouble();
    update();
  });
  animation_->start();
}

void PulsingRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPointF centre = rect().center() + QPointF(0.5, 0.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(material::orange());
  painter.drawEllipse(centre, 5.5, 5.5);
  const double radius = ringDiameter(value_, size_) / 2;
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(withAlpha(material::orange(), ringAlpha(value_)), 2));
  painter.drawEllipse(centre, radius, radius);
}

ElidingLabel::ElidingLabel(const QString& text, QWidget* parent) : FitsWholeText<QLabel>(parent) {
  whole_ = text;
  // The text starts where the padding ends: a framed label (a chip) would
  // indent it by half an "x" more, off its centre.
  setIndent(0);
  showFitting();
}

namespace {
// The width a style's frame rectangle gives up around its contents: the
// style sheet's border and padding, which a label has in its contents
// rectangle only once polished.
constexpr int kProbeWidth = 1000;
}  // namespace

int ElidingLabel::widthAround() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  option.rect = QRect(0, 0, kProbeWidth, std::max(1, height()));
  const int frame = kProbeWidth - style()->subElementRect(QStyle::SE_ShapedFrameContents, &option, this).width();
  const QMargins around = contentsMargins();
  // A label indents a text it aligns to one side; a framed one by half an
  // "x" unless told otherwise.
  int indented = indent();
  if (indented < 0) indented = frameWidth() > 0 ? fontMetrics().horizontalAdvance(u'x') / 2 - margin() : 0;
  if (alignment() & Qt::AlignHCenter) indented = 0;
  return std::max(frame, around.left() + around.right()) + 2 * margin() + std::max(0, indented);
}

int ElidingLabel::textRoom() const { return std::max(0, width() - widthAround()); }

QSize ElidingLabel::sizeHint() const {
  ensurePolished();
  // Rounded up: the elision measures the text to the fraction of a pixel.
  const int text = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(whole_)));
  return {text + widthAround(), QLabel::sizeHint().height()};
}

// No width of its own, unless told to keep some letters: then room for a
// short text whole and that many letters of a long one.
QSize ElidingLabel::minimumSizeHint() const {
  const int height = QLabel::minimumSizeHint().height();
  if (lettersKept_ <= 0) return {0, height};
  ensurePolished();
  const int letters = fontMetrics().horizontalAdvance(QString(lettersKept_, u'x') + QStringLiteral("…"));
  const int text = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(whole_)));
  return {std::min(text, letters) + widthAround(), height};
}

void ElidingLabel::keepLetters(int letters) {
  lettersKept_ = std::max(0, letters);
  updateGeometry();
}

void ElidingLabel::setMaximumLines(int lines) {
  lines_ = std::max(1, lines);
  showFitting();
  updateGeometry();
}

void ElidingLabel::showFitting() {
  const int room = textRoom();
  // The lines before the last, broken between words as wrapping does.
  QStringList lines;
  qsizetype rest = 0;
  if (lines_ > 1) {
    QTextLayout layout(whole_, font());
    layout.beginLayout();
    while (lines.size() < lines_ - 1 && rest < whole_.size()) {
      QTextLine line = layout.createLine();
      if (!line.isValid()) break;
      line.setLineWidth(room);
      lines << whole_.mid(line.textStart(), line.textLength()).trimmed();
      rest = line.textStart() + line.textLength();
    }
    layout.endLayout();
  }
  const QString last = whole_.mid(rest);
  const QString lastShown = fittedText(font(), last, room);
  if (!last.isEmpty() || lines.isEmpty()) lines << lastShown;
  setText(lines.join(QLatin1Char('\n')));
  tellWhole(lastShown != last);
}

namespace {
// The text as a button draws it: a lone "&" would mark a shortcut.
QString shownAsIs(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }
}  // namespace

ElidingButton::ElidingButton(const QString& text, QWidget* parent) : FitsWholeText<QPushButton>(parent) {
  whole_ = text;
  // It gives up width like a label, down to nothing, rather than holding its text's.
  setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
  showFitting();
}

QSize ElidingButton::sizeAround(int textWidth) const {
  QStyleOptionButton option;
  initStyleOption(&option);
  int width = textWidth;
  int height = fontMetrics().height();
  if (!icon().isNull()) {
    width += iconSize().width() + 4;
    height = std::max(height, iconSize().height());
  }
  return style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(width, height), this);
}

QSize ElidingButton::sizeHint() const {
  return sizeAround(static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(whole_))));
}

QSize ElidingButton::minimumSizeHint() const { return sizeAround(0); }

void ElidingButton::showFitting() {
  QStyleOptionButton option;
  initStyleOption(&option);
  int room = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this).width();
  if (!icon().isNull()) room -= iconSize().width() + 4;
  const QString shown = fittedText(font(), whole_, room);
  setText(shownAsIs(shown));
  tellWhole(shown != whole_);
}

ElidingCheckBox::ElidingCheckBox(const QString& text, QWidget* parent) : FitsWholeText<QCheckBox>(parent) {
  whole_ = text;
  // It gives up width like a label, down to a few letters, rather than holding its name's.
  setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
  showFitting();
}

QSize ElidingCheckBox::sizeAround(int textWidth) const {
  QStyleOptionButton option;
  initStyleOption(&option);
  return style()->sizeFromContents(QStyle::CT_CheckBox, &option, QSize(textWidth, fontMetrics().height()), this);
}

QSize ElidingCheckBox::sizeHint() const {
  ensurePolished();
  return sizeAround(static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(whole_))));
}

QSize ElidingCheckBox::minimumSizeHint() const {
  ensurePolished();
  const QFontMetrics metrics = fontMetrics();
  return sizeAround(std::min(metrics.horizontalAdvance(whole_), metrics.horizontalAdvance(QStringLiteral("xxx…"))));
}

void ElidingCheckBox::showFitting() {
  QStyleOptionButton option;
  initStyleOption(&option);
  const int room = style()->subElementRect(QStyle::SE_CheckBoxContents, &option, this).width();
  const QString shown = fittedText(font(), whole_, room);
  setText(shownAsIs(shown));
  tellWhole(shown != whole_);
}

namespace {
// The few letters a drop-down of names asks room for, at least.
constexpr int kComboLetters = 8;
}  // namespace

ElidingComboBox::ElidingComboBox(QWidget* parent) : QComboBox(parent) {
  // As wide as its longest choice where there is room, else as narrow as its letters.
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
  connect(this, &QComboBox::currentTextChanged, this, [this] { showWholeWhenCut(); });
}

QSize ElidingComboBox::minimumSizeHint() const {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QSize letters(fontMetrics().horizontalAdvance(QLatin1Char('x')) * kComboLetters, fontMetrics().height());
  return style()->sizeFromContents(QStyle::CT_ComboBox, &option, letters, this);
}

QString ElidingComboBox::fittingText(const QStyleOptionComboBox& option) const {
  int room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width();
  if (!option.currentIcon.isNull()) room -= option.iconSize.width() + 4;
  return fittedText(font(), option.currentText, room);
}

// As QComboBox draws itself, with the choice cut to its field.
void ElidingComboBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  if (currentIndex() < 0 && !placeholderText().isEmpty()) {
    option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
    option.currentText = placeholderText();
  }
  option.currentText = fittingText(option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

void ElidingComboBox::resizeEvent(QResizeEvent* event) {
  QComboBox::resizeEvent(event);
  showWholeWhenCut();
}

void ElidingComboBox::showWholeWhenCut() {
  QStyleOptionComboBox option;
  initStyleOption(&option);
  setToolTip(fittingText(option) == option.currentText ? QString() : option.currentText);
}

QToolButton* namedToolButton(const QString& name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setToolTip(name);
  button->setAccessibleName(name);
  return button;
}

}  // namespace veltrix
