// The merge of queued lot updates.

#include "api/extensions.h"
#include "database/app_paths.h"
#include "model/job_site_update.h"
#include "model/job_site_update_merge.h"
#include "model/serializers.h"
#include "support/api_test_support.h"
#include "support/test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace veltrix::test {
namespace {

// Covers the merge of two partial lot updates and the file paths built for attachment rows. The
// merge tests write each update as JSON, turn it into a JobSiteUpdate with update() and compare
// whole objects, so a lost or stray member fails as well as a wrong one. A has_ flag beside a
// value decides whether the later update overrides the earlier one. The attachment test depends on
// the storage folder held by AppPaths, which it must set up first and reset at its end.
JobSiteUpdate update(const char* json) {
  return standardSerializers().fromJson<JobSiteUpdate>(nlohmann::ordered_json::parse(json));
}

TEST(CopyWithSetFieldsTest, LaterFlaggedFieldsWinFieldByField) {
  struct Case {
    const char* name;
    const char* earlier;
    const char* later;
    const char* merged;
  };
  // A flag without a value counts as a change: has_lot alone turns the lot "12" into no value. A
  // value without a flag does not, so lot "99" is dropped, and the id stays the first argument's
  // L1 even when the later update says L2. In the identifier case the later update does not flag
  // job_address, so "1 Main St" stays beside the new identifier "12-B".
  const Case cases[] = {
      {"different fields both stay", R"({"job_site_id_external":"L1","framing_status":2,"has_framing_status":true})",
       R"({"job_site_id_external":"L1","tile_status":3,"has_tile_status":true})",
       R"({"job_site_id_external":"L1","framing_status":2,"has_framing_status":true,"tile_status":3,"has_tile_status":true})"},
      {"the same field takes the later value",
       R"({"job_site_id_external":"L1","framing_status":2,"has_framing_status":true})",
       R"({"job_site_id_external":"L1","framing_status":4,"has_framing_status":true})",
       R"({"job_site_id_external":"L1","framing_status":4,"has_framing_status":true})"},
      {"a flagged clear stays a clear", R"({"job_site_id_external":"L1","lot":"12","has_lot":true})",
       R"({"job_site_id_external":"L1","has_lot":true})", R"({"job_site_id_external":"L1","has_lot":true})"},
      {"an unflagged later value is ignored", R"({"job_site_id_external":"L1","lot":"12","has_lot":true})",
       R"({"job_site_id_external":"L2","lot":"99","block":"Z"})",
       R"({"job_site_id_external":"L1","lot":"12","has_lot":true})"},
      {"identifier method and identifier move together",
       R"({"job_site_id_external":"L1","identifier_method":1,"has_identifier_method":true,)"
       R"("identifier":"1 Main St","has_identifier":true,"job_address":"1 Main St","has_job_address":true})",
       R"({"job_site_id_external":"L1","identifier_method":2,"has_identifier_method":true,)"
       R"("identifier":"12-B","has_identifier":true,"lot":"12","has_lot":true,"block":"B","has_block":true})",
       R"({"job_site_id_external":"L1","identifier_method":2,"has_identifier_method":true,"identifier":"12-B",)"
       R"("has_identifier":true,"job_address":"1 Main St","has_job_address":true,"lot":"12","has_lot":true,)"
       R"("block":"B","has_block":true})"},
      {"dates and booleans", R"({"job_site_id_external":"L1","hvac_status":true,"has_hvac_status":true})",
       R"({"job_site_id_external":"L1","hvac_status":false,"has_hvac_status":true,)"
       R"("last_visit_at":"2024-05-01T10:00:00Z","has_last_visit_at":true})",
       R"({"job_site_id_external":"L1","hvac_status":false,"has_hvac_status":true,)"
       R"("last_visit_at":"2024-05-01T10:00:00Z","has_last_visit_at":true})"},
  };
  for (const Case& c : cases) {
    // The order of the arguments matters: the second one wins. Framing status 2 followed by 4
    // gives 4; swapped, it would give 2.
    const JobSiteUpdate merged = copyWithSetFields(update(c.earlier), update(c.later));
    EXPECT_EQ(merged, update(c.merged)) << c.name << ": " << merged.toString().toStdString();
  }
}

TEST(CopyWithSetFieldsTest, FoldingKeepsTheLastSetterOfEachField) {
  const JobSiteUpdate updates[] = {
      update(R"({"job_site_id_external":"L1","framing_status":1,"has_framing_status":true})"),
      update(R"({"job_site_id_external":"L1","tile_status":2,"has_tile_status":true})"),
      update(R"({"job_site_id_external":"L1","framing_status":3,"has_framing_status":true})"),
      update(R"({"job_site_id_external":"L1"})"),
  };
  JobSiteUpdate merged = updates[0];
  // Folds from the left, with the first update as the start value. Framing status begins at 1,
  // tile status 2 joins it, framing status 3 replaces the 1, and the last update, which flags
  // nothing, changes nothing.
  for (std::size_t i = 1; i < std::size(updates); ++i) merged = copyWithSetFields(merged, updates[i]);
  EXPECT_EQ(merged, update(R"({"job_site_id_external":"L1","framing_status":3,"has_framing_status":true,)"
                           R"("tile_status":2,"has_tile_status":true})"));
  // An update that holds only its id leaves the other side as it was.
  EXPECT_EQ(copyWithSetFields(updates[1], updates[3]), updates[1]);
}

TEST(CopyWithSetFieldsTest, EveryMemberOfTheUpdateIsCarriedOver) {
  // Every flag set and every value given, from the update's own declaration.
  const JobSiteUpdate everything =
      standardSerializers().fromJson<JobSiteUpdate>(everyMemberJson(JobSiteUpdate::typeDesc()));
  // The merge keeps the id of its first argument, so the comparison below can only hold if this
  // "x" is also the id that everyMemberJson writes.
  const JobSiteUpdate bare = update(R"({"job_site_id_external":"x"})");
  // Only the id was left to copy: any member the merge leaves out differs.
  EXPECT_EQ(copyWithSetFields(bare, everything), everything);
}

TEST(AttachmentRowsTest, PathsAndGalleryPhoto) {
  QTemporaryDir dir;
  // Must run to its end before a path is asked for, as the expected paths below start from the
  // storage folder.
  runTask(db::AppPaths::initAt(dir.path()));
  db::JobSiteNoteAttachmentNote row;
  row.jobSiteNoteAttachmentIdExternal = "A1";
  row.jobSiteNoteIdExternal = "N1";
  row.jobSiteIdExternal = "L1";
  row.fileExtension = "jpg";
  row.attachmentStatus = db::AttachmentStatus::downloadComplete;
  row.uploadStatus = SyncStatus::synced;
  row.noteContent = QStringLiteral("Crack in slab");
  row.noteCategory = NoteCategory(1);
  const QString storage = db::AppPaths::storage();
  // The lot's id names the folder, and the note's and attachment's ids, joined by a dot, name the
  // file: L1, N1 and A1 give L1/N1.A1.jpg.
  const QString image = QDir::cleanPath(storage + "/attach/L1/N1.A1.jpg");
  // The thumbnail has the same name under another folder, but ends in webp although the row's
  // extension is jpg.
  const QString thumb = QDir::cleanPath(storage + "/thumbs/L1/N1.A1.webp");
  // Both sides are cleaned, so a doubled slash in either spelling of the path makes no difference.
  EXPECT_EQ(QDir::cleanPath(api::imagePath(row)), image);
  EXPECT_EQ(QDir::cleanPath(api::thumbnailPath(row)), thumb);

  // The same attachment as a table row and as a removed-attachment row.
  db::JobSiteNoteAttachmentData data;
  // Only the three ids and the extension are set here. Equal paths then show that the statuses and
  // the note of the first row play no part in them.
  data.jobSiteNoteAttachmentIdExternal = "A1";
  data.jobSiteNoteIdExternal = "N1";
  data.jobSiteIdExternal = "L1";
  data.fileExtension = "jpg";
  db::RemovedAttachmentData removed;
  removed.jobSiteNoteAttachmentIdExternal = "A1";
  removed.jobSiteNoteIdExternal = "N1";
  removed.jobSiteIdExternal = "L1";
  removed.fileExtension = "jpg";
  EXPECT_EQ(api::imagePath(data), api::imagePath(row));
  EXPECT_EQ(api::imagePath(removed), api::imagePath(row));
  EXPECT_EQ(api::thumbnailPath(data), api::thumbnailPath(row));

  const api::PreviewImageModel photo = api::toPreviewImageModel(row);
  EXPECT_EQ(photo.id, "A1");
  // Compared with the path functions, not with literals, because those functions were checked
  // against literals above.
  EXPECT_EQ(photo.imagePath, api::imagePath(row));
  EXPECT_EQ(photo.thumbnailPath, api::thumbnailPath(row));
  EXPECT_EQ(photo.attachmentStatus, db::AttachmentStatus::downloadComplete);
  EXPECT_EQ(photo.uploadStatus, SyncStatus::synced);
  EXPECT_EQ(photo.note, std::optional<QString>("Crack in slab"));
  EXPECT_EQ(photo.category, NoteCategory(1));
  EXPECT_FALSE(photo.isLocalFile);
  // The folder setting outlives this test while the temporary directory does not, so later tests
  // would otherwise find a path to a deleted folder. The checks above are EXPECTs, which do not
  // return early, so a failed one still reaches this line.
  db::AppPaths::resetForTests();
}

}  // namespace
}  // namespace veltrix::test
