/*
 * Holds one world of JSON records in memory, seeded at first use, and answers syncs from it.
 * Beside the records it keeps three maps by list and id text: positions for lookup, times of
 * change, and deleted rows. Storing or removing a record updates them together, so an id is never
 * both changed and deleted, and a delta sync can be built from the maps alone plus a lookup. The
 * cascading removals at the end are built from the same single-record removal, so each dependent
 * record gets its own deleted row.
 */
#include "fake_service/sample_store.h"

#include "fake_service/sample_data.h"

#include <memory>
#include <stdexcept>

namespace veltrix::sample {

namespace {

using Json = SampleStore::Json;

// How each list the stand-in changes names its records: the id key, the
// entity type code of its deleted rows and, for records named by text, the
// key of their integer id.
struct ListKeys {
  std::string id;
  int entityType;
  std::string integerId;  // empty: the id is the integer one
};

// A list must have an entry here before find, keep or remove can work on it; records alone does
// without. Lots, notes and note photos are looked up by their external text id.
const std::map<std::string, ListKeys>& listKeys() {
  static const std::map<std::string, ListKeys> keys = {
      {"markets", {"market_id", 0, {}}},
      {"divisions", {"division_id", 1, {}}},
      {"accounts", {"account_id", 2, {}}},
      {"communities", {"community_id", 3, {}}},
      {"community_assignments", {"community_assignment_id", 4, {}}},
      {"community_accounts", {"community_account_id", 5, {}}},
      {"community_aliases", {"community_alias_id", 6, {}}},
      {"job_sites", {"job_site_id_external", 7, "job_site_id"}},
      {"division_markets", {"division_market_id", 12, {}}},
      {"division_account_configs", {"division_account_config_id", 13, {}}},
      {"users", {"user_id", 9, {}}},
      {"teams", {"team_id", 14, {}}},
      {"team_users", {"team_user_id", 15, {}}},
      {"account_masters", {"account_master_id", 16, {}}},
      {"job_site_tasks", {"job_site_task_id", 17, {}}},
      {"job_site_notes", {"job_site_note_id_external", 18, "job_site_note_id"}},
      {"job_site_note_attachments", {"job_site_note_attachment_id_external", 19, "job_site_note_attachment_id"}},
  };
  return keys;
}

const ListKeys& keysOf(const std::string& list) {
  const auto it = listKeys().find(list);
  if (it == listKeys().end()) throw std::logic_error("The sample store keeps no list " + list);
  return it->second;
}

const std::string& idKeyOf(const std::string& list) { return keysOf(list).id; }

// A deleted record as a sync's "deleted_rows" lists it.
Json deletedRow(const std::string& list, const Json& record) {
  // Builder 100 gives entity_type 2 and entity_id 100. A lot gives entity_type 7, its job_site_id
  // (0 if the record has none) and its text id as entity_id_external.
  const ListKeys& keys = keysOf(list);
  if (keys.integerId.empty())
    return {{"entity_type", keys.entityType}, {"entity_id", record.value(keys.id, std::int64_t(0))}};
  return {{"entity_type", keys.entityType},
          {"entity_id", record.value(keys.integerId, std::int64_t(0))},
          {"entity_id_external", record.at(keys.id)}};
}

// The maps are keyed by text, so the number 100 becomes "100". A string is taken as it is, because
// dump would put quotes around it.
std::string idText(const Json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

std::string timeText(qint64 msecs) {
  return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

// Returned by reference so that world and reset act on the same pointer; an empty one means the
// world is yet to be made.
std::unique_ptr<SampleStore>& instance() {
  static std::unique_ptr<SampleStore> store;
  return store;
}

}  // namespace

SampleStore& SampleStore::world() {
  auto& store = instance();
  // The constructor is private, which rules out std::make_unique.
  if (!store) store.reset(new SampleStore(Json::parse(seedSyncAnswer().toStdString())));
  return *store;
}

// Destroys the store, so references obtained earlier from world or records must not be used
// afterwards.
void SampleStore::reset() { instance().reset(); }

SampleStore::SampleStore(Json seed) : answer_(std::move(seed)) {}

// The index of a list is built at the first lookup and again after remove has dropped it. While a
// list is empty its index is too, and the scan then costs nothing.
std::optional<std::size_t> SampleStore::indexOf(const std::string& list, const std::string& id) {
  auto& byId = index_[list];
  if (byId.empty()) {
    const std::string& key = idKeyOf(list);
    const Json& records = result()[list];
    for (std::size_t i = 0; i < records.size(); ++i) byId[idText(records[i][key])] = i;
  }
  const auto it = byId.find(id);
  return it == byId.end() ? std::nullopt : std::optional<std::size_t>(it->second);
}

// Gives a copy: changing it leaves the world as it is until it is handed to keep.
std::optional<Json> SampleStore::find(const std::string& list, const Json& id) {
  const auto at = indexOf(list, idText(id));
  if (!at) return std::nullopt;
  return result()[list][*at];
}

const Json& SampleStore::records(const std::string& list) {
  Json& kept = result()[list];
  if (!kept.is_array()) kept = Json::array();
  return kept;
}

void SampleStore::keep(const std::string& list, const Json& record) {
  // Throws if the record lacks its id key, before anything has been changed.
  const std::string id = idText(record.at(idKeyOf(list)));
  Json& records = result()[list];
  if (const auto at = indexOf(list, id)) {
    records[*at] = record;
  } else {
    if (!records.is_array()) records = Json::array();
    // The size before push_back is the position of the new record: with three records kept, it
    // stands at 3. The indexOf call above has already indexed the older ones.
    index_[list][id] = records.size();
    records.push_back(record);
  }
  changedAt_[list][id] = QDateTime::currentMSecsSinceEpoch();
  // A record stored again after its deletion must no longer be reported as deleted.
  deleted_[list].erase(id);
}

bool SampleStore::remove(const std::string& list, const Json& id) {
  const std::string text = idText(id);
  const auto at = indexOf(list, text);
  if (!at) return false;
  Json& records = result()[list];
  // The row is made before the erase because it reads its ids from the record.
  deleted_[list][text] = {deletedRow(list, records[*at]), QDateTime::currentMSecsSinceEpoch()};
  records.erase(records.begin() + std::ptrdiff_t(*at));
  // Positions after it moved: the index is made again at its next use.
  index_.erase(list);
  // Needed by syncAnswer, which dereferences the result of find for each id in changedAt_.
  changedAt_[list].erase(text);
  return true;
}

void SampleStore::removeWhere(const std::string& list, const std::string& key, const Json& value) {
  // The ids are copied first because remove erases from the very array being searched. Values are
  // compared as JSON, so the number 100 does not match the text "100".
  std::vector<Json> ids;
  for (const Json& record : records(list))
    if (record.contains(key) && record[key] == value) ids.push_back(record.at(idKeyOf(list)));
  for (const Json& id : ids) remove(list, id);
}

void removeNote(SampleStore& store, const Json& noteId) {
  store.removeWhere("job_site_note_attachments", "job_site_note_id_external", noteId);
  store.remove("job_site_notes", noteId);
}

void removeLot(SampleStore& store, const Json& lotId) {
  store.removeWhere("job_site_tasks", "job_site_id_external", lotId);
  // Photos are matched by the lot's id directly, not through their notes, so each photo record
  // must carry job_site_id_external.
  store.removeWhere("job_site_note_attachments", "job_site_id_external", lotId);
  store.removeWhere("job_site_notes", "job_site_id_external", lotId);
  store.remove("job_sites", lotId);
}

void removeCommunity(SampleStore& store, std::int64_t communityId) {
  std::vector<Json> lots;
  // Gathered before any removal, since removeLot changes this list. The default of -1 keeps lots
  // without a community out.
  for (const Json& lot : store.records("job_sites"))
    if (lot.value("community_id", std::int64_t(-1)) == communityId) lots.push_back(lot.at("job_site_id_external"));
  for (const Json& lot : lots) removeLot(store, lot);
  for (const char* list : {"community_accounts", "community_aliases", "community_assignments"})
    store.removeWhere(list, "community_id", communityId);
  store.remove("communities", communityId);
}

void removeTeam(SampleStore& store, std::int64_t teamId) {
  // Only the memberships go; the users themselves stay.
  store.removeWhere("team_users", "team_id", teamId);
  store.remove("teams", teamId);
}

QByteArray SampleStore::syncAnswer(const std::optional<QDateTime>& since) {
  // Taken before the records are gathered, so a client that sends it back as its next since gets
  // an overlap rather than a gap.
  const std::string now = timeText(QDateTime::currentMSecsSinceEpoch());
  if (!since) {
    result()["server_time"] = now;
    return QByteArray::fromStdString(answer_.dump());
  }
  Json delta = {{"sync_type", "delta"}, {"server_time", now}};
  for (const auto& [list, changes] : changedAt_) {
    Json records = Json::array();
    for (const auto& [id, at] : changes) {
      // A change in the same millisecond as since counts: for 1000, one made at 1000 is sent and
      // one at 999 is not. Seed records that were never kept anew have no time here and stay out
      // of a delta.
      if (at >= since->toMSecsSinceEpoch()) records.push_back(*find(list, id));
    }
    if (!records.empty()) delta[list] = std::move(records);
  }
  Json deleted = Json::array();
  for (const auto& [list, rows] : deleted_) {
    for (const auto& [id, row] : rows)
      if (row.second >= since->toMSecsSinceEpoch()) deleted.push_back(row.first);
  }
  if (!deleted.empty()) delta["deleted_rows"] = std::move(deleted);
  // Wrapped as the first element of results, the same shape as the whole world.
  return QByteArray::fromStdString(Json{{"results", Json::array({delta})}}.dump());
}

}  // namespace veltrix::sample
