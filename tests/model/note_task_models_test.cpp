// Notes, attachments, work orders, tasks and task triggers.

#include "model/job_site_note.h"
#include "model/job_site_note_attachment.h"
#include "model/job_site_note_create.h"
#include "model/job_site_note_result.h"
#include "model/job_site_note_update.h"
#include "model/job_site_task.h"
#include "model/job_site_task_name.h"
#include "model/job_site_task_result.h"
#include "model/job_site_task_trigger.h"
#include "model/job_site_task_trigger_create.h"
#include "model/job_site_task_trigger_result.h"
#include "model/job_site_task_trigger_update.h"
#include "model/work_order.h"
#include "model_test_support.h"

#include <gmock/gmock.h>

namespace veltrix {
namespace {

using namespace veltrix::test;
using ::testing::HasSubstr;

// Tests notes, their attachments, work orders, tasks and task triggers by sending values through
// the object and list JSON forms and by checking the errors that incomplete ones raise. The
// helpers note(), attachment(), task() and trigger() each return a valid value, which the tests
// vary with rebuild() or by erasing keys from its JSON. The result envelopes reuse the same values
// to check nesting. This one timestamp serves wherever the exact time is of no interest. It is
// initialised before main by parsing text, so a parse failure would stop the program before a test
// runs.
const Timestamp kT = at("2024-05-01T08:00:00Z");

// Sets all 13 members, including the optional content, so that a test can remove one and know the
// rest is complete.
JobSiteNote note() {
  JobSiteNoteBuilder b;
  b.jobSiteNoteId(1).jobSiteNoteIdExternal("N1").jobSiteId(2).noteType(NoteType::text).isEmailNote(false);
  b.category(NoteCategory::lvtLvp).content("Tile on site").createdAt(kT).createdBy(3).updatedAt(kT).updatedBy(4);
  b.jobSiteIdExternal("L1").isEdited(false);
  return b.build();
}

// Gives the create form of an attachment, which holds just an external id and an extension. The
// note requests carry this type, not the full attachment record.
JobSiteNoteAttachmentCreate attachment(const char* id, const char* extension) {
  return JobSiteNoteAttachmentCreateBuilder().jobSiteNoteAttachmentIdExternal(id).fileExtension(extension).build();
}

TEST(JobSiteNote, ContentIsTheOneOptionalMember) {
  const JobSiteNote full = note();
  expectRoundTrip(full);
  // rebuild() returns a changed copy and leaves full as it was, which the later checks in this
  // test depend on. Passing std::nullopt clears the content, and its key then disappears instead
  // of being written as null.
  const JobSiteNote empty = full.rebuild([](JobSiteNoteBuilder& b) { b.content(std::nullopt); });
  const Json object = objectOf(empty);
  EXPECT_EQ(keysOf(object),
            (std::vector<std::string>{"job_site_note_id", "job_site_note_id_external", "job_site_id", "note_type",
                                      "is_email_note", "category", "created_at", "created_by", "updated_at",
                                      "updated_by", "job_site_id_external", "is_edited"}));
  EXPECT_EQ(object["category"], 7);
  EXPECT_EQ(standardSerializers().fromJson<JobSiteNote>(object), empty);
  Json noEdited = objectOf(full);
  noEdited.erase("is_edited");
  // is_edited has no default on reading: a false value must be present in the payload, and leaving
  // it out is an error.
  EXPECT_THAT(readError<JobSiteNote>(standardSerializers(), noEdited.dump()),
              HasSubstr(missing("JobSiteNote", "isEdited")));
  EXPECT_NE(full, full.rebuild([](JobSiteNoteBuilder& b) { b.isEdited(true); }));
}

TEST(JobSiteNoteCreate, AttachmentsDefaultToAnEmptyList) {
  JobSiteNoteCreateBuilder b;
  b.jobSiteNoteIdExternal("N1").jobSiteIdExternal("L1").category(NoteCategory::lot).noteType(NoteType::text);
  b.isEmailNote(true).content("");
  // Two kinds of emptiness are written out here: content as "" and the untouched attachments as
  // [].
  EXPECT_THAT(serializers().toText(b.build()), HasSubstr(R"("content","","attachments",[]])"));
  // The builder stays usable after build(), so the attachments are added to the same members that
  // were just written with an empty list.
  b.attachments().add(attachment("a1", "jpg")).add(attachment("a2", "png"));
  const JobSiteNoteCreate create = b.build();
  expectRoundTrip(create);
  const std::string list = serializers().toText(create);
  // Attachments nest as lists inside the list form, each with its own alternating keys and values,
  // in the order they were added.
  EXPECT_THAT(list, HasSubstr(R"("attachments",[["job_site_note_attachment_id_external","a1","file_extension","jpg"],)"
                              R"(["job_site_note_attachment_id_external","a2","file_extension","png"]])"));
  EXPECT_EQ(serializers().toText(serializers().fromText<JobSiteNoteCreate>(list)), list);
  // Content and the email flag are unset too, but category comes first among the missing members
  // and is the one reported.
  EXPECT_EQ(buildError(JobSiteNoteCreateBuilder().jobSiteNoteIdExternal("N1").jobSiteIdExternal("L1").noteType(
                NoteType::text)),
            missing("JobSiteNoteCreate", "category"));
  // Set to none, the list is left out.
  b.attachments(std::nullopt);
  EXPECT_THAT(serializers().toText(b.build()), ::testing::Not(HasSubstr("attachments")));
}

TEST(JobSiteNoteUpdate, CarriesNoCategory) {
  JobSiteNoteUpdateBuilder b;
  b.jobSiteNoteIdExternal("N1").content("c").jobSiteIdExternal("L1").isEmailNote(false);
  const JobSiteNoteUpdate update = b.build();
  EXPECT_EQ(
      standardSerializers().toText(update),
      R"({"job_site_note_id_external":"N1","content":"c","attachments":[],"job_site_id_external":"L1","is_email_note":false})");
  // The payload has a category, which an update does not know. The key is ignored, and the result
  // equals the request built without it.
  EXPECT_EQ(
      standardSerializers().fromText<JobSiteNoteUpdate>(
          R"({"job_site_note_id_external":"N1","category":3,"content":"c","job_site_id_external":"L1","is_email_note":false})"),
      update);
  // In the object form a null attachment list falls back to the empty list. The list form that
  // follows refuses the same null, as it does for other members that have a default.
  EXPECT_EQ(
      standardSerializers().fromText<JobSiteNoteUpdate>(
          R"({"job_site_note_id_external":"N1","content":"c","attachments":null,"job_site_id_external":"L1","is_email_note":false})"),
      update);
  EXPECT_THROW(
      serializers().fromText<JobSiteNoteUpdate>(
          R"(["job_site_note_id_external","N1","content","c","attachments",null,"job_site_id_external","L1","is_email_note",false])"),
      wire::DeserializationError);
  // The attachments are unset here as well, yet they are not reported, because they default to an
  // empty list.
  EXPECT_EQ(buildError(JobSiteNoteUpdateBuilder().jobSiteNoteIdExternal("N1").content("c").isEmailNote(true)),
            missing("JobSiteNoteUpdate", "jobSiteIdExternal"));
  // The lambda edits the nested list builder in place, so an attachment can be added without
  // replacing the list.
  expectRoundTrip(update.rebuild([](JobSiteNoteUpdateBuilder& u) { u.attachments().add(attachment("a", "jpg")); }));
}

TEST(JobSiteNoteResult, EnvelopeOfANote) {
  // A refused request has no note, and its null message becomes the default empty text.
  const auto refused = standardSerializers().fromText<JobSiteNoteResult>(R"({"success":false,"message":null})");
  EXPECT_FALSE(refused.jobSiteNote());
  EXPECT_EQ(refused.message(), QString());
  EXPECT_EQ(buildError(JobSiteNoteResultBuilder()), missing("JobSiteNoteResult", "success"));
  expectRoundTrip(JobSiteNoteResultBuilder().jobSiteNote(note()).success(true).build());
  JobSiteNoteResultBuilder incomplete;
  // Touching the nested builder is enough to make the note part of the result. Its missing members
  // then fail the outer build(), which names the field that holds the note.
  incomplete.success(true).jobSiteNote().jobSiteNoteId(1);
  EXPECT_THAT(
      buildError(incomplete),
      HasSubstr(R"(Tried to build class "JobSiteNoteResult" but nested builder for field "jobSiteNote" threw: )"));
}

TEST(JobSiteNoteAttachment, AllMembersRequired) {
  JobSiteNoteAttachmentBuilder b;
  b.jobSiteNoteAttachmentId(1).jobSiteNoteAttachmentIdExternal("A1").createdAt(kT).createdBy(2).updatedAt(kT);
  b.updatedBy(3).jobSiteNoteIdExternal("N1").jobSiteIdExternal("L1");
  // Eight of the nine members are set at this point, and the failed build leaves the builder
  // intact: adding the extension is all it takes to succeed.
  EXPECT_EQ(buildError(b), missing("JobSiteNoteAttachment", "fileExtension"));
  b.fileExtension("jpg");
  expectRoundTrip(b.build());
  // The numeric id belongs to the stored attachment. The create form ignores it, so the value
  // equals one made without it.
  EXPECT_EQ(
      standardSerializers().fromText<JobSiteNoteAttachmentCreate>(
          R"({"job_site_note_attachment_id":5,"job_site_note_attachment_id_external":"A1","file_extension":"jpg"})"),
      attachment("A1", "jpg"));
  EXPECT_NE(attachment("A1", "jpg"), attachment("A1", "png"));
}

TEST(WorkOrder, OptionalEndAndInstaller) {
  WorkOrderBuilder b;
  b.workorderId(1)
      .jobSiteId(2)
      .category("Flooring")
      .startDate(kT)
      .createdAt(kT)
      .createdBy(3)
      .updatedAt(kT)
      .updatedBy(4);
  const WorkOrder order = b.build();
  // Only the eight required members leave keys. The subcategory, order number, end date and
  // installer are optional and are left out when unset.
  EXPECT_EQ(keysOf(objectOf(order)),
            (std::vector<std::string>{"workorder_id", "job_site_id", "category", "start_date", "created_at",
                                      "created_by", "updated_at", "updated_by"}));
  const WorkOrder full = order.rebuild([](WorkOrderBuilder& w) {
    w.subcategory("LVP").erpOrderNumber("E-1").endDate(at("2024-05-02T08:00:00Z")).installerId(9);
  });
  expectRoundTrip(full);
  // Setting a single optional member must break equality, so an unset installer is not the same as
  // installer 9.
  EXPECT_NE(order, order.rebuild([](WorkOrderBuilder& w) { w.installerId(9); }));
  // The start date is declared before the creation time, so it is reported although later required
  // members are missing too.
  EXPECT_EQ(buildError(WorkOrderBuilder().workorderId(1).jobSiteId(2).category("c").createdAt(kT)),
            missing("WorkOrder", "startDate"));
}

// An open task: its ten required members are set, and the two completion members are left unset.
JobSiteTask task() {
  JobSiteTaskBuilder b;
  b.jobSiteTaskId(1).divisionId(2).jobSiteId(3).stageType(StageType::drywall).taskName("Order drywall");
  b.createdAt(kT).createdBy(4).updatedAt(kT).updatedBy(5).jobSiteIdExternal("L1");
  return b.build();
}

TEST(JobSiteTask, CompletionMembersSitAfterTheName) {
  const JobSiteTask open = task();
  EXPECT_EQ(objectOf(open).size(), 10u);
  const JobSiteTask done = open.rebuild([](JobSiteTaskBuilder& b) { b.taskCompletedAt(kT).taskCompletedBy(6); });
  expectRoundTrip(done);
  const auto keys = keysOf(objectOf(done));
  // The completion pair takes positions 5 and 6 and pushes created_at from 5 to 7. Key order
  // follows the declaration, not the order in which rebuild() set the members.
  EXPECT_EQ(keys[4], "task_name");
  EXPECT_EQ(keys[5], "task_completed_at");
  EXPECT_EQ(keys[6], "task_completed_by");
  EXPECT_EQ(keys[7], "created_at");
  Json missingKeys = objectOf(open);
  missingKeys.erase("job_site_id_external");
  EXPECT_THAT(readError<JobSiteTask>(standardSerializers(), missingKeys.dump()),
              HasSubstr(missing("JobSiteTask", "jobSiteIdExternal")));
  // Now three required keys are missing. The message moves from jobSiteIdExternal to
  // jobSiteTaskId, because the earliest declared gap is the one reported.
  missingKeys.erase("job_site_task_id");
  missingKeys.erase("division_id");
  EXPECT_THAT(readError<JobSiteTask>(standardSerializers(), missingKeys.dump()),
              HasSubstr(missing("JobSiteTask", "jobSiteTaskId")));
  Json badStage = objectOf(open);
  // A stored task reads its stage as an enum, so a code without an enumerator, such as 15, fails
  // the read.
  badStage["stage_type"] = 15;
  EXPECT_THROW(standardSerializers().fromJson<JobSiteTask>(badStage), wire::DeserializationError);
  expectRoundTrip(JobSiteTaskNameBuilder().jobSiteTaskNameId(1).taskName("Order tile").build());
  // A top-level JSON array can be read as a typed list, with no envelope around it.
  EXPECT_EQ(standardSerializers()
                .fromText<wire::List<JobSiteTaskName>>(R"([{"job_site_task_name_id":1,"task_name":"a"}])")
                .size(),
            1u);
}

TEST(JobSiteTaskResult, EnvelopeOfATask) {
  const auto bare = standardSerializers().fromText<JobSiteTaskResult>(R"({"success":false})");
  EXPECT_FALSE(bare.jobSiteTask());
  EXPECT_EQ(standardSerializers().toText(bare), R"({"success":false,"message":""})");
  Json incomplete = objectOf(task());
  incomplete.erase("task_name");
  // The inner braces are pairs starting with a string, so they form a JSON object. The expected
  // text is compared whole: the envelope's prefix, the task's prefix, then the missing member.
  EXPECT_EQ(readError<JobSiteTaskResult>(standardSerializers(),
                                         Json{{"job_site_task", incomplete}, {"success", true}}.dump()),
            "Deserializing to 'JobSiteTaskResult' failed due to: Deserializing to 'JobSiteTask' failed due to: " +
                missing("JobSiteTask", "taskName"));
  JobSiteTaskResultBuilder b;
  b.success(true).jobSiteTask().jobSiteTaskId(1);
  EXPECT_THAT(buildError(b),
              HasSubstr(R"(Tried to build class "JobSiteTaskResult" but nested builder for field "jobSiteTask")"));
  // Null falls back to the empty message in the object form only; the list form in the next check
  // throws on it.
  EXPECT_EQ(standardSerializers().fromText<JobSiteTaskResult>(R"({"success":true,"message":null})").message(),
            QString());
  EXPECT_THROW(serializers().fromText<JobSiteTaskResult>(R"(["success",true,"message",null])"),
               wire::DeserializationError);
  expectRoundTrip(JobSiteTaskResultBuilder().jobSiteTask(task()).success(true).message("done").build());
}

// Sets the twelve required members. The market, the account and their names stay unset, which
// makes this a trigger without a scope.
JobSiteTaskTrigger trigger() {
  JobSiteTaskTriggerBuilder b;
  b.jobSiteTaskTriggerId(1).divisionId(2).productType(ProductType::none).shouldSkipTask(false);
  b.stageType(StageType::framing).stageValue(4).jobSiteTaskNameId(3).createdAt(kT).createdBy(4).updatedAt(kT);
  b.updatedBy(5).taskName("Order trusses");
  return b.build();
}

TEST(JobSiteTaskTrigger, ScopeAndNamesAreOptional) {
  const JobSiteTaskTrigger plain = trigger();
  EXPECT_EQ(objectOf(plain).size(), 12u);
  EXPECT_EQ(objectOf(plain)["stage_type"], 1);
  const JobSiteTaskTrigger scoped = plain.rebuild(
      [](JobSiteTaskTriggerBuilder& b) { b.marketId(6).accountId(7).marketName("Austin").accountName("Acme"); });
  expectRoundTrip(scoped);
  const auto keys = keysOf(objectOf(scoped));
  // The two names are declared last, so they close the key list, apart from the ids of the market
  // and account they belong to.
  EXPECT_EQ(keys[keys.size() - 2], "market_name");
  EXPECT_EQ(keys.back(), "account_name");
  Json unknownStage = objectOf(plain);
  // The stored trigger holds its stage as an enum and refuses 99. The request types in the next
  // test hold a plain number and accept the same code.
  unknownStage["stage_type"] = 99;
  EXPECT_THROW(standardSerializers().fromJson<JobSiteTaskTrigger>(unknownStage), wire::DeserializationError);
}

TEST(JobSiteTaskTrigger, RequestsCarryTheStageAsAPlainNumber) {
  // stageType takes an int in this builder, where the stored trigger takes a StageType. A caller
  // therefore passes the code itself, here 3.
  JobSiteTaskTriggerCreateBuilder create;
  create.divisionId(2)
      .productType(ProductType::tile)
      .shouldSkipTask(true)
      .stageType(3)
      .stageValue(1)
      .jobSiteTaskNameId(5);
  EXPECT_EQ(
      standardSerializers().toText(create.build()),
      R"({"division_id":2,"product_type":2,"should_skip_task":true,"stage_type":3,"stage_value":1,"job_site_task_name_id":5})");
  // The number is not checked against the known stages: 99 is built, written and read back
  // unchanged.
  create.stageType(99);
  expectRoundTrip(create.build());
  EXPECT_EQ(
      standardSerializers()
          .fromText<JobSiteTaskTriggerCreate>(
              R"({"division_id":2,"product_type":2,"should_skip_task":true,"stage_type":99,"stage_value":1,"job_site_task_name_id":5})")
          .stageType(),
      99);
  EXPECT_EQ(buildError(JobSiteTaskTriggerCreateBuilder().divisionId(1).productType(ProductType::none)),
            missing("JobSiteTaskTriggerCreate", "shouldSkipTask"));

  JobSiteTaskTriggerUpdateBuilder update;
  update.divisionId(2).marketId(6).productType(ProductType::carpet).shouldSkipTask(false).stageType(0).stageValue(2);
  update.jobSiteTaskNameId(5);
  // buildError takes its builder by value, so update can go on being filled after the failed
  // attempt. The trigger id is the only required member still missing.
  EXPECT_EQ(buildError(update), missing("JobSiteTaskTriggerUpdate", "jobSiteTaskTriggerId"));
  update.jobSiteTaskTriggerId(8);
  expectRoundTrip(update.build());
  // The id is declared after the members an update shares with a create request, so it is written
  // last.
  EXPECT_EQ(keysOf(objectOf(update.build())).back(), "job_site_task_trigger_id");
}

TEST(JobSiteTaskTriggerResult, EnvelopeOfATrigger) {
  const auto refused = standardSerializers().fromText<JobSiteTaskTriggerResult>(R"({"success":false,"message":"x"})");
  EXPECT_FALSE(refused.jobSiteTaskTrigger());
  EXPECT_EQ(refused.message(), QStringLiteral("x"));
  Json incomplete = objectOf(trigger());
  incomplete.erase("task_name");
  try {
    standardSerializers().fromJson<JobSiteTaskTriggerResult>(
        Json{{"job_site_task_trigger", incomplete}, {"success", true}});
    FAIL();
  } catch (const wire::DeserializationError& e) {
    EXPECT_EQ(std::string(e.what()),
              "Deserializing to 'JobSiteTaskTriggerResult' failed due to: Deserializing to 'JobSiteTaskTrigger' failed "
              "due to: " +
                  missing("JobSiteTaskTrigger", "taskName"));
    // The missing field lies under two layers of DeserializationError, one for the envelope and
    // one for the trigger. rootCause() reaches past both to the original exception, so a caller
    // can test its type instead of its text.
    EXPECT_THROW(std::rethrow_exception(e.rootCause()), wire::MissingFieldError);
  }
  JobSiteTaskTriggerResultBuilder b;
  // A division id alone makes the nested trigger present but incomplete, so the outer build()
  // fails and names the field.
  b.success(true).jobSiteTaskTrigger().divisionId(1);
  EXPECT_THAT(buildError(b), HasSubstr(R"(nested builder for field "jobSiteTaskTrigger")"));
  EXPECT_THROW(serializers().fromText<JobSiteTaskTriggerResult>(R"(["success",true,"message",null])"),
               wire::DeserializationError);
  // No message is set, so this also sends the default empty message through both forms.
  expectRoundTrip(JobSiteTaskTriggerResultBuilder().jobSiteTaskTrigger(trigger()).success(true).build());
}

}  // namespace
}  // namespace veltrix
