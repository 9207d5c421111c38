#pragma once
// The photo gallery over the whole window: one photo at a time with zoom,
// arrow keys and buttons to move, a counter, copy to the clipboard, save a
// copy, and the note the photo belongs to. For the note being written it
// also deletes a photo from the note and opens the small image editor.

#include "controllers/attachment_gallery_controller.h"
#include "database/job_site_grid_data.h"

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QLabel;
class QScrollArea;
class QToolButton;
class QTextBrowser;

namespace veltrix {

class NoteEditController;

class AttachmentGallery : public QDialog {
  Q_OBJECT
 public:
  // `lot` names saved copies; `editor` only for the note being written.
  AttachmentGallery(std::unique_ptr<AttachmentGalleryController> controller, std::optional<db::JobSiteGridData> lot,
                    NoteEditController* editor, QWidget* parent = nullptr);
  ~AttachmentGallery() override;

  // Shows a gallery over the window of `owner`, the part of the page that
  // opens it; it deletes itself when closed, and goes with its owner.
  static AttachmentGallery* open(std::unique_ptr<AttachmentGalleryController> controller,
                                 std::optional<db::JobSiteGridData> lot, NoteEditController* editor, QWidget* owner);

  AttachmentGalleryController& controller() const { return *controller_; }
  QLabel* counter() const { return counter_; }
  QLabel* image() const { return image_; }
  QWidget* topBar() const { return topBar_; }
  QWidget* notePanel() const { return notePanel_; }
  QToolButton* deleteButton() const { return delete_; }
  QToolButton* editButton() const { return edit_; }
  QToolButton* copyButton() const { return copy_; }
  QLabel* emptyMessage() const { return empty_; }
  // The pages: they take the keyboard when the gallery opens.
  QScrollArea* pages() const { return scroll_; }
  QString suggestedFileName() const;
  double zoom() const { return zoom_; }

  // Copies the current photo to the clipboard; false when its file cannot be read.
  bool copyCurrent();
  void deleteCurrent();
  void setZoom(double zoom);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildTopBar();
  void buildPage();
  void buildNotePanel();
  void bindController();
  void refresh();
  void showCurrentImage();
  void saveCurrent();
  void editCurrent();
  // The edited photo takes the place of the one in the note.
  QCoro::Task<> replaceEdited(QString id, QByteArray bytes);
  double fitScale() const;
  void applyLook();
  void showCopiedIcon(double check);
  // Lays the bars over the pages; `animated` slides them to a new state.
  void placeBars(bool animated);
  int notePanelHeight() const;
  // The new current photo slides in from the side it comes from.
  void slidePage(int direction);
  // Left and right move, plus and minus zoom, Delete removes (attaching).
  bool handleKey(QKeyEvent* event);
  // Gives the pages the keyboard, or once they show when their photos are
  // still being read (a hidden widget cannot hold it).
  void focusPages();

  std::unique_ptr<AttachmentGalleryController> controller_;
  std::optional<db::JobSiteGridData> lot_;
  QPointer<NoteEditController> editor_;
  QWidget* topBar_ = nullptr;
  QLabel* counter_ = nullptr;
  QToolButton* copy_ = nullptr;
  QToolButton* save_ = nullptr;
  QToolButton* edit_ = nullptr;
  QToolButton* delete_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QLabel* image_ = nullptr;
  QLabel* empty_ = nullptr;
  QWidget* notePanel_ = nullptr;
  QLabel* noteCategory_ = nullptr;
  QTextBrowser* noteText_ = nullptr;
  QImage current_;
  double zoom_ = 1.0;
  // The photo is shown whole, at the zoom that fits the pages.
  bool fitted_ = false;
  bool topShown_ = true;
  bool noteShown_ = false;
  bool focusPagesWhenShown_ = false;
};

// The least image editor: rotate by quarter turns and crop to a selected
// rectangle, dragged with the mouse or moved and sized with the arrow keys;
// gives the edited picture as JPEG bytes.
class ImageEditorDialog : public QDialog {
  Q_OBJECT
 public:
  ImageEditorDialog(QImage image, QWidget* parent = nullptr);
  const QImage& edited() const { return image_; }
  QByteArray editedJpeg() const;
  void rotate(int quarterTurns);
  // A rectangle in image pixels; ignored when empty.
  void crop(const QRect& area);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  QRect toImage(const QRect& onScreen) const;
  QSize shownSize() const;
  QRect shownImage() const;
  bool selectByKey(const QKeyEvent& key);
  void describeSelection();

  QImage image_;
  QLabel* view_;
  QPoint dragStart_;
  QRect selection_;
  double scale_ = 1.0;
};

}  // namespace veltrix
