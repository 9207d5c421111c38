#pragma once
// The sample world as the stand-in keeps it: the records of its first sync,
// with every record the client made or changed laid over them, as the
// service stores them. A sync without a time returns the world as it now
// stands; a sync with one returns the records changed since, so what the
// client sent comes back to it as the service's own.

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
};

}  // namespace veltrix::sample
