#include "fake_service/sample_store.h"

#include "fake_service/sample_data.h"

#include <memory>
#include <stdexcept>

namespace veltrix::sample {

namespace {

using Json = SampleStore::Json;

// The key that names a record in each list the stand-in changes.
const std::map<std::string, std::string>& idKeys() {
  static const std::map<std::string, std::string> keys = {
      {"job_sites", "job_site_id_external"},
      {"job_site_notes", "job_site_note_id_external"},
      {"job_site_note_attachments", "job_site_note_attachment_id_external"},
      {"communities", "community_id"},
      {"community_accounts", "community_account_id"},
      {"accounts", "account_id"},
      {"divisions", "division_id"},
      {"markets", "market_id"},
      {"division_account_configs", "division_account_config_id"},
      {"division_markets", "division_market_id"},
  };
  return keys;
}

const std::string& idKeyOf(const std::string& list) {
  const auto it = idKeys().find(list);
  if (it == idKeys().end()) throw std::logic_error("The sample store keeps no list " + list);
  return it->second;
}

std::string idText(const Json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

std::string timeText(qint64 msecs) {
  return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC).toString(Qt::ISODateWithMs).toStdString();
}

std::unique_ptr<SampleStore>& instance() {
  static std::unique_ptr<SampleStore> store;
  return store;
}

}  // namespace

SampleStore& SampleStore::world() {
  auto& store = instance();
  if (!store) store.reset(new SampleStore(Json::parse(seedSyncAnswer().toStdString())));
  return *store;
}

void SampleStore::reset() { instance().reset(); }

SampleStore::SampleStore(Json seed) : answer_(std::move(seed)) {}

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
  const std::string id = idText(record.at(idKeyOf(list)));
  Json& records = result()[list];
  if (const auto at = indexOf(list, id)) {
    records[*at] = record;
  } else {
    if (!records.is_array()) records = Json::array();
    index_[list][id] = records.size();
    records.push_back(record);
  }
  changedAt_[list][id] = QDateTime::currentMSecsSinceEpoch();
}

QByteArray SampleStore::syncAnswer(const std::optional<QDateTime>& since) {
  const std::string now = timeText(QDateTime::currentMSecsSinceEpoch());
  if (!since) {
    result()["server_time"] = now;
    return QByteArray::fromStdString(answer_.dump());
  }
  Json delta = {{"sync_type", "delta"}, {"server_time", now}};
  for (const auto& [list, changes] : changedAt_) {
    Json records = Json::array();
    for (const auto& [id, at] : changes) {
      if (at >= since->toMSecsSinceEpoch()) records.push_back(*find(list, id));
    }
    if (!records.empty()) delta[list] = std::move(records);
  }
  return QByteArray::fromStdString(Json{{"results", Json::array({delta})}}.dump());
}

}  // namespace veltrix::sample
