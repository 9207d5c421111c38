/*
 * Groups the job site calls around a borrowed client. Each method returns a task carrying an
 * ApiResponse, typed by the model of the endpoint, as JsonValue for the deletes, or as QByteArray
 * for downloads. Only the two download methods accept a cancel token; the rest, the upload
 * included, offer no such handle.
 */
#pragma once
// Endpoints of lots, lot tasks, notes and attachments.

#include "api/api_response.h"
#include "api/http_types.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace veltrix {
// Forward declarations are enough to declare the methods, which keeps the model headers out of
// this one. A caller that builds an argument or reads a result needs the full type and must
// include its model header.
class JobSiteCreate;
class JobSiteNoteCreate;
class JobSiteNoteResult;
class JobSiteNoteUpdate;
class JobSiteResult;
class JobSiteTaskResult;
class JobSiteUpdate;
class SuccessResponse;
}  // namespace veltrix

namespace veltrix::api {

class HttpClient;

class JobSiteApi {
 public:
  explicit JobSiteApi(HttpClient& client) : client_(&client) {}

  // POST "/jobsite/new"
  QCoro::Task<ApiResponse<JobSiteResult>> newJobSite(JobSiteCreate jobSite);
  // POST "/jobsite/update"
  QCoro::Task<ApiResponse<JobSiteResult>> updateJobSite(JobSiteUpdate update);
  // POST "/jobsite/delete"
  QCoro::Task<ApiResponse<JsonValue>> deleteJobSite(QString jobSiteIdExternal);
  // POST "/jobsite/tasks/complete"
  QCoro::Task<ApiResponse<JobSiteTaskResult>> setJobSiteTaskComplete(std::int64_t jobSiteTaskId, bool isComplete);
  // POST "/jobsite/note/new"
  QCoro::Task<ApiResponse<JobSiteNoteResult>> createJobSiteNote(JobSiteNoteCreate note);
  // POST "/jobsite/note/update"
  QCoro::Task<ApiResponse<JobSiteNoteResult>> updateJobSiteNote(JobSiteNoteUpdate note);
  // POST "/jobsite/note/delete"
  QCoro::Task<ApiResponse<JsonValue>> deleteJobSiteNote(QString jobSiteNoteIdExternal);
  // POST "/jobsite/note/attachment/upload"
  QCoro::Task<ApiResponse<SuccessResponse>> uploadNoteAttachment(QString jobSiteNoteAttachmentIdExternal,
                                                                 QString filePath);
  // GET "/jobsite/note/attachment/{job_site_note_attachment_id_external}"
  QCoro::Task<ApiResponse<QByteArray>> getNoteAttachment(QString jobSiteNoteAttachmentIdExternal,
                                                         std::shared_ptr<CancelToken> cancelToken = nullptr);
  // GET "/jobsite/note/thumbnails"
  QCoro::Task<ApiResponse<QByteArray>> getNoteThumbnails(QStringList attachmentIds,
                                                         std::shared_ptr<CancelToken> cancelToken = nullptr);

 private:
  // Set from the constructor's reference, so it does not start out null. Copies of a JobSiteApi
  // share the same client.
  HttpClient* client_;
};

}  // namespace veltrix::api
