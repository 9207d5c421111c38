// Sync, lot, report and import endpoints against the stand-in service: the
// request on the wire and the decoding of the answer.

#include "api/import_api.h"
#include "api/job_site_api.h"
#include "api/network_failure.h"
#include "api/reports_api.h"
#include "api/sync_api.h"
#include "model/activity_summary.h"
#include "model/csv_lot_import_results.h"
#include "model/identifier_method.h"
#include "model/job_site_create.h"
#include "model/job_site_note_create.h"
#include "model/job_site_note_result.h"
#include "model/job_site_note_update.h"
#include "model/job_site_result.h"
#include "model/job_site_task_result.h"
#include "model/job_site_update.h"
#include "model/lot_stage_snapshot_header.h"
#include "model/serializers.h"
#include "model/success_response.h"
#include "model/sync_response.h"
#include "support/api_test_support.h"

#include <nlohmann/json.hpp>

namespace veltrix::test {
namespace {

using api::ApiResponse;

// Only the media type is named, because a multipart header also carries a boundary parameter that
// separates the parts. The parts themselves are checked after the tables.
const char* kMultipart = "multipart/form-data";

TEST_F(ApiTest, SyncEndpoints) {
  // Given to the second second's precision, this time must appear in the query as
  // "2024-05-01T14:03:07.000Z", with three digits of milliseconds and the "Z".
  const auto since = Timestamp::utc({2024, 5, 1, 14, 3, 7});
  // The first two rows use the same method and path and differ in query and answer: without an
  // argument last_update is left out of the query entirely, not sent with a blank value.
  std::vector<Exchange> exchanges = {
      {"fetch without a last update",
       "GET",
       "/sync/fetch",
       {},
       "",
       std::nullopt,
       FakeResponse::json(R"({"results":[{"sync_type":"delta","server_time":"2024-05-01T14:03:07.000Z",)"
                          R"("sync_keys":[4,2]}]})"),
       [](api::VeltrixApi& a) {
         const auto r = runTask(a.getSyncApi().fetch());
         ASSERT_TRUE(r.data);
         ASSERT_EQ(r.data->results()->size(), 1u);
         const auto& result = (*r.data->results())[0];
         EXPECT_EQ(result.syncType(), "delta");
         // The keys are out of numeric order on purpose for the comparison: 4 before 2 shows that
         // the list is kept as received and not sorted.
         EXPECT_EQ(result.syncKeys(), (wire::List<std::int64_t>{4, 2}));
       }},
      {"fetch since a server time",
       "GET",
       "/sync/fetch",
       {{"last_update", "2024-05-01T14:03:07.000Z"}},
       "",
       std::nullopt,
       FakeResponse::json(R"({"results":[]})"),
       [since](api::VeltrixApi& a) {
         const auto r = runTask(a.getSyncApi().fetch(since));
         ASSERT_TRUE(r.data);
         EXPECT_TRUE(r.data->results()->empty());
       }},
      {"ack",
       "POST",
       "/sync/ack",
       {},
       kJson,
       "[3,1,2]",
       FakeResponse::json("true"),
       [](api::VeltrixApi& a) {
         // The body is a bare JSON array, and "[3,1,2]" also fixes the order in which the keys are
         // sent.
         const auto r = runTask(a.getSyncApi().ack(wire::List<std::int64_t>{3, 1, 2}));
         EXPECT_EQ(r.statusCode(), 200);
         ASSERT_TRUE(r.data);
         // The answer is the bare value true and not an envelope, so its text is compared as it
         // came.
         EXPECT_EQ(r.data->text, "true");
       }},
  };
  runExchanges(service, *api, exchanges);
  // Looks at the last row of the table, ack, whose keys belong in the body. A row added after it
  // would change what this line checks.
  EXPECT_TRUE(service.last().rawQuery.isEmpty());

  // A time that is not UTC fails before anything is sent.
  service.clearRecords();
  // The second argument marks the time as not UTC; the moment itself, 0 milliseconds, is not what
  // makes it unacceptable.
  const auto local = Timestamp::fromMillisecondsSinceEpoch(0, false);
  // This error comes out of the call as wire::Error. The bodies and files that cannot be composed
  // in JobSiteRequestDetails are instead reported as an HTTP error of kind Unknown, so callers
  // meet two forms.
  EXPECT_THROW(runTask(api->getSyncApi().fetch(local)), wire::Error);
  EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(ApiTest, JobSiteEndpoints) {
  QTemporaryDir dir;
  // The length is given explicitly: two marker bytes and the four letters of "jpeg" make 6.
  const QString photo = writeFile(dir.filePath("p.jpg"), QByteArray("\xff\xd8jpeg", 6));
  const auto create = fromJson<JobSiteCreate>(
      R"({"job_site_id_external":"L1","identifier_method":2,"lot":"12","block":"B","account_id":5,"community_id":9})");
  // Shows both uses of a flag: framing_status comes with its value 2, while has_lot is set without
  // any lot, which asks for the lot to be cleared.
  const auto update = fromJson<JobSiteUpdate>(
      R"({"job_site_id_external":"L1","framing_status":2,"has_framing_status":true,"has_lot":true})");
  const auto noteCreate = fromJson<JobSiteNoteCreate>(
      R"({"job_site_note_id_external":"N1","job_site_id_external":"L1","category":1,"note_type":0,)"
      R"("is_email_note":false,"content":"a & b"})");
  const auto noteUpdate = fromJson<JobSiteNoteUpdate>(
      R"({"job_site_note_id_external":"N1","content":"c","job_site_id_external":"L1","is_email_note":true})");
  // Shared by the rows that would otherwise need a whole lot or note in their answer.
  const auto refused = FakeResponse::json(R"({"success":false,"message":"No such lot"})");

  std::vector<Exchange> exchanges = {
      {"newJobSite",
       "POST",
       "/jobsite/new",
       {},
       kJson,
       objectForm(create),
       refused,
       [&](api::VeltrixApi& a) {
         // A refusal is a normal result here: the call succeeds, the flag is false, the message is
         // readable and there is no lot. Callers have to look at the flag before they use
         // jobSite().
         const auto r = runTask(a.getJobSiteApi().newJobSite(create));
         ASSERT_TRUE(r.data);
         EXPECT_FALSE(r.data->success());
         EXPECT_EQ(r.data->message(), "No such lot");
         EXPECT_FALSE(r.data->jobSite());
       }},
      {"updateJobSite",
       "POST",
       "/jobsite/update",
       {},
       kJson,
       objectForm(update),
       refused,
       [&](api::VeltrixApi& a) { runTask(a.getJobSiteApi().updateJobSite(update)); }},
      {"deleteJobSite",
       "POST",
       "/jobsite/delete",
       {{"job_site_id_external", "L 1+&="}},
       "",
       std::nullopt,
       FakeResponse::json(R"({"deleted":1})"),
       [](api::VeltrixApi& a) {
         // The id contains a space, "+", "&" and "=", each of which would change the query if it
         // were sent unescaped.
         const auto r = runTask(a.getJobSiteApi().deleteJobSite("L 1+&="));
         EXPECT_EQ(r.statusCode(), 200);
         ASSERT_TRUE(r.data);
       }},
      {"setJobSiteTaskComplete",
       "POST",
       "/jobsite/tasks/complete",
       {{"job_site_task_id", "77"}, {"is_complete", "true"}},
       "",
       std::nullopt,
       FakeResponse::json(R"({"success":true})"),
       [](api::VeltrixApi& a) {
         // The boolean is sent as the word "true", not as 1.
         const auto r = runTask(a.getJobSiteApi().setJobSiteTaskComplete(77, true));
         ASSERT_TRUE(r.data);
         EXPECT_TRUE(r.data->success());
       }},
      {"createJobSiteNote",
       "POST",
       "/jobsite/note/new",
       {},
       kJson,
       objectForm(noteCreate),
       refused,
       [&](api::VeltrixApi& a) {
         EXPECT_FALSE(runTask(a.getJobSiteApi().createJobSiteNote(noteCreate)).data->success());
       }},
      {"updateJobSiteNote",
       "POST",
       "/jobsite/note/update",
       {},
       kJson,
       objectForm(noteUpdate),
       refused,
       [&](api::VeltrixApi& a) {
         EXPECT_FALSE(runTask(a.getJobSiteApi().updateJobSiteNote(noteUpdate)).data->success());
       }},
      {"deleteJobSiteNote",
       "POST",
       "/jobsite/note/delete",
       {{"job_site_note_id_external", "N1"}},
       "",
       std::nullopt,
       FakeResponse::empty(),
       [](api::VeltrixApi& a) {
         const auto r = runTask(a.getJobSiteApi().deleteJobSiteNote("N1"));
         EXPECT_EQ(r.statusCode(), 200);
         EXPECT_FALSE(r.data);  // no body: absent data, not an error
       }},
      {"uploadNoteAttachment",
       "POST",
       "/jobsite/note/attachment/upload",
       {},
       kMultipart,
       std::nullopt,
       FakeResponse::json(R"({"success":true,"message":"ok"})"),
       [&](api::VeltrixApi& a) {
         // The table checks only the path, media type and answer of the upload; the two parts of
         // its body are examined in JobSiteRequestDetails.
         const auto r = runTask(a.getJobSiteApi().uploadNoteAttachment("A1", photo));
         EXPECT_TRUE(r.data->success());
       }},
      {"getNoteAttachment",
       "GET",
       "/jobsite/note/attachment/A/1?x",
       {},
       "",
       std::nullopt,
       FakeResponse::bytes("\x89PNG"),
       [](api::VeltrixApi& a) {
         const auto r = runTask(a.getJobSiteApi().getNoteAttachment("A/1?x"));
         ASSERT_TRUE(r.data);
         // The first byte, 0x89, is not valid UTF-8 on its own, so the data must be handed over as
         // bytes without passing through a string.
         EXPECT_EQ(*r.data, "\x89PNG");
       }},
      {"getNoteThumbnails",
       "GET",
       "/jobsite/note/thumbnails",
       {},
       kJson,
       R"(["A1","A2"])",
       FakeResponse::bytes("PK\x03\x04"),
       [](api::VeltrixApi& a) {
         // The token is never cancelled, so this row shows that passing one does not disturb the
         // download. The ids go out as a JSON body although the method is GET.
         const auto token = std::make_shared<api::CancelToken>();
         const auto r = runTask(a.getJobSiteApi().getNoteThumbnails({"A1", "A2"}, token));
         EXPECT_EQ(r.data, QByteArray("PK\x03\x04"));
       }},
  };
  runExchanges(service, *api, exchanges);

  // The attachment id stays one path segment.
  runTask(api->getJobSiteApi().getNoteAttachment("A/1?x"));
  // The lookup uses the readable path, the check below the raw one. The table made the same call,
  // yet one request is expected, so this count depends on runExchanges not leaving its earlier
  // records behind.
  const auto downloads = service.requestsTo("/jobsite/note/attachment/A/1?x");
  ASSERT_EQ(downloads.size(), 1);
  // "/" becomes %2F and "?" becomes %3F. Unescaped, the slash would add a path segment and the
  // question mark would turn "x" into a query, which the next check rules out.
  EXPECT_EQ(downloads[0].rawPath, "/v1/jobsite/note/attachment/A%2F1%3Fx");
  EXPECT_TRUE(downloads[0].rawQuery.isEmpty());
}

TEST_F(ApiTest, JobSiteRequestDetails) {
  service.on("POST", "/jobsite/update", FakeResponse::json(R"({"success":true})"));
  service.on("POST", "/jobsite/note/attachment/upload", FakeResponse::json(R"({"success":true})"));
  QTemporaryDir dir;
  const QString photo = writeFile(dir.filePath("p.jpg"), "jpeg-bytes");

  // Every "has_" flag travels, false unless set; a flagged clear has no value.
  runTask(
      api->getJobSiteApi().updateJobSite(fromJson<JobSiteUpdate>(R"({"job_site_id_external":"L1","has_lot":true})")));
  // Parsed as plain JSON so that keys that are present and keys that are absent can be told apart.
  const auto body = nlohmann::ordered_json::parse(service.last().body.toStdString());
  EXPECT_EQ(body["has_lot"], true);
  // contains is used because operator[] on a constant JSON object requires the key to exist.
  EXPECT_FALSE(body.contains("lot"));
  EXPECT_EQ(body["has_tile_status"], false);
  EXPECT_EQ(body["has_job_site_completed_at"], false);

  // The id field, then the file part named "file" of type application/octet-stream.
  runTask(api->getJobSiteApi().uploadNoteAttachment("A1", photo));
  const auto parts = service.last().multipart();
  // Asserted before the parts are read by index; the order, id first and file second, is part of
  // what is checked.
  ASSERT_EQ(parts.size(), 2);
  EXPECT_EQ(parts[0].name, "job_site_note_attachment_id_external");
  EXPECT_EQ(parts[0].data, "A1");
  EXPECT_FALSE(parts[0].fileName);
  EXPECT_EQ(parts[1].name, "file");
  // The part carries the fixed name "file" and not "p.jpg", so the local file name does not reach
  // the service.
  EXPECT_EQ(parts[1].fileName, QByteArray("file"));
  EXPECT_EQ(parts[1].contentType, "application/octet-stream");
  EXPECT_EQ(parts[1].data, "jpeg-bytes");

  // Requests that cannot be composed are never sent.
  service.clearRecords();
  // No file of this name was written, so the failure arises while the body is being put together.
  const auto missingFile = expectFailure(api->getJobSiteApi().uploadNoteAttachment("A1", dir.filePath("gone.jpg")));
  EXPECT_EQ(missingFile.kind(), api::HttpErrorKind::Unknown);
  // Starts from a valid update and replaces one time through the builder, so the time without UTC
  // is the only thing that can stop it from being serialized.
  const auto notUtc = standardSerializers()
                          .fromJson<JobSiteUpdate>(nlohmann::ordered_json::parse(R"({"job_site_id_external":"L1"})"))
                          .rebuild([](JobSiteUpdateBuilder& b) {
                            b.lastVisitAt(Timestamp::fromMillisecondsSinceEpoch(0, false)).hasLastVisitAt(true);
                          });
  const auto badBody = expectFailure(api->getJobSiteApi().updateJobSite(notUtc));
  EXPECT_EQ(badBody.kind(), api::HttpErrorKind::Unknown);
  // There is no answer to attach because nothing was sent, in contrast to an answer that cannot be
  // decoded.
  EXPECT_FALSE(badBody.response());
  // Covers both failed calls, since the records were cleared before the first of them.
  EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(ApiTest, ReportAndImportEndpoints) {
  QTemporaryDir dir;
  const QString csv = writeFile(dir.filePath("lots.csv"), "lot,block\n1,A\n");
  const char* activity =
      R"({"field":{"entries":[],"start_date":"2024-03-03T00:00:00Z","end_date":"2024-03-09T00:00:00Z"},)"
      R"("market":{"entries":[],"start_date":"2024-03-03T00:00:00Z","end_date":"2024-03-09T00:00:00Z"}})";
  // The file name travels in a header of its own beside the bytes. The stage report rows leave it
  // out to reach the fallback name.
  const auto workbook = FakeResponse::bytes("xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")
                            .header("x-veltrix-filename", "lots.xlsx");
  const auto importAnswer = FakeResponse::json(R"({"success":true,"message":"Imported","job_sites":[]})");
  std::vector<Exchange> exchanges = {
      {"getActivity",
       "GET",
       "/reports/dashboard/activity",
       {},
       "",
       std::nullopt,
       FakeResponse::json(activity),
       [](api::VeltrixApi& a) {
         const auto r = runTask(a.getReportsApi().getActivity());
         ASSERT_TRUE(r.data);
         // Year, month and day alone mean midnight UTC, which equals "2024-03-03T00:00:00Z" in the
         // answer.
         EXPECT_EQ(r.data->field().startDate(), Timestamp::utc({2024, 3, 3}));
       }},
      {"getLotDetailReport",
       "GET",
       "/reports/lot_detail",
       {},
       "",
       std::nullopt,
       workbook,
       [](api::VeltrixApi& a) {
         const auto r = runTask(a.getReportsApi().getLotDetailReport());
         EXPECT_EQ(r.data, QByteArray("xlsx"));
         // The name from the header wins over the one passed in as fallback.
         EXPECT_EQ(api::downloadFileName(r, "lot-detail-report.xlsx"), "lots.xlsx");
       }},
      {"getLotStageReport without a snapshot",
       "GET",
       "/reports/lot_stage",
       {},
       "",
       std::nullopt,
       FakeResponse::bytes("xlsx"),
       [](api::VeltrixApi& a) {
         const auto r = runTask(a.getReportsApi().getLotStageReport());
         // This answer has no name header, so the second argument is returned unchanged.
         EXPECT_EQ(api::downloadFileName(r, "lot-stage-report.xlsx"), "lot-stage-report.xlsx");
       }},
      {"getLotStageReport of a snapshot",
       "GET",
       "/reports/lot_stage",
       {{"lss_header_id", "12"}},
       "",
       std::nullopt,
       FakeResponse::bytes("xlsx"),
       [](api::VeltrixApi& a) { runTask(a.getReportsApi().getLotStageReport(12)); }},
      {"getLotStageSnapshotList",
       "GET",
       "/reports/lot_stage/snapshot/list",
       {},
       "",
       std::nullopt,
       FakeResponse::json(R"([{"lss_header_id":3,"tag":"Q1","created_at":"2024-01-01T00:00:00Z","created_by":1},)"
                          R"({"lss_header_id":4,"tag":"Q2","created_at":"2024-04-01T00:00:00Z","created_by":1}])"),
       [](api::VeltrixApi& a) {
         // The answer is a bare array. Reading "Q2" at index 1 shows that the order of the service
         // is kept.
         const auto r = runTask(a.getReportsApi().getLotStageSnapshotList());
         ASSERT_TRUE(r.data);
         ASSERT_EQ(r.data->size(), 2u);
         EXPECT_EQ((*r.data)[1].tag(), "Q2");
       }},
      {"validateLotsCsv",
       "POST",
       "/import/lots/csv/validate",
       {},
       kMultipart,
       std::nullopt,
       importAnswer,
       [&](api::VeltrixApi& a) {
         EXPECT_EQ(runTask(a.getImportApi().validateLotsCsv(csv)).data->message(), "Imported");
       }},
      {"importLotsCsv",
       "POST",
       "/import/lots/csv",
       {},
       kMultipart,
       std::nullopt,
       importAnswer,
       [&](api::VeltrixApi& a) { EXPECT_TRUE(runTask(a.getImportApi().importLotsCsv(csv)).data->success()); }},
      {"getLotImportTemplate",
       "GET",
       "/import/lots/csv/template",
       {{"identifier_method", "2"}},
       "",
       std::nullopt,
       FakeResponse::bytes("lot,block\n").header("x-veltrix-filename", "lot-block.csv"),
       [](api::VeltrixApi& a) {
         // IdentifierMethod::lotBlock is sent as "2", the same number that the lot creation uses
         // for identifier_method.
         const auto r = runTask(a.getImportApi().getLotImportTemplate(IdentifierMethod::lotBlock));
         EXPECT_EQ(r.data, QByteArray("lot,block\n"));
         EXPECT_EQ(api::downloadFileName(r, "lot-import-template.csv"), "lot-block.csv");
       }},
  };
  runExchanges(service, *api, exchanges);
  // Sent again because the last row of the table is the template download, and last() must refer
  // to an upload.
  runTask(api->getImportApi().importLotsCsv(csv));
  const auto parts = service.last().multipart();
  ASSERT_EQ(parts.size(), 1);
  EXPECT_EQ(parts[0].name, "file");
  // The file's bytes arrive unchanged, line ends included, and the single part needs no id field
  // before it.
  EXPECT_EQ(parts[0].data, "lot,block\n1,A\n");
}

TEST_F(ApiTest, AnswersThatDoNotFitTheirTypeFailWithTheAnswerAttached) {
  // Valid JSON of the wrong shape: the activity summary is an object with "field" and "market",
  // and this is an array.
  service.on("GET", "/reports/dashboard/activity", FakeResponse::json("[1,2]").header("x-trace", "t1"));
  const auto error = expectFailure(api->getReportsApi().getActivity());
  EXPECT_EQ(error.kind(), api::HttpErrorKind::Unknown);
  // Asserted first because the header is read through the response below. Keeping the answer lets
  // a caller report its status and headers although the body was unusable.
  ASSERT_TRUE(error.response());
  EXPECT_EQ(error.statusCode(), 200);
  EXPECT_EQ(error.response()->header("x-trace"), QByteArray("t1"));
  // The service was reached and answered, so a decoding failure must not be taken for a lost
  // connection.
  EXPECT_FALSE(api::isNetworkFailure(error));

  // Text that is not JSON at all ends in the same kind as JSON of the wrong shape.
  service.on("GET", "/sync/fetch", FakeResponse::json("{not json"));
  EXPECT_EQ(expectFailure(api->getSyncApi().fetch()).kind(), api::HttpErrorKind::Unknown);

  service.on("GET", "/reports/lot_stage/snapshot/list", FakeResponse::empty());
  // An empty body is no failure, even where a list is expected: the data is absent, not an empty
  // list, so callers must test for it before they iterate.
  const auto empty = runTask(api->getReportsApi().getLotStageSnapshotList());
  EXPECT_EQ(empty.statusCode(), 200);
  EXPECT_FALSE(empty.data);
}

TEST(DownloadFileNameTest, KeepsOnlyTheLastPathSegment) {
  struct Case {
    // nullopt means that the header is not sent at all, which is the case that selects the
    // fallback name.
    std::optional<QByteArray> header;
    QString expected;
  };
  // Both "/" and "\" count as separators, whatever the platform: "../../etc/passwd" gives
  // "passwd", and the Windows path gives what follows its last backslash. A name that is only ".."
  // is not kept.
  const Case cases[] = {
      {std::nullopt, "fallback.xlsx"},
      {QByteArray("report.xlsx"), "report.xlsx"},
      {QByteArray(""), ""},
      {QByteArray("../../etc/passwd"), "passwd"},
      {QByteArray("C:\\Users\\x\\evil.xlsx"), "evil.xlsx"},
      {QByteArray(".."), ""},
  };
  for (const Case& c : cases) {
    api::Headers headers;
    // The header is spelled with capitals here and in lower case in the report tests; HTTP header
    // names do not depend on case.
    if (c.header) headers.add("X-Veltrix-Filename", *c.header);
    EXPECT_EQ(api::downloadFileName(headers, "fallback.xlsx"), c.expected);
  }
}

}  // namespace
}  // namespace veltrix::test
