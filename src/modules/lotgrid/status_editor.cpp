/*
 * Fills a list widget with one row for each status choice after the first and reports a pick as
 * that status's code through the callback. A mouse click and the Return, Enter and Space keys all
 * end in choose, which reads the code stored in the row's user role.
 */
#include "modules/lotgrid/status_editor.h"

#include <QKeyEvent>
#include <QPainter>

#include "modules/lotgrid/cell_painter.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
constexpr int kDotSize = 20;

QIcon dotIcon(const StatusChoice& choice) {
  QPixmap pixmap(kDotSize, kDotSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  paintStatusDot(painter, QRectF(0, 0, kDotSize, kDotSize), choice);
  return QIcon(pixmap);
}
}  // namespace

StatusEditor::StatusEditor(const std::vector<StatusChoice>& styles, int selected, std::function<void(int)> onSelect,
                           QWidget* parent)
    : QListWidget(parent), onSelect_(std::move(onSelect)) {
  setObjectName(QStringLiteral("statusEditor"));
  setAccessibleName(QStringLiteral("Status"));
  setFrameShape(QFrame::NoFrame);
  setIconSize(QSize(kDotSize, kDotSize));
  setUniformItemSizes(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  QFont font = this->font();
  font.setPixelSize(14);
  setFont(font);
  // The first style (unsupported) is never offered.
  for (std::size_t i = 1; i < styles.size(); ++i) {
    const StatusChoice& choice = styles[i];
    auto* item = new QListWidgetItem(dotIcon(choice), choice.isBlank() ? QStringLiteral("Blank") : choice.label, this);
    item->setData(Qt::UserRole, choice.code);
    item->setSizeHint(QSize(0, kEntryHeight));
    if (choice.code == selected) {
      item->setSelected(true);
      setCurrentItem(item);
    }
  }
  // A selected code that matches no offered row leaves no current item; the first row then becomes
  // current, so that Return has something to choose.
  if (!currentItem() && count() > 0) setCurrentRow(0);
  connect(this, &QListWidget::itemClicked, this, &StatusEditor::choose);
}

void StatusEditor::choose(QListWidgetItem* item) {
  if (item && onSelect_) onSelect_(item->data(Qt::UserRole).toInt());
}

void StatusEditor::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    choose(currentItem());
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // An ignored key event goes on to the parent widget, which is how Escape reaches the popover
    // around the list.
    event->ignore();
    return;
  }
  QListWidget::keyPressEvent(event);
}

}  // namespace veltrix
