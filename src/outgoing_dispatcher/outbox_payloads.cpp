/*
 * Turns the two outbox-only payloads into the JSON text kept as an item's data and back. Both
 * fromJson methods read through requiredText, so the keys written by toJson must stay the same as
 * those read, or items already queued no longer decode.
 */
#include "outgoing_dispatcher/outbox_payloads.h"

#include "model/wire_errors.h"

#include <QFileInfo>

#include <nlohmann/json.hpp>

namespace veltrix {
namespace {

// An empty text passes and extra members are ignored; a null or a number under the key throws.
QString requiredText(const nlohmann::ordered_json& json, const char* key, const char* typeName) {
  if (!json.is_object()) throw wire::DeserializationError(typeName, "expected a JSON object");
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string())
    throw wire::DeserializationError(typeName, std::string("missing text member \"") + key + "\"");
  return QString::fromStdString(it->get<std::string>());
}

}  // namespace

JobSiteNoteDelete JobSiteNoteDelete::fromJson(const nlohmann::ordered_json& json) {
  return {requiredText(json, "job_site_note_id_external", wireName)};
}

nlohmann::ordered_json JobSiteNoteDelete::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["job_site_note_id_external"] = jobSiteNoteIdExternal.toStdString();
  return json;
}

JobSiteNoteAttachmentUpload JobSiteNoteAttachmentUpload::fromJson(const nlohmann::ordered_json& json) {
  // Filled by position: both fields are QString, so a swapped order would still compile.
  return {requiredText(json, "attachmentId", wireName), requiredText(json, "path", wireName)};
}

nlohmann::ordered_json JobSiteNoteAttachmentUpload::toJson() const {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["attachmentId"] = attachmentId.toStdString();
  json["path"] = path.toStdString();
  return json;
}

std::string JobSiteNoteDelete::toJsonText() const { return toJson().dump(); }

std::string JobSiteNoteAttachmentUpload::toJsonText() const { return toJson().dump(); }

// "a.b/photo.tar.webp" gives "webp"; "a.b/photo" gives an empty text.
QString JobSiteNoteAttachmentUpload::fileExtension() const {
  // Only the file name counts: a dot in a folder name is no extension.
  return QFileInfo(path).suffix();
}

}  // namespace veltrix
