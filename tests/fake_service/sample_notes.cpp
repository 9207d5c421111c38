/*
 * Gives the sample lots their notes and photos, and plays the note endpoints for a local run. The
 * seeds come from kNotes: addNoteSamples turns its rows into sync records, while photos() lists
 * the same pictures for the routes, so both must number them alike. Notes written during a run go
 * to SampleStore, and the bytes of their photos to uploads(). A new photo takes two steps: the
 * note request makes its attachment record, and the upload is accepted only once that record
 * exists. After that, uploadedPhotoAnswer and the thumbnails route can hand it out.
 */
#include "fake_service/sample_notes.h"

#include "fake_service/fake_service.h"
#include "fake_service/sample_answers.h"
#include "fake_service/sample_store.h"
#include "model/job_site_note_attachment.h"
#include "model/sync_results.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace veltrix::sample {

using test::FakeResponse;
using test::FakeService;
using test::RecordedRequest;

namespace {

// Ids 21000-21999 are the notes' own.
constexpr std::int64_t kFirstNoteId = 21000;
// The seeded notes count up from 21000 and must stay below this id; the eight rows end at 21007
// and their seven photos at 21506.
constexpr std::int64_t kFirstAttachmentId = 21500;

// One seeded note. The author is a user id, daysAgo is counted from the moment of seeding, and
// photos is how many pictures to make for the note.
struct NoteRow {
  const char* lot;
  NoteCategory category;
  std::int64_t author;
  int daysAgo;
  const char* text;
  int photos;
  bool email;
};

// The order of the rows decides the ids of notes and photos, so a row put in the middle renumbers
// those after it. The lot is named by its external id.
const NoteRow kNotes[] = {
    {"sample-lot-01", NoteCategory::cabinet, 2, 6, "Upper cabinets delivered, two doors scratched.", 2, false},
    {"sample-lot-01", NoteCategory::cabinet, 1, 2, "Replacement doors ordered, due Friday.", 0, true},
    {"sample-lot-01", NoteCategory::countertop, 2, 3, "Template done. Island overhang 12 in.", 1, false},
    {"sample-lot-01", NoteCategory::tile, 3, 1, "Backsplash tile on site; grout colour Bright White.", 1, false},
    {"sample-lot-01", NoteCategory::lot, 1, 0, "Gate code 4471. Dog in the neighbour's yard.", 0, false},
    {"sample-lot-04", NoteCategory::carpet, 2, 4, "Carpet pad upgrade requested by buyer.", 0, false},
    {"sample-lot-04", NoteCategory::wood, 1, 1, "Hardwood acclimating in the garage.", 1, false},
    {"sample-lot-09", NoteCategory::lvtLvp, 3, 2, "LVP seams lifting near the slider.", 2, false},
};

const QColor kPhotoColours[] = {QColor(0x8d, 0x6e, 0x63), QColor(0x54, 0x6e, 0x7a), QColor(0x9c, 0xcc, 0x65),
                                QColor(0xff, 0xb7, 0x4d), QColor(0x4d, 0xb6, 0xac), QColor(0xba, 0x68, 0xc8)};

// A plain picture: a floor, a wall and a window, in the photo's colour.
QByteArray picture(int index, QSize size, const char* format) {
  // The shapes are fractions of the size, so the full picture and the thumbnail of one index show
  // the same scene: the floor starts at 800 of 1200 rows, or at 80 of 120.
  QImage image(size, QImage::Format_RGB32);
  // The index wraps around the six colours, so the seventh photo, index 6, has the colour of the
  // first.
  const QColor wall = kPhotoColours[index % std::size(kPhotoColours)];
  image.fill(wall);
  QPainter painter(&image);
  painter.fillRect(QRect(0, size.height() * 2 / 3, size.width(), size.height() / 3), wall.darker(160));
  painter.fillRect(QRect(size.width() / 4, size.height() / 6, size.width() / 3, size.height() / 3),
                   QColor(0xe3, 0xf2, 0xfd));
  // The painter has to let go of the image before it is read for saving.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, 75);
  return bytes;
}

struct SamplePhoto {
  QString id;
  int index;
};

// The photos of kNotes in order, with their ids.
const std::vector<SamplePhoto>& photos() {
  // Built at the first call and kept, so the references handed out stay valid while the program
  // runs.
  static const std::vector<SamplePhoto> list = [] {
    std::vector<SamplePhoto> all;
    std::int64_t id = kFirstAttachmentId;
    for (const NoteRow& row : kNotes) {
      for (int i = 0; i < row.photos; ++i, ++id) {
        // The id text has to match the one addNoteSamples writes into the attachment records, or a
        // synced photo would have no route. The index counts from 0 across all rows, not within a
        // note.
        all.push_back({QStringLiteral("sample-photo-%1").arg(id), int(id - kFirstAttachmentId)});
      }
    }
    return all;
  }();
  return list;
}

// Packs the entries into a zip held in memory, each under its name. An archive can have only one
// entry open for writing, so each file is closed before the next is begun.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& entries) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  QuaZip zip(&buffer);
  zip.open(QuaZip::mdCreate);
  for (const auto& [name, data] : entries) {
    QuaZipFile file(&zip);
    file.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
    file.write(data);
    file.close();
  }
  // Closing writes the archive's directory into the bytes; without it they could not be read as a
  // zip.
  zip.close();
  return bytes;
}

