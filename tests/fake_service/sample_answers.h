#pragma once
// What the parts of the sample world share when they write records and
// answer requests: audit stamps on record builders, id sequences, the
// service's success and refusal bodies, and updates applied by their "has_"
// flags, so each part holds only its own records and routes.

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <QString>

#include <initializer_list>
#include <optional>
#include <vector>

#include "fake_service/fake_service.h"
#include "model/account.h"
#include "model/timestamp.h"

namespace veltrix::sample {

using Json = nlohmann::ordered_json;

// Sets the audit fields of a record builder to one fixed time, made and last
// changed by user 1.
class RecordStamp {
 public:
  explicit RecordStamp(Timestamp at) : at_(std::move(at)) {}
  template <typename Builder>
  Builder& operator()(Builder& b) const {
    b.createdAt(at_).createdBy(1).updatedAt(at_).updatedBy(1);
    return b;
  }

 private:
  Timestamp at_;
};

// The ids the stand-in gives new records, after the sample world's own ids.
class IdSequence {
 public:
  explicit IdSequence(std::int64_t last) : last_(last) {}
  std::int64_t operator()() { return ++last_; }

 private:
  std::atomic<std::int64_t> last_;
};

// One builder of the sample world; every part writes its builders from rows
// of this kind.
struct SampleBuilderRow {
  std::int64_t id;
  std::int64_t market;
  const char* name;
  std::optional<std::int64_t> nationalBuilder = std::nullopt;
  std::vector<QString> noteRecipients = {};
};
std::vector<Account> sampleBuilders(std::initializer_list<SampleBuilderRow> rows, const RecordStamp& stamped);

test::FakeResponse jsonAnswer(const Json& body);
// {"success": true, "message": "", key: record}
Json success(const char* key, const Json& record);
// {"success": false, "message": message}
Json refusal(const char* message);

std::int64_t queryInt(const test::RecordedRequest& request, const char* key);
// The request's JSON body; a discarded value when it is not JSON.
Json bodyOf(const test::RecordedRequest& request);
// The current time as the service writes it.
std::string nowText();
// The audit fields of a record the stand-in makes now, by user 1.
Json withAudit(Json record);

// Copies the fields of an update whose "has_" flag is set into the stored
// record, as the service stores an update.
void applyFlaggedFields(Json& record, const Json& update);

// The answer to an update of a record of `list` that the stand-in keeps
// (sample_store.h), named by `idKey`: 422 for a body that is not a JSON
// object, the `unknown` refusal for an id it does not keep, else
// {"success": true, answerKey: record} with the flagged fields applied, a
// new "updated_at", and `tidy` run over the record; the record is kept so.
test::FakeResponse updateStored(const std::string& list, const test::RecordedRequest& request, const char* idKey,
                                const char* answerKey, const char* unknown,
                                const std::function<void(Json& record, const Json& update)>& tidy = {});

}  // namespace veltrix::sample
