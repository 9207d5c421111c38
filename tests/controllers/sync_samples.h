/*
 * Builders for the records, results and whole answers that a test serves as a response body.
 * Stored kinds of record pass through audit() for their common stamps, while deleted() rows carry
 * none; result() files records under list names and answer() turns results into text. Nothing
 * checks that an owner exists or that ids are unique, so a test can name a missing lot or note on
 * purpose.
 */
#pragma once
// Wire records of the sync answer as the service sends them (object form),
// small enough to write a test's answer by hand.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace veltrix::test::samples {

using Json = nlohmann::ordered_json;

// A month before kT0, so audited records predate both sync moments.
inline constexpr const char* kCreated = "2024-04-01T08:00:00.000Z";
// Two sync moments half a minute apart.
inline constexpr const char* kT0 = "2024-05-01T08:00:00.000Z";
inline constexpr const char* kT1 = "2024-05-01T08:00:30.000Z";

// Both stamps are fixed, so a changed record sent in a later delta carries the same updated_at as
// the first one. Fields of these names already in the record are overwritten.
inline Json audit(Json record) {
  record["created_at"] = kCreated;
  record["created_by"] = 1;
  record["updated_at"] = kCreated;
  record["updated_by"] = 1;
  return record;
}

inline Json market(std::int64_t id, const std::string& name = "Austin") {
  return audit({{"market_id", id}, {"market_name", name}, {"is_user_assigned", true}});
}

// The recipients need Json::array(), as bare braces would not give an empty list.
inline Json account(std::int64_t id, std::int64_t marketId, const std::string& name = "Brookline") {
  return audit(
      {{"account_id", id}, {"market_id", marketId}, {"account_name", name}, {"note_email_recipients", Json::array()}});
}

// The braces around 1 and 4 give an array: nlohmann makes an object only of pairs that start with
// a string.
inline Json community(std::int64_t id, std::int64_t marketId, const std::string& name = "Mueller") {
  return audit({{"community_id", id}, {"market_id", marketId}, {"community_name", name}, {"product_types", {1, 4}}});
}

inline Json communityAccount(std::int64_t id, std::int64_t communityId, std::int64_t accountId) {
  return audit({{"community_account_id", id}, {"community_id", communityId}, {"account_id", accountId}});
}

// Every lot has job_site_id 1, so externalId is what tells lots apart. A new externalId with the
// same community and identifier stands for a lot that moved to another key.
inline Json lot(const std::string& externalId, std::int64_t communityId, std::int64_t accountId,
                const std::string& identifier, std::int64_t framing = 0) {
  Json j = {{"job_site_id", 1},
            {"job_site_id_external", externalId},
            {"community_id", communityId},
            {"account_id", accountId},
            {"identifier", identifier},
            {"identifier_method", 0},
            {"source_type", 0},
            {"foundation_status", 0},
            {"framing_status", framing},
            {"preinspection_status", 0},
            {"mechanical_status", 0},
            {"drywall_status", 0},
            {"hvac_status", false},
            {"cabinet_status", 0},
            {"tile_status", 0},
            {"countertop_status", 0},
            {"backsplash_status", 0},
            {"lvt_lvp_status", 0},
            {"sheet_vinyl_status", 0},
            {"wood_status", 0},
            {"carpet_status", 0}};
  return audit(std::move(j));
}

// The task belongs to its lot through lotId; job_site_id is the same for all.
inline Json task(std::int64_t id, const std::string& lotId, const std::string& name = "Order cabinets") {
  return audit({{"job_site_task_id", id},
                {"division_id", 1},
                {"job_site_id", 1},
                {"stage_type", 1},
                {"task_name", name},
                {"job_site_id_external", lotId}});
}

inline Json note(const std::string& externalId, const std::string& lotId, const std::string& content = "Slab poured") {
  return audit({{"job_site_note_id", 1},
                {"job_site_note_id_external", externalId},
                {"job_site_id", 1},
                {"note_type", 0},
                {"is_email_note", false},
                {"category", 0},
                {"content", content},
                {"job_site_id_external", lotId},
                {"is_edited", false}});
}

// The note and the lot are given separately and may disagree: attachment("A1", "N-gone", "L1")
// names a stored lot but a note that was never sent.
inline Json attachment(const std::string& externalId, const std::string& noteId, const std::string& lotId,
                       const std::string& extension = "jpg") {
  return audit({{"job_site_note_attachment_id", 1},
                {"job_site_note_attachment_id_external", externalId},
                {"file_extension", extension},
                {"job_site_note_id_external", noteId},
                {"job_site_id_external", lotId}});
}

inline Json deleted(int entityType, std::int64_t id, const char* externalId = nullptr) {
  Json j = {{"entity_type", entityType}, {"entity_id", id}};
  // Without an external id the key is left out, not sent as null. So deleted(17, 11) names its row
  // by integer alone, and deleted(7, 0, "L9") carries the text as well.
  if (externalId) j["entity_id_external"] = externalId;
  return j;
}

// One result: its kind, server time and sync keys, then the lists given.
inline Json result(const std::string& type, const std::string& serverTime, std::initializer_list<std::int64_t> keys,
                   std::initializer_list<std::pair<const char*, std::vector<Json>>> lists = {}) {
  // Starting sync_keys as an array makes a result without keys send [] instead of dropping the
  // field.
  Json j = {{"sync_type", type}, {"server_time", serverTime}, {"sync_keys", Json::array()}};
  for (auto key : keys) j["sync_keys"].push_back(key);
  // The ordered JSON type keeps the lists in the order given. A list that is not passed stays
  // absent, while one passed without records is sent as []; a name given twice keeps only its last
  // list.
  for (const auto& [name, records] : lists) {
    Json list = Json::array();
    for (const auto& record : records) list.push_back(record);
    j[name] = std::move(list);
  }
  return j;
}

// Results stay in the order given, which decides whether a full result comes first or follows a
// delta.
inline std::string answer(std::initializer_list<Json> results) {
  Json j = {{"results", Json::array()}};
  for (const auto& r : results) j["results"].push_back(r);
  return j.dump();
}

}  // namespace veltrix::test::samples
