#pragma once
// One category's notes of a lot inside the notes drawer: the notes as cards,
// newest at the bottom, the composer under them, and the whole page a drop
// target for photos and PDF files. The page owns the category's note editor.

#include "controllers/note_edit_controller.h"
#include "modules/notes/notes_controller.h"

#include <QStandardItemModel>
#include <QWidget>

#include <memory>

#include "widgets/row_widget_list.h"

class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;

namespace veltrix {

class NewNoteControls;
class NoteCard;

class CategoryNotesPage : public QWidget {
  Q_OBJECT
 public:
  CategoryNotesPage(NotesController& notes, db::JobSiteGridData lot, QString label, NoteCategory category,
                    db::AccountNoteEmailData emailData, QWidget* parent = nullptr);
  ~CategoryNotesPage() override;

  NoteEditController& editor() const { return *editor_; }
  NoteCategory category() const { return category_; }
  NewNoteControls* composer() const { return composer_; }
  QListView* noteList() const { return list_; }
  QList<NoteCard*> cards() const;
  QToolButton* backButton() const { return back_; }
  QWidget* dropOverlay() const { return overlay_; }
  QLabel* dropOverlayText() const { return overlayText_; }
  // On a phone a note's photos take 6 tiles a row instead of 8.
  void setPhone(bool phone);
  bool isPhone() const { return phone_; }
  // Removes the editor's staged files; awaited before the page goes.
  QCoro::Task<> closePage();

  // The dropped files the editor takes: PDFs become their first pages, then
  // only .jpg, .jpeg and .png, in order, up to the editor's free places.
  QCoro::Task<> addDroppedFiles(QStringList paths);

 Q_SIGNALS:
  void backRequested();
  void photoOpened(const QString& noteId, const QString& attachmentId);
  void attachmentOpened(const QString& attachmentId);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildHeader();
  void buildList();
  void bindController();
  void showNotes(std::vector<NoteDetails> notes);
  void setDragging(bool dragging);
  void refreshOverlay();
  void applyLook();
  void growOverlayIcon(double scale);
  void layoutCards();
  // Tab runs through the cards' controls between the list and the composer.
  void orderTabs();
  void followFocus();
  // Asks before the note goes: deleted at the service, or, `neverSent`,
  // removed here with its photos, which exist nowhere else.
  QCoro::Task<> confirmDelete(QString noteId, bool neverSent);
  void returnFocusToDelete(const QString& noteId, bool neverSent);

  NotesController& notes_;
  db::JobSiteGridData lot_;
  QString label_;
  NoteCategory category_;
  std::unique_ptr<NoteEditController> editor_;
  QWidget* header_ = nullptr;
  QToolButton* back_ = nullptr;
  QStackedWidget* listStack_ = nullptr;
  QWidget* listHolder_ = nullptr;
  RowWidgetList* list_ = nullptr;
  QStandardItemModel* model_ = nullptr;
  NewNoteControls* composer_ = nullptr;
  QWidget* overlay_ = nullptr;
  QLabel* overlayText_ = nullptr;
  QLabel* overlayIcon_ = nullptr;
  bool dragging_ = false;
  bool phone_ = false;
  Subscription notesWatch_;
  QMetaObject::Connection focusWatch_;
};

}  // namespace veltrix
