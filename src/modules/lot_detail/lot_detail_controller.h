#pragma once
// The state of one lot's page: the lot as shown (its stored row read by a
// watched query, with its queued but unsent updates laid over it, its
// builder and community rows and its overdue flag), the information card's
// edit mode with the edited values, their change marks and field keys, and
// the save that queues the changed fields as one lot update in the outbox.
// Registered under the lot's external id, so the outbox reaches the page of
// a lot whose creation the service refused.

#include <QString>

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/job_site_grid_data.h"
#include "database/org_tables.h"
#include "database/query_rows.h"
#include "model/identifier_method.h"
#include "model/job_site_update.h"
#include "model/lot_grid_config.h"
#include "modules/common/column_definitions.h"
#include "modules/lotgrid/lot_grid_drawer_controller.h"
#include "outgoing_dispatcher/lot_creation_error_target.h"

namespace veltrix {

namespace db {
class AppDb;
}
class OutgoingDispatcher;
class SettingsStore;

// The text fields of the information card, in the card's order of checks:
// name, the member of the lot and of its update, and that member in upper
// camel case (the update's "has" flag). One line gives a field its stored and
// shown value, its change mark and its write into the update (a field that
// is not one of the identifier's parts is sent whenever it changed).
#define VELTRIX_LOT_TEXT_FIELDS(X)                                                                                     \
  X(identifier, identifier, Identifier)                                                                                \
  X(address, jobAddress, JobAddress)                                                                                   \
  X(city, jobCity, JobCity)                                                                                            \
  X(state, jobState, JobState)                                                                                         \
  X(zip, jobZip, JobZip)                                                                                               \
  X(lot, lot, Lot)                                                                                                     \
  X(block, block, Block)                                                                                               \
  X(jobNumber, jobNumber, JobNumber)                                                                                   \
  X(buyerName, buyerName, BuyerName)

enum class LotTextField {
#define VELTRIX_LOT_TEXT_ENUM(name, member, Member) name,
  VELTRIX_LOT_TEXT_FIELDS(VELTRIX_LOT_TEXT_ENUM)
#undef VELTRIX_LOT_TEXT_ENUM
};
#define VELTRIX_LOT_TEXT_COUNT(name, member, Member) +1
inline constexpr int kLotTextFieldCount = 0 VELTRIX_LOT_TEXT_FIELDS(VELTRIX_LOT_TEXT_COUNT);
#undef VELTRIX_LOT_TEXT_COUNT

// What the card can change: the text fields, then the three choices.
enum class LotChange {
#define VELTRIX_LOT_TEXT_CHANGE(name, member, Member) name,
  VELTRIX_LOT_TEXT_FIELDS(VELTRIX_LOT_TEXT_CHANGE)
#undef VELTRIX_LOT_TEXT_CHANGE
      builder,
  community,
  identifierMethod
};
inline constexpr int kLotChangeCount = kLotTextFieldCount + 3;
inline LotChange changeOf(LotTextField field) { return LotChange(int(field)); }

// The stored value of a text field (absent counts as the empty text when compared).
std::optional<QString> storedText(const db::JobSiteData& lot, LotTextField field);
// The shown value: the queued one when the row's pending update sets it, else the stored one.
std::optional<QString> shownText(const db::JobSiteGridData& row, LotTextField field);
IdentifierMethod shownIdentifierMethod(const db::JobSiteGridData& row);
// The identifier, address, lot and block: a save writes them with the
// identifier they make; every other text field is written on its own.
bool isIdentifierPart(LotTextField field);

// The services the page works with; the settings store holds the user's
// lot-grid columns, which the stage rows follow.
struct LotDetailServices {
  db::AppDb& db;
  SettingsStore& settings;
  // None only in tests that leave the outbox out on purpose.
  OutgoingDispatcher* dispatcher = nullptr;
  // The notes drawer's.
  LotGridDrawerServices drawer = {};
  static LotDetailServices fromLocator();
};

// What the lot page shows: a busy bar until the first read is back, then the
// lot, or that it is missing.
enum class LotPageState { loading, shown, missing };

class LotDetailController : public LotCreationErrorTarget, public std::enable_shared_from_this<LotDetailController> {
 public:
  LotDetailController(QString jobSiteIdExternal, LotDetailServices services);
  ~LotDetailController() override;

  const QString jobSiteIdExternal;
  // The notes drawer over the page.
  const std::shared_ptr<LotGridDrawerController>& notesDrawer() const { return drawer_; }
  // The lot as shown; empty until the first read and while the lot does not exist.
  Observable<std::optional<db::JobSiteGridData>> jobSite;
  // False until the first read has come back, so a slow read is not taken
  // for a missing lot.
  Observable<bool> isLoaded{false};
  LotPageState pageState() const;
  // Why the lot is missing (set by the outbox when the service refused the lot).
  Observable<QString> errorMessage{QString()};
  // Flipped by the stage section after each of its edits.
  Observable<bool> statusRefresh{false};
  Observable<bool> isEditing{false};
  Observable<bool> canSave{false};
  // Set when a save or a stage edit could not be queued; cleared by the next save.
  Observable<QString> saveError{QString()};
  Observable<std::optional<db::AccountData>> selectedBuilder;
  Observable<std::optional<db::CommunityData>> selectedCommunity;
  Observable<std::optional<IdentifierMethod>> identifierMethod;
  // Bumped whenever a field key is renewed: the card then makes its fields again.
  Observable<int> keysRevision{0};

