/*
 * Fills a SampleWorld with a second division, more markets and builders, eight communities and 288
 * lots made by arithmetic rather than by hand. addSampleLots walks the community table once and
 * adds for each community its row, its builder link, its assignments and its lots. A lot's ids and
 * statuses follow from its community and number alone, so they are the same in each run, while its
 * ages count back from the current time. The function only appends, so a second call on one world
 * would repeat the ids.
 */
#include "fake_service/sample_lots.h"

#include "fake_service/sample_answers.h"

#include <QDateTime>

#include <array>

namespace veltrix::sample {

namespace {

const Timestamp kCreated = Timestamp::utc({2024, 2, 1, 9});
constexpr std::int64_t kFirstLotId = 1000;
constexpr int kLotsPerCommunity = 36;

struct CommunitySeed {
  std::int64_t id;
  std::int64_t market;
  std::int64_t account;
  const char* name;
  const char* city;
};

// Communities 14 to 21, each with its lots; the community without lots is
// the communities sample's.
constexpr std::array<CommunitySeed, 8> kCommunities{{
    {14, 1, 100, "Bluebonnet Ridge", "Austin"},
    {15, 1, 101, "Cypress Landing", "Austin"},
    {16, 2, 102, "Falcon Pointe", "Dallas"},
    {17, 3, 104, "Heritage Oaks", "Houston"},
    {18, 3, 104, "Juniper Trails", "Houston"},
    {19, 4, 105, "Live Oak Crossing", "San Antonio"},
    {20, 4, 105, "Mesquite Springs", "San Antonio"},
    {21, 2, 102, "Pecan Grove", "Dallas"},
}};
constexpr std::int64_t kFirstCommunityId = 14;

Timestamp daysAgo(int days) {
  // Counts back from the clock at the time of the call, so a lot seeded as one day old is that old
  // on whatever day the program runs; kCreated is fixed.
  return Timestamp::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch() - std::int64_t(days) * 86'400'000);
}

// Has to stay below kCreated: constants of one file are set up in order of declaration, and this
// one reads it.
const RecordStamp audited(kCreated);

// Statuses walk through every member of each enumeration, each column at its own pace.
template <typename Enum>
Enum cycle(int n, int members) {
  // The cast gives 0 to members - 1, so the enumeration must number its members from 0 without
  // gaps, and n must not be negative.
  return static_cast<Enum>(n % members);
}

JobSite makeGeneratedLot(const CommunitySeed& community, int number) {
  // Shifts the pattern by 7 from one community to the next, so that lots with the same number
  // differ in their statuses. Number 0 of community 14 has n = 98, that of community 15 has 105.
  const int n = number + int(community.id) * 7;
  // Each community has 100 ids to itself, enough for its 36 lots: community 14 starts at 1000,
  // community 15 at 1100. More than 100 lots in a community would run into the next one's ids.
  const std::int64_t id = kFirstLotId + (community.id - kFirstCommunityId) * 100 + number;
  // Gives 1, 6, 11 and so on up to 36 days, on both sides of the 21 set as statusOverdueDays
  // below. For n = 98, 490 % 40 is 10, so the change is 11 days old.
  const int daysSinceChange = 1 + (n * 5) % 40;
  // True for numbers 10, 21 and 32. Further down, the two even ones get a completion one day old
  // and 21 gets one of 30 days.
  const bool completed = number % 11 == 10;
  const Timestamp changed = daysAgo(daysSinceChange);
  JobSiteBuilder b;
  // Numbers 0 to 11 fall in block A, 12 to 23 in B and 24 to 35 in C. Every third lot is
  // identified by its address, such as "100 Bluebonnet Ln", the others by lot and block: number 13
  // gives "14-B".
  b.jobSiteId(id)
      .jobSiteIdExternal(QStringLiteral("sample-%1-%2").arg(community.id).arg(number + 1, 3, 10, QLatin1Char('0')))
      .communityId(community.id)
      .accountId(community.account)
      .identifierMethod(number % 3 == 0 ? IdentifierMethod::address : IdentifierMethod::lotBlock)
      .identifier(number % 3 == 0 ? QStringLiteral("%1 %2 Ln")
                                        .arg(100 + number * 2)
                                        .arg(QString::fromUtf8(community.name).section(QLatin1Char(' '), 0, 0))
                                  : QStringLiteral("%1-%2").arg(number + 1).arg(QChar(QLatin1Char('A' + number / 12))))
      .lot(QString::number(number + 1))
      .block(QString(QChar(QLatin1Char('A' + number / 12))))
      .jobAddress(QStringLiteral("%1 %2 Ln")
                      .arg(100 + number * 2)
                      .arg(QString::fromUtf8(community.name).section(QLatin1Char(' '), 0, 0)))
      .jobCity(QString::fromUtf8(community.city))
      .jobState(QStringLiteral("TX"))
      .buyerName(number % 4 == 1 ? std::optional<QString>()
                                 : std::optional<QString>(QStringLiteral("Buyer %1").arg(n % 97)))
      .sourceType(JobSiteSource::manual)
      .foundationStatus(cycle<FoundationStatus>(n, 3))
      .framingStatus(cycle<FramingStatus>(n + 1, 5))
      .preinspectionStatus(cycle<PreinspectionStatus>(n + 2, 3))
      .mechanicalStatus(cycle<MechanicalStatus>(n + 3, 6))
      .drywallStatus(cycle<DrywallStatus>(n + 4, 6))
      .hvacStatus(n % 2 == 0)
      .cabinetStatus(cycle<ProductStatus>(n, 6))
      .tileStatus(cycle<ProductStatus>(n + 1, 6))
      .countertopStatus(cycle<ProductStatus>(n + 2, 6))
      .backsplashStatus(cycle<ProductStatus>(n + 3, 6))
      .lvtLvpStatus(cycle<ProductStatus>(n + 4, 6))
      .sheetVinylStatus(cycle<ProductStatus>(n + 5, 6))
      .woodStatus(cycle<ProductStatus>(n + 1, 6))
      .carpetStatus(cycle<ProductStatus>(n + 2, 6))
      .foundationUpdatedAt(changed)
      .framingUpdatedAt(changed)
      .mechanicalUpdatedAt(changed)
      .drywallUpdatedAt(changed)
      .cabinetUpdatedAt(changed)
      .tileUpdatedAt(changed)
      .maxStatusUpdatedAt(changed);
  // Order entry lies three days before the status changes: n = 100 has changes 21 days old and an
  // order entry 24 days old.
  if (n % 5 == 0) b.orderEntryCompletedAt(daysAgo(daysSinceChange + 3));
  // Some lots were completed recently, others long ago (hidden until asked for).
  if (completed) b.jobSiteCompletedAt(daysAgo(number % 2 == 0 ? 1 : 30));
  return audited(b).build();
}

LotGridColumnConfig gridColumn(const char* key, bool visible) {
  return LotGridColumnConfigBuilder().key(QString::fromLatin1(key)).isEnabled(true).isVisible(visible).build();
}

}  // namespace

