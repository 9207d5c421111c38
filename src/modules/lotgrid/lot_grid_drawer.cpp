#include "modules/lotgrid/lot_grid_drawer.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsBlurEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

#include "modules/lotgrid/lot_grid_drawer_controller.h"
#include "modules/notes/notes_drawer.h"
#include "widgets/animations.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
// The drawer open when a new look was chosen, for the rebuilt page's drawer.
struct KeptDrawer {
  QString lotId;
  QString title;
};
std::optional<KeptDrawer>& keptDrawer() {
  static std::optional<KeptDrawer> kept;
  return kept;
}

// The shade's blur: a Gaussian of sigma 1, which the effect's radius of 2 draws.
constexpr qreal kShadeBlurRadius = 2.0;

QPixmap blurred(const QPixmap& picture) {
  QGraphicsScene scene;
  auto* item = scene.addPixmap(picture);
  auto* blur = new QGraphicsBlurEffect;
  blur->setBlurRadius(kShadeBlurRadius);
  blur->setBlurHints(QGraphicsBlurEffect::QualityHint);
  item->setGraphicsEffect(blur);
  QPixmap result(picture.size());
  result.setDevicePixelRatio(picture.devicePixelRatio());
  result.fill(Qt::transparent);
  QPainter painter(&result);
  const QRectF area(QPointF(0, 0), picture.deviceIndependentSize());
  scene.render(&painter, area, area);
  return result;
}
}  // namespace

LotGridDrawer::LotGridDrawer(std::shared_ptr<LotGridDrawerController> controller, QWidget* page)
    : QWidget(page), controller_(std::move(controller)), page_(page) {
  setObjectName(QStringLiteral("noteShade"));
  panel_ = new QWidget(page);
  panel_->setObjectName(QStringLiteral("notesDrawer"));
  panel_->setAccessibleName(QStringLiteral("Notes"));
  panel_->setAttribute(Qt::WA_StyledBackground);
  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(1, 0, 0, 0);
  slide_ = new QPropertyAnimation(panel_, "pos", this);
  slide_->setDuration(kSlideMs);
  slide_->setEasingCurve(QEasingCurve::OutCubic);
  connect(slide_, &QPropertyAnimation::finished, this, [this] {
    if (open_) return;
    // Closed: the drawer empties and the page takes clicks again.
    selected_.reset();
    behind_ = QPixmap();
    if (notes_) notes_->deleteLater();
    notes_ = nullptr;
    hide();
    panel_->hide();
  });
  page_->installEventFilter(this);
  hide();
  panel_->hide();
  controller_->watchNewLook(this, [this] {
    if (open_ && selected_) keptDrawer() = KeptDrawer{*selected_, title_};
  });
  if (auto kept = std::exchange(keptDrawer(), std::nullopt)) openOn(kept->lotId, kept->title, false);
}

// The notes pages hold the controller: they go first.
LotGridDrawer::~LotGridDrawer() { delete notes_; }

void LotGridDrawer::open(const QString& lotId, const QString& title) { openOn(lotId, title, true); }

void LotGridDrawer::openOn(const QString& lotId, const QString& title, bool animated) {
  // The control that opened the drawer takes the keyboard back when it closes.
  if (QWidget* focus = QApplication::focusWidget(); focus && !panel_->isAncestorOf(focus)) opener_ = focus;
  const bool changed = selected_ != lotId;
  selected_ = lotId;
  title_ = title;
  open_ = true;
  if (changed) {
    controller_->lotChosen(lotId);
    if (notes_) notes_->deleteLater();
    notes_ = nullptr;
    if (NotesController* notes = controller_->notes()) {
      notes_ = new NotesDrawer(*notes, lotId, panel_);
      notes_->setAccessibleName(QStringLiteral("Notes of ") + title);
      panel_->layout()->addWidget(notes_);
      connect(notes_, &NotesDrawer::closeRequested, this, &LotGridDrawer::close);
    }
  }
  // The shade fades in under the panel as it slides, over a blurred copy of
  // the page taken once as it opens: the page stays still behind it.
  if (isHidden() && page_->isVisible()) behind_ = blurred(page_->grab());
  fadeTo(this, 1.0, animated ? kSlideMs : 0);
  // A closed panel starts its slide from outside the right edge.
  if (panel_->isHidden()) panel_->move(page_->width(), 0);
  panel_->show();
  raise();
  panel_->raise();
  place(animated);
  if (notes_) notes_->setFocus();
}

void LotGridDrawer::close() {
  if (!open_) return;
  open_ = false;
  QWidget* focus = QApplication::focusWidget();
  if (opener_ && opener_->isVisible() && (!focus || panel_->isAncestorOf(focus))) {
    opener_->setFocus(Qt::OtherFocusReason);
  }
  place(true);
  fadeTo(this, 0.0, kSlideMs);
}

void LotGridDrawer::place(bool animated) {
  const int width = getNotesWidth(page_->width());
  setGeometry(page_->rect());
  const QPoint shown(page_->width() - width, 0);
  const QPoint hidden(page_->width(), 0);
  panel_->resize(width, page_->height());
  slide_->stop();
  if (!animated) {
    panel_->move(open_ ? shown : hidden);
    return;
  }
  slide_->setStartValue(panel_->isVisible() && panel_->pos().x() <= page_->width() ? panel_->pos() : hidden);
  slide_->setEndValue(open_ ? shown : hidden);
  slide_->start();
}

bool LotGridDrawer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == page_ && event->type() == QEvent::Resize && selected_) place(false);
  return QWidget::eventFilter(watched, event);
}

void LotGridDrawer::mousePressEvent(QMouseEvent*) { close(); }

void LotGridDrawer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!behind_.isNull()) painter.drawPixmap(rect(), behind_);
  // The tint of the sheet's rule, over the blur.
  QStyleOption option;
  option.initFrom(this);
  style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

}  // namespace veltrix