  Observable<bool>& changed(LotChange change) { return changed_[std::size_t(change)]; }
  const Observable<bool>& changed(LotChange change) const { return changed_[std::size_t(change)]; }
  bool isChanged(LotChange change) const { return changed(change).get(); }
  const std::optional<QString>& text(LotTextField field) const { return texts_[std::size_t(field)]; }
  int fieldKey(LotTextField field) const { return keys_[std::size_t(field)]; }

  // Starts following the lot query (the route does it once the controller is registered).
  void onInit();
  void onClose();

  // Loads the card's values from a new row (keeps the changed fields while editing).
  void initJobSiteFields(const db::JobSiteGridData& row);
  // Every edit value and the three choices from the row; no flag changes.
  void resetJobSiteFields(const db::JobSiteGridData& row);

  // A text field's new text; its change mark compares it with the stored value.
  void onTextChanged(LotTextField field, const QString& text);
  void onSelectedAccountChanged(std::optional<db::AccountData> account);
  void onSelectedCommunityChanged(std::optional<db::CommunityData> community);
  // Choosing a method that differs from the stored one starts editing.
  void onIdentifierMethodChanged(std::optional<IdentifierMethod> method);
  void toggleEditing();
  void updateSaveButton();

  // Builder suggestions: linked to the chosen community (all without one).
  QCoro::Task<std::vector<db::AccountData>> searchAccount(QString typed);
  QCoro::Task<std::vector<db::CommunityData>> searchCommunity(QString typed);

  // The changed fields as one update; throws std::invalid_argument when it
  // cannot be built (no method, an empty identifying part, a changed choice
  // without selection).
  JobSiteUpdate buildJobSiteUpdate() const;
  // Queues the update and leaves editing mode. When the outbox cannot take
  // it, the edits come back (editing again) with `saveError` set.
  QCoro::Task<> saveJobSite();
  // Discards the edits and leaves editing mode.
  void endEditing();

  bool editingOrNotEmpty(const std::optional<QString>& text) const;
  // Any of address, city, state and zip holds text.
  bool hasAddressText() const;
  QString displayDateUpdated() const;

  // The lot's tasks, following the task and user tables.
  db::Query<db::GetJobSiteTasksForJobSiteResult> getJobSiteTasks() const;
  static QString displayTaskCompletedDate(const db::GetJobSiteTasksForJobSiteResult& task);

  // Queues a stage or trade edit made on the page; the shown row takes it at
  // once. False when the value equals the shown one or no lot is shown.
  bool submitStatusEdit(const ColumnDefinition& column, const ColumnValue& value);

  void setErrorMessage(const QString& message) override { errorMessage.set(message); }

  // The lot was made here and its sending was given up: the service has
  // neither it nor its notes, which wait for it.
  bool isNotSent() const;
  // Why the service refused the lot, when it did; empty otherwise.
  QString notSentReason() const;
  // Sends the lot again (its notes follow it); the page then shows it as waiting.
  QCoro::Task<> retryCreate();

  // Edits of the lot the outbox gave up (the service refused them): shown on
  // the page, marked not sent, until they are sent again or discarded.
  bool hasNotSentEdits() const;
  // The service's reasons, one a line, each once.
  QString notSentEditsReason() const;
  // The reason of the given-up edit whose value the field shows (empty when
  // the service gave none); none when the field shows no refused value.
  std::optional<QString> notSentReason(LotTextField field) const;
  // Sends them again; they wait once more, in their old places.
  QCoro::Task<> retryEdits();
  // Drops them: the page shows the service's values again.
  QCoro::Task<> discardEdits();

  // The user's lot-grid columns, merged with the divisions', which order the
  // page's stage rows.
  QCoro::Task<LotGridConfig> readColumnConfig() const;

 private:
  struct EditState {
    std::array<std::optional<QString>, kLotTextFieldCount> texts;
    std::array<bool, kLotChangeCount> changed{};
    std::optional<db::AccountData> builder;
    std::optional<db::CommunityData> community;
    std::optional<IdentifierMethod> method;
  };

  void onRows(std::vector<db::JobSiteGridData> rows);
  QCoro::Task<> mapResults();
  QCoro::Task<std::optional<db::JobSiteGridData>> mapRow(db::JobSiteGridData row);
  void setText(LotTextField field, std::optional<QString> value, bool renewKey);
  void renewKey(LotTextField field);
  EditState editState() const;
  void restore(const EditState& state);
  void notifyLotChanged();
  // Starts queueing the update (its insert is sent to the database before
  // this returns) and gives the task that ends when it is stored.
  QCoro::Task<> queueUpdate(const JobSiteUpdate& update);
  // An update could not be queued: says so, and lets the query read the
  // outbox again so the shown row drops it.
  void queueFailed(const QString& what, std::exception_ptr error);

  LotDetailServices services_;
  std::shared_ptr<LotGridDrawerController> drawer_;
  std::array<Observable<bool>, kLotChangeCount> changed_;
  std::array<std::optional<QString>, kLotTextFieldCount> texts_;
  std::array<int, kLotTextFieldCount> keys_{};
  Subscription subscription_;
  std::optional<std::vector<db::JobSiteGridData>> waiting_;
  bool mapping_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace veltrix
