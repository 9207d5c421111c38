/*
 * Runs a sample backend inside a FakeService: it logs in fixed users, answers sync and update
 * requests from sample records, and can be told to refuse chosen routes. serveSample resets the
 * shared state and then registers the routes. A login stores the user under a new token, and
 * handlers wrapped in signedIn look that token up, check for a refusal, and only then run, with
 * the user's roles added to the answer. seedSyncAnswer builds the starting records as one linked
 * set, while the sync route reads from SampleStore. Sessions, refusals and renamed samples live in
 * function-local statics, so they outlast a single FakeService.
 */
#include "fake_service/sample_data.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <vector>

#include "fake_service/fake_service.h"
#include "fake_service/sample_admin.h"
#include "fake_service/sample_answers.h"
#include "fake_service/sample_lot_detail.h"
#include "fake_service/sample_lots.h"
#include "fake_service/sample_notes.h"
#include "fake_service/sample_store.h"
#include "model/serializers.h"
#include "model/sync_response.h"
#include "model/sync_results.h"

namespace veltrix::sample {

namespace {

using test::FakeResponse;
using test::FakeService;
using test::RecordedRequest;

// Fixed, so the audit stamps are the same in each run, unlike the lot status dates, which daysAgo
// counts back from now.
const Timestamp kCreated = Timestamp::utc({2024, 1, 15, 9});

// The cast to 64 bits must come before the multiplication: 30 days is 2,592,000,000 ms, beyond a
// 32-bit int, which would already overflow at 25 days.
Timestamp daysAgo(int days) {
  return Timestamp::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch() - std::int64_t(days) * 86'400'000);
}

// The username is also used as the local part of the email, so it has to be valid there.
User makeUser(std::int64_t id, UserType type, const char* username, const char* first, const char* last) {
  return UserBuilder()
      .userId(id)
      .userType(type)
      .username(QString::fromUtf8(username))
      .email(QString::fromUtf8(username) + QStringLiteral("@example.com"))
      .firstName(QString::fromUtf8(first))
      .lastName(QString::fromUtf8(last))
      .isEnabled(true)
      .build();
}

// Has to stay below kCreated, because objects in one source file are initialised in the order of
// their definition. The builders pass through it just before build().
const RecordStamp audited(kCreated);

// One line of the lot table. A null buyer means the lot has no buyer; the other strings must not
// be null. The community and account numbers must match ids created in seedSyncAnswer.
struct LotRow {
  const char* id;
  std::int64_t community;
  std::int64_t account;
  const char* lot;
  const char* block;
  const char* address;
  const char* buyer;
  FoundationStatus foundation;
  FramingStatus framing;
  DrywallStatus drywall;
  ProductStatus cabinet;
  int daysSinceChange;
};

// Row order matters: seedSyncAnswer numbers the lots from 1 in this order, so moving a row changes
// its numeric id and job number. The sample notes refer to rows by the text id. Rows 2 and 6, at
// 20 and 30 days, lie past the division's statusOverdueDays of 14; the others lie within it.
const LotRow kLots[] = {
    {"sample-lot-01", 10, 100, "1", "A", "101 Oak Ridge Dr", "Garcia", FoundationStatus::complete,
     FramingStatus::complete, DrywallStatus::hung, ProductStatus::ready, 2},
    {"sample-lot-02", 10, 100, "2", "A", "103 Oak Ridge Dr", nullptr, FoundationStatus::complete, FramingStatus::roof,
     DrywallStatus::none, ProductStatus::none, 20},
    {"sample-lot-03", 10, 101, "3", "A", "105 Oak Ridge Dr", "Nguyen", FoundationStatus::inProgress,
     FramingStatus::none, DrywallStatus::none, ProductStatus::none, 5},
    {"sample-lot-04", 10, 101, "12", "B", "210 Acorn Ln", "Patel", FoundationStatus::complete, FramingStatus::complete,
     DrywallStatus::complete, ProductStatus::complete, 1},
    {"sample-lot-05", 11, 100, "7", "C", "7 Maple Hollow Ct", "Johnson", FoundationStatus::complete,
     FramingStatus::secondFloor, DrywallStatus::none, ProductStatus::none, 9},
    {"sample-lot-06", 11, 100, "8", "C", "9 Maple Hollow Ct", nullptr, FoundationStatus::none, FramingStatus::none,
     DrywallStatus::none, ProductStatus::none, 30},
    {"sample-lot-07", 11, 101, "14", "D", "14 Sycamore Way", "Williams", FoundationStatus::complete,
     FramingStatus::complete, DrywallStatus::taped, ProductStatus::inProgress, 3},
    {"sample-lot-08", 12, 102, "21", "1", "21 Riverbend Pkwy", "Brown", FoundationStatus::complete,
     FramingStatus::firstFloor, DrywallStatus::none, ProductStatus::none, 4},
    {"sample-lot-09", 12, 102, "22", "1", "23 Riverbend Pkwy", "Davis", FoundationStatus::complete,
     FramingStatus::complete, DrywallStatus::painting, ProductStatus::punch, 6},
    {"sample-lot-10", 12, 102, "23", "1", "25 Riverbend Pkwy", nullptr, FoundationStatus::inProgress,
     FramingStatus::none, DrywallStatus::none, ProductStatus::none, 12},
};

// Turns a table row into a full lot. The first row with id 1 gets identifier "1-A" and job number
// "J-1001". The city follows the community, 12 being in Dallas and the others in Austin, and has
// to agree with the market given to that community in seedSyncAnswer.
JobSite makeLot(const LotRow& row, std::int64_t id) {
  // Read once, so that the foundation date and the latest status date are exactly equal.
  const Timestamp changed = daysAgo(row.daysSinceChange);
  JobSiteBuilder b;
  b.jobSiteId(id)
      .jobSiteIdExternal(QString::fromUtf8(row.id))
      .communityId(row.community)
      .accountId(row.account)
      .identifier(QString::fromUtf8(row.lot) + QStringLiteral("-") + QString::fromUtf8(row.block))
      .identifierMethod(IdentifierMethod::lotBlock)
      .jobNumber(QStringLiteral("J-%1").arg(1000 + id))
      .lot(QString::fromUtf8(row.lot))
      .block(QString::fromUtf8(row.block))
      .jobAddress(QString::fromUtf8(row.address))
      .jobCity(row.community == 12 ? QStringLiteral("Dallas") : QStringLiteral("Austin"))
      .jobState(QStringLiteral("TX"))
      .buyerName(row.buyer ? std::optional<QString>(QString::fromUtf8(row.buyer)) : std::nullopt)
      .sourceType(JobSiteSource::manual)
      .foundationStatus(row.foundation)
      .framingStatus(row.framing)
      .preinspectionStatus(PreinspectionStatus::none)
      .mechanicalStatus(MechanicalStatus::none)
      .drywallStatus(row.drywall)
      .hvacStatus(false)
      .cabinetStatus(row.cabinet)
      .tileStatus(ProductStatus::none)
      .countertopStatus(ProductStatus::none)
      .backsplashStatus(ProductStatus::none)
      .lvtLvpStatus(ProductStatus::none)
      .sheetVinylStatus(ProductStatus::none)
      .woodStatus(ProductStatus::none)
      .carpetStatus(ProductStatus::none)
      .foundationUpdatedAt(changed)
      .maxStatusUpdatedAt(changed);
  return audited(b).build();
}

// Signed-in sessions by their token.
QHash<QString, SampleUser>& sessions() {
  static QHash<QString, SampleUser> byToken;
  return byToken;
}

// The first field with the name wins. A missing field gives a null string, which equals an empty
// one in comparisons, so a login without a password fails in findUser as a wrong one does.
QString formValue(const RecordedRequest& request, const QString& key) {
  for (const auto& [name, value] : request.form()) {
    if (name == key) return value;
  }
  return {};
}

// The doubled braces make an object and not an array: the text "No such lot" becomes {"detail":"No
// such lot"}.
FakeResponse detail(int status, const char* text) {
  return FakeResponse::json(QByteArray::fromStdString(nlohmann::json{{"detail", text}}.dump()), status);
}

// The bearer token of a request; none without one.
std::optional<QString> bearerToken(const RecordedRequest& request) {
  // The prefix is matched with its exact case and its trailing space, seven characters in all:
  // "Bearer abc" gives "abc", while "bearer abc" counts as no token.
  const QByteArray header = request.header("authorization");
  if (!header.startsWith("Bearer ")) return std::nullopt;
  return QString::fromUtf8(header.mid(7));
}

// The signed-in user of a request, by its bearer token.
const SampleUser* sessionOf(const RecordedRequest& request) {
  const auto token = bearerToken(request);
  if (!token) return nullptr;
  const auto it = sessions().constFind(*token);
  return it == sessions().constEnd() ? nullptr : &it.value();
}

FakeResponse withRoles(FakeResponse response, const SampleUser& user) {
  // Starts as an explicit array, since a default json value would be written as null. A user
  // without roles, such as "partner", therefore gets "[]".
  nlohmann::json codes = nlohmann::json::array();
  for (UserRole role : user.roles) codes.push_back(static_cast<int>(role));
  return response.header("x-veltrix-roles", QByteArray::fromStdString(codes.dump()));
}

// The stages and trades whose change the service dates.
constexpr const char* kDatedStatuses[] = {"foundation", "framing",     "preinspection", "mechanical", "drywall",
                                          "hvac",       "cabinet",     "tile",          "countertop", "backsplash",
                                          "lvt_lvp",    "sheet_vinyl", "wood",          "carpet"};

// The kept lot with the fields of a lot update whose "has_" flag is set,
// kept and answered as the service does, each changed status dated.
FakeResponse updatedLot(const RecordedRequest& request) {
  const auto dateChangedStatuses = [](Json& lot, const Json& update) {
    // The copy into std::string is needed for the joins below, as two plain character pointers
    // can't be added. Each entry serves as a stem: "drywall" gives "has_drywall_status" and
    // "drywall_updated_at".
    for (const std::string status : kDatedStatuses) {
      if (!update.value("has_" + status + "_status", false)) continue;
      // Both dates are taken from the lot's own updated_at, so statuses changed in one update
      // share one time, and that field must already hold the time of this update when the callback
      // runs.
      lot[status + "_updated_at"] = lot["updated_at"];
      lot["max_status_updated_at"] = lot["updated_at"];
    }
  };
  return updateStored("job_sites", request, "job_site_id_external", "job_site", "No such lot", dateChangedStatuses);
}

// A request without last_update gives none, which is also what initialSyncAnswer passes for a full
// answer. Text that can't be parsed gives an invalid QDateTime, which is not the same as none.
std::optional<QDateTime> lastUpdateOf(const RecordedRequest& request) {
  if (!request.hasQuery(QStringLiteral("last_update"))) return std::nullopt;
  return QDateTime::fromString(request.queryValue(QStringLiteral("last_update")), Qt::ISODateWithMs);
}

// The answer given in place of a route's own. The default status of 200 stands for a refusal that
// is reported in the body, not by an HTTP error.
struct Refusal {
  QString message;
  int status = 200;
};

QMap<QString, Refusal>& refusals() {
  static QMap<QString, Refusal> routes;
  return routes;
}

std::optional<FakeResponse> refusalOf(const RecordedRequest& request) {
  const auto it = refusals().constFind(request.route);
  if (it == refusals().constEnd()) return std::nullopt;
  nlohmann::ordered_json body;
  // Below 400 the body alone has to show the failure: status 200 gives
  // {"success":false,"message":"..."}, while 409 gives just the message. The ordered type keeps
  // the fields in the order they are set.
  if (it->status < 400) body["success"] = false;
  body["message"] = it->message.toStdString();
  return FakeResponse::json(QByteArray::fromStdString(body.dump()), it->status);
}

// Lets a client outside this process control refusals over HTTP. Neither route goes through
// signedIn, so they work without a session and can't be blocked by a refusal themselves.
void serveRefusalSwitch(FakeService& service) {
  service.on("POST", QStringLiteral("/sample/refuse"), [](const RecordedRequest& request) {
    // With exceptions turned off, malformed text parses to a discarded value, which is not an
    // object and so ends in the 400 answer below.
    const auto json = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
    if (!json.is_object() || !json.contains("route") || !json.contains("message"))
      return detail(400, "route and message");
    refuseRoute(QString::fromStdString(json["route"].get<std::string>()),
                QString::fromStdString(json["message"].get<std::string>()), json.value("status", 200));
    return FakeResponse::json(R"({"success":true})");
  });
  service.on("POST", QStringLiteral("/sample/lift"), [](const RecordedRequest& request) {
    const auto json = nlohmann::json::parse(request.body.toStdString(), nullptr, false);
    // An unreadable body, or one without a route, lifts every refusal and not just one.
    if (json.is_object() && json.contains("route"))
      liftRefusal(QString::fromStdString(json["route"].get<std::string>()));
    else liftAllRefusals();
    return FakeResponse::json(R"({"success":true})");
  });
}

}  // namespace

