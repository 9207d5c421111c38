#pragma once
// One note of a category page: author, time, text and photos. The author
// gets Edit and Delete on hover (none while any note is being edited); a
// note the service never got shows so, with Retry and Delete.

#include "modules/notes/notes_controller.h"

#include <QWidget>

class QLabel;
class QToolButton;
class QPushButton;

namespace veltrix {

class NotSentBar;
class PhotoGrid;

class NoteCard : public QWidget {
  Q_OBJECT
 public:
  // `notes` asks for photos whose thumbnails cannot be read.
  NoteCard(const NotesController& notes, NoteDetails details, bool own, bool phone = false, QWidget* parent = nullptr);

  const NoteDetails& details() const { return details_; }
  bool isOwn() const { return own_; }
  bool isNotSent() const;
  // The note itself was never received (its creation was given up), rather
  // than a change of it.
  bool isUnsentNote() const;
  // The service's reasons, one a line, each once.
  QString notSentReason() const;
  // What the note's photos still to upload wait for: the note or the edit
  // the service never got ("the unsent note"); empty when they wait for
  // their upload alone.
  QString photosWaitFor() const;
  // The menu shows for the author while hovered and while no note is edited.
  void setHovered(bool hovered);
  // The keyboard's stand-in for hovering: the card is the list's current one
  // while the list has the focus, or the focus is inside the card.
  void setSelected(bool selected);
  void setEditingNoteId(const std::optional<QString>& id);
  bool isMenuShown() const;
  // Photos 6 a row on a phone, 8 elsewhere.
  void setPhone(bool phone);
  // How far the orange frame of the note being edited has come in (0..1).
  double editingFrame() const { return editingFrame_; }
  QLabel* editingBadge() const { return badge_; }
  QToolButton* editButton() const { return edit_; }
  QToolButton* deleteButton() const { return delete_; }
  QPushButton* retryButton() const;
  QPushButton* removeUnsentButton() const;
  PhotoGrid* photoGrid() const { return photos_; }
  // "Ann Lee, Today 9:15 AM: Doors scratched, 2 photos".
  QString accessibleText() const;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 Q_SIGNALS:
  void editRequested();
  void deleteRequested();
  void retryRequested();
  void removeUnsentRequested();
  // For given-up changes of a note the service has.
  void retryChangesRequested(const std::vector<std::int64_t>& itemIds);
  void discardChangesRequested(const std::vector<std::int64_t>& itemIds);
  void photoActivated(const QString& attachmentId);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildHeader();
  void buildBody();
  void refresh();
  void applyLook();

  const NotesController& notes_;
  NoteDetails details_;
  bool own_;
  bool hovered_ = false;
  bool selected_ = false;
  std::optional<QString> editingId_;
  bool editing_ = false;
  double editingFrame_ = 0.0;
  QLabel* text_ = nullptr;
  QLabel* clock_ = nullptr;
  QLabel* mail_ = nullptr;
  QWidget* menu_ = nullptr;
  QToolButton* edit_ = nullptr;
  QToolButton* delete_ = nullptr;
  QLabel* date_ = nullptr;
  QLabel* badge_ = nullptr;
  NotSentBar* notSent_ = nullptr;
  PhotoGrid* photos_ = nullptr;
};

}  // namespace veltrix
