#pragma once
// Result types of the named queries that are not whole table rows. Fields
// are named after the selected columns.

#include "database/enum_converters.h"
#include "database/local_enums.h"

#include "model/timestamp.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace veltrix::db {

// A pending outbox item as the lot views read it.
struct PendingOutgoingItem {
  std::int64_t itemId = 0;
  OutgoingType outgoingType = OutgoingType::jobSiteCreate;
  std::optional<QString> entityId;
  QString data;
  bool operator==(const PendingOutgoingItem&) const = default;
};

// An outbox item that was given up: what the user made and the service
// never took, with the service's reason when it refused it
// (outbox_refusal.h).
struct NotSentItem {
  std::int64_t itemId = 0;
  OutgoingType outgoingType = OutgoingType::jobSiteCreate;
  std::optional<QString> entityId;
  std::optional<QString> groupKey;
  QString data;
  std::optional<QString> reason;
  bool operator==(const NotSentItem&) const = default;
};

// One attachment with its note's text and category.
struct JobSiteNoteAttachmentNote {
  QString jobSiteNoteAttachmentIdExternal;
  QString jobSiteNoteIdExternal;
  QString jobSiteIdExternal;
  QString fileExtension;
  AttachmentStatus attachmentStatus = AttachmentStatus::unknown;
  SyncStatus uploadStatus = SyncStatus::undefined;
  std::optional<QString> noteContent;
  NoteCategory noteCategory = NoteCategory::undefined;
  // Set while its upload is given up: the service's reason (empty when it
  // gave none).
  std::optional<QString> uploadRefusal;
  bool operator==(const JobSiteNoteAttachmentNote&) const = default;
};

// One note with its author's name.
struct JobSiteNoteRow {
  QString jobSiteNoteIdExternal;
  QString jobSiteIdExternal;
  NoteCategory category = NoteCategory::undefined;
  bool isEmailNote = false;
  std::optional<QString> content;
  std::optional<bool> isEdited;
  SyncStatus syncStatus = SyncStatus::undefined;
  Timestamp createdAt;
  std::int64_t createdBy = 0;
  std::optional<QString> createdByName;
  // failure once the outbox gave up sending the note's creation.
  NoteSendStatus sendStatus = NoteSendStatus::pending;
  bool operator==(const JobSiteNoteRow&) const = default;
};

// Who receives e-mail copies of the notes of a builder's lots.
struct AccountNoteEmailData {
  std::int64_t accountId = 0;
  QStringList noteEmailRecipients;
  bool enableEmailNoteSelf = false;
  bool operator==(const AccountNoteEmailData&) const = default;

  // The value for a lot without builder data.
  static AccountNoteEmailData empty() { return {-1, {}, false}; }
  bool hasAnyNoteRecipients() const { return !noteEmailRecipients.isEmpty() || enableEmailNoteSelf; }
};

// Pending photo uploads: waiting for a retry, and the rest.
struct UploadCountResults {
  std::int64_t countRetry = 0;
  std::int64_t countQueued = 0;
  // Pending, but held back by a given-up change of their note (its creation
  // or an edit) or by the given-up creation of their lot.
  std::int64_t countHeld = 0;
  // Given up (the service refused them), their photos still here.
  std::int64_t countNotSent = 0;
  bool operator==(const UploadCountResults&) const = default;
};

// One task of the order-tasks page with its lot and the names around it.
struct JobSiteTaskExpanded {
  QString jobSiteIdExternal;
  QString identifier;
  std::optional<QString> lot;
  std::optional<QString> block;
  std::optional<QString> jobAddress;
  IdentifierMethod identifierMethod = IdentifierMethod::undefined;
  std::int64_t accountId = 0;
  FoundationStatus foundationStatus = FoundationStatus::undefined;
  FramingStatus framingStatus = FramingStatus::undefined;
  PreinspectionStatus preinspectionStatus = PreinspectionStatus::undefined;
  MechanicalStatus mechanicalStatus = MechanicalStatus::undefined;
  DrywallStatus drywallStatus = DrywallStatus::undefined;
  bool hvacStatus = false;
  std::int64_t jobSiteTaskId = 0;
  StageType stageType = StageType::undefined;
  QString taskName;
  std::optional<Timestamp> taskCompletedAt;
  Timestamp createdAt;
  std::int64_t marketId = 0;
  QString communityName;
  QString accountName;
  QString marketName;
};

// One task of a lot with the name of whoever completed it.
struct GetJobSiteTasksForJobSiteResult {
  QString taskName;
  std::optional<Timestamp> taskCompletedAt;
  std::optional<QString> fullName;
};

}  // namespace veltrix::db
