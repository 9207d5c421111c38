/*
 * Turns live database queries into the data the notes drawer shows, and passes its note actions on
 * to the note, outbox and attachment services. Each watch or stream method returns a Subscription
 * that carries the underlying watches, so the caller keeps it for as long as it wants updates.
 * Where two queries feed one result, a shared state object holds the latest rows of both, and
 * either query can trigger a new delivery. The actions are coroutines that take what they need
 * from the services before their first wait.
 */
#include "modules/notes/notes_controller.h"

#include "controllers/attachment_service.h"
#include "controllers/auth_service.h"
#include "core/async.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "database/enum_converters.h"
#include "model/user.h"
#include "modules/common/pending_lot_updates.h"
#include "outgoing_dispatcher/handlers.h"
#include "outgoing_dispatcher/outgoing_dispatcher.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

namespace veltrix {

// Sorting oldest first lets the map assignment below keep the newest row, since each later row
// overwrites the one before. With cabinet notes from 9:00 and 10:00, the 10:00 note stays. The
// stable sort makes the later input row win when times are equal.
std::vector<CategoryCardData> notesToCategories(std::vector<db::JobSiteNoteRow> rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.createdAt < b.createdAt; });
  std::map<NoteCategory, db::JobSiteNoteRow> latest;
  for (const auto& row : rows) latest[row.category] = row;
  std::vector<CategoryCardData> cards;
  for (NoteCategory category : kNoteCategoryOrder) {
    // A category without notes still gets its card, with latestNote empty. Rows whose category is
    // not in kNoteCategoryOrder are never looked up and so appear on no card.
    CategoryCardData card{category, db::NoteCategoryConverter::toLabel(category), std::nullopt};
    if (auto it = latest.find(category); it != latest.end()) card.latestNote = it->second;
    cards.push_back(std::move(card));
  }
  return cards;
}

// "Ann Lee" gives "Ann", and a name without a blank comes back whole. A missing name gives a null
// string, and one that starts with a blank gives an empty string.
QString firstName(const std::optional<QString>& fullName) {
  if (!fullName) return {};
  const qsizetype blank = fullName->indexOf(QLatin1Char(' '));
  return blank < 0 ? *fullName : fullName->left(blank);
}

NotesController::Services NotesController::Services::fromLocator() {
  Services services{locator().get<db::AppDb>(), &NoteServices::fromLocator, {}, {}};
  // Nobody is signed in between a sign-out and the sign-in page.
  services.currentUserId = []() -> std::optional<std::int64_t> {
    if (const auto& user = locator().get<AuthService>().user.get()) return user->userId();
    return std::nullopt;
  };
  services.isUserExternal = [] { return locator().get<AuthService>().isUserExternal(); };
  services.attachments = &locator().get<AttachmentService>();
  return services;
}

NotesController::NotesController(Services services) : services_(std::move(services)) {}

// Without a currentUserId function the answer is the same as for a signed-out user.
std::optional<std::int64_t> NotesController::currentUserId() const {
  return services_.currentUserId ? services_.currentUserId() : std::nullopt;
}

// Without the function the user counts as not external.
bool NotesController::isUserExternal() const { return services_.isUserExternal && services_.isUserExternal(); }

