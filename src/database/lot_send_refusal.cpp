#include "database/lot_send_refusal.h"

#include "database/app_db.h"
#include "database/app_db_support.h"

namespace veltrix::db {

namespace {
const QString kPrefix = QStringLiteral("lot_send_refusal:");
const TableUpdate kSettingWrite{QStringLiteral("DbSetting"), UpdateKind::Update};
}  // namespace

QString lotSendRefusalName(const QString& jobSiteIdExternal) { return kPrefix + jobSiteIdExternal; }

QString lotSendRefusalSql(const QString& lotIdSql) {
  return QStringLiteral("(SELECT value FROM DbSetting WHERE name = '%1' || %2)").arg(kPrefix, lotIdSql);
}

void writeLotSendRefusal(DbContext& c, const QString& jobSiteIdExternal, const QString& reason) {
  c.execute(QStringLiteral("INSERT INTO DbSetting (name, value) VALUES (?1, ?2) "
                           "ON CONFLICT(name) DO UPDATE SET value = excluded.value"),
            {lotSendRefusalName(jobSiteIdExternal), reason}, {kSettingWrite});
}

void clearLotSendRefusal(DbContext& c, const QString& jobSiteIdExternal) {
  c.execute(QStringLiteral("DELETE FROM DbSetting WHERE name = ?1"), {lotSendRefusalName(jobSiteIdExternal)},
            {kSettingWrite});
}

Query<LotSendRefusal> AppDb::getLotSendRefusals() const {
  auto mapping = readColumns<LotSendRefusal>([](ColumnReader& r) {
    LotSendRefusal refusal;
    refusal.jobSiteIdExternal = r.get<col::Text>("job_site_id_external");
    refusal.reason = r.get<col::Text>("value");
    return refusal;
  });
  return Query<LotSendRefusal>::fromSql(
      self(),
      QStringLiteral("SELECT substr(name, ?1) AS job_site_id_external, value FROM DbSetting WHERE substr(name, 1, ?2) "
                     "= ?3"),
      {std::int64_t(kPrefix.size() + 1), std::int64_t(kPrefix.size()), kPrefix}, {QStringLiteral("DbSetting")},
      mapping);
}

}  // namespace veltrix::db
