/*
 * Answers the administrative routes from three tables held in function-local statics: users, teams
 * and team memberships. The handlers look records up in these tables and change them in place, so
 * a change made by one request is seen by the next for as long as the process runs.
 * sampleAdminRecords turns the same tables into typed records, which is why ids and audit times
 * agree between a sync and a later answer. Changes to teams and memberships are also passed to
 * SampleStore, so both places must be updated together, while changes to users stay in the user
 * table. Report routes build their data anew for each request.
 */
#include "fake_service/sample_admin.h"

#include <QBuffer>
#include <QDateTime>

#include <map>
#include <tuple>
#include <vector>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <nlohmann/json.hpp>

#include "fake_service/fake_service.h"
#include "fake_service/sample_answers.h"
#include "fake_service/sample_data.h"
#include "fake_service/sample_store.h"
#include "model/serializers.h"

namespace veltrix::sample {

namespace {

using test::FakeResponse;
using test::FakeService;
using test::RecordedRequest;

// Counts back from the current UTC time, so the sample dates stay recent whenever the program
// runs. An argument of 0 gives the present moment.
QString isoDaysAgo(int days) { return QDateTime::currentDateTimeUtc().addDays(-days).toString(Qt::ISODate); }

// Builds both halves of the dashboard answer, the per-user rows and the per-market rows, over one
// shared date range.
Json activity() {
  struct Field {
    int id;
    const char* name;
    const char* markets;
    int communities, active, updates, updated, created;
  };
  const Field field[] = {
      {2, "Frank Ortiz", "Austin", 1, 4, 12, 3, 0},       {1, "Dana Morgan", "Austin, Dallas", 3, 10, 7, 4, 1},
      {210, "Grace Kim", "Dallas", 1, 3, 5, 2, 2},        {211, "Hector Alvarez", "Austin", 2, 6, 0, 0, 0},
      {212, "Ivy Chen", "Austin, Dallas", 2, 5, 9, 5, 1},
  };
  Json entries = Json::array();
  for (const Field& f : field) {
    entries.push_back({{"user_id", f.id},
                       {"full_name", f.name},
                       {"market_names", f.markets},
                       {"community_count", f.communities},
                       {"active_lot_count", f.active},
                       {"status_updates_count", f.updates},
                       {"lots_updated_count", f.updated},
                       {"lots_created_count", f.created}});
  }
  // The market figures are written out here, not summed from the user rows above, so a change to
  // one table does not carry over to the other.
  Json markets = Json::array();
  markets.push_back(
      {{"market_id", 1}, {"market_name", "Austin"}, {"lots_updated_count", 9}, {"lots_created_count", 2}});
  markets.push_back(
      {{"market_id", 2}, {"market_name", "Dallas"}, {"lots_updated_count", 5}, {"lots_created_count", 3}});
  // Six days back up to now makes a range that touches seven calendar days, counting both ends.
  const std::string start = isoDaysAgo(6).toStdString();
  const std::string end = isoDaysAgo(0).toStdString();
  return {{"field", {{"entries", entries}, {"start_date", start}, {"end_date", end}}},
          {"market", {{"entries", markets}, {"start_date", start}, {"end_date", end}}}};
}

// Lists the snapshots newest first with ids 1 to 4 in that order. Two entries share an age of 8
// days and differ in their tag, so neither the date nor the tag "weekly" identifies a snapshot;
// the id does.
Json snapshots() {
  Json list = Json::array();
  const std::pair<int, const char*> taken[] = {{1, "weekly"}, {8, "weekly"}, {8, "board review"}, {35, "month end"}};
  std::int64_t id = 1;
  for (const auto& [days, tag] : taken) {
    list.push_back(
        {{"lss_header_id", id++}, {"tag", tag}, {"created_at", isoDaysAgo(days).toStdString()}, {"created_by", 1}});
  }
  return list;
}

// A small workbook of one sheet, so a saved report opens in a spreadsheet program.
QByteArray workbook(const QString& title, const QList<QStringList>& rows) {
  // Every cell is written as an inline string, which spares the workbook a shared strings part. It
  // also means that figures such as "2" arrive as text cells, not as numbers.
  QString sheet = QStringLiteral(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/"
      "spreadsheetml/2006/main\"><sheetData>");
  for (const QStringList& row : rows) {
    sheet += QStringLiteral("<row>");
    for (const QString& cell : row) {
      // Escaping keeps characters such as & and < in a cell from breaking the XML: "A & B" is
      // written as "A &amp; B".
      sheet += QStringLiteral("<c t=\"inlineStr\"><is><t>%1</t></is></c>").arg(cell.toHtmlEscaped());
    }
    sheet += QStringLiteral("</row>");
  }
  sheet += QStringLiteral("</sheetData></worksheet>");
  // The parts refer to each other by path and id: _rels/.rels points to xl/workbook.xml, whose
  // sheet names rId1, which workbook.xml.rels resolves to worksheets/sheet1.xml.
  // [Content_Types].xml gives the type of the workbook and the sheet by the same paths. Renaming a
  // part or an id means changing each place that mentions it, or the file no longer opens.
  const QList<QPair<QString, QString>> parts = {
      {QStringLiteral("[Content_Types].xml"),
       QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/"
                      "package/2006/content-types\"><Default Extension=\"rels\" ContentType=\"application/"
                      "vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
                      "ContentType=\"application/xml\"/><Override PartName=\"/xl/workbook.xml\" ContentType=\""
                      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/><Override "
                      "PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>")},
      {QStringLiteral("_rels/.rels"),
       QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas."
                      "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://"
                      "schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\""
                      "xl/workbook.xml\"/></Relationships>")},
      {QStringLiteral("xl/workbook.xml"),
       QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats."
                      "org/spreadsheetml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/"
                      "2006/relationships\"><sheets><sheet name=\"%1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                      "</workbook>")
           .arg(title.toHtmlEscaped())},
      {QStringLiteral("xl/_rels/workbook.xml.rels"),
       QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas."
                      "openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" Type=\"http://"
                      "schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\""
                      "worksheets/sheet1.xml\"/></Relationships>")},
      {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
  };
  // The archive is written to memory, so no temporary file is needed.
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  {
    // The inner scope ends the archive's life before the buffer is read.
    QuaZip zip(&buffer);
    // A failure here or at a single entry gives an empty byte array. The report function does not
    // look for that and would send it on as an empty body.
    if (!zip.open(QuaZip::mdCreate)) return {};
    for (const auto& [name, text] : parts) {
      QuaZipFile file(&zip);
      if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name))) return {};
      file.write(text.toUtf8());
      // A zip archive takes one open entry at a time, so each one is closed before the next is
      // begun.
      file.close();
    }
    // Closing writes the archive's central directory. Bytes taken from the buffer before this
    // point would not form a readable zip file.
    zip.close();
  }
  return buffer.data();
}

