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
  call.json([&] { return detail::writeObject(jobSite); });
  auto sending = client_->fetch(call.take());
  co_return detail::decodeObject<JobSiteResult>(co_await std::move(sending));
}

QCoro::Task<ApiResponse<JobSiteResult>> JobSiteApi::updateJobSite(JobSiteUpdate update) {
  detail::Call call("POST", QStringLiteral("/jobsite/update"));
  call.json([&] { return detail::writeObject(update); });
  auto sending = client_->fetch(call.take());
  co_return detail::decodeObject<JobSiteResult>(co_await std::move(sending));
}

QCoro::Task<ApiResponse<JsonValue>> JobSiteApi::deleteJobSite(QString jobSiteIdExternal) {
  detail::Call call("POST", QStringLiteral("/jobsite/delete"));
  call.query(QStringLiteral("job_site_id_external"), jobSiteIdExternal);
  auto sending = client_->fetch(call.take());
  co_return detail::decodeJsonValue(co_await std::move(sending));
}

QCoro::Task<ApiResponse<JobSiteTaskResult>> JobSiteApi::setJobSiteTaskComplete(std::int64_t jobSiteTaskId, bool isComplete) {
  detail::Call call("POST", QStringLiteral("/jobsite/tasks/complete"));
  call.query(QStringLiteral("job_site_task_id"), jobSiteTaskId);
  call.query(QStringLiteral("is_complete"), isComplete);
  auto sending = client_->fetch(call.take());
  co_return detail::decodeObject<JobSiteTaskResult>(co_await std::move(sending));
}

QCoro::Task<ApiResponse<JobSiteNoteResult>> JobSiteApi::createJobSiteNote(JobSiteNoteCreate note) {
  detail::Call call("POST", QStringLiteral("/jobsite/note/new"));
  call.json([&] { return detail::writeObject(note); });
  auto sending = client_->fetch(call.take());
  co_return detail::decodeObject<JobSiteNoteResult>(co_await std::move(sending));
}

QCoro::Task<ApiResponse<JobSiteNoteResult>> JobSiteApi::updateJobSiteNote(JobSiteNoteUpdate note) {
  detail::Call call("POST", QStringLiteral("/jobsite/note/update"));
  call.json([&] { return detail::writeObject(note); });
  auto sending = client_->fetch(call.take());
  co_return detail::decodeObject<JobSiteNoteResult>(co_await std::move(sending));
}

QCoro::Task<ApiResponse<JsonValue>> JobSiteApi::deleteJobSiteNote(QString jobSiteNoteIdExternal) {
  detail::Call call("POST", QStringLiteral("/jobsite/note/delete"));
  call.query(QStringLiteral("job_site_note_id_external"), jobSiteNoteIdExternal);
  auto sending = client_->fetch(call.take());
  co_return detail::decodeJsonValue(co_await std::move(sending));
}

QCoro::Task<ApiResponse<SuccessResponse>> JobSiteApi::uploadNoteAttachment(QString jobSiteNoteAttachmentIdExternal, QString filePath) {
  detail::Call call("POST", QStringLiteral("/jobsite/note/attachment/upload"));
  call.multipart({MultipartField::text(QStringLiteral("job_site_note_attachment_id_external"), jobSiteNoteAttachmentIdExternal), detail::filePart(call, QStringLiteral("file"), filePath)});
  auto sending = client_->fetch(call.take());
  co_return detail::decodeObject<SuccessResponse>(co_await std::move(sending));
}

QCoro::Task<ApiResponse<QByteArray>> JobSiteApi::getNoteAttachment(QString jobSiteNoteAttachmentIdExternal, std::shared_ptr<CancelToken> cancelToken) {
  detail::Call call("GET", QStringLiteral("/jobsite/note/attachment/%1").arg(detail::pathSegment(jobSiteNoteAttachmentIdExternal)));
  call.cancelWith(std::move(cancelToken));
  call.bytes();
  auto sending = client_->fetch(call.take());
  co_return detail::decodeBytes(co_await std::move(sending));
}

QCoro::Task<ApiResponse<QByteArray>> JobSiteApi::getNoteThumbnails(QStringList attachmentIds, std::shared_ptr<CancelToken> cancelToken) {
  detail::Call call("GET", QStringLiteral("/jobsite/note/thumbnails"));
  call.json([&] { return detail::writeArray(attachmentIds); });
  call.cancelWith(std::move(cancelToken));
  call.bytes();
  auto sending = client_->fetch(call.take());
  co_return detail::decodeBytes(co_await std::move(sending));
}

}  // namespace veltrix::api
