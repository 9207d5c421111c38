#pragma once
// A lot's page state over a real database file, the outbox and the
// stand-in service on loopback: market 1 "Austin", community 10 "Oak Hill"
// with builder 100 "Acme", community 11 "Cedar Park" with builder 101
// "Birch Homes", and the synced lot "L1" (manual identifier "Lot 1", lot 1,
// block A, address "101 Oak Ridge Dr" in Austin, buyer Garcia).

#include <memory>

#include "core/settings_store.h"
#include "modules/lot_detail/lot_detail_controller.h"
#include "support/outbox_fixture.h"

namespace veltrix::test {

class LotDetailTest : public OutboxTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The page's controller for a lot, after its first read.
  std::shared_ptr<LotDetailController> open(const QString& lotId = QStringLiteral("L1"));
  // A lot update queued without starting a pass.
  void queue(const JobSiteUpdate& update);
  // The queued lot updates, in queue order, read back from the outbox.
  std::vector<JobSiteUpdate> queuedUpdates();
  void addTask(std::int64_t id, const QString& lotId, const QString& name, std::optional<Timestamp> completedAt = {},
               std::optional<std::int64_t> completedBy = {});
  db::AccountData account(std::int64_t id);

  static JobSiteUpdateBuilder updateOf(const QString& lotId = QStringLiteral("L1"));

  std::unique_ptr<SettingsStore> store;
  std::shared_ptr<LotDetailController> controller;
};

}  // namespace veltrix::test