// A route holds one refusal at a time, so a second call replaces the message and status of the
// first. The route text must equal request.route exactly to take effect.
void refuseRoute(const QString& route, const QString& message, int status) {
  refusals().insert(route, Refusal{message, status});
}

void liftRefusal(const QString& route) { refusals().remove(route); }

void liftAllRefusals() { refusals().clear(); }

// Wraps a handler with the checks a signed-in route needs. A missing session gives 401 first, then
// a refusal is looked up, and only then does the handler run, so a refused update changes nothing.
// Refusals are checked only here, which means routes registered without this wrapper, such as
// /login, ignore them.
FakeService::Handler signedIn(std::function<FakeResponse(const RecordedRequest&)> answer) {
  return [answer = std::move(answer)](const RecordedRequest& request) {
    // This pointer is used again after the handler returns, so a wrapped handler must not open or
    // close sessions.
    const auto* user = sessionOf(request);
    if (!user) return detail(401, "Not authenticated");
    if (auto refused = refusalOf(request)) return withRoles(*refused, *user);
    return withRoles(answer(request), *user);
  };
}

// Stores a copy of the user. Opening a token that is already known replaces its user.
void openSession(const QString& token, const SampleUser& user) { sessions().insert(token, user); }

void closeSession(const QString& token) { sessions().remove(token); }

