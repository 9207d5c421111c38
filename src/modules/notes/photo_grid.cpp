/*
 * Shows photos as equal square tiles whose side is worked out from the grid's width. The model
 * holds the photos and one fixed side, and makes a tile from its thumbnail file, or takes it from
 * the pixmap cache, when the delegate asks for it; the delegate then centres it in the cell and
 * adds the marks. When a resize, a new photo list or a new column count changes the side, fitTiles
 * puts a new model in place of the old one and carries over the photos and the waiting text.
 */
#include "modules/notes/photo_grid.h"

#include "controllers/note_glyph_codes.h"
#include "modules/notes/notes_controller.h"
#include "widgets/colors.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/not_sent_bar.h"
#include "widgets/theme.h"

#include <QDateTime>
#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace veltrix {

namespace {
// A tile whose photo is still uploading is dimmed by 20 percent lightness.
constexpr double kPendingDarken = 20;
}  // namespace

PhotoGridModel::PhotoGridModel(int tileSize, UnreadableThumbnail onUnreadable, QObject* parent)
    : QAbstractListModel(parent), onUnreadable_(std::move(onUnreadable)), tileSize_(tileSize) {}

void PhotoGridModel::setPhotos(std::vector<api::PreviewImageModel> photos) {
  beginResetModel();
  photos_ = std::move(photos);
  endResetModel();
}

void PhotoGridModel::setWaitingFor(const QString& what) {
  // The same text again is dropped, so views are not told of a change that did not happen. Only
  // the two text roles are announced, as the tile's pixels do not depend on this text.
  if (what == waitingFor_) return;
  waitingFor_ = what;
  if (!photos_.empty())
    Q_EMIT dataChanged(index(0), index(int(photos_.size()) - 1), {Qt::ToolTipRole, Qt::AccessibleTextRole});
}

// A valid parent means a question about a tile's children; a flat list has none.
int PhotoGridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(photos_.size()); }

QPixmap PhotoGridModel::tile(const api::PreviewImageModel& photo) const {
  const bool darken = darkenPending_ && photo.uploadStatus == SyncStatus::pending;
  // The key holds everything that changes the pixels. A pending photo at side 120 ends in ":120:1"
  // and the same file once uploaded in ":120:0", so the dimmed tile is not reused after the
  // upload.
  const QString key = QStringLiteral("photo:%1:%2:%3").arg(photo.thumbnailPath).arg(tileSize_).arg(darken);
  QPixmap pixmap;
  if (QPixmapCache::find(key, &pixmap)) return pixmap;
  QImageReader reader(photo.thumbnailPath);
  // Applies the orientation stored in the file, without which photos taken with a turned camera
  // would lie on their side.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) {
    // The broken tile is returned without being cached, so a later paint reads the file again and
    // shows the photo once it can be read.
    if (onUnreadable_) onUnreadable_(photo);
    QPixmap broken(tileSize_, tileSize_);
    broken.fill(GlobalTheme::theme().dialogBackgroundColor);
    QPainter painter(&broken);
    const QPixmap icon = glyphPixmap(glyphs::brokenImage, GlobalTheme::theme().disabledColor, tileSize_ / 3);
    painter.drawPixmap((tileSize_ - icon.width()) / 2, (tileSize_ - icon.height()) / 2, icon);
    return broken;
  }
  // Cropped to fill the square.
  const QImage filled = image.scaled(tileSize_, tileSize_, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  // The scaling makes the shorter side equal to the tile and lets the longer one overhang, and the
  // copy takes the middle. For example, 400 by 300 at side 100 scales to 133 by 100 and is cut
  // from x = 16.
  pixmap = QPixmap::fromImage(
      filled.copy((filled.width() - tileSize_) / 2, (filled.height() - tileSize_) / 2, tileSize_, tileSize_));
  if (darken) {
    QPainter painter(&pixmap);
    // Multiplying by a grey lowers every channel in proportion: white turns into that grey, black
    // stays black and the picture remains recognisable.
    painter.setCompositionMode(QPainter::CompositionMode_Multiply);
    painter.fillRect(pixmap.rect(), veltrix::darken(QColor(0x9E, 0x9E, 0x9E), kPendingDarken));
  }
  QPixmapCache::insert(key, pixmap);
  return pixmap;
}