// Shared by new notes and new attachments, and begun above the seeds' range so that neither meets
// a seeded id.
IdSequence nextNoteId(22000);

// The photos uploaded in this run, by attachment id.
std::map<QString, QByteArray>& uploads() {
  static std::map<QString, QByteArray> byId;
  return byId;
}

// Keeps the attachment records a note request names, as the service makes them.
void keepAttachments(const Json& request, const Json& note) {
  for (const Json& item : request.value("attachments", Json::array())) {
    // An item that is no object or has no external id is passed over, and the rest of the request
    // still counts.
    if (!item.is_object() || !item.contains("job_site_note_attachment_id_external")) continue;
    const Json id = item["job_site_note_attachment_id_external"];
    // A photo already on record is left as it is, so an update can name the note's old photos next
    // to new ones.
    if (SampleStore::world().find("job_site_note_attachments", id)) continue;
    SampleStore::world().keep("job_site_note_attachments",
                              withAudit({{"job_site_note_attachment_id", nextNoteId()},
                                         {"job_site_note_attachment_id_external", id},
                                         {"file_extension", item.value("file_extension", std::string("jpg"))},
                                         {"job_site_note_id_external", note["job_site_note_id_external"]},
                                         {"job_site_id_external", note["job_site_id_external"]}}));
  }
}

// The common end of creating and updating: stores the note, adds records for photos not yet known,
// and answers with the note as stored.
FakeResponse keptNote(const Json& request, const Json& note) {
  SampleStore::world().keep("job_site_notes", note);
  keepAttachments(request, note);
  return jsonAnswer(success("job_site_note", note));
}

FakeResponse createdNote(const RecordedRequest& request) {
  const Json create = bodyOf(request);
  if (!create.is_object() || !create.contains("job_site_note_id_external")) return jsonAnswer(refusal("Invalid note"));
  // The lot is looked up before the note, so a repeated request is also refused once its lot is
  // gone. No id is drawn from the sequence until these checks have passed.
  const auto lot = SampleStore::world().find("job_sites", create.value("job_site_id_external", std::string()));
  if (!lot) return jsonAnswer(refusal("No such lot"));
  if (const auto known = SampleStore::world().find("job_site_notes", create["job_site_note_id_external"]))
    return jsonAnswer(success("job_site_note", *known));  // sent again: the note is made once
  Json note = withAudit({{"job_site_note_id", nextNoteId()},
                         {"job_site_note_id_external", create["job_site_note_id_external"]},
                         {"job_site_id", lot->value("job_site_id", std::int64_t(0))},
                         {"note_type", create.value("note_type", 0)},
                         {"is_email_note", create.value("is_email_note", false)},
                         {"category", create.value("category", 0)},
                         {"content", create.value("content", std::string())}});
  note["job_site_id_external"] = (*lot)["job_site_id_external"];
  note["is_edited"] = false;
  return keptNote(create, note);
}

