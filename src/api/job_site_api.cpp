/*
 * Maps job site, task, note and attachment operations onto HTTP requests. Creates and updates
 * carry their model object as a JSON body, while deletes and task completion carry ids as query
 * parameters. Attachments go up as a file field and come down as raw bytes. The methods themselves
 * never suspend: they build the Call and hand back the task that detail::send returns, so the
 * outcome reaches the caller through that task.
 */
#include "api/job_site_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/job_site_create.h"
#include "model/job_site_note_create.h"
#include "model/job_site_note_result.h"
#include "model/job_site_note_update.h"
#include "model/job_site_result.h"
#include "model/job_site_task_result.h"
#include "model/job_site_update.h"
#include "model/success_response.h"

namespace veltrix::api {

QCoro::Task<ApiResponse<JobSiteResult>> JobSiteApi::newJobSite(JobSiteCreate jobSite) {
  detail::Call call("POST", QStringLiteral("/jobsite/new"));
  // The lambda refers to jobSite, which dies when this method returns, so it must have run by
  // then. Deferring the serialisation would need a capture by value.
  call.json([&] { return detail::writeObject(jobSite); });
  return detail::send<JobSiteResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<JobSiteResult>> JobSiteApi::updateJobSite(JobSiteUpdate update) {
  detail::Call call("POST", QStringLiteral("/jobsite/update"));
  // No id is sent beside the object, so whatever identifies the job site has to be inside it.
  call.json([&] { return detail::writeObject(update); });
  return detail::send<JobSiteResult>(*client_, std::move(call));
}

// Deletion is a POST to its own path, not an HTTP DELETE. The answer comes back as a bare
// JsonValue, which leaves its content for the caller to interpret.
QCoro::Task<ApiResponse<JsonValue>> JobSiteApi::deleteJobSite(QString jobSiteIdExternal) {
  detail::Call call("POST", QStringLiteral("/jobsite/delete"));
  call.query(QStringLiteral("job_site_id_external"), jobSiteIdExternal);
  return detail::send<JsonValue>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<JobSiteTaskResult>> JobSiteApi::setJobSiteTaskComplete(std::int64_t jobSiteTaskId,
                                                                               bool isComplete) {
  detail::Call call("POST", QStringLiteral("/jobsite/tasks/complete"));
  // The flag is passed on for false as well as true, so the same endpoint marks a task done and
  // undone.
  call.query(QStringLiteral("job_site_task_id"), jobSiteTaskId).query(QStringLiteral("is_complete"), isComplete);
  return detail::send<JobSiteTaskResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<JobSiteNoteResult>> JobSiteApi::createJobSiteNote(JobSiteNoteCreate note) {
  detail::Call call("POST", QStringLiteral("/jobsite/note/new"));
  call.json([&] { return detail::writeObject(note); });
  return detail::send<JobSiteNoteResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<JobSiteNoteResult>> JobSiteApi::updateJobSiteNote(JobSiteNoteUpdate note) {
  detail::Call call("POST", QStringLiteral("/jobsite/note/update"));
  call.json([&] { return detail::writeObject(note); });
  return detail::send<JobSiteNoteResult>(*client_, std::move(call));
}

// Takes the external id, a string, unlike setJobSiteTaskComplete, which takes a numeric id.
QCoro::Task<ApiResponse<JsonValue>> JobSiteApi::deleteJobSiteNote(QString jobSiteNoteIdExternal) {
  detail::Call call("POST", QStringLiteral("/jobsite/note/delete"));
  call.query(QStringLiteral("job_site_note_id_external"), jobSiteNoteIdExternal);
  return detail::send<JsonValue>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<SuccessResponse>> JobSiteApi::uploadNoteAttachment(QString jobSiteNoteAttachmentIdExternal,
                                                                           QString filePath) {
  detail::Call call("POST", QStringLiteral("/jobsite/note/attachment/upload"));
  // The attachment id travels beside the file as a text field, not in the query. The caller
  // supplies it; none is made up here.
  call.textField(QStringLiteral("job_site_note_attachment_id_external"), jobSiteNoteAttachmentIdExternal)
      .fileField(QStringLiteral("file"), filePath);
  return detail::send<SuccessResponse>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<QByteArray>> JobSiteApi::getNoteAttachment(QString jobSiteNoteAttachmentIdExternal,
                                                                   std::shared_ptr<CancelToken> cancelToken) {
  // The id becomes part of the path, so it goes through detail::pathSegment first: a raw slash or
  // question mark would change which path the URL names. arg() does not scan the inserted text
  // again, so a sequence such as %2F in it stays as it is.
  detail::Call call(
      "GET", QStringLiteral("/jobsite/note/attachment/%1").arg(detail::pathSegment(jobSiteNoteAttachmentIdExternal)));
  // A null token, the declared default, is passed on as it is.
  call.cancelWith(std::move(cancelToken)).bytes();
  return detail::send<QByteArray>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<QByteArray>> JobSiteApi::getNoteThumbnails(QStringList attachmentIds,
                                                                   std::shared_ptr<CancelToken> cancelToken) {
  detail::Call call("GET", QStringLiteral("/jobsite/note/thumbnails"));
  // The ids form a JSON array in the body even though the verb is GET, so one request can ask for
  // several attachments without a long URL.
  call.json([&] { return detail::writeArray(attachmentIds); }).cancelWith(std::move(cancelToken)).bytes();
  return detail::send<QByteArray>(*client_, std::move(call));
}

}  // namespace veltrix::api
