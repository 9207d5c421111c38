#pragma once
// The controller of "/lots": follows the lot query of the current lot-grid
// query and show-completed flag, maps every result to groups on the thread
// pool, or at once when small (sorted, overdue flags set, queued edits laid
// over, empty communities added), keeps the
// column configuration and the overdue day count for its life, the identifier
// width, the users of the user filter and the request to scroll to a new
// lot, and queues in-grid edits through the outbox.

#include <QHash>
#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "controllers/lot_grid_query.h"
#include "core/observable.h"
#include "database/organisation_rows.h"
#include "model/lot_grid_config.h"
#include "modules/common/column_definitions.h"
#include "modules/lotgrid/lot_grid_drawer_controller.h"
#include "modules/lotgrid/lot_grid_rows.h"

namespace veltrix {

namespace db {
class AppDb;
}
class AuthService;
class LocalState;
class LotCreateDialogController;
class OutgoingDispatcher;
class SettingsStore;
struct LeRouteState;

// The services the grid works with.
struct LotGridServices {
  db::AppDb& db;
  SettingsStore& store;
  LocalState& state;
  // None only in tests that leave the user filter or the outbox out on
  // purpose; the registered ones are always there.
  AuthService* auth = nullptr;
  OutgoingDispatcher* dispatcher = nullptr;
  // The notes drawer's; none: the grid's own database and state (tests).
  LotGridDrawerServices drawer = {};
  // The registered ones (the program's settings store).
  static LotGridServices fromLocator();
};

// Where the grid's data stands.
enum class LotGridStatus { loading, error, data };

class LotGridController : public QObject {
  Q_OBJECT
 public:
  explicit LotGridController(LotGridServices services, double initialVerticalOffset = 0, QObject* parent = nullptr);
  // The route's: the registered services, and the grid opens where the
  // entry's last visit left it.
  explicit LotGridController(LeRouteState& entry);
  ~LotGridController() override;
  // Keeps the scroll offset in the route entry for the next visit.
  void leave(LeRouteState& entry) const;

  static constexpr double kIdentifierWidth = 275;
  static constexpr double kPhoneIdentifierWidth = 250;

  // Follows the lot query of the current query and flag, dropping the
  // previous stream; called by the page whenever either changes, and once
  // when the controller is made.
  void startLotStream();

  LotGridStatus status() const { return status_; }
  // False while the groups hold only the lots of the communities that come
  // first (shown while the whole result is read).
  bool isComplete() const { return complete_; }
  const LotGridGroups& groups() const { return *groups_; }
  // The same, for the table model to share.
  const SharedLotGridGroups& sharedGroups() const { return groups_; }
  // The shown data columns, in configuration order (after the first result).
  std::vector<const ColumnDefinition*> getDataColumns() const;
  double getDataColumnsWidth() const;
  const std::optional<LotGridConfig>& columnConfig() const { return columnConfig_; }

  Observable<double> identifierWidth{kIdentifierWidth};
  // The first view says whether the window is phone-sized, which narrows
  // the identifier column; later views keep the width as it was dragged.
  void fitIdentifierWidth(bool phone);

  // The notes drawer over the grid.
  const std::shared_ptr<LotGridDrawerController>& notesDrawer() const { return drawer_; }

  // What the grid shows (its query and show-completed flag), which the
  // header's filters change.
  LocalState& state() const { return services_.state; }
  // Opens the lot's page, or the community's.
  void openLot(const QString& lotId) const;
  void openCommunity(std::int64_t communityId) const;
  // The controller of the dialog that creates a lot, or a range of lots, in
  // the community, over the grid's services.
  QCoro::Task<std::shared_ptr<LotCreateDialogController>> lotCreateDialog(std::int64_t communityId,
                                                                          bool rangeMode) const;
  const std::vector<db::UserDataForLotFilter>& userList() const { return userList_; }
  QCoro::Task<> loadUserList();

  // Scroll position kept across visits of the page.
  double initialVerticalOffset = 0;
  double lastVerticalOffset = 0;
  // The lot the grid scrolls to once it is drawn; cleared a second after.
  std::optional<QString> scrollToJobSiteId;
  // Asks the grid to scroll to a new lot (none: nothing was created); a
  // result that already holds the lot scrolls at once, else the next one.
  void requestScrollTo(const QString& jobSiteIdExternal);
  // The offset to scroll to for the pending scroll request, if its lot is drawn.
  std::optional<double> scrollTargetOffset() const;
  void clearScrollRequestLater();

