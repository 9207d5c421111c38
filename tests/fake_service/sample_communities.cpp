// The communities part of the sample world: aliases, a team with its
// members and assignments, a builder and a community without lots, crawler
// findings, and the answers of the community, crawler and lot import
// endpoints (each change is echoed as the service would store it).

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "fake_service/fake_service.h"
#include "fake_service/sample_answers.h"
#include "fake_service/sample_data.h"
#include "fake_service/sample_store.h"
#include "model/assignment_role.h"
#include "model/assignment_type.h"
#include "model/community_account.h"
#include "model/community_alias.h"
#include "model/community_assignment.h"
#include "model/crawler_community.h"
#include "model/serializers.h"
#include "model/sync_results.h"
#include "model/team.h"
#include "model/team_user.h"

namespace veltrix::sample {

namespace {

using test::FakeResponse;
using test::RecordedRequest;

// One fixed time for the records built through builders here. Lots are the exception: withAudit
// gives them the current time.
const RecordStamp stamped(Timestamp::utc({2024, 2, 1, 9}));
// The first id handed out is 5001. Communities, links, aliases, assignments and lots all draw from
// this one sequence, so an id is never given to two of them, and the small ids of the sample
// records stay clear of it.
IdSequence nextId(5000);

// Uses the standard serializers, so a record built here has the same JSON form as the model type
// it comes from.
template <typename T>
Json wireJson(const T& value) {
  return standardSerializers().toJson(value);
}

// Built once and never changed afterwards. Three of the four rows are pending, and the route that
// reports the pending count answers a literal 3, so a change to a row's status or to the number of
// rows must be made there as well. Row 4 covers a finding that is ignored and has no market.
const QList<CrawlerCommunity>& crawlerFindings() {
  static const QList<CrawlerCommunity> findings = [] {
    QList<CrawlerCommunity> list;
    const struct {
      std::int64_t id;
      const char* builder;
      const char* community;
      std::vector<QString> markets;
      CrawlerCommunityStatus status;
    } rows[] = {
        {1, "Acme Homes", "Oak Ridge Estates", {QStringLiteral("Austin")}, CrawlerCommunityStatus::pending},
        {2,
         "Brightline Builders",
         "Cedar Park Commons",
         {QStringLiteral("Austin"), QStringLiteral("Dallas")},
         CrawlerCommunityStatus::pending},
        {3, "Cedar Crest Homes", "Trinity Landing", {QStringLiteral("Dallas")}, CrawlerCommunityStatus::pending},
        {4, "Dune Homes", "Sandy Hollow", {}, CrawlerCommunityStatus::ignored},
    };
    for (const auto& row : rows) {
      CrawlerCommunityBuilder b;
      b.crawlerCommunityId(row.id)
          .builderName(QString::fromUtf8(row.builder))
          .communityName(QString::fromUtf8(row.community))
          .marketChoices(wire::List<QString>(row.markets))
          .status(row.status);
      list << stamped(b).build();
    }
    return list;
  }();
  return findings;
}

// Starts a community with the least it needs and an explicit empty list of product types. The
// caller adds further fields to the JSON afterwards.
Json communityJson(std::int64_t id, std::int64_t marketId, const QString& name) {
  CommunityBuilder b;
  b.communityId(id).marketId(marketId).communityName(name).productTypes(wire::List<ProductType>());
  return wireJson(stamped(b).build());
}

Json aliasJson(std::int64_t id, std::int64_t communityId, const QString& name) {
  CommunityAliasBuilder b;
  b.communityAliasId(id).marketId(1).communityId(communityId).aliasName(name);
  return wireJson(stamped(b).build());
}

Json linkJson(std::int64_t id, std::int64_t communityId, std::int64_t accountId) {
  CommunityAccountBuilder b;
  b.communityAccountId(id).communityId(communityId).accountId(accountId);
  return wireJson(stamped(b).build());
}

// Needs no tidy step, since a community has no field that is derived from the others.
FakeResponse updatedCommunity(const RecordedRequest& request) {
  return updateStored("communities", request, "community_id", "community", "No such community");
}

// A new lot's identifier as the service makes it, by its method.
std::string identifierOf(const Json& lot) {
  // Absent fields are read as empty text, so an incomplete lot gives an empty identifier and not
  // an exception.
  const std::string lotText = lot.value("lot", std::string());
  const std::string block = lot.value("block", std::string());
  const int method = lot.value("identifier_method", 0);
  // Method 1 takes the address. Method 2 joins lot and block: lot "7" with block "B" gives "7-B",
  // and without a block just "7". Any other code takes the identifier that was sent. The codes are
  // the positions in templateColumns.
  return method == 1   ? lot.value("job_address", std::string())
         : method == 2 ? (block.empty() ? lotText : lotText + "-" + block)
                       : lot.value("identifier", std::string());
}

// Whether another lot of the new lot's community has its identifier: the
// service refuses such a lot.
bool identifierTaken(const Json& lot) {
  const Json community = lot.value("community_id", Json());
  // Works out the identifier the lot would get, since the "identifier" field of a new lot may
  // still be missing at this point.
  const std::string identifier = identifierOf(lot);
  for (const Json& kept : SampleStore::world().records("job_sites")) {
    // Identifiers are compared with their case and only within one community, so two communities
    // may each have a lot "7-B". A kept lot with the same external id is the same lot and does not
    // count as another.
    if (kept.value("community_id", Json()) == community && kept.value("identifier", std::string()) == identifier &&
        kept.value("job_site_id_external", Json()) != lot.value("job_site_id_external", Json()))
      return true;
  }
  return false;
}

// A new lot as the service makes and keeps it: its identifier by its
// method, a server id, every status at its start and the audit fields.
Json keptNewLot(Json lot) {
  lot["identifier"] = identifierOf(lot);
  // The server id is added next to "job_site_id_external", which stays in the record and is what
  // /jobsite/new looks a lot up by.
  lot["job_site_id"] = nextId();
  lot["source_type"] = 0;
  // The statuses listed here are integer codes that start at 0. "hvac_status" is left out of the
  // list because it is a boolean and is set on its own below.
  for (const char* status :
       {"foundation_status", "framing_status", "preinspection_status", "mechanical_status", "drywall_status",
        "cabinet_status", "tile_status", "countertop_status", "backsplash_status", "lvt_lvp_status",
        "sheet_vinyl_status", "wood_status", "carpet_status"}) {
    lot[status] = 0;
  }
  lot["hvac_status"] = false;
  lot = withAudit(lot);
  // Kept before it is returned, so identifierTaken sees this lot when the next one arrives.
  SampleStore::world().keep("job_sites", lot);
  return lot;
}

// The columns of the import template of each identifier method, by its code.
const std::vector<std::vector<std::string>>& templateColumns() {
  // The position of a row is the code of its method. Within a row the order matters too:
  // lotImportAnswer takes the first two columns as community and builder and the third as a
  // required value, while a fourth may be empty. A new template has to follow that layout.
  static const std::vector<std::vector<std::string>> columns = {{"community", "builder", "identifier"},
                                                                {"community", "builder", "address"},
                                                                {"community", "builder", "lot", "block"}};
  return columns;
}

// The fields of one CSV line; a field in double quotes may hold commas and
// doubled quotes.
std::vector<std::string> csvFields(const QByteArray& line) {
  // Starting with one empty field means a line with n separating commas always gives n + 1 fields;
  // an empty line gives one.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    const char c = line[i];
    // This test must come before the one for a single quote, or a doubled quote would close the
    // field and open it again without adding a character. The line "Oak, ""A""",x gives the two
    // fields Oak, "A" and x.
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      fields.back() += '"';
      ++i;
    } else if (c == '"') {
      // The quote itself is dropped. If it is never closed, the rest of the line, commas included,
      // ends up in the current field.
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      // Bytes are copied one at a time. This keeps UTF-8 text whole, because commas and quotes
      // never occur inside a multi-byte character.
      fields.back() += c;
    }
  }
  // Trimming comes last and applies to quoted fields as well, so spaces just inside the quotes are
  // lost.
  for (auto& field : fields) field = QString::fromStdString(field).trimmed().toStdString();
  return fields;
}

