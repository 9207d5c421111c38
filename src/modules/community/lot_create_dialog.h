#pragma once
// The dialog that creates one lot, or a range of up to 333 numbered lots,
// while offline: the lots and their outbox items are written in one
// database batch and a dispatcher pass sends them later.
//
// `openCreateLotDialog` yields the external id of the single lot it
// created (empty after a cancel or a range), so that the lot grid, which
// opens it with `navigateAfterCreate` false, can scroll to that lot.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "model/identifier_method.h"
#include "model/job_site_create.h"
#include "modules/common/community_common.h"
#include "modules/common/page_controls.h"
#include "widgets/dialog_flow.h"
#include "widgets/search_choose_field.h"

namespace veltrix {

// The most lots one range may create.
inline constexpr std::int64_t kMaxRangeLots = 333;
// The pad width of lot numbers when the builder's divisions give none.
inline constexpr int kDefaultLotPad = 4;

// 21 characters from A-Z, a-z, 0-9, "_" and "-", drawn by the system's
// cryptographically secure generator.
QString newClientId();

class LotCreateDialogController {
 public:
  LotCreateDialogController(IdName community, std::optional<IdName> account,
                            std::optional<IdentifierMethod> method, bool rangeMode, std::optional<std::int64_t> padLength);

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

 private:
  std::optional<std::int64_t> padLength_;
};

// Opens the dialog for the community; with `navigateAfterCreate` a range
// opens the community's lot grid and a single lot its page afterwards.
QCoro::Task<QString> openCreateLotDialog(std::int64_t communityId, bool navigateAfterCreate, bool useLotRangeMode = false);

}  // namespace veltrix
