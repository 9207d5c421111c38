#pragma once
// The sample world as the stand-in keeps it: the records of its first sync,
// with every record the client made or changed laid over them, as the
// service stores them. A sync without a time returns the world as it now
// stands; a sync with one returns the records changed since and the rows
// deleted since, so what the client sent comes back to it as the service's
// own, and what it deleted stays deleted.

#include <QByteArray>
#include <QDateTime>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

namespace veltrix::sample {

class SampleStore {
 public:
  using Json = nlohmann::ordered_json;

  // The stand-in's one world, made from the sample seeds at its first use.
  static SampleStore& world();
  // Forgets every change: the next use starts from the seeds again.
  static void reset();

  // The kept record of `list` (a sync result's key, such as "job_sites")
  // whose id is `id`; none when there is no such record.
  std::optional<Json> find(const std::string& list, const Json& id);
  // Every kept record of `list`, in the order of the first sync, new ones last.
  const Json& records(const std::string& list);
  // Keeps `record` in `list` in place of the one with its id, or as a new
  // one, and marks it changed now.
  void keep(const std::string& list, const Json& record);
  // Deletes the kept record of `list` whose id is `id`, as the service does:
  // gone from the next first sync, and among the deleted rows of a sync
  // asked since. Returns whether there was one.
  bool remove(const std::string& list, const Json& id);
  // Deletes every kept record of `list` whose `key` holds `value`.
  void removeWhere(const std::string& list, const std::string& key, const Json& value);

  // The answer of a sync: the whole world when `since` is absent, else the
  // records changed at or after it.
  QByteArray syncAnswer(const std::optional<QDateTime>& since);

 private:
  explicit SampleStore(Json seed);
  Json& result() { return answer_["results"][0]; }
  std::optional<std::size_t> indexOf(const std::string& list, const std::string& id);

  Json answer_;
  // When each record last changed, by list and id.
  std::map<std::string, std::map<std::string, qint64>> changedAt_;
  // Where each record stands in its list, by list and id.
  std::map<std::string, std::map<std::string, std::size_t>> index_;
  // The deleted rows as a sync lists them, with when each was deleted, by
  // list and id.
  std::map<std::string, std::map<std::string, std::pair<Json, qint64>>> deleted_;
};

// Deletions that take what hangs on the record with them, as the service's
// foreign keys do: a note with its photos; a lot with its tasks and notes; a
// community with its lots, builder links, aliases and assignments; a team
// with its members.
void removeNote(SampleStore& store, const SampleStore::Json& noteId);
void removeLot(SampleStore& store, const SampleStore::Json& lotId);
void removeCommunity(SampleStore& store, std::int64_t communityId);
void removeTeam(SampleStore& store, std::int64_t teamId);

}  // namespace veltrix::sample