// The kept record of `list` whose `nameKey` is `name`, whatever its case.
std::optional<Json> namedRecord(const char* list, const char* nameKey, const std::string& name) {
  // Returns the first match in the store's order. The names are compared as QString so that
  // letters outside ASCII also match in either case.
  for (const Json& record : SampleStore::world().records(list)) {
    if (QString::fromStdString(record.value(nameKey, std::string()))
            .compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
      return record;
  }
  return std::nullopt;
}

// Row numbers count from 1 with the header as row 1, as a spreadsheet shows them.
Json rowError(qsizetype row, const std::string& message) { return {{"row_number", row}, {"message", message}}; }

// The service's check of a lot file, and its import when asked and the file
// passes: the header must be one of the templates', and every row must name a
// kept community and builder and give what its method needs.
Json lotImportAnswer(const QByteArray& data, bool importing) {
  // Lines are split before quotes are looked at, so a quoted field cannot run over several lines.
  // Trimming each line removes the carriage return of files with Windows line ends. Blank lines at
  // the end are dropped, but one in the middle stays and is reported as a row with 1 field.
  QList<QByteArray> lines = data.split('\n');
  for (auto& line : lines) line = line.trimmed();
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  Json errors = Json::array();
  const auto& columns = templateColumns();
  // Compares the whole header, in lower case, with each template, so the number and order of the
  // columns must match exactly. A file without lines skips the search, since there is no first
  // line to read. The iterator that comes back leads to both the column names and the method's
  // code.
  const auto method = lines.isEmpty() ? columns.end() : std::find(columns.begin(), columns.end(), [&] {
    auto header = csvFields(lines.first());
    for (auto& name : header) name = QString::fromStdString(name).toLower().toStdString();
    return header;
  }());
  if (method == columns.end()) {
    errors.push_back(rowError(1, "The header row must be that of an import template."));
  } else if (lines.size() < 2) {
    errors.push_back(rowError(1, "The file has no lots."));
  }
  std::vector<Json> lots;
  // Without a matching template there are no columns to check against, so the loop does not run
  // and the header error stands alone.
  for (qsizetype row = 1; method != columns.end() && row < lines.size(); ++row) {
    const auto fields = csvFields(lines[row]);
    const qsizetype rowNumber = row + 1;
    // This check has to come first, because the lines below read fields 0 to 2 without testing the
    // size.
    if (fields.size() != method->size()) {
      errors.push_back(rowError(rowNumber, "The row has " + std::to_string(fields.size()) + " fields, not " +
                                               std::to_string(method->size()) + "."));
      continue;
    }
    const auto community = namedRecord("communities", "community_name", fields[0]);
    const auto builder = namedRecord("accounts", "account_name", fields[1]);
    // The three checks do not stop at the first failure, so a row with an unknown community and an
    // unknown builder gives two errors at once.
    if (!community) errors.push_back(rowError(rowNumber, "Unknown community \"" + fields[0] + "\"."));
    if (!builder) errors.push_back(rowError(rowNumber, "Unknown builder \"" + fields[1] + "\"."));
    if (fields[2].empty()) errors.push_back(rowError(rowNumber, "Missing " + (*method)[2] + "."));
    if (!community || !builder || fields[2].empty()) continue;
    // Each row gets an external id of its own, such as "import-5001". The sequence moves on during
    // a mere validation too, so numbers may be skipped.
    Json lot = {{"job_site_id_external", "import-" + std::to_string(nextId())},
                {"community_id", (*community)["community_id"]},
                {"account_id", (*builder)["account_id"]},
                {"identifier_method", int(method - columns.begin())}};
    for (std::size_t i = 2; i < fields.size(); ++i) {
      // The template says "address" where a lot says "job_address". The other column names are
      // already the keys identifierOf reads.
      const std::string key = (*method)[i] == "address" ? "job_address" : (*method)[i];
      // An empty block is left out of the lot, and identifierOf then uses the lot text alone.
      if (!fields[i].empty()) lot[key] = fields[i];
    }
    lots.push_back(std::move(lot));
  }
  Json body;
  body["validation_errors"] = errors;
  body["success"] = errors.empty();
  // With errors the message is empty, as each error has its own text. Two good rows give "2 lots
  // imported." or "2 rows are valid.", depending on the call.
  body["message"] = !errors.empty() ? ""
                    : importing     ? std::to_string(lots.size()) + " lots imported."
                                    : std::to_string(lots.size()) + " rows are valid.";
  Json imported = Json::array();
  // All or nothing: a single bad row keeps every lot of the file out of the store. Storing waits
  // until the checks of all rows are done for that reason.
  if (errors.empty() && importing) {
    for (Json& lot : lots) imported.push_back(keptNewLot(std::move(lot)));
  }
  body["job_sites"] = imported;
  return body;
}

}  // namespace

