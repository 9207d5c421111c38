// A lot's naming fields as the user sees them: each queued field over the
// stored one, the fields an edit leaves alone kept.

#include "database/job_site_grid_data.h"

#include <gtest/gtest.h>

namespace veltrix::db {
namespace {

// One naming situation: pending is the queued edit, with nullopt for none, and shown is the name
// expected from it. The text in what labels a failure.
struct Case {
  const char* what;
  std::optional<JobSiteUpdate> pending;
  ShownLotName shown;
};

// The lot's id is filled in here, so each case spells out just the fields it is about.
JobSiteUpdateBuilder edit() { return JobSiteUpdateBuilder().jobSiteIdExternal(QStringLiteral("L1")); }

TEST(ShownLotNameTest, QueuedFieldsOverStoredOnes) {
  const ShownLotName stored{IdentifierMethod::address, QStringLiteral("12"), QStringLiteral("1 Oak St"),
                            QStringLiteral("Ann")};
  // A queued value counts only when its flag is set. A flagged buyer without a value clears Ann,
  // while a flagged identifier method without a value keeps the stored address method. An
  // unflagged "99" changes nothing.
  const std::vector<Case> cases{
      {"nothing queued", std::nullopt, stored},
      {"a status edit names nothing", edit().hasFramingStatus(true).framingStatus(FramingStatus::roof).build(), stored},
      {"a new identifier keeps address and buyer",
       edit().hasIdentifier(true).identifier(QStringLiteral("12A")).build(),
       {IdentifierMethod::address, QStringLiteral("12A"), QStringLiteral("1 Oak St"), QStringLiteral("Ann")}},
      {"a cleared buyer shows cleared",
       edit().hasBuyerName(true).build(),
       {IdentifierMethod::address, QStringLiteral("12"), QStringLiteral("1 Oak St"), std::nullopt}},
      {"a new way of naming",
       edit().hasIdentifierMethod(true).identifierMethod(IdentifierMethod::manual).build(),
       {IdentifierMethod::manual, QStringLiteral("12"), QStringLiteral("1 Oak St"), QStringLiteral("Ann")}},
      {"a way of naming flagged without one keeps the stored", edit().hasIdentifierMethod(true).build(), stored},
      {"an unflagged value is ignored", edit().identifier(QStringLiteral("99")).jobAddress(QStringLiteral("x")).build(),
       stored},
  };
  for (const auto& c : cases) {
    // The function takes a pointer, null for nothing queued, so the optional is turned into the
    // address of its content.
    const ShownLotName shown = shownLotName(stored, c.pending ? &*c.pending : nullptr);
    EXPECT_EQ(shown.identifierMethod, c.shown.identifierMethod) << c.what;
    EXPECT_EQ(shown.identifier, c.shown.identifier) << c.what;
    EXPECT_EQ(shown.jobAddress, c.shown.jobAddress) << c.what;
    EXPECT_EQ(shown.buyerName, c.shown.buyerName) << c.what;
  }
}

}  // namespace
}  // namespace veltrix::db
