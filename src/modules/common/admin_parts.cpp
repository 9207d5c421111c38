/*
 * Creates small labels, lines and buttons for cards and dialogs, and formats names as coloured
 * rich text. The widget makers set object names or style properties for the style sheet to match,
 * and ownership follows Qt's parent rule: without a parent, the caller must place or delete the
 * widget.
 */
#include "modules/common/admin_parts.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
constexpr int kDirtyMarkPixels = 14;
constexpr int kButtonIconSize = 16;
}  // namespace

QLabel* dirtyMark(QWidget* parent) {
  auto* mark = new QLabel(QStringLiteral("*"), parent);
  mark->setObjectName(QStringLiteral("dirtyMark"));
  // The label's font is copied, changed and set back, so family and weight stay as they were.
  QFont font = mark->font();
  font.setPixelSize(kDirtyMarkPixels);
  mark->setFont(font);
  return mark;
}

QFrame* cardDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setObjectName(QStringLiteral("cardDivider"));
  line->setFrameShape(QFrame::HLine);
  return line;
}

QLabel* secondaryLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("secondaryText"));
  return label;
}

QLabel* fieldLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QPushButton* filledIconButton(const QString& text, char32_t icon, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  setGlyphIcon(button, icon, lookColors::onPrimary, kButtonIconSize);
  button->setObjectName(QStringLiteral("filledButton"));
  // Its look holds when a page gives the button a name of its own.
  setStyleState(button, "look", QStringLiteral("filled"));
  button->setAccessibleName(text);
  return button;
}

QString highlighted(const QString& text) {
  // The name is escaped because it ends up inside markup: "A & B" becomes "A &amp; B". Both values
  // go into one arg call, so a "%1" within a name is not taken for a placeholder. The colour is
  // fixed when the text is made and does not follow a later theme change.
  return QStringLiteral("<b style=\"color: %1\">%2</b>")
      .arg(cssColor(GlobalTheme::theme().primaryColor), text.toHtmlEscaped());
}

QString inPrimaryColor(const QString& text) {
  return QStringLiteral("<span style=\"color:%1\">%2</span>")
      .arg(cssColor(GlobalTheme::theme().primaryColor), text.toHtmlEscaped());
}

}  // namespace veltrix