void addCommunitySamples(SyncResultsBuilder& results) {
  // The account, the community and the link below belong together: link 50 joins community 13 to
  // builder 103, so changing one of these ids means changing the link too.
  for (const Account& builder : sampleBuilders({{103, 1, "Dune Homes"}}, stamped)) results.accounts().add(builder);
  CommunityBuilder willow;
  willow.communityId(13)
      .marketId(1)
      .communityName(QStringLiteral("Willow Creek"))
      .communityStreet1(QStringLiteral("400 Willow Creek Blvd"))
      .communityCity(QStringLiteral("Austin"))
      .communityState(QStringLiteral("TX"))
      .communityZip(QStringLiteral("78701"))
      .productTypes(wire::List<ProductType>({ProductType::cabinet, ProductType::tile}));
  results.communities().add(stamped(willow).build());
  CommunityAccountBuilder link;
  link.communityAccountId(50).communityId(13).accountId(103);
  results.communityAccounts().add(stamped(link).build());

  const std::tuple<std::int64_t, std::int64_t, const char*> aliases[] = {
      {1, 10, "Oak Ridge Estates"}, {2, 10, "Oak Ridge Phase 2"}, {3, 12, "River Bend"}};
  for (const auto& [id, community, name] : aliases) {
    CommunityAliasBuilder b;
    // Community 12 belongs to market 2 and community 10 to market 1, so the alias gets the market
    // of its community.
    b.communityAliasId(id).marketId(community == 12 ? 2 : 1).communityId(community).aliasName(QString::fromUtf8(name));
    results.communityAliases().add(stamped(b).build());
  }
  // Apart from the teams the teams page manages in the sample world.
  constexpr std::int64_t kCrewTeamId = 9;
  TeamBuilder team;
  team.teamId(kCrewTeamId).divisionId(1).marketId(1).teamName(QStringLiteral("Austin Field Crew"));
  results.teams().add(stamped(team).build());
  // The ids 91 and 92 keep these memberships apart from those of the teams page, which start at 1.
  const std::tuple<std::int64_t, std::int64_t, AssignmentRole> members[] = {{91, 1, AssignmentRole::field},
                                                                            {92, 2, AssignmentRole::sales}};
  for (const auto& [id, user, role] : members) {
    TeamUserBuilder b;
    b.teamUserId(id).teamId(kCrewTeamId).userId(user).assignmentRole(role);
    results.teamUsers().add(stamped(b).build());
  }
  CommunityAssignmentBuilder assignment;
  // The type decides what the assigned id refers to: here it is a team, so the id is that of the
  // crew and not of a user.
  assignment.communityAssignmentId(100)
      .assignmentRole(AssignmentRole::none)
      .assignmentType(AssignmentType::team)
      .communityId(10)
      .assignedEntityId(kCrewTeamId);
  results.communityAssignments().add(stamped(assignment).build());
}

