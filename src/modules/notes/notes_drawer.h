#pragma once
// The notes drawer of one lot: a page stack of its own whose root is the
// category cards and photos; a card pushes its category's notes, whose back
// button returns. Photos open the gallery over the window. Self-contained:
// give it the notes controller and the lot's external id.

#include "modules/notes/notes_controller.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

namespace veltrix {

class CategoryNotesPage;
class NoteCategoriesPage;
class SlideRightRoute;

class NotesDrawer : public QWidget {
  Q_OBJECT
 public:
  NotesDrawer(NotesController& controller, QString lotId, QWidget* parent = nullptr);
  ~NotesDrawer() override;

  const QString& lotId() const { return lotId_; }
  NoteCategoriesPage* rootPage() const { return root_; }
  // The pushed category page, if any.
  CategoryNotesPage* categoryPage() const { return category_; }

  // Reads the builder's e-mail data, then pushes the category's page.
  QCoro::Task<> openCategory(NoteCategory category, QString label);
  // Back to the category cards (sliding the page out); the page goes once
  // the category's staged files are gone.
  QCoro::Task<> back();
  // The back action (the Back key, Alt+Left): a category page returns to the
  // cards; the cards are never left, except that a phone closes the drawer.
  void backAction();
  SlideRightRoute* route() const { return route_; }
  bool isPhone() const { return phone_; }
  // The gallery over the window: the lot's photos, one note's, or the editor's.
  void openLotGallery(const QString& attachmentId);
  void openNoteGallery(const QString& noteId, const QString& attachmentId);
  void openAttachingGallery(const QString& attachmentId);

 Q_SIGNALS:
  void closeRequested();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // Tab and Shift+Tab go round the drawer: the page under its shade is out
  // of the keyboard's reach while it is open.
  bool focusNextPrevChild(bool next) override;

 private:
  NotesController& controller_;
  QString lotId_;
  SlideRightRoute* route_;
  bool phone_ = false;
  NoteCategoriesPage* root_;
  CategoryNotesPage* category_ = nullptr;
  std::optional<db::JobSiteGridData> lot_;
  Subscription lotWatch_;
};

}  // namespace veltrix