void addSampleLots(SampleWorld& world) {
  // A second division that shows the trades its builders install and hides carpet.
  DivisionBuilder north;
  north.divisionId(2)
      .divisionName(QStringLiteral("Gulf Coast"))
      .defaultIdentifierMethod(IdentifierMethod::address)
      .lotGridConfig(
          LotGridConfigBuilder()
              .columns(wire::List<LotGridColumnConfig>({
                  gridColumn("foundation", true),
                  gridColumn("framing", true),
                  gridColumn("preinspection", true),
                  gridColumn("mechanical", true),
                  gridColumn("hvac", true),
                  gridColumn("drywall", true),
                  gridColumn("cabinets", true),
                  gridColumn("tile", true),
                  gridColumn("countertops", true),
                  LotGridColumnConfigBuilder().key(QStringLiteral("carpet")).isEnabled(false).isVisible(false).build(),
                  gridColumn("order_entry", true),
                  gridColumn("lot_complete", true),
              }))
              .build())
      .defaultLotPadLength(0)
      .statusOverdueDays(21)
      .enableEmailNoteSelf(false)
      .isUserAssigned(true);
  world.divisions.push_back(audited(north).build());
  // Only markets 3 and 4 and accounts 104 and 105 are added here. Communities that name markets 1
  // and 2 or accounts 100 to 102 rely on the world having those rows as well.
  for (const auto& [id, name] : {std::pair<std::int64_t, const char*>{3, "Houston"}, {4, "San Antonio"}}) {
    MarketBuilder b;
    b.marketId(id).marketName(QString::fromUtf8(name)).isUserAssigned(true);
    world.markets.push_back(audited(b).build());
  }
  for (const Account& builder : sampleBuilders({{104, 3, "Hearthstone Homes"}, {105, 4, "Lakeside Living"}}, audited)) {
    world.accounts.push_back(builder);
  }
  std::int64_t linkId = 100;
  std::int64_t assignmentId = 200;
  for (const CommunitySeed& seed : kCommunities) {
    CommunityBuilder c;
    c.communityId(seed.id)
        .marketId(seed.market)
        .communityName(QString::fromUtf8(seed.name))
        .communityCity(QString::fromUtf8(seed.city))
        .communityState(QStringLiteral("TX"))
        .productTypes(wire::List<ProductType>());
    world.communities.push_back(audited(c).build());
    CommunityAccountBuilder link;
    link.communityAccountId(linkId++).communityId(seed.id).accountId(seed.account);
    world.communityAccounts.push_back(audited(link).build());
    // Everyone signed in as demo sees them all; the field user the Houston ones.
    for (std::int64_t user : {std::int64_t(1), seed.market == 3 ? std::int64_t(2) : std::int64_t(0)}) {
      // 0 stands for no second assignee. Communities 17 and 18 lie in market 3 and get two rows,
      // the other six get one, so the assignment ids run from 200 to 209.
      if (user == 0) continue;
      CommunityAssignmentBuilder a;
      a.communityAssignmentId(assignmentId++)
          .assignmentRole(AssignmentRole::field)
          .assignmentType(AssignmentType::user)
          .communityId(seed.id)
          .assignedEntityId(user);
      world.communityAssignments.push_back(audited(a).build());
    }
    for (int number = 0; number < kLotsPerCommunity; ++number) world.jobSites.push_back(makeGeneratedLot(seed, number));
  }
  // Demo and field also belong to the second division, so their grids merge both configurations.
  for (std::int64_t user : {1, 2}) {
    UserDivisionBuilder b;
    b.userDivisionId(100 + user).userId(user).divisionId(2);
    world.userDivisions.push_back(audited(b).build());
  }
}

}  // namespace veltrix::sample