Subscription NotesController::watchLot(const QString& lotId,
                                       std::function<void(const std::optional<db::JobSiteGridData>&)> onLot) {
  // The lot as the grid shows it: its unsent edits laid over it, so the
  // drawer names a lot by its queued identifier too.
  struct Shown {
    // The outer optional tells whether the lot query has answered yet, the inner one whether the
    // lot exists. An unknown lot is therefore delivered as nullopt, while an unanswered query
    // delivers nothing.
    std::optional<std::optional<db::JobSiteGridData>> lot;
    std::vector<db::PendingOutgoingItem> pending;
    std::function<void(const std::optional<db::JobSiteGridData>&)> onLot;
    void deliver() const {
      if (!lot) return;
      std::optional<db::JobSiteGridData> shown = *lot;
      // The merge goes into a copy, so lot stays as the database gave it. When the pending rows
      // change, the next delivery starts from the plain lot again and keeps no trace of edits that
      // have left the queue.
      if (shown) shown->pendingUpdate = mergedPendingUpdate(pending, shown->jobSiteIdExternal);
      onLot(shown);
    }
  };
  auto state = std::make_shared<Shown>();
  state->onLot = std::move(onLot);
  auto watches = std::make_shared<std::array<Subscription, 2>>();
  (*watches)[0] = db().getPendingOutgoingItemsForId(db::OutgoingType::jobSiteUpdate, lotId)
                      .watch([state](const std::vector<db::PendingOutgoingItem>& rows) {
                        state->pending = rows;
                        state->deliver();
                      });
  (*watches)[1] = db().getJobSite(lotId).watchSingleOrNull([state](const std::optional<db::JobSiteGridData>& lot) {
    state->lot = lot;
    state->deliver();
  });
  return Subscription([watches] {
    for (auto& watch : *watches) watch.reset();
  });
}

Subscription NotesController::streamNoteCategories(const QString& lotId,
                                                   std::function<void(std::vector<CategoryCardData>)> onCards) {
  return db().getJobSiteNotes(lotId).watch(
      [onCards](const std::vector<db::JobSiteNoteRow>& rows) { onCards(notesToCategories(rows)); });
}

Subscription NotesController::streamAllJobSiteAttachments(
    const QString& lotId, std::function<void(std::vector<api::PreviewImageModel>)> onPhotos) {
  return db().getAllJobSiteAttachments(lotId).watch([onPhotos](const std::vector<db::JobSiteNoteAttachmentNote>& rows) {
    std::vector<api::PreviewImageModel> photos;
    for (const auto& row : rows) photos.push_back(api::toPreviewImageModel(row));
    onPhotos(std::move(photos));
  });
}

namespace {
// Reads the category's photos once per notes result and joins them.
QCoro::Task<> deliverNotesWithPhotos(db::AppDb* db, NoteCategory category, QString lotId,
                                     std::vector<db::JobSiteNoteRow> rows, std::shared_ptr<bool> alive,
                                     std::function<void(std::vector<NoteDetails>)> onNotes) {
  // Both reads are requested before the first wait. The parameters are taken by value because the
  // coroutine outlives the call that spawned it; the database is a plain pointer and must outlive
  // the reads.
  auto reading = db->getJobSiteNoteAttachmentsForCategory(category, lotId).get();
  auto readingNotSent = db->getNotSentOutgoingItems().get();
  const auto photos = co_await std::move(reading);
  const auto notSent = co_await std::move(readingNotSent);
  // The subscription may have ended during the reads. Checking after the last wait keeps onNotes
  // from reaching a receiver that has already unsubscribed.
  if (!*alive) co_return;
  QHash<QString, std::vector<db::NotSentItem>> notSentByNote;
  // Items are grouped by groupKey, which is matched against the note's id below. Items without a
  // key belong to no note here and are skipped.
  for (const auto& item : notSent) {
    if (item.groupKey) notSentByNote[*item.groupKey].push_back(item);
  }
  QHash<QString, std::vector<api::PreviewImageModel>> byNote;
  for (const auto& photo : photos) byNote[photo.jobSiteNoteIdExternal].push_back(api::toPreviewImageModel(photo));
  std::vector<NoteDetails> notes;
  for (auto& row : rows) {
    // The id is copied first because the row is moved away in the same braces that look up its
    // photos and unsent items.
    const QString id = row.jobSiteNoteIdExternal;
    notes.push_back({std::move(row), byNote.value(id), notSentByNote.value(id)});
  }
  onNotes(std::move(notes));
}
}  // namespace

