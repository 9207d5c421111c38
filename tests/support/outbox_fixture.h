#pragma once
// The dispatcher over a real database file, talking to the stand-in service
// on loopback, with a signed-in session and an online flag the test sets.

#include "outgoing_dispatcher/outgoing_dispatcher.h"

#include "api/veltrix_api.h"
#include "database/app_db.h"
#include "fake_service/fake_service.h"
#include "model/job_site.h"
#include "model/job_site_update.h"
#include "support/api_test_support.h"
#include "support/app_db_fixture.h"
#include "support/test_support.h"

#include <memory>
#include <optional>
#include <vector>

namespace veltrix::test {

class OutboxTest : public db::testing::AppDbTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Points the program's API client at another base address.
  void useApiAt(const QString& baseUrl);

  // Every outbox row, in item order.
  std::vector<db::OutgoingItemData> items();
  db::OutgoingItemData item(std::int64_t itemId);
  // Makes an item claimable now (its retry time reached).
  void makeDue(std::int64_t itemId);
  void setFailureCount(std::int64_t itemId, std::int64_t count);

  // A lot update of the framing status, queued without starting a pass.
  static JobSiteUpdate framingUpdate(const QString& lotId, FramingStatus status = FramingStatus::complete);
  std::int64_t queueUpdate(const QString& lotId, std::int64_t priority = 50,
                           FramingStatus status = FramingStatus::complete);
  // The id of the last item written.
  std::int64_t lastItemId();

  // One pass, to its end and the end of its workers.
  void runPass();

  // Lot and note rows of community 10 and builder 100.
  using AppDbTest::addLot;
  using AppDbTest::addNote;
  void addLot(const QString& lotId, SyncStatus syncStatus = SyncStatus::pending, const QString& identifier = {});
  void addNote(const QString& noteId, const QString& lotId, SyncStatus syncStatus = SyncStatus::pending,
               const QString& content = QStringLiteral("draft"));

  // The service's answers.
  static JobSite serviceLot(const QString& lotId, FramingStatus framing = FramingStatus::complete,
                            const QString& identifier = QStringLiteral("7"));
  static FakeResponse lotResult(const std::optional<JobSite>& lot, bool success = true, const QString& message = {});
  static FakeResponse noteResult(const QString& noteId, const QString& lotId, const QString& content,
                                 bool success = true, const QString& message = {},
                                 NoteCategory category = NoteCategory::lot);
  static FakeResponse successResponse(bool success, const QString& message = {});

  FakeService service;
  std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
  std::shared_ptr<api::VeltrixApi> api;
  Observable<bool> online{true};
  std::unique_ptr<OutgoingDispatcher> dispatcher;
};

}  // namespace veltrix::test