// Wraps a workbook as a download. The suggested file name travels in a header of its own, while
// the title becomes the name of the sheet inside the workbook.
FakeResponse report(const QString& fileName, const QString& title, const QList<QStringList>& rows) {
  return FakeResponse::bytes(workbook(title, rows), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet")
      .header("x-veltrix-filename", fileName.toUtf8());
}

// The one audit time of the records here. The JSON answers use the text as it stands and
// sampleAdminRecords parses the same text, so both forms of a record carry equal times.
const char* const kAudit = "2024-01-15T09:00:00Z";

// One row of the user table. The names are borrowed pointers that are never freed or copied, so
// they must point to text that lives as long as the program, such as a literal or an entry of
// kDirectory. The email is an owned string because an update can replace it with text from a
// request.
struct AdminUser {
  std::int64_t id;
  const char* username;
  const char* first;
  const char* last;
  UserType type;
  bool enabled;
  QList<UserRole> roles;
  QList<std::int64_t> markets;  // markets held; the one division is held by all
  std::string email = {};       // empty: the user name at example.com
};

std::string emailOf(const AdminUser& u) { return u.email.empty() ? std::string(u.username) + "@example.com" : u.email; }

// The users an administrator manages (ids above 100), by id.
std::map<std::int64_t, AdminUser>& adminUsers() {
  // Filled on the first call and then shared. Callers get a reference, so what a handler writes is
  // what later requests read. The map keeps references to its entries valid while other users are
  // added.
  static std::map<std::int64_t, AdminUser> users = [] {
    std::map<std::int64_t, AdminUser> byId;
    const AdminUser list[] = {
        {201, "gkim", "Grace", "Kim", UserType::internal, true, {UserRole::field}, {2}},
        {202, "halvarez", "Hector", "Alvarez", UserType::internal, true, {UserRole::office}, {1}},
        {203, "ichen", "Ivy", "Chen", UserType::internal, true, {UserRole::divisionAdmin, UserRole::field}, {1, 2}},
        {204, "jwright", "Jamal", "Wright", UserType::subcontractor, true, {UserRole::field}, {1}},
        {205, "ksingh", "Kara", "Singh", UserType::internal, false, {UserRole::office}, {}},
        {206, "lnovak", "Lena", "Novak", UserType::internal, true, {UserRole::globalAdmin}, {1, 2}},
    };
    // The key repeats the id inside the record. The two must stay equal, since lookups use the key
    // and answers use the field.
    for (const AdminUser& user : list) byId[user.id] = user;
    return byId;
  }();
  return users;
}

// The name the service gives now for a seed's name.
std::string servedAdminName(const char* seed) { return servedName(QString::fromUtf8(seed)).toStdString(); }

// The wire form of a user, with the type sent as its integer code. toUser fills the same fields
// for the sync, so a field added to one belongs in the other as well.
Json userJson(const AdminUser& u) {
  return {{"user_id", u.id},        {"user_type", static_cast<int>(u.type)},  {"username", u.username},
          {"email", emailOf(u)},    {"first_name", servedAdminName(u.first)}, {"last_name", servedAdminName(u.last)},
          {"is_enabled", u.enabled}};
}

User toUser(const AdminUser& u) {
  return UserBuilder()
      .userId(u.id)
      .userType(u.type)
      .username(QString::fromUtf8(u.username))
      .email(QString::fromStdString(emailOf(u)))
      .firstName(QString::fromStdString(servedAdminName(u.first)))
      .lastName(QString::fromStdString(servedAdminName(u.last)))
      .isEnabled(u.enabled)
      .build();
}

// The markets of the single division. Both the user configuration and the division's market
// records are made from this list, so a market added here shows up in both.
const std::pair<std::int64_t, const char*> kMarkets[] = {{1, "Austin"}, {2, "Dallas"}};

// Builds the full configuration of one user: the user, the division, the markets and the role
// codes. The lists start as explicit arrays, so a user without roles gets [] and not null.
Json userConfig(const AdminUser& u) {
  Json divisions = Json::array();
  divisions.push_back({{"division_id", 1},
                       {"division_name", servedAdminName("Central Texas")},
                       {"default_identifier_method", 1},
                       {"lot_grid_config", {{"columns", Json::array()}}},
                       {"default_lot_pad_length", 0},
                       {"status_overdue_days", 14},
                       {"enable_email_note_self", false},
                       {"created_at", kAudit},
                       {"created_by", 1},
                       {"updated_at", kAudit},
                       {"updated_by", 1},
                       {"user_division_id", u.id},
                       {"querying_user_removable", true}});
  Json markets = Json::array();
  // Every market is listed, whether the user holds it or not; a held one also carries the id of
  // the link between user and market.
  for (const auto& [id, name] : kMarkets) {
    Json market = {{"market_id", id},          {"market_name", servedAdminName(name)},
                   {"created_at", kAudit},     {"created_by", 1},
                   {"updated_at", kAudit},     {"updated_by", 1},
                   {"is_user_assigned", true}, {"querying_user_removable", true}};
    // The link id is derived, not stored: user 203 and market 2 give 203 * 10 + 2 = 2032.
    // sampleAdminRecords uses the same formula, so the ids match those of the sync. The formula
    // keeps ids distinct as long as market ids have a single digit.
    if (u.markets.contains(id)) market["user_market_id"] = u.id * 10 + id;
    markets.push_back(market);
  }
  Json roles = Json::array();
  for (UserRole role : u.roles) roles.push_back(static_cast<int>(role));
  return {{"user", userJson(u)}, {"divisions", divisions}, {"markets", markets}, {"roles", roles}};
}

// A missing or non-numeric parameter gives 0. No sample user, team or membership has that id, so
// such a request ends up as one for an unknown record.
std::int64_t queryId(const RecordedRequest& request, const QString& key) {
  return request.queryValue(key).toLongLong();
}

FakeResponse refused(const char* message) { return jsonAnswer(refusal(message)); }

// An unknown user is answered with status 404 and a "detail" text, unlike the changing routes
// below, which answer with a refusal body.
FakeResponse userConfigAnswer(const RecordedRequest& request) {
  const auto it = adminUsers().find(queryId(request, QStringLiteral("user_id")));
  if (it == adminUsers().end()) return FakeResponse::json(R"({"detail":"No such user"})", 404);
  return jsonAnswer(userConfig(it->second));
}

// Applies a partial update to the stored user and answers with the whole new configuration. Scalar
// fields change when their "has_" flag is true; markets and roles change through lists to add and
// to remove.
FakeResponse updateUser(const RecordedRequest& request) {
  // Parsing is told not to throw, so malformed text gives a discarded value. That is not an object
  // and gets the 422 below.
  const auto update = Json::parse(request.body.toStdString(), nullptr, false);
  if (!update.is_object()) return FakeResponse::json(R"({"detail":"Invalid update"})", 422);
  // Without a "user_id" the lookup uses -1, which no user has.
  const auto it = adminUsers().find(update.value("user_id", std::int64_t(-1)));
  if (it == adminUsers().end()) return refused("No such user");
  AdminUser& u = it->second;
  // With the flag set but no value given, the present address is written back, so the address a
  // client sees does not change.
  if (update.value("has_email", false)) u.email = update.value("email", emailOf(u));
  if (update.value("has_is_enabled", false)) u.enabled = update.value("is_enabled", u.enabled);
  // Additions run before removals, so an id found in both lists ends up removed. For user 201, who
  // starts with market 2, adding [1, 2] and removing [2] leaves market 1.
  for (const auto& id : update.value("add_market_ids", Json::array())) {
    // The check keeps a market from being listed twice, which would give the sync two links with
    // the same derived id.
    if (!u.markets.contains(id.get<std::int64_t>())) u.markets.append(id.get<std::int64_t>());
  }
  for (const auto& id : update.value("remove_market_ids", Json::array())) u.markets.removeAll(id.get<std::int64_t>());
  for (const auto& code : update.value("add_roles", Json::array())) {
    const auto role = static_cast<UserRole>(code.get<int>());
    if (!u.roles.contains(role)) u.roles.append(role);
  }
  for (const auto& code : update.value("remove_roles", Json::array()))
    u.roles.removeAll(static_cast<UserRole>(code.get<int>()));
  return jsonAnswer({{"success", true}, {"user_config", userConfig(u)}});
}

struct DirectoryAccount {
  const char* username;
  const char* first;
  const char* last;
};
// Accounts that can be found and turned into users. At the start none of them is in the user
// table.
const DirectoryAccount kDirectory[] = {{"mreed", "Maya", "Reed"},
                                       {"nbrooks", "Noah", "Brooks"},
                                       {"obell", "Olivia", "Bell"},
                                       {"pmorris", "Paul", "Morris"},
                                       {"mreyes", "Marco", "Reyes"}};

// Finds the accounts whose user name, first name and last name, joined by spaces, contain the text
// in any letter case. The text "mre" finds mreed and mreyes, "maya reed" finds one account, and an
// empty text finds them all.
FakeResponse searchDirectory(const RecordedRequest& request) {
  const QString text = request.queryValue(QStringLiteral("query"));
  Json results = Json::array();
  for (const DirectoryAccount& a : kDirectory) {
    const QString name =
        QString::fromUtf8(a.username) + u' ' + QString::fromUtf8(a.first) + u' ' + QString::fromUtf8(a.last);
    if (!name.contains(text, Qt::CaseInsensitive)) continue;
    results.push_back({{"username", a.username},
                       {"first_name", a.first},
                       {"last_name", a.last},
                       {"email", std::string(a.username) + "@example.com"}});
  }
  return jsonAnswer({{"results", results}, {"success", true}, {"message", ""}});
}

// Makes a user out of a directory account. The user name has to match exactly, including its case.
FakeResponse createFromDirectory(const RecordedRequest& request) {
  const QString username = request.queryValue(QStringLiteral("username"));
  for (const DirectoryAccount& a : kDirectory) {
    if (username != QString::fromUtf8(a.username)) continue;
    for (const auto& [id, user] : adminUsers()) {
      // Compares with the current user table, so a second request for the same account is refused.
      if (username == QString::fromUtf8(user.username)) return refused("This user already exists.");
    }
    // The map is ordered by id, so its last key is the highest. The first account added after the
    // seeds, which end at 206, becomes 207.
    const std::int64_t id = adminUsers().rbegin()->first + 1;
    // A new user starts enabled, with the field role and no markets. The name pointers come from
    // kDirectory, which lives as long as the program, and not from the request.
    adminUsers()[id] = {id, a.username, a.first, a.last, UserType::internal, true, {UserRole::field}, {}};
    return jsonAnswer({{"success", true}, {"user", userJson(adminUsers()[id])}});
  }
  return refused("No such directory account.");
}

// The name is an owned string, since it can come from a request.
struct SampleTeam {
  std::int64_t id;
  std::int64_t market;
  std::string name;
};

std::map<std::int64_t, SampleTeam>& teams() {
  // As with the users, each key repeats the id of its record.
  static std::map<std::int64_t, SampleTeam> byId = {
      {1, {1, 1, "Austin Framing"}}, {2, {2, 1, "Austin Inspections"}}, {3, {3, 2, "Dallas Field"}}};
  return byId;
}

// (membership id, team id, user id)
std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>>& memberships() {
  // New links are appended with a higher id and removals keep the order, so the last entry has the
  // highest id; addTeamUser relies on that. A user may be in several teams, as 201 is in teams 1
  // and 3.
  static std::vector<std::tuple<std::int64_t, std::int64_t, std::int64_t>> links = {
      {1, 1, 201}, {2, 1, 204}, {3, 1, 2}, {4, 2, 202}, {5, 3, 201}, {6, 3, 203}};
  return links;
}

// The creation time is fixed, but the update time is the moment of the call. The same team
// therefore carries a later "updated_at" each time it is converted.
Json teamJson(const SampleTeam& t) {
  return {{"team_id", t.id},
          {"division_id", 1},
          {"market_id", t.market},
          {"team_name", t.name},
          {"created_at", kAudit},
          {"created_by", 1},
          {"updated_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString()},
          {"updated_by", 1}};
}

FakeResponse createTeam(const RecordedRequest& request) {
  const std::string name = request.queryValue(QStringLiteral("team_name")).toStdString();
  // A name made of spaces alone counts as empty. Trimming serves this test only; the name is
  // stored as it was sent.
  if (QString::fromStdString(name).trimmed().isEmpty()) return refused("A team needs a name.");
  const std::int64_t id = teams().rbegin()->first + 1;
  teams()[id] = {id, queryId(request, QStringLiteral("market_id")), name};
  // The store gets the new team too, so that it does not fall behind the table.
  SampleStore::world().keep("teams", teamJson(teams()[id]));
  return jsonAnswer({{"success", true}, {"team", teamJson(teams()[id])}});
}

// Finds the team in the table, not in the store, then writes the new name to both.
FakeResponse renameTeam(const RecordedRequest& request) {
  const auto it = teams().find(queryId(request, QStringLiteral("team_id")));
  if (it == teams().end()) return refused("No such team.");
  it->second.name = request.queryValue(QStringLiteral("team_name")).toStdString();
  SampleStore::world().keep("teams", teamJson(it->second));
  return jsonAnswer({{"success", true}, {"team", teamJson(it->second)}});
}

FakeResponse deleteTeam(const RecordedRequest& request) {
  const std::int64_t id = queryId(request, QStringLiteral("team_id"));
  teams().erase(id);
  // The memberships go with the team; otherwise teamStats would still count members for an id that
  // no longer exists.
  std::erase_if(memberships(), [id](const auto& link) { return std::get<1>(link) == id; });
  removeTeam(SampleStore::world(), id);
  // The answer is the same for an id that was not found, so deleting twice does no harm.
  return FakeResponse::json("{}");
}

FakeResponse teamStats(const RecordedRequest& request) {
  const std::int64_t id = queryId(request, QStringLiteral("team_id"));
  // Members are counted from the links on each request, so additions and removals show at once.
  // Team 1 starts with 3, and an unknown team gets 0 instead of a refusal.
  const auto members = std::count_if(memberships().begin(), memberships().end(),
                                     [id](const auto& link) { return std::get<1>(link) == id; });
  return jsonAnswer({{"team_id", id}, {"user_count", members}, {"community_assignment_count", id == 1 ? 2 : 0}});
}

// Offers the users who could still join the team: those who match the text and are not yet
// members. With an empty text, team 1 starts with 202, 203, 205 and 206, because 201 and 204 are
// already in it. Being disabled, like 205, does not leave a user out.
FakeResponse searchTeamUsers(const RecordedRequest& request) {
  const std::int64_t team = queryId(request, QStringLiteral("team_id"));
  const QString text = request.queryValue(QStringLiteral("search_text"));
  Json users = Json::array();
  for (const auto& [id, user] : adminUsers()) {
    // The copy id = id is there because not every compiler lets a lambda capture a structured
    // binding directly.
    const bool member = std::any_of(memberships().begin(), memberships().end(), [&, id = id](const auto& link) {
      return std::get<1>(link) == team && std::get<2>(link) == id;
    });
    const QString name =
        QString::fromUtf8(user.username) + u' ' + QString::fromUtf8(user.first) + u' ' + QString::fromUtf8(user.last);
    if (!member && name.contains(text, Qt::CaseInsensitive)) users.push_back(userJson(user));
  }
  return jsonAnswer({{"users", users}, {"success", true}, {"message", ""}});
}

FakeResponse addTeamUser(const RecordedRequest& request) {
  // One above the last link's id, or 1 when no link is left. With the six sample links the first
  // new one is 7.
  const std::int64_t id = memberships().empty() ? 1 : std::get<0>(memberships().back()) + 1;
  const std::int64_t team = queryId(request, QStringLiteral("team_id"));
  const std::int64_t user = queryId(request, QStringLiteral("user_id"));
  memberships().emplace_back(id, team, user);
  const Json member = {
      {"team_user_id", id},   {"team_id", team},
      {"user_id", user},      {"assignment_role", request.queryValue(QStringLiteral("assignment_role")).toInt()},
      {"created_at", kAudit}, {"created_by", 1},
      {"updated_at", kAudit}, {"updated_by", 1}};
  // The role is held only in this kept record; the membership table has no place for it.
  SampleStore::world().keep("team_users", member);
  return jsonAnswer({{"success", true}, {"team_user", member}});
}

FakeResponse deleteTeamUser(const RecordedRequest& request) {
  const std::int64_t id = queryId(request, QStringLiteral("team_user_id"));
  // Removes by membership id, not by user id, so the user's places in other teams remain.
  std::erase_if(memberships(), [id](const auto& link) { return std::get<0>(link) == id; });
  SampleStore::world().remove("team_users", id);
  return FakeResponse::json("{}");
}

}  // namespace

// Reads the tables as they stand at the time of the call, including changes made by earlier
// requests.
AdminSyncRecords sampleAdminRecords() {
  AdminSyncRecords records;
  const RecordStamp stamped(Timestamp::parse(kAudit));
  for (const auto& [id, user] : adminUsers()) {
    records.users.push_back(toUser(user));
    // The user's own id doubles as the id of the division link, just as userConfig reports it. The
    // builder is a temporary that lives until the end of the statement, so build() has to be
    // called within it.
    records.userDivisions.push_back(stamped(UserDivisionBuilder().userDivisionId(id).userId(id).divisionId(1)).build());
    for (std::int64_t market : user.markets) {
      records.userMarkets.push_back(
          stamped(UserMarketBuilder().userMarketId(id * 10 + market).userId(id).marketId(market)).build());
    }
  }
  for (const auto& [id, team] : teams()) {
    // Teams pass through their JSON form, so a synced team and an answered one are filled by the
    // same code.
    records.teams.push_back(standardSerializers().fromJson<Team>(teamJson(team)));
  }
  for (const auto& [id, team, user] : memberships()) {
    records.teamUsers.push_back(
        stamped(TeamUserBuilder().teamUserId(id).teamId(team).userId(user).assignmentRole(AssignmentRole::field))
            .build());
  }
  for (const auto& [market, name] : kMarkets) {
    records.divisionMarkets.push_back(
        stamped(DivisionMarketBuilder().divisionMarketId(market).divisionId(1).marketId(market)).build());
  }
  return records;
}

// Registers every route of this part, each handler wrapped by signedIn.
void serveSampleAdmin(FakeService& service) {
  service.on("GET", QStringLiteral("/user/config"), signedIn(&userConfigAnswer));
  service.on("POST", QStringLiteral("/user/update"), signedIn(&updateUser));
  service.on("GET", QStringLiteral("/user/search/ad"), signedIn(&searchDirectory));
  service.on("POST", QStringLiteral("/user/new/ad"), signedIn(&createFromDirectory));
  service.on("POST", QStringLiteral("/team/new"), signedIn(&createTeam));
  service.on("POST", QStringLiteral("/team/update"), signedIn(&renameTeam));
  service.on("POST", QStringLiteral("/team/delete"), signedIn(&deleteTeam));
  service.on("GET", QStringLiteral("/team/stats"), signedIn(&teamStats));
  service.on("GET", QStringLiteral("/team/user/search"), signedIn(&searchTeamUsers));
  service.on("POST", QStringLiteral("/team/user/add"), signedIn(&addTeamUser));
  service.on("POST", QStringLiteral("/team/user/delete"), signedIn(&deleteTeamUser));
  // The lambda calls activity() for each request, so the dates move with the clock and are not
  // fixed at registration.
  service.on("GET", QStringLiteral("/reports/dashboard/activity"),
             signedIn([](const RecordedRequest&) { return jsonAnswer(activity()); }));
  service.on("GET", QStringLiteral("/reports/lot_stage/snapshot/list"),
             signedIn([](const RecordedRequest&) { return jsonAnswer(snapshots()); }));
  service.on("GET", QStringLiteral("/reports/lot_stage"), signedIn([](const RecordedRequest& request) {
               const QString snapshot = request.queryValue(QStringLiteral("lss_header_id"));
               // The snapshot id changes only the file name: id 3 gives "Lot Stage Report 3.xlsx",
               // while the rows stay the same.
               const QString name = snapshot.isEmpty() ? QStringLiteral("Lot Stage Report.xlsx")
                                                       : QStringLiteral("Lot Stage Report %1.xlsx").arg(snapshot);
               return report(name, QStringLiteral("Lot Stages"),
                             {{QStringLiteral("Market"), QStringLiteral("Foundation"), QStringLiteral("Framing")},
                              {QStringLiteral("Austin"), QStringLiteral("2"), QStringLiteral("3")},
                              {QStringLiteral("Dallas"), QStringLiteral("1"), QStringLiteral("1")}});
             }));
  service.on("GET", QStringLiteral("/reports/lot_detail"), signedIn([](const RecordedRequest&) {
               return report(
                   QStringLiteral("Lot Detail Report.xlsx"), QStringLiteral("Lots"),
                   {{QStringLiteral("Lot"), QStringLiteral("Community"), QStringLiteral("Address")},
                    {QStringLiteral("1-A"), QStringLiteral("Oak Ridge"), QStringLiteral("101 Oak Ridge Dr")}});
             }));
}

}  // namespace veltrix::sample
