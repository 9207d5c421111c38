/*
 * Holds the steps that route handlers of the sample world have in common, from reading a request
 * to shaping its answer. updateStored ties them together: it parses the body, finds the kept
 * record, applies the flagged fields, stores the result and answers with it. Nothing is remembered
 * here; records live in SampleStore.
 */
#include "fake_service/sample_answers.h"

#include "fake_service/sample_store.h"

#include <QDateTime>

namespace veltrix::sample {

std::vector<Account> sampleBuilders(std::initializer_list<SampleBuilderRow> rows, const RecordStamp& stamped) {
  std::vector<Account> builders;
  for (const SampleBuilderRow& row : rows) {
    AccountBuilder b;
    b.accountId(row.id).marketId(row.market);
    // The national builder is set only when the row names one, so otherwise the field keeps the
    // builder's own default.
    if (row.nationalBuilder) b.accountMasterId(*row.nationalBuilder);
    b.accountName(QString::fromUtf8(row.name)).noteEmailRecipients(wire::List<QString>(row.noteRecipients));
    builders.push_back(stamped(b).build());
  }
  return builders;
}

test::FakeResponse jsonAnswer(const Json& body) {
  return test::FakeResponse::json(QByteArray::fromStdString(body.dump()));
}

Json success(const char* key, const Json& record) {
  Json body;
  body["success"] = true;
  body["message"] = "";
  body[key] = record;
  return body;
}

Json refusal(const char* message) {
  Json body;
  body["success"] = false;
  body["message"] = message;
  return body;
}

// Gives 0 when the parameter is missing or not a number.
std::int64_t queryInt(const test::RecordedRequest& request, const char* key) {
  return request.queryValue(QString::fromUtf8(key)).toLongLong();
}

Json bodyOf(const test::RecordedRequest& request) { return Json::parse(request.body.toStdString(), nullptr, false); }

std::string nowText() { return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString(); }

Json withAudit(Json record) {
  const std::string now = nowText();
  record["created_at"] = now;
  record["created_by"] = 1;
  record["updated_at"] = now;
  record["updated_by"] = 1;
  return record;
}

void applyFlaggedFields(Json& record, const Json& update) {
  for (const auto& [key, value] : update.items()) {
    // With "has_email" true, the prefix is cut off and "email" is copied. A flag that is set
    // without its value stores null, which is how a field is cleared.
    if (key.rfind("has_", 0) == 0 && value == true) record[key.substr(4)] = update.value(key.substr(4), Json());
  }
}

test::FakeResponse updateStored(const std::string& list, const test::RecordedRequest& request, const char* idKey,
                                const char* answerKey, const char* unknown,
                                const std::function<void(Json& record, const Json& update)>& tidy) {
  const Json update = bodyOf(request);
  if (!update.is_object()) return test::FakeResponse::json(R"({"success":false,"message":"Invalid update"})", 422);
  std::optional<Json> record = SampleStore::world().find(list, update.value(idKey, Json()));
  if (!record) return jsonAnswer(refusal(unknown));
  applyFlaggedFields(*record, update);
  (*record)["updated_at"] = nowText();
  // Runs after the fields are applied and before the record is kept, so its changes reach both the
  // store and the answer.
  if (tidy) tidy(*record, update);
  SampleStore::world().keep(list, *record);
  return jsonAnswer(success(answerKey, *record));
}

}  // namespace veltrix::sample