// An update names every photo the note keeps, as the service takes it: a
// photo of the note it does not name is deleted.
void dropAttachmentsNotNamed(const Json& update, const Json& noteId) {
  // Without a list of attachments the note keeps all its photos, while an empty list drops them
  // all. If a note has photos 21500 and 21501 and the update names only the first, 21501 goes.
  if (!update.contains("attachments") || !update["attachments"].is_array()) return;
  std::vector<Json> named;
  for (const Json& item : update["attachments"])
    if (item.is_object()) named.push_back(item.value("job_site_note_attachment_id_external", Json()));
  // The ids are gathered first and removed afterwards, so that the records do not change while
  // they are being walked.
  std::vector<Json> dropped;
  for (const Json& photo : SampleStore::world().records("job_site_note_attachments")) {
    const Json id = photo.value("job_site_note_attachment_id_external", Json());
    if (photo.value("job_site_note_id_external", Json()) == noteId &&
        std::find(named.begin(), named.end(), id) == named.end())
      dropped.push_back(id);
  }
  for (const Json& id : dropped) SampleStore::world().remove("job_site_note_attachments", id);
}

FakeResponse updatedNote(const RecordedRequest& request) {
  const Json update = bodyOf(request);
  if (!update.is_object()) return jsonAnswer(refusal("Invalid note"));
  // This is a copy; the store sees the edits only when keptNote puts it back. Content and the
  // email flag are replaced even when the update leaves them out, becoming empty and false, while
  // category, type and lot stay.
  std::optional<Json> note =
      SampleStore::world().find("job_site_notes", update.value("job_site_note_id_external", Json()));
  if (!note) return jsonAnswer(refusal("No such note"));
  (*note)["content"] = update.value("content", std::string());
  (*note)["is_email_note"] = update.value("is_email_note", false);
  (*note)["is_edited"] = true;
  (*note)["updated_at"] = nowText();
  dropAttachmentsNotNamed(update, (*note)["job_site_note_id_external"]);
  return keptNote(update, *note);
}

// Takes the photo's id and its bytes from the form parts, in whichever order they come.
FakeResponse uploadedPhoto(const RecordedRequest& request) {
  QString id;
  QByteArray file;
  for (const auto& part : request.multipart()) {
    if (part.name == "job_site_note_attachment_id_external") id = QString::fromUtf8(part.data);
    if (part.name == "file") file = part.data;
  }
  // The record comes from the note request, so a note has to be sent before its photos.
  if (!SampleStore::world().find("job_site_note_attachments", id.toStdString()))
    return jsonAnswer(refusal("No such attachment"));
  if (file.isEmpty()) return jsonAnswer(refusal("The file is empty"));
  // A second upload under the same id replaces the first.
  uploads()[id] = file;
  return FakeResponse::json(R"({"success":true})");
}

// A thumbnail of an uploaded photo; empty when it is no image.
QByteArray thumbnailOf(const QByteArray& photo) {
  const QImage image = QImage::fromData(photo);
  if (image.isNull()) return {};
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Fits the photo into 160 by 120 without distorting it: 1600 by 1200 fills the box, while an
  // upright 1200 by 1600 becomes 90 by 120.
  image.scaled(160, 120, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(&buffer, "webp", 75);
  return bytes;
}

}  // namespace

// Answers a request for a photo uploaded in this run. Seeded photos have a route each, but the ids
// of uploads are not known when the routes are set up, so they are found here by the route's
// prefix. No value means that the request is not for an uploaded photo, and the caller can answer
// it otherwise.
std::optional<FakeResponse> uploadedPhotoAnswer(const RecordedRequest& request) {
  static const QString prefix = QStringLiteral("/jobsite/note/attachment/");
  if (request.method != "GET" || !request.route.startsWith(prefix)) return std::nullopt;
  const auto it = uploads().find(request.route.mid(prefix.size()));
  if (it == uploads().end()) return std::nullopt;
  return FakeResponse::bytes(it->second, "image/jpeg");
}