// The only accounts that can log in through findUser. The ids 1 to 3 are used again for the
// community assignments in seedSyncAnswer, so the two have to change together.
const QList<SampleUser>& sampleUsers() {
  static const QList<SampleUser> users = {
      {makeUser(1, UserType::internal, "demo", "Dana", "Morgan"), QStringLiteral("demo"), {UserRole::globalAdmin}},
      {makeUser(2, UserType::internal, "field", "Frank", "Ortiz"), QStringLiteral("field"), {UserRole::field}},
      {makeUser(3, UserType::external, "partner", "Pat", "Reyes"), QStringLiteral("partner"), {}},
  };
  return users;
}

std::optional<SampleUser> findUser(const QString& username, const QString& password) {
  for (const SampleUser& candidate : sampleUsers()) {
    // The username ignores case but the password does not: "Demo" with "demo" succeeds, "demo"
    // with "Demo" fails.
    if (candidate.user.username().compare(username, Qt::CaseInsensitive) == 0 && candidate.password == password) {
      return candidate;
    }
  }
  return std::nullopt;
}

QByteArray initialSyncAnswer() { return SampleStore::world().syncAnswer(std::nullopt); }

// Builds the records from the constants in code, not from the store, so edits made through the
// service don't show here. Ids tie the lists together: communities point to markets, links join
// communities to accounts, and lots name both. A new community therefore needs a market, links and
// assignments as well.
QByteArray seedSyncAnswer() {
  DivisionBuilder division;
  division.divisionId(1)
      .divisionName(QStringLiteral("Central Texas"))
      .defaultIdentifierMethod(IdentifierMethod::lotBlock)
      .lotGridConfig(LotGridConfigBuilder().columns(wire::List<LotGridColumnConfig>()).build())
      .defaultLotPadLength(0)
      .statusOverdueDays(14)
      .enableEmailNoteSelf(false)
      .isUserAssigned(true);
  std::vector<Market> markets;
  // Only the first element names the pair type; the bare braces after it have no type of their own
  // and rely on it. The loops over tuples and pairs below do the same.
  for (const auto& [id, name] : {std::pair<std::int64_t, const char*>{1, "Austin"}, {2, "Dallas"}}) {
    MarketBuilder b;
    b.marketId(id).marketName(QString::fromUtf8(name)).isUserAssigned(true);
    markets.push_back(audited(b).build());
  }
  const std::vector<Account> accounts =
      sampleBuilders({{100, 1, "Acme Homes"}, {101, 1, "Brightline Builders"}, {102, 2, "Cedar Crest Homes"}}, audited);
  std::vector<Community> communities;
  for (const auto& [id, market, name] : {std::tuple<std::int64_t, std::int64_t, const char*>{10, 1, "Oak Ridge"},
                                         {11, 1, "Maple Hollow"},
                                         {12, 2, "Riverbend"}}) {
    CommunityBuilder b;
    b.communityId(id)
        .marketId(market)
        .communityName(QString::fromUtf8(name))
        .communityCity(market == 1 ? QStringLiteral("Austin") : QStringLiteral("Dallas"))
        .communityState(QStringLiteral("TX"))
        .productTypes(wire::List<ProductType>());
    communities.push_back(audited(b).build());
  }
  std::vector<CommunityAccount> links;
  std::vector<CommunityAssignment> assignments;
  // Ids follow list order, so community 10 with account 100 is link 1 and community 12 with
  // account 102 is link 5.
  std::int64_t linkId = 1;
  for (const auto& [community, account] :
       {std::pair<std::int64_t, std::int64_t>{10, 100}, {10, 101}, {11, 100}, {11, 101}, {12, 102}}) {
    CommunityAccountBuilder b;
    b.communityAccountId(linkId++).communityId(community).accountId(account);
    links.push_back(audited(b).build());
  }
  std::int64_t assignmentId = 1;
  // Pairs of community and user id: user 1 gets all three communities, user 2 only 10, and user 3
  // gets 10 and 12.
  for (const auto& [community, user] :
       {std::pair<std::int64_t, std::int64_t>{10, 1}, {11, 1}, {12, 1}, {10, 2}, {10, 3}, {12, 3}}) {
    CommunityAssignmentBuilder b;
    b.communityAssignmentId(assignmentId++)
        .assignmentRole(AssignmentRole::field)
        .assignmentType(AssignmentType::user)
        .communityId(community)
        .assignedEntityId(user);
    assignments.push_back(audited(b).build());
  }
  std::vector<JobSite> lots;
  std::int64_t lotId = 1;
  for (const LotRow& row : kLots) lots.push_back(makeLot(row, lotId++));
  std::vector<JobSiteNote> notes;
  const std::pair<const char*, const char*> noteTexts[] = {
      {"sample-lot-01", "Drywall crew on site Monday."},
      {"sample-lot-01", "Buyer asked about cabinet colour samples."},
      {"sample-lot-04", "Final walk-through scheduled."},
      {"sample-lot-09", "Punch list: touch-up paint in the hallway."},
  };
  // The number is used twice per note, as the id and within "sample-note-1", so it is raised at
  // the end of the loop and not inside the builder call.
  std::int64_t noteId = 1;
  for (const auto& [lot, text] : noteTexts) {
    JobSiteNoteBuilder b;
    b.jobSiteNoteId(noteId)
        .jobSiteNoteIdExternal(QStringLiteral("sample-note-%1").arg(noteId))
        .jobSiteId(1)
        .noteType(NoteType::text)
        .isEmailNote(false)
        .category(NoteCategory::lot)
        .content(QString::fromUtf8(text))
        .jobSiteIdExternal(QString::fromUtf8(lot))
        .isEdited(false);
    notes.push_back(audited(b).build());
    ++noteId;
  }
  std::vector<User> users;
  std::vector<UserMarket> userMarkets;
  std::vector<UserDivision> userDivisions;
  for (const SampleUser& sample : sampleUsers()) {
    users.push_back(sample.user);
    const std::int64_t id = sample.user.userId();
    UserDivisionBuilder userDivision;
    // With a single division, the user id can double as the id of the link.
    userDivision.userDivisionId(id).userId(id).divisionId(1);
    userDivisions.push_back(audited(userDivision).build());
    for (std::int64_t market : {1, 2}) {
      UserMarketBuilder b;
      // Gives each pair its own id while market ids stay below 10: user 3 in market 2 becomes 32.
      b.userMarketId(id * 10 + market).userId(id).marketId(market);
      userMarkets.push_back(audited(b).build());
    }
  }

  // The admin records are appended to the lists without a check for duplicates, so their ids must
  // differ from those made above. Their users appear in the sync but can't log in, since findUser
  // searches only sampleUsers.
  AdminSyncRecords admin = sampleAdminRecords();
  users.insert(users.end(), admin.users.begin(), admin.users.end());
  userDivisions.insert(userDivisions.end(), admin.userDivisions.begin(), admin.userDivisions.end());
  userMarkets.insert(userMarkets.end(), admin.userMarkets.begin(), admin.userMarkets.end());

  SampleWorld world{
      {audited(division).build()}, markets, accounts, communities, links, assignments, lots, userDivisions};
  // Has to run before the results are filled, because they take lots and most other lists from
  // world and not from the local vectors. Notes, users and user markets still come from the
  // locals.
  addSampleLots(world);

  SyncResultsBuilder results;
  results.syncType(QStringLiteral("initial"))
      .serverTime(Timestamp::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch()))
      .divisions(wire::List<Division>(world.divisions))
      .accounts(wire::List<Account>(world.accounts))
      .communities(wire::List<Community>(world.communities))
      .communityAccounts(wire::List<CommunityAccount>(world.communityAccounts))
      .communityAssignments(wire::List<CommunityAssignment>(world.communityAssignments))
      .jobSites(wire::List<JobSite>(world.jobSites))
      .jobSiteNotes(wire::List<JobSiteNote>(notes))
      .markets(wire::List<Market>(world.markets))
      .users(wire::List<User>(users))
      .userDivisions(wire::List<UserDivision>(world.userDivisions))
      .userMarkets(wire::List<UserMarket>(userMarkets))
      .teams(wire::List<Team>(admin.teams))
      .teamUsers(wire::List<TeamUser>(admin.teamUsers))
      .divisionMarkets(wire::List<DivisionMarket>(admin.divisionMarkets));
  // These helpers work on the builder, so they must run before results.build() below. The task
  // samples are given the lots from world, so they see the list as addSampleLots left it.
  addCommunitySamples(results);
  addTaskSamples(results, world.jobSites);
  addOrgSamples(results);
  addLotDetailSamples(results);
  addNoteSamples(results, notes);
  const SyncResponse response = SyncResponseBuilder().results(wire::List<SyncResults>({results.build()})).build();
  return QByteArray::fromStdString(standardSerializers().toJson(response).dump());
}

