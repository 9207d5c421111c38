#pragma once
// A grid of square photo tiles (the drawer's "Photos" tab, a note card's
// photos, the editor's strip): an item view over the photos, each tile the
// thumbnail file cropped to fill it. A thumbnail that cannot be read shows a
// broken-image tile and is fetched again through the notes' controller.

#include "api/extensions.h"

#include <QAbstractListModel>
#include <QListView>

#include <functional>
#include <vector>

namespace veltrix {

class NotesController;

class PhotoGridModel : public QAbstractListModel {
  Q_OBJECT
 public:
  // Told of each photo whose thumbnail cannot be read (none: nobody is told).
  using UnreadableThumbnail = std::function<void(const api::PreviewImageModel&)>;
  // True for a photo whose upload the outbox gave up: its tile carries the
  // not-sent mark.
  static constexpr int NotSentRole = Qt::UserRole + 1;
  explicit PhotoGridModel(int tileSize, UnreadableThumbnail onUnreadable = nullptr, QObject* parent = nullptr);
  void setPhotos(std::vector<api::PreviewImageModel> photos);
  const std::vector<api::PreviewImageModel>& photos() const { return photos_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // Photos still waiting for their upload are drawn darker.
  void setDarkenPending(bool darken) { darkenPending_ = darken; }
  // What the photos still to upload wait for ("the unsent note"): their
  // tiles say so instead of "waiting to upload". Empty: they wait for
  // nothing but the upload.
  void setWaitingFor(const QString& what);
  const QString& waitingFor() const { return waitingFor_; }

 private:
  QPixmap tile(const api::PreviewImageModel& photo) const;

  UnreadableThumbnail onUnreadable_;
  int tileSize_;
  bool darkenPending_ = false;
  QString waitingFor_;
  std::vector<api::PreviewImageModel> photos_;
};

class PhotoGrid : public QListView {
  Q_OBJECT
 public:
  // `fitContent`: as high as its rows need, never scrolling itself.
  // `inset`: room between the outer tiles and the grid's edges (at least
  // half the spacing; negative: half the spacing).
  PhotoGrid(const NotesController& controller, int columns, int spacing, bool fitContent, const QString& accessibleName,
            QWidget* parent = nullptr, int inset = -1);
  PhotoGridModel* photoModel() const { return model_; }
  void setPhotos(std::vector<api::PreviewImageModel> photos);
  // PhotoGridModel::setWaitingFor, for the grid's photos.
  void setWaitingFor(const QString& what);
  void setColumns(int columns);
  int columns() const { return columns_; }
  // The side of one square tile now.
  int tileSize() const { return iconSize().width(); }
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return fitContent_; }
  int heightForWidth(int width) const override;

 Q_SIGNALS:
  void photoActivated(const QString& attachmentId);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int tileFor(int width) const;
  void fitTiles(QSize size);
  // Asks the notes' controller to fetch an unreadable thumbnail again.
  PhotoGridModel::UnreadableThumbnail refetchThumbnail() const;

  const NotesController& controller_;
  int columns_;
  int spacing_;
  // The viewport's margin on each side: each cell holds half the spacing around its tile.
  int margin_;
  bool fitContent_;
  PhotoGridModel* model_;
};

}  // namespace veltrix