// Takes over the notes gathered so far and puts the seeded ones after them, then hands notes and
// attachments to the builder as whole lists.
void addNoteSamples(SyncResultsBuilder& results, std::vector<JobSiteNote> notes) {
  std::vector<JobSiteNoteAttachment> attachments;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  std::int64_t noteId = kFirstNoteId;
  std::int64_t attachmentId = kFirstAttachmentId;
  for (const NoteRow& row : kNotes) {
    // Besides the days, each note is set back 0 to 6 hours by its id, so that notes of one day
    // differ in time. 21000 % 7 is 0, so note 21004, with 0 days, is 4 hours old; none lies in the
    // future.
    const auto at = Timestamp::fromMillisecondsSinceEpoch(
        now.addDays(-row.daysAgo).addSecs(-3600 * (noteId % 7)).toMSecsSinceEpoch());
    const QString externalId = QStringLiteral("sample-note-%1").arg(noteId);
    JobSiteNoteBuilder b;
    b.jobSiteNoteId(noteId)
        .jobSiteNoteIdExternal(externalId)
        .jobSiteId(1)
        .noteType(NoteType::text)
        .isEmailNote(row.email)
        .category(row.category)
        .content(QString::fromUtf8(row.text))
        .jobSiteIdExternal(QString::fromUtf8(row.lot))
        .isEdited(false)
        .createdAt(at)
        .createdBy(row.author)
        .updatedAt(at)
        .updatedBy(row.author);
    notes.push_back(b.build());
    for (int i = 0; i < row.photos; ++i) {
      const QString id = QStringLiteral("sample-photo-%1").arg(attachmentId);
      JobSiteNoteAttachmentBuilder a;
      a.jobSiteNoteAttachmentId(attachmentId)
          .jobSiteNoteAttachmentIdExternal(id)
          .fileExtension(QStringLiteral("jpg"))
          .createdAt(at)
          .createdBy(row.author)
          .updatedAt(at)
          .updatedBy(row.author)
          .jobSiteNoteIdExternal(externalId)
          .jobSiteIdExternal(QString::fromUtf8(row.lot));
      attachments.push_back(a.build());
      ++attachmentId;
    }
    ++noteId;
  }
  results.jobSiteNotes(wire::List<JobSiteNote>(std::move(notes)))
      .jobSiteNoteAttachments(wire::List<JobSiteNoteAttachment>(std::move(attachments)));
}

void serveNoteSample(FakeService& service, const SignedInGuard& signedIn) {
  for (const SamplePhoto& photo : photos()) {
    // Copied for the handler, which runs long after this loop has ended. The picture is drawn anew
    // at each request.
    const int index = photo.index;
    service.on("GET", QStringLiteral("/jobsite/note/attachment/%1").arg(photo.id),
               signedIn([index](const RecordedRequest&) {
                 return FakeResponse::bytes(picture(index, {1600, 1200}, "jpg"), "image/jpeg");
               }));
  }
  service.on("GET", QStringLiteral("/jobsite/note/thumbnails"), signedIn([](const RecordedRequest& request) {
               std::vector<std::pair<QString, QByteArray>> entries;
               // With exceptions turned off, a body that does not parse gives a value that is no
               // array, and is treated like a request that names no ids.
               const auto asked = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
               for (const SamplePhoto& photo : photos()) {
                 // Without a list of ids every seeded photo is wanted; with one, only those it
                 // names. An id that is not text matches nothing.
                 bool wanted = !asked.is_array();
                 if (asked.is_array()) {
                   for (const auto& id : asked)
                     wanted = wanted || (id.is_string() && QString::fromStdString(id.get<std::string>()) == photo.id);
                 }
                 if (wanted) entries.emplace_back(photo.id, picture(photo.index, {160, 120}, "webp"));
               }
               // Uploaded photos are added only when asked for by id. Ids unknown to uploads(),
               // the seeded ones among them, are skipped here.
               for (const auto& id : asked.is_array() ? asked : nlohmann::json::array()) {
                 if (!id.is_string()) continue;
                 const auto upload = uploads().find(QString::fromStdString(id.get<std::string>()));
                 if (upload == uploads().end()) continue;
                 // An upload that cannot be read as an image has no thumbnail and is left out of
                 // the archive.
                 if (QByteArray thumbnail = thumbnailOf(upload->second); !thumbnail.isEmpty())
                   entries.emplace_back(upload->first, std::move(thumbnail));
               }
               return FakeResponse::bytes(zipOf(entries), "application/zip");
             }));
  // Notes written in a local run are kept with their photos' records, and
  // come back in the answer and in the next sync as the service's own.
  service.on("POST", QStringLiteral("/jobsite/note/new"), signedIn(&createdNote));
  service.on("POST", QStringLiteral("/jobsite/note/update"), signedIn(&updatedNote));
  service.on("POST", QStringLiteral("/jobsite/note/attachment/upload"), signedIn(&uploadedPhoto));
  service.on("POST", QStringLiteral("/jobsite/note/delete"), signedIn([](const RecordedRequest& request) {
               // The note is named in the query, not in the body, and the answer is a bare true
               // instead of an object.
               removeNote(SampleStore::world(),
                          request.queryValue(QStringLiteral("job_site_note_id_external")).toStdString());
               return FakeResponse::json("true");
             }));
}

}  // namespace veltrix::sample