void serveCommunitySample(test::FakeService& service, const SignedInGuard& signedIn) {
  // The two helpers wrap each handler in the guard, so no route below can be registered without
  // it. They refer to locals of this function and are used only while it runs. The handlers are
  // called later, so they must not capture locals by reference.
  const auto post = [&](const char* route, test::FakeService::Handler answer) {
    service.on("POST", QString::fromUtf8(route), signedIn(std::move(answer)));
  };
  const auto get = [&](const char* route, test::FakeService::Handler answer) {
    service.on("GET", QString::fromUtf8(route), signedIn(std::move(answer)));
  };
  post("/community/update", &updatedCommunity);
  post("/community/new", [](const RecordedRequest& request) {
    const Json create = bodyOf(request);
    if (!create.is_object()) return jsonAnswer(refusal("Invalid community"));
    const std::int64_t id = nextId();
    // A request without a market puts the community in market 1.
    Json community = communityJson(id, create.value("market_id", std::int64_t(1)),
                                   QString::fromStdString(create.value("community_name", std::string())));
    for (const char* field : {"community_street1", "community_street2", "community_city", "community_state",
                              "community_zip", "product_types"}) {
      // Only fields that were sent are copied; the others keep what communityJson gave them, such
      // as the empty list of product types.
      if (create.contains(field)) community[field] = create[field];
    }
    SampleStore::world().keep("communities", community);
    Json body = success("community", community);
    Json links = Json::array();
    for (const auto& account : create.value("account_ids", Json::array())) {
      // One link for each account, kept as well as answered. With the sequence at its start,
      // accounts 101 and 102 give community 5001 and links 5002 and 5003.
      links.push_back(linkJson(nextId(), id, account.get<std::int64_t>()));
      SampleStore::world().keep("community_accounts", links.back());
    }
    body["community_accounts"] = links;
    return jsonAnswer(body);
  });
  post("/community/delete", [](const RecordedRequest& request) {
    // Goes through removeCommunity and not a plain removal from the list, as the other delete
    // routes here do.
    removeCommunity(SampleStore::world(), queryInt(request, "community_id"));
    return FakeResponse::json("{}");
  });
  post("/community/account/add", [](const RecordedRequest& request) {
    const Json link = linkJson(nextId(), queryInt(request, "community_id"), queryInt(request, "account_id"));
    SampleStore::world().keep("community_accounts", link);
    return jsonAnswer(success("community_account", link));
  });
  post("/community/account/delete", [](const RecordedRequest& request) {
    SampleStore::world().remove("community_accounts", queryInt(request, "community_account_id"));
    return FakeResponse::json("{}");
  });
  post("/community/alias/new", [](const RecordedRequest& request) {
    const QString name = request.queryValue(QStringLiteral("alias_name"));
    // This one name is refused in any letter case, before an id is drawn or anything is kept.
    if (name.compare(QStringLiteral("Oak Ridge"), Qt::CaseInsensitive) == 0) {
      return jsonAnswer(refusal("Aliases must be unique within a market."));
    }
    const Json alias = aliasJson(nextId(), queryInt(request, "community_id"), name);
    SampleStore::world().keep("community_aliases", alias);
    return jsonAnswer(success("community_alias", alias));
  });
  post("/community/alias/update", [](const RecordedRequest& request) {
    const std::int64_t id = queryInt(request, "community_alias_id");
    // The new name comes as a query parameter and not as a JSON body with flags, so updateStored
    // does not fit, and the update time has to be set by hand.
    std::optional<Json> alias = SampleStore::world().find("community_aliases", id);
    if (!alias) return jsonAnswer(refusal("No such alias"));
    (*alias)["alias_name"] = request.queryValue(QStringLiteral("alias_name")).toStdString();
    (*alias)["updated_at"] = nowText();
    SampleStore::world().keep("community_aliases", *alias);
    return jsonAnswer(success("community_alias", *alias));
  });
  post("/community/alias/delete", [](const RecordedRequest& request) {
    SampleStore::world().remove("community_aliases", queryInt(request, "community_alias_id"));
    return FakeResponse::json("{}");
  });
  post("/community/assignment/new", [](const RecordedRequest& request) {
    CommunityAssignmentBuilder b;
    b.communityAssignmentId(nextId())
        .assignmentRole(static_cast<AssignmentRole>(queryInt(request, "assignment_role")))
        .assignmentType(static_cast<AssignmentType>(queryInt(request, "assignment_type")))
        .communityId(queryInt(request, "community_id"))
        .assignedEntityId(queryInt(request, "assigned_entity_id"));
    const Json assignment = wireJson(stamped(b).build());
    SampleStore::world().keep("community_assignments", assignment);
    return jsonAnswer(success("community_assignment", assignment));
  });
  post("/community/assignment/delete", [](const RecordedRequest& request) {
    SampleStore::world().remove("community_assignments", queryInt(request, "community_assignment_id"));
    return FakeResponse::json("{}");
  });
  get("/community/assignment/search/user", [](const RecordedRequest& request) {
    const QString text = request.queryValue(QStringLiteral("search_text"));
    Json hits = Json::array();
    // Matches against first and last name joined by a space, so "First Last" typed in full is
    // found too. An empty text lists every sample user. The answer is a bare array without the
    // success fields.
    for (const SampleUser& user : sampleUsers()) {
      const QString name = user.user.firstName() + QLatin1Char(' ') + user.user.lastName();
      if (!name.contains(text, Qt::CaseInsensitive)) continue;
      hits.push_back(
          {{"assigned_entity_id", user.user.userId()}, {"assignment_type", 0}, {"name", name.toStdString()}});
    }
    return jsonAnswer(hits);
  });
  get("/community/assignment/search/team", [](const RecordedRequest& request) {
    const QString text = request.queryValue(QStringLiteral("search_text"));
    Json hits = Json::array();
    if (QStringLiteral("Austin Field Crew").contains(text, Qt::CaseInsensitive)) {
      hits.push_back({{"assigned_entity_id", 1}, {"assignment_type", 1}, {"name", "Austin Field Crew"}});
    }
    return jsonAnswer(hits);
  });

  get("/crawler/community/list", [](const RecordedRequest&) {
    Json list = Json::array();
    for (const auto& finding : crawlerFindings()) list.push_back(wireJson(finding));
    return jsonAnswer(list);
  });
  get("/crawler/community/pending", [](const RecordedRequest&) { return FakeResponse::json("3"); });
  post("/crawler/community/new", [](const RecordedRequest& request) {
    const std::int64_t id = nextId();
    // Markets arrive by name here: "Dallas" becomes 2, and anything else, including a missing
    // name, becomes 1.
    const std::int64_t market = request.queryValue(QStringLiteral("market_name")) == QStringLiteral("Dallas") ? 2 : 1;
    Json body = success("community", communityJson(id, market, request.queryValue(QStringLiteral("community_name"))));
    // The "alias" key is present only when the request has an alias name, so a client can tell
    // that none was made.
    if (request.hasQuery(QStringLiteral("alias_name"))) {
      body["alias"] = aliasJson(nextId(), id, request.queryValue(QStringLiteral("alias_name")));
    }
    body["community_accounts"] = Json::array();
    return jsonAnswer(body);
  });
  post("/crawler/community/alias", [](const RecordedRequest& request) {
    return jsonAnswer(
        success("community_alias",
                aliasJson(nextId(), queryInt(request, "community_id"),
                          QStringLiteral("Crawler alias %1").arg(queryInt(request, "crawler_community_id")))));
  });
  post("/crawler/community/ignore", [](const RecordedRequest&) { return FakeResponse::json(R"({"success":true})"); });
  post("/crawler/community/delete", [](const RecordedRequest&) { return FakeResponse::json(R"({"success":true})"); });

  // A lot created offline, as the service stores it; sent again, the same
  // lot. One whose community already has a lot of its identifier is refused.
  post("/jobsite/new", [](const RecordedRequest& request) {
    const Json lot = bodyOf(request);
    if (!lot.is_object() || !lot.contains("job_site_id_external")) return jsonAnswer(refusal("Invalid lot"));
    // A lot sent again is answered with the kept one, so its server id stays the same and no
    // second lot is made. This makes it possible to repeat a request whose answer was lost. A
    // refusal is given only to a lot that is not yet known.
    if (const auto known = SampleStore::world().find("job_sites", lot["job_site_id_external"]))
      return jsonAnswer(success("job_site", *known));
    if (identifierTaken(lot)) return jsonAnswer(refusal("A lot with this identifier already exists."));
    return jsonAnswer(success("job_site", keptNewLot(lot)));
  });

  // Makes the handler for both import routes, so a file that passes validation is judged by the
  // same checks when it is imported. The flag is captured by value because the handler outlives
  // this call.
  const auto csvAnswer = [](bool importing) {
    return [importing](const RecordedRequest& request) {
      QByteArray data;
      for (const auto& part : request.multipart()) {
        // If several parts are named "file", the last one counts. With none, the data stays empty
        // and the answer reports a bad header.
        if (part.name == "file") data = part.data;
      }
      return jsonAnswer(lotImportAnswer(data, importing));
    };
  };
  post("/import/lots/csv/validate", csvAnswer(false));
  post("/import/lots/csv", csvAnswer(true));
  get("/import/lots/csv/template", [](const RecordedRequest& request) {
    // A missing or non-numeric method gives 0, the template with custom identifiers.
    const int method = request.queryValue(QStringLiteral("identifier_method")).toInt();
    const char* names[] = {"custom-identifier-template.csv", "address-template.csv", "lot-block-template.csv"};
    // These headers repeat the columns of templateColumns. They have to stay the same, or a
    // downloaded template would be turned down by the import.
    const QByteArray header = method == 1   ? "community,builder,address\n"
                              : method == 2 ? "community,builder,lot,block\n"
                                            : "community,builder,identifier\n";
    return FakeResponse::bytes(header, "text/csv").header("x-veltrix-filename", names[std::clamp(method, 0, 2)]);
  });
}

}  // namespace veltrix::sample
