#pragma once
// What the notes drawer reads and does, apart from its widgets: the lot, its
// nine category cards with their latest notes, its photos, a category's notes
// with their photos, the builder's note e-mail data, deleting, resending
// or removing a note, and asking the attachment store for photos. Every list
// follows the local database.

#include "api/extensions.h"
#include "controllers/note_edit_controller.h"
#include "controllers/note_submitter.h"
#include "core/observable.h"
#include "database/job_site_grid_data.h"
#include "database/query_rows.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace veltrix {

namespace db {
class AppDb;
}
class AttachmentService;

// The nine categories in the drawer's order.
inline constexpr std::array<NoteCategory, 9> kNoteCategoryOrder{
    NoteCategory::lot,        NoteCategory::cabinet,    NoteCategory::tile,
    NoteCategory::countertop, NoteCategory::backsplash, NoteCategory::lvtLvp,
    NoteCategory::sheetVinyl, NoteCategory::wood,       NoteCategory::carpet};

struct CategoryCardData {
  NoteCategory category = NoteCategory::undefined;
  QString label;
  std::optional<db::JobSiteNoteRow> latestNote;
  bool operator==(const CategoryCardData&) const = default;
};

// The nine cards for a lot's notes: each with its category's newest note.
std::vector<CategoryCardData> notesToCategories(std::vector<db::JobSiteNoteRow> rows);

struct NoteDetails {
  db::JobSiteNoteRow note;
  std::vector<api::PreviewImageModel> photos;
  // The note's changes the outbox gave up (its creation, an edit, its
  // deletion, a photo's upload), with the service's reasons.
  std::vector<db::NotSentItem> notSent;
  bool operator==(const NoteDetails&) const = default;
};

// The author's first name: the full name up to its first blank.
QString firstName(const std::optional<QString>& fullName);

class NotesController {
 public:
  struct Services {
    db::AppDb& db;
    NoteServicesProvider notes = &NoteServices::fromLocator;
    // The signed-in user (none while signed out) and whether the user is external.
    std::function<std::optional<std::int64_t>()> currentUserId = nullptr;
    std::function<bool()> isUserExternal = nullptr;
    // The store that fetches photos not on this computer; none only in tests
    // that leave it out on purpose (the program always has one).
    AttachmentService* attachments = nullptr;
    // Services the drawer reaches through the locator when none are given.
    static Services fromLocator();
  };

  explicit NotesController(Services services);

  db::AppDb& db() const { return services_.db; }
  std::optional<std::int64_t> currentUserId() const;
  bool isUserExternal() const;
  const NoteServicesProvider& noteServices() const { return services_.notes; }
  AttachmentService* attachments() const { return services_.attachments; }

  Subscription watchLot(const QString& lotId, std::function<void(const std::optional<db::JobSiteGridData>&)> onLot);
  Subscription streamNoteCategories(const QString& lotId, std::function<void(std::vector<CategoryCardData>)> onCards);
  Subscription streamAllJobSiteAttachments(const QString& lotId,
                                           std::function<void(std::vector<api::PreviewImageModel>)> onPhotos);
  Subscription streamNotesForCategory(NoteCategory category, const QString& lotId,
                                      std::function<void(std::vector<NoteDetails>)> onNotes);
  QCoro::Task<db::AccountNoteEmailData> noteEmailData(QString lotId);

  QCoro::Task<> deleteNote(QString noteId);
  QCoro::Task<> retryNote(QString noteId);
  QCoro::Task<> removeUnsentNote(QString noteId);
  // Given-up changes of a note the service has (an edit, a deletion, a
  // photo's upload): sent again, or discarded.
  QCoro::Task<> retryChanges(std::vector<std::int64_t> itemIds);
  QCoro::Task<> discardChanges(std::vector<std::int64_t> itemIds);

  // The e-mail choice: the builder has recipients and the user is not external.
  bool isEmailOptionAvailable(const db::AccountNoteEmailData& data) const;

  // Queues the lot's photos to download ahead of the others.
  void queueLotPhotos(const QString& lotId) const;
  // A photo's thumbnail cannot be read: the store fetches it again, at most
  // once per photo in ten minutes.
  void refetchThumbnail(const api::PreviewImageModel& photo) const;

 private:
  Services services_;
};

}  // namespace veltrix