namespace {

// Draws each tile centred in its grid cell, half the spacing from the cell's
// edges, so tiles sit exactly the spacing apart; the keyboard's tile gets a ring.
class PhotoTileDelegate : public QStyledItemDelegate {
 public:
  explicit PhotoTileDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}

  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return view_->gridSize(); }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // This calls PhotoGridModel::tile, so a thumbnail file is first read when its tile is painted.
    const QPixmap pixmap = index.data(Qt::DecorationRole).value<QPixmap>();
    // The size in logical pixels, so that centring stays right for a pixmap with a device pixel
    // ratio above 1.
    const QSize side = pixmap.deviceIndependentSize().toSize();
    const QRect tile(option.rect.topLeft() +
                         QPoint((option.rect.width() - side.width()) / 2, (option.rect.height() - side.height()) / 2),
                     side);
    painter->drawPixmap(tile, pixmap);
    if (index.data(PhotoGridModel::NotSentRole).toBool()) paintNotSentMark(*painter, tile);
    if (option.state & QStyle::State_HasFocus) paintFocusRing(*painter, QRectF(tile).adjusted(1, 1, -1, -1));
  }

 private:
  QListView* view_;
};

}  // namespace

QVariant PhotoGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(photos_.size())) return {};
  const auto& photo = photos_[std::size_t(index.row())];
  switch (role) {
    case Qt::DecorationRole:
      return tile(photo);
    case Qt::AccessibleTextRole:
    case Qt::ToolTipRole: {
      // Rows count from 0 and names from 1. A pending photo in row 2 reads "Photo 3, waiting to
      // upload", or names what it waits for when waitingFor_ is set.
      const QString name = QStringLiteral("Photo %1").arg(index.row() + 1);
      // A refused upload is said with the service's reason, not as waiting.
      if (photo.notSent) return name + notSentSuffix(*photo.notSent);
      if (photo.uploadStatus != SyncStatus::pending) return name;
      return name + (waitingFor_.isEmpty() ? QStringLiteral(", waiting to upload")
                                           : QStringLiteral(", waiting for ") + waitingFor_);
    }
    case Qt::UserRole:
      return photo.id;
    case NotSentRole:
      return photo.notSent.has_value();
    default:
      return {};
  }
}

