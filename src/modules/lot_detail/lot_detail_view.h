#pragma once
// The page of one lot ("/lots/detail"): the header with the lot's
// identifier (and, for a lot without notes, the delete control), the
// information card and the stage tracking card side by side on desktop-wide
// windows and one scrolling list of them otherwise (ending, on a phone, in
// the red "Delete Lot" button), the footer with the time of the last update
// and the card's "Cancel Changes" and "Save Changes"; over it the lot's
// notes drawer, which "View Notes" opens. A lot whose sending was given up
// shows "Not sent" with Retry and Delete above its cards. A lot that does not
// exist shows "Lot not found"; until the first read comes back, a busy bar.

#include <QPointer>
#include <QWidget>

#include <memory>

#include <qcoro/qcorotask.h>

#include "widgets/edit_footer.h"

namespace veltrix {

class ContentDetailHeader;
class ContentFooter;
class DetailBody;
class InfoSection;
class LotDetailController;
class LotGridDrawer;
class NotSentBar;
class StatusSection;

class LotDetailView : public QWidget {
  Q_OBJECT
 public:
  explicit LotDetailView(std::shared_ptr<LotDetailController> controller, QWidget* parent = nullptr);

  // The drawer over the page that "View Notes" opens with the lot's notes.
  LotGridDrawer* notesDrawer() const { return drawer_; }

  ContentDetailHeader* header() const { return header_; }
  ContentFooter* footer() const { return edit_.footer; }
  QWidget* deleteButton() const { return delete_; }
  QWidget* phoneDeleteButton() const { return phoneDelete_; }
  QWidget* cancelButton() const;
  QWidget* saveButton() const;
  QWidget* notFound() const { return notFound_; }
  // "Not sent" with Retry and Delete, shown while the lot's sending is given up.
  NotSentBar* notSentBar() const { return notSent_; }
  // "Not sent" with the service's reasons, Retry and Discard, shown while
  // edits of the lot the service refused wait for the user's word.
  NotSentBar* editsNotSentBar() const { return editsNotSent_; }
  InfoSection* infoSection() const { return info_; }
  StatusSection* statusSection() const { return status_; }
  // The cards' arrangement, once a lot is shown.
  DetailBody* detailBody() const;
  bool bodyShown() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildBody();
  QWidget* buildFooter();
  void buildDrawer();
  void bindController();
  void showLot();
  void showNotFound();
  void showLoading();
  void showState();
  void refreshHeader();
  void refreshFooter();
  // An edit ended (saved, cancelled) from the page: the keys go back to the
  // button that starts one, not to whatever lay nearest the footer's button.
  void keysBackToEdit();
  QWidget* buildPhoneDelete();
  QWidget* buildNotSent();
  QWidget* buildEditsNotSent();
  void openNotes();
  // Tab follows the page as drawn: header, the lot's cards, then the footer,
  // whenever a part is made after its neighbours.
  void orderTabStops();

  std::shared_ptr<LotDetailController> controller_;
  ContentDetailHeader* header_ = nullptr;
  QWidget* delete_ = nullptr;
  QWidget* phoneDelete_ = nullptr;
  EditFooter edit_;
  QWidget* bodyHolder_ = nullptr;
  QPointer<QWidget> notFound_;
  QPointer<QWidget> loading_;
  NotSentBar* notSent_ = nullptr;
  NotSentBar* editsNotSent_ = nullptr;
  QPointer<DetailBody> lotBody_;
  InfoSection* info_ = nullptr;
  StatusSection* status_ = nullptr;
  LotGridDrawer* drawer_ = nullptr;
  bool editing_ = false;
};

// The whole deletion dialog of a lot: completes when it has closed and any
// step back is done. A deleted lot's page steps back when it is not the
// first page of the history. A lot that was never sent goes with its notes
// and photos, which the dialog says.
QCoro::Task<> openDeleteLotDialog(QString jobSiteIdExternal, bool neverSent = false);

}  // namespace veltrix