  // Lays the chosen value over the lot at once and queues the one-field
  // update; false when the value equals the shown one.
  bool submitEdit(std::uint32_t lotIndex, const ColumnDefinition& column, const ColumnValue& value);

 Q_SIGNALS:
  // A new result (or an error) replaced what the grid shows.
  void groupsChanged();
  // One lot's shown values changed in place.
  void lotChanged(std::uint32_t lotIndex);
  void userListChanged();
  // A scroll request arrived after its lot was drawn.
  void scrollRequested();
  // An edit could not be queued; the grid shows the stored value again.
  void editFailed(const QString& message);

 private:
  // What a result is mapped with besides its rows, read together: the
  // column configuration and the overdue day count while not known yet,
  // the queued edits and the empty communities.
  struct SideReads {
    std::optional<QCoro::Task<LotGridConfig>> config;
    std::optional<QCoro::Task<std::optional<std::optional<std::int64_t>>>> overdueDays;
    QCoro::Task<std::vector<db::PendingOutgoingItem>> pending;
    QCoro::Task<std::vector<db::EmptyCommunity>> empties;
    QCoro::Task<std::vector<db::NotSentItem>> notSent;
  };
  SideReads startSideReads();
  struct Result {
    std::uint64_t generation = 0;
    std::vector<db::LotGridRow> rows;
    bool complete = true;
    // Started with the rows' read, else when the result is mapped.
    std::optional<SideReads> sideReads;
  };
  QCoro::Task<> readFirstLots(std::uint64_t generation);
  void watchAllLots(std::uint64_t generation);
  void onRows(std::uint64_t generation, std::vector<db::LotGridRow> rows, bool complete,
              std::optional<SideReads> sideReads = std::nullopt);
  void onError(std::uint64_t generation, std::exception_ptr error);
  QCoro::Task<> mapResults();
  // What a result is mapped from, handed to the thread pool whole.
  struct MapInput {
    std::vector<db::LotGridRow> rows;
    std::vector<db::PendingOutgoingItem> pending;
    std::vector<db::EmptyCommunity> empties;
    std::vector<db::NotSentItem> notSent;
  };
  QCoro::Task<SharedLotGridGroups> mapResult(std::vector<db::LotGridRow> rows, bool complete, SideReads reads);
  QCoro::Task<> queueEdit(JobSiteUpdate update, std::uint32_t lotIndex);
  // The outbox gave up an edit, or one was sent again or discarded: the
  // rows of the lots whose given-up edits changed show them anew.
  void onNotSent(const std::vector<db::NotSentItem>& items);
  QCoro::Task<> relayEdits(std::vector<db::NotSentItem> items);

  // What a stream follows.
  struct StreamSource {
    LotGridQuery query;
    bool showCompleted = false;
    bool operator==(const StreamSource&) const = default;
  };

  LotGridServices services_;
  std::shared_ptr<LotGridDrawerController> drawer_;
  bool identifierWidthFitted_ = false;
  Subscription subscription_;
  Subscription notSentWatch_;
  std::optional<std::vector<db::NotSentItem>> lastNotSent_;
  std::uint64_t generation_ = 0;
  std::optional<StreamSource> streamSource_;
  bool mapping_ = false;
  std::optional<Result> waiting_;
  LotGridStatus status_ = LotGridStatus::loading;
  bool complete_ = false;
  std::optional<Timestamp> streamCutoff_;
  SharedLotGridGroups groups_ = std::make_shared<const LotGridGroups>();
  std::optional<LotGridConfig> columnConfig_;
  // The configuration of the result shown.
  std::optional<LotGridConfig> lastConfig_;
  std::optional<std::int64_t> statusOverdueDays_;
  std::vector<db::UserDataForLotFilter> userList_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The text shown when a lot edit could not be queued.
inline constexpr char kEditNotSavedMessage[] = "The change could not be saved. Please try again.";
// Where a lot edit that found the disk full is said (DiskFullNotices).
inline constexpr char kLotEditDiskPlace[] = "Lot edit";

}  // namespace veltrix