// margin_ is what the viewport must add to the half spacing each cell already has. With an inset
// of 16 and a spacing of 8 it is 12, and 12 + 4 gives the 16 asked for. An inset below half the
// spacing, such as the default -1, gives 0. columns must be at least 1, since the tile side is
// divided by it.
PhotoGrid::PhotoGrid(const NotesController& controller, int columns, int spacing, bool fitContent,
                     const QString& accessibleName, QWidget* parent, int inset)
    : QListView(parent),
      controller_(controller),
      columns_(columns),
      spacing_(spacing),
      margin_(std::max(0, inset - spacing / 2)),
      fitContent_(fitContent) {
  setViewMode(QListView::IconMode);
  // Icon mode would otherwise let the user drag tiles out of their places.
  setMovement(QListView::Static);
  setResizeMode(QListView::Adjust);
  setWrapping(true);
  // The grid's cells carry the spacing; the view's own spacing would add to it.
  setSpacing(0);
  setViewportMargins(margin_, margin_, margin_, margin_);
  setUniformItemSizes(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFrameShape(QFrame::NoFrame);
  setObjectName(QStringLiteral("photoGrid"));
  setAccessibleName(accessibleName);
  if (fitContent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With this policy a layout asks heightForWidth for the height, which is how the grid gets
    // room for all its rows with both scroll bars off.
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  setItemDelegate(new PhotoTileDelegate(this));
  // This model serves only until the first fit: no icon size is set yet, so fitTiles sees a
  // different side and replaces it with one that also dims pending photos.
  model_ = new PhotoGridModel(64, refetchThumbnail(), this);
  setModel(model_);
  keepItemFocusWithView(this);
  connect(this, &QListView::activated, this,
          [this](const QModelIndex& index) { Q_EMIT photoActivated(index.data(Qt::UserRole).toString()); });
  connect(this, &QListView::clicked, this,
          [this](const QModelIndex& index) { Q_EMIT photoActivated(index.data(Qt::UserRole).toString()); });
}

PhotoGridModel::UnreadableThumbnail PhotoGrid::refetchThumbnail() const {
  // Captures the controller and not the grid, so the callback can be handed to each replacement
  // model; the controller must outlive them.
  return [&controller = controller_](const api::PreviewImageModel& photo) { controller.refetchThumbnail(photo); };
}

int PhotoGrid::tileFor(int width) const {
  // Each column takes a tile plus one spacing. At width 400 with 3 columns, spacing 8 and no
  // margin, (400 - 24) / 3 = 125, and three cells of 133 fill 399. Rounding down keeps the row
  // within the width, unless the minimum of 24 applies.
  return std::max(24, (width - 2 * frameWidth() - 2 * margin_ - spacing_ * columns_) / columns_);
}

void PhotoGrid::setPhotos(std::vector<api::PreviewImageModel> photos) {
  model_->setPhotos(std::move(photos));
  // The number of rows decides whether a scroll bar takes up width, so new photos can change the
  // tile side without any resize.
  fitTiles(size());
  updateGeometry();
}

QSize PhotoGrid::sizeHint() const {
  const int width = std::max(200, QListView::sizeHint().width());
  return {width, fitContent_ ? heightForWidth(width) : QListView::sizeHint().height()};
}

int PhotoGrid::heightForWidth(int width) const {
  // Rounds up so that a part-filled row counts: 7 photos in 3 columns give (7 + 2) / 3 = 3 rows.
  // With no photos only the frame and margins remain.
  const int rows = (model_->rowCount() + columns_ - 1) / columns_;
  return rows * (tileFor(width) + spacing_) + 2 * frameWidth() + 2 * margin_;
}

void PhotoGrid::setWaitingFor(const QString& what) { model_->setWaitingFor(what); }

void PhotoGrid::setColumns(int columns) {
  if (columns == columns_) return;
  columns_ = columns;
  fitTiles(size());
  updateGeometry();
}

void PhotoGrid::resizeEvent(QResizeEvent* event) {
  // The event tells the viewport's size; the tiles fit the whole grid.
  fitTiles(size());
  QListView::resizeEvent(event);
}

void PhotoGrid::fitTiles(QSize size) {
  int width = size.width();
  if (!fitContent_) {
    // The view keeps room for a scroll bar it may show, and wraps a row that
    // does not fit beside it: the bar shows only when the rows overflow, and
    // then the tiles make room for it.
    const bool scrolls = heightForWidth(width) > size.height();
    // The test used the full width, where tiles are largest, so the answer does not depend on
    // whether the bar is showing now. Setting the policy outright keeps the view from deciding
    // otherwise.
    setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    if (scrolls) width -= verticalScrollBar()->sizeHint().width();
  }
  const int tile = tileFor(width);
  // A model's side is fixed when it is made, so a new side needs a new model. An unchanged side
  // stops here, which spares a model swap on resizes too small to matter.
  if (iconSize().width() != tile) {
    auto* replacement = new PhotoGridModel(tile, refetchThumbnail(), this);
    replacement->setDarkenPending(true);
    replacement->setWaitingFor(model_->waitingFor());
    replacement->setPhotos(model_->photos());
    setModel(replacement);
    // The old model goes only after the view has switched to the new one, and through the event
    // loop, so that work still under way with it can finish.
    model_->deleteLater();
    model_ = replacement;
    setIconSize({tile, tile});
    setGridSize({tile + spacing_, tile + spacing_});
    if (fitContent_) updateGeometry();
  }
}

}  // namespace veltrix
