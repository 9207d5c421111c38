#pragma once
// The two payloads that exist only in the outbox; the other outbox payloads
// are wire models. Each keeps its own JSON object form in the item's data.

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <string>

namespace veltrix {

// A note to delete at the service.
struct JobSiteNoteDelete {
  static constexpr const char* wireName = "JobSiteNoteDelete";

  QString jobSiteNoteIdExternal;

  // {"job_site_note_id_external": id}; throws wire::DeserializationError for anything else.
  static JobSiteNoteDelete fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  // toJson() as JSON text: the item's data.
  std::string toJsonText() const;
  bool operator==(const JobSiteNoteDelete&) const = default;
};

// One attachment file to upload.
struct JobSiteNoteAttachmentUpload {
  static constexpr const char* wireName = "JobSiteNoteAttachmentUpload";

  // The attachment's job_site_note_attachment_id_external.
  QString attachmentId;
  // The file, relative to the attachment folder "attach" of the storage folder.
  QString path;

  // {"attachmentId": ..., "path": ...}; throws wire::DeserializationError for anything else.
  static JobSiteNoteAttachmentUpload fromJson(const nlohmann::ordered_json& json);
  nlohmann::ordered_json toJson() const;
  std::string toJsonText() const;
  // The text after the last dot of the file name ("webp").
  QString fileExtension() const;
  bool operator==(const JobSiteNoteAttachmentUpload&) const = default;
};

}  // namespace veltrix