Subscription NotesController::streamNotesForCategory(NoteCategory category, const QString& lotId,
                                                     std::function<void(std::vector<NoteDetails>)> onNotes) {
  auto alive = std::make_shared<bool>(true);
  db::AppDb* database = &db();
  // The notes as last read, and the outbox's given-up items as last seen.
  struct Shown {
    std::optional<std::vector<db::JobSiteNoteRow>> rows;
    std::optional<std::vector<db::NotSentItem>> notSent;
  };
  auto shown = std::make_shared<Shown>();
  // Nothing is read until the notes have arrived once. Each delivery hands its own copy of the
  // rows to the coroutine, so a later result cannot change them midway.
  auto deliver = [database, category, lotId, alive, onNotes, shown] {
    if (shown->rows) spawn(deliverNotesWithPhotos(database, category, lotId, *shown->rows, alive, onNotes));
  };
  auto watches = std::make_shared<std::array<Subscription, 2>>();
  (*watches)[0] = db().getJobSiteNotesForCategory(category, lotId)
                      .watch([shown, deliver](const std::vector<db::JobSiteNoteRow>& rows) {
                        shown->rows = rows;
                        deliver();
                      });
  // A change given up, sent again or discarded shows on its card while the
  // page is open; the outbox's other steps rebuild no card.
  (*watches)[1] = db().getNotSentOutgoingItems().watch([shown, deliver](const std::vector<db::NotSentItem>& items) {
    if (shown->notSent == items) return;
    // The first outbox result is only stored: deliverNotesWithPhotos reads the unsent items
    // itself, so delivering here as well would repeat the work done for the first notes result.
    const bool first = !shown->notSent;
    shown->notSent = items;
    if (!first) deliver();
  });
  return Subscription([alive, watches] {
    *alive = false;
    for (auto& watch : *watches) watch.reset();
  });
}

QCoro::Task<db::AccountNoteEmailData> NotesController::noteEmailData(QString lotId) {
  auto reading = db().getNoteEmailDataForJobSite(lotId).getSingleOrNull();
  const auto row = co_await std::move(reading);
  // No row: builder -1, no recipients, no self e-mail.
  co_return row.value_or(db::AccountNoteEmailData{-1, {}, false});
}

// The qualified name is needed because the member deleteNote hides the free function of the same
// name.
QCoro::Task<> NotesController::deleteNote(QString noteId) { return veltrix::deleteNote(services_.notes(), noteId); }
QCoro::Task<> NotesController::retryChanges(std::vector<std::int64_t> itemIds) {
  const NoteServices services = services_.notes();
  OutgoingDispatcher* outbox = &services.outbox;
  auto sending = sendNotSentAgain(services.db, std::move(itemIds));
  // A pass starts only if at least one item was put back. After the wait only the local outbox
  // pointer is used, not the controller.
  if (co_await std::move(sending) > 0) outbox->startPass();
}

QCoro::Task<> NotesController::discardChanges(std::vector<std::int64_t> itemIds) {
  // The QPointer turns null if the attachment service is destroyed while the discard is running,
  // so it is tested after the wait. It is also null when no store was given.
  const QPointer<AttachmentService> files = attachments();
  auto discarding = discardNotSent(services_.db, std::move(itemIds));
  co_await std::move(discarding);
  // A discarded photo's files go now, not at the next routine cleanup.
  if (files) {
    auto removing = files->handleDeleted();
    co_await std::move(removing);
  }
}

QCoro::Task<> NotesController::retryNote(QString noteId) { return retryNoteCreate(services_.notes(), noteId); }
QCoro::Task<> NotesController::removeUnsentNote(QString noteId) { return deleteUnsentNote(services_.notes(), noteId); }

// Either listed recipients or the self e-mail is enough, but an external user never gets the
// option. The fallback of noteEmailData has neither, so it gives false.
bool NotesController::isEmailOptionAvailable(const db::AccountNoteEmailData& data) const {
  const bool hasRecipients = !data.noteEmailRecipients.isEmpty() || data.enableEmailNoteSelf;
  return hasRecipients && !isUserExternal();
}

void NotesController::queueLotPhotos(const QString& lotId) const {
  if (services_.attachments) spawn(services_.attachments->enqueueJobSiteAttachments(lotId));
}

// A photo that is a local file is left alone, as is every photo when there is no store.
void NotesController::refetchThumbnail(const api::PreviewImageModel& photo) const {
  if (services_.attachments && !photo.isLocalFile) spawn(services_.attachments->resetErroredThumbnail(photo.id));
}

}  // namespace veltrix
