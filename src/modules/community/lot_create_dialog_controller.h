#pragma once
// The state of the dialog that creates one lot, or a range of up to 333
// numbered lots, while offline: the lots and their outbox items are written
// in one database batch and a dispatcher pass sends them later.

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "controllers/dialog_save.h"
#include "core/observable.h"
#include "helpers/suggestion.h"
#include "model/identifier_method.h"
#include "model/job_site_create.h"
#include "modules/common/community_common.h"

namespace veltrix {

namespace db {
class AppDb;
}
class OutgoingDispatcher;

// The most lots one range may create.
inline constexpr std::int64_t kMaxRangeLots = 333;
// The pad width of lot numbers when the builder's divisions give none.
inline constexpr int kDefaultLotPad = 4;

// What the dialog writes to: the lots to the database, their creations to
// the outbox. Its opener hands over its own (the community page's, the lot
// grid's).
struct LotCreateServices {
  db::AppDb& db;
  OutgoingDispatcher& dispatcher;
};

// 21 characters from A-Z, a-z, 0-9, "_" and "-", drawn by the system's
// cryptographically secure generator.
QString newClientId();

class LotCreateDialogController {
 public:
  LotCreateDialogController(IdName community, std::optional<IdName> account, std::optional<IdentifierMethod> method,
                            bool rangeMode, std::optional<std::int64_t> padLength, LotCreateServices services);

  Observable<std::optional<IdName>> selectedAccount;
  Observable<std::optional<IdName>> selectedCommunity;
  Observable<std::optional<IdentifierMethod>> identifierMethod;
  const bool rangeMode;
  Observable<QString> preview{QString()};
  // enable: Save may be pressed; saving; errorText: the red line.
  DialogState state;

  std::optional<QString> identifier, address, lot, block;
  std::int64_t lotStart = -1, lotEnd = -1;
  QString lotStartText, lotEndText;
  QString createdLotId;
  bool rangeCreated = false;

  QCoro::Task<> onSelectedAccountChanged(std::optional<IdName> account);
  void onSelectedCommunityChanged(std::optional<IdName> community);
  void onIdentifierMethodChanged(IdentifierMethod method);
  void onIdentifierManualChanged(const QString& text);
  void onIdentifierAddressChanged(const QString& text);
  void onLotChanged(const QString& text);
  void onBlockChanged(const QString& text);
  void onLotStartChanged(const QString& text);
  void onLotEndChanged(const QString& text);
  void updateSaveButton();
  void validateLotRange();
  bool rangeIsValid() const;
  int padWidth() const;
  std::optional<QString> getFormattedLot() const;
  QString rangeNumber(std::int64_t number) const;
  JobSiteCreate buildSingleJobSite() const;
  std::vector<JobSiteCreate> buildRangeJobSites() const;
  QCoro::Task<> doOfflineCreate(std::vector<JobSiteCreate> creates);
  // True once the lots are stored (the dialog then closes).
  QCoro::Task<bool> saveLot();

  QCoro::Task<std::vector<Suggestion>> searchAccount(QString text);
  QCoro::Task<std::vector<Suggestion>> searchCommunity(QString text);

  // Told after a range was created, when the dialog's opener asks for it
  // (the community page opens the community's lot grid).
  std::function<void()> onRangeCreated;
  // After the dialog: a range goes to `onRangeCreated`, a single lot opens
  // its page.
  void openCreated() const;
  // The controller for the community, its builder chosen when the community
  // has only one, with that builder's identifier method and lot pad width.
  static QCoro::Task<std::shared_ptr<LotCreateDialogController>> forCommunity(
      LotCreateServices services, std::int64_t communityId, bool rangeMode, std::function<void()> onRangeCreated = {});

 private:
  LotCreateServices services_;
  std::optional<std::int64_t> padLength_;
};

}  // namespace veltrix