namespace {
// The lock guards names; take it for each read or write of the map.
struct RenamedSamples {
  std::mutex lock;
  std::map<QString, QString> names;
};
RenamedSamples& renamedSamples() {
  static RenamedSamples r;
  return r;
}
}  // namespace

void renameSamples(const std::map<QString, QString>& names) {
  {
    std::lock_guard guard(renamedSamples().lock);
    // Replaces the whole map, so earlier renames are dropped and an empty map brings the seed
    // names back.
    renamedSamples().names = names;
  }
  renameTaskSamples();
}

// Returns a copy, as a reference into the map could be invalidated once the lock is released. A
// name without an entry comes back unchanged.
QString servedName(const QString& seed) {
  std::lock_guard guard(renamedSamples().lock);
  const auto it = renamedSamples().names.find(seed);
  return it == renamedSamples().names.end() ? seed : it->second;
}

void serveSample(FakeService& service) {
  // Each stand-in starts from the seeds, as each run of the sample service does.
  SampleStore::reset();
  // Renames and refusals are kept outside the service object, so a second service in the same
  // process would otherwise inherit those of the first.
  renameSamples({});
  liftAllRefusals();
  serveRefusalSwitch(service);
  // Not wrapped in signedIn, since the caller has no token yet. Wrong credentials give 400, which
  // keeps them apart from the 401 for a missing session.
  service.on("POST", QStringLiteral("/login"), [](const RecordedRequest& request) {
    const auto user =
        findUser(formValue(request, QStringLiteral("username")), formValue(request, QStringLiteral("password")));
    if (!user) return detail(400, "Incorrect username or password");
    // Each login makes a new token, so one user can hold several sessions and ending one leaves
    // the others open.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    openSession(token, *user);
    nlohmann::ordered_json body;
    body["user"] = standardSerializers().toJson(user->user);
    body["token"] = token.toStdString();
    return withRoles(FakeResponse::json(QByteArray::fromStdString(body.dump())), *user);
  });
  service.on("POST", QStringLiteral("/login/user_check"), FakeResponse::json(R"({"needs_mfa":false})"));
  service.on("POST", QStringLiteral("/login/with_token"), detail(400, "Directory sign-in is not available here"));
  // Answers the same with or without a known token, so signing out twice does no harm. Afterwards
  // the token gets 401 from the wrapped routes.
  service.on("POST", QStringLiteral("/bye"), [](const RecordedRequest& request) {
    if (const auto token = bearerToken(request)) sessions().remove(*token);
    return FakeResponse::json("{}");
  });
  service.on("GET", QStringLiteral("/sync/fetch"), signedIn([](const RecordedRequest& request) {
               return FakeResponse::json(SampleStore::world().syncAnswer(lastUpdateOf(request)));
             }));
  service.on("POST", QStringLiteral("/sync/ack"),
             signedIn([](const RecordedRequest&) { return FakeResponse::json("{}"); }));
  service.on("POST", QStringLiteral("/jobsite/update"), signedIn(&updatedLot));
  service.on("POST", QStringLiteral("/register/new"),
             FakeResponse::json(R"({"success":false,"message":"Registration is closed on the sample service."})"));
  service.on("POST", QStringLiteral("/register/password-reset/request"), FakeResponse::json(R"({"success":true})"));
  // The helpers receive signedIn itself, so they can put the same session and refusal checks
  // around the handlers they register.
  serveCommunitySample(service, signedIn);
  serveTaskSample(service, signedIn);
  serveOrgSample(service, signedIn);
  serveLotDetailSamples(service, signedIn);
  serveNoteSample(service, signedIn);
  serveSampleAdmin(service);
  // The fallback is wrapped too, so an unknown route gives 401 without a session and 404 with one,
  // and a refusal can be set for a route that has no handler of its own. Photo uploads are tried
  // first because they are answered here and not under a registered route.
  service.otherwise(signedIn([](const RecordedRequest& request) {
    if (auto photo = uploadedPhotoAnswer(request)) return *photo;
    return detail(404, "Not available in the sample service");
  }));
}

}  // namespace veltrix::sample
