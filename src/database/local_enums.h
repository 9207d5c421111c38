/*
 * Declares the client's own enumerations and pairs each with a compile-time table of its names.
 * toString() uses a member's position to index that table, and positionOf() gives the same
 * position as the number to store. An enumeration and its table must therefore keep the same order
 * and grow together.
 */
#pragma once
// Enumerations of the client alone, stored by their position in the
// declaration: members may only ever be added at the end.

#include <QString>

#include <array>
#include <cstdint>
#include <string_view>

namespace veltrix::db {

// SQL text also uses these positions as bare numbers: removeLocalNoteIn() writes canceled as 3.
enum class OutgoingItemStatus { pending, success, failed, canceled };

enum class OutgoingType {
  jobSiteCreate,
  jobSiteUpdate,
  jobSiteNoteCreate,
  jobSiteNoteUpdate,
  jobSiteNoteDelete,
  jobSiteNoteAttachmentUpload,
};

enum class AttachmentStatus {
  unknown,
  doNotSync,
  downloadPending,
  downloadInProgress,
  downloadComplete,
  failed,
  deleted,
};

enum class NoteSendStatus { pending, success, failure };

// Left without a body on purpose of the constraint on toString(): an enumeration with no
// specialization is rejected at the call.
template <typename E>
struct LocalEnum;

template <>
struct LocalEnum<OutgoingItemStatus> {
  static constexpr std::string_view kName = "OutgoingItemStatus";
  // The size is written by hand. Too many names do not compile, but too few leave empty ones at
  // the end, which toString() would print as nothing after the dot.
  static constexpr std::array<std::string_view, 4> kMembers{"pending", "success", "failed", "canceled"};
};
template <>
struct LocalEnum<OutgoingType> {
  static constexpr std::string_view kName = "OutgoingType";
  static constexpr std::array<std::string_view, 6> kMembers{"jobSiteCreate",     "jobSiteUpdate",
                                                            "jobSiteNoteCreate", "jobSiteNoteUpdate",
                                                            "jobSiteNoteDelete", "jobSiteNoteAttachmentUpload"};
};
template <>
struct LocalEnum<AttachmentStatus> {
  static constexpr std::string_view kName = "AttachmentStatus";
  static constexpr std::array<std::string_view, 7> kMembers{
      "unknown", "doNotSync", "downloadPending", "downloadInProgress", "downloadComplete", "failed", "deleted"};
};
template <>
struct LocalEnum<NoteSendStatus> {
  static constexpr std::string_view kName = "NoteSendStatus";
  static constexpr std::array<std::string_view, 3> kMembers{"pending", "success", "failure"};
};

// "OutgoingType.jobSiteNoteAttachmentUpload"
template <typename E>
QString toString(E value) requires requires {
  LocalEnum<E>::kMembers;
}
{
  const auto& members = LocalEnum<E>::kMembers;
  const auto i = std::size_t(value);
  // A position beyond the table, such as a stored number from outside the range, prints as
  // "OutgoingType.?" rather than reading past the end.
  const std::string_view member = i < members.size() ? members[i] : std::string_view("?");
  // Lengths are passed along because a string_view does not promise a closing zero.
  return QString::fromLatin1(LocalEnum<E>::kName.data(), qsizetype(LocalEnum<E>::kName.size())) + QLatin1Char('.') +
         QString::fromLatin1(member.data(), qsizetype(member.size()));
}

// The stored position of a member.
template <typename E>
constexpr std::int64_t positionOf(E value) {
  // For example, OutgoingType::jobSiteNoteDelete gives 4.
  return std::int64_t(value);
}

}  // namespace veltrix::db
