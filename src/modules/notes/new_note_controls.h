#pragma once
// The composer under a category's notes: a one-line invitation until used,
// then a growing text field with the strip of attachments, the add-photo
// button, the length warning and the send controls (with the e-mail choice
// when the builder has recipients). Enter sends, Shift+Enter breaks the line.

#include "controllers/note_edit_controller.h"

#include <QAbstractListModel>
#include <QListView>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QListView;
class QPlainTextEdit;
class QStackedWidget;
class QToolButton;
class QPushButton;

namespace veltrix {

class NotesController;
class Popover;

// The editor's attachments as tiles: converting, failed or the thumbnail;
// the last row is the add tile while fewer than 20 are held.
class AttachmentStripModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit AttachmentStripModel(NoteEditController& editor, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool isAddTile(const QModelIndex& index) const;
  void reload();

 private:
  NoteEditController& editor_;
};

// The strip of the editor's attachments: an item view of the tiles, each
// but a converting one with a round remove button at its top right.
class AttachmentStrip : public QListView {
  Q_OBJECT
 public:
  AttachmentStrip(NoteEditController& editor, QWidget* parent = nullptr);
  AttachmentStripModel* stripModel() const { return model_; }
  // The remove button of the attachment's tile; none for a converting one.
  QToolButton* removeButton(const QString& attachmentId) const;
  void reload();
  // Scrolls to the end in a short ease (after new attachments came in).
  void scrollToEndSmoothly();

 Q_SIGNALS:
  void removeRequested(const QString& attachmentId);

 protected:
  void updateGeometries() override;
  void scrollContentsBy(int dx, int dy) override;
  // A horizontal drag anywhere on the strip scrolls it with the pointer; a
  // press and release without a drag stays a click on the tile.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void rebuildButtons();
  void placeButtons();

  struct Drag {
    QPoint start;
    int startValue = 0;
    bool moved = false;
  };
  std::optional<Drag> drag_;

  NoteEditController& editor_;
  AttachmentStripModel* model_;
  std::vector<std::pair<QString, QToolButton*>> buttons_;
};

class NewNoteControls : public QWidget {
  Q_OBJECT
 public:
  NewNoteControls(NoteEditController& editor, NotesController& notes, QWidget* parent = nullptr);

  QPlainTextEdit* textField() const { return text_; }
  QPushButton* sendButton() const { return send_; }
  QToolButton* emailButton() const { return email_; }
  QPushButton* cancelButton() const { return cancel_; }
  QToolButton* addButton() const { return add_; }
  AttachmentStrip* strip() const { return strip_; }
  QLabel* lengthWarning() const { return warning_; }
  // Why Send is off while a photo failed; hidden otherwise.
  QLabel* blockedReason() const { return blocked_; }
  QLabel* invitation() const { return invitation_; }
  // The first control Tab reaches in the composer.
  QToolButton* firstControl() const { return closedAdd_; }
  bool isOpen() const;
  bool isEmailOffered() const;
  // "Send & Email Recipients", "Save & Email Me"...
  QString emailActionLabel() const;
  // Asks for photos (the platform's file dialog, over the composer); the
  // chosen ones join the note.
  void pickPhotos();
  // The e-mail choice above the arrow: one button that sends the note with
  // e-mail. None while nothing can be sent.
  Popover* openEmailPopover();

 Q_SIGNALS:
  // Tapped attachment of the strip, for the gallery.
  void attachmentActivated(const QString& attachmentId);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildClosedForm();
  void buildOpenForm();
  void bindController();
  void refresh();
  void submit(bool isEmailNote);
  // The editor could not save the note: a warning over the composer.
  void warnNotSaved(const QString& message);
  void fitTextHeight();
  void applyLook();

  NoteEditController& editor_;
  NotesController& notes_;
  bool emailAvailable_ = false;
  QStackedWidget* forms_ = nullptr;
  QLabel* invitation_ = nullptr;
  QToolButton* closedAdd_ = nullptr;
  QPlainTextEdit* text_ = nullptr;
  AttachmentStrip* strip_ = nullptr;
  AttachmentStripModel* stripModel_ = nullptr;
  QToolButton* add_ = nullptr;
  QLabel* warning_ = nullptr;
  QLabel* blocked_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* send_ = nullptr;
  QToolButton* email_ = nullptr;
  bool settingText_ = false;
};

}  // namespace veltrix
