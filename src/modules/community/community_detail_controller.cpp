/*
 * Holds the state of one community's page: the record last read from the database, the edited
 * copies of its fields, and a dirty flag for each. Each edit is compared with the stored record,
 * and the flags together with the editing mode decide whether saving is possible. A save sends
 * just the dirty fields, writes the service's answer to the local database, reads the record back
 * and leaves editing mode. The remaining methods open the lot grid, supply the queries for the
 * page's sections and create dialog controllers bound to this community.
 */
#include "modules/community/community_detail_controller.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <set>

#include "api/community_api.h"
#include "api/conversions.h"
#include "api/veltrix_api.h"
#include "controllers/local_state.h"
#include "controllers/navigation_service.h"
#include "core/failure_log.h"
#include "core/service_locator.h"
#include "database/app_db.h"
#include "model/community_update_result.h"
#include "model/product_type.h"
#include "modules/common/community_common.h"
#include "modules/community/account_section_controller.h"
#include "modules/community/alias_section_controller.h"
#include "modules/community/assignment_section_controller.h"
#include "modules/community/delete_community_controller.h"
#include "modules/community/lot_create_dialog_controller.h"

namespace veltrix {

namespace {

// A stored null counts as empty text, so typing into an empty street and deleting it again leaves
// no change.
bool differs(const QString& text, const std::optional<QString>& stored) { return text != stored.value_or(QString()); }

// Compared as sets, the same types picked in a different order are equal.
std::set<ProductType> asSet(const std::vector<ProductType>& types) { return {types.begin(), types.end()}; }

}  // namespace

QString lastUpdatedText(const std::optional<Timestamp>& updatedAt) {
  if (!updatedAt) return QStringLiteral("Last updated: N/A");
  // The time is shown in the user's zone on a twelve-hour clock: 15:04:05 local time reads
  // 03:04:05 PM.
  const QDateTime local = updatedAt->toQDateTime().toLocalTime();
  return QStringLiteral("Last updated: ") + local.toString(QStringLiteral("MM-dd-yyyy hh:mm:ss AP"));
}

CommunityDetailController::CommunityDetailController(std::int64_t id, OrgServices services)
    : communityId(id), services_(services) {}

QString CommunityDetailController::communityNameOrError() const {
  // Until a record has been loaded there is no name, and callers get this placeholder.
  return communityData_ ? communityData_->communityName : QStringLiteral("<error>");
}

QCoro::Task<std::optional<db::CommunityDetailData>> CommunityDetailController::getCommunityData() {
  auto reading = services_.db.getCommunity(communityId).getSingleOrNull();
  std::optional<db::CommunityDetailData> row = co_await std::move(reading);
  // When the community has no local row, the record and fields from an earlier read stay as they
  // are, and the caller gets an empty optional.
  if (row) storeData(*row);
  co_return row;
}

// The record is replaced first because the fields are filled from it; the revision goes up last,
// so whoever reacts to it finds the new values in place.
void CommunityDetailController::storeData(db::CommunityDetailData data) {
  communityData_ = std::move(data);
  initCommunityFields(*communityData_);
  dataRevision.set(dataRevision.get() + 1);
}

// Dirty flags are left alone here; endEditing is what clears them.
void CommunityDetailController::initCommunityFields(const db::CommunityDetailData& data) {
  editedName = data.communityName;
  headerName.set(data.communityName);
  editedStreet1 = data.communityStreet1;
  editedStreet2 = data.communityStreet2;
  editedState = data.communityState;
  editedCity = data.communityCity;
  editedZip = data.communityZip;
  selectedProductTypes.set(data.productTypes);
  // This is the baseline productTypeChanged compares against, so it must be set together with the
  // selection.
  savedProductTypes_ = data.productTypes;
}

void CommunityDetailController::fieldChanged(std::optional<QString>& edited, Observable<bool>& dirty,
                                             const std::optional<QString>& stored, const QString& text) {
  edited = text;
  // Recomputed on each change instead of just being set: with "Oak" stored, "Oaks" is dirty and
  // going back to "Oak" clears the flag. It must precede updateSaveButton, which reads it.
  dirty.set(differs(text, stored));
  updateSaveButton();
}

void CommunityDetailController::communityNameChanged(const QString& text) {
  // The header follows the name while it is being typed; endEditing puts the stored name back.
  headerName.set(text);
  fieldChanged(editedName, nameDirty,
               communityData_ ? std::optional<QString>(communityData_->communityName) : std::nullopt, text);
}

void CommunityDetailController::communityStreet1Changed(const QString& text) {
  fieldChanged(editedStreet1, street1Dirty, communityData_ ? communityData_->communityStreet1 : std::nullopt, text);
}

void CommunityDetailController::communityStreet2Changed(const QString& text) {
  fieldChanged(editedStreet2, street2Dirty, communityData_ ? communityData_->communityStreet2 : std::nullopt, text);
}

void CommunityDetailController::communityCityChanged(const QString& text) {
  fieldChanged(editedCity, cityDirty, communityData_ ? communityData_->communityCity : std::nullopt, text);
}

void CommunityDetailController::communityStateChanged(const QString& text) {
  fieldChanged(editedState, stateDirty, communityData_ ? communityData_->communityState : std::nullopt, text);
}

void CommunityDetailController::communityZipChanged(const QString& text) {
  fieldChanged(editedZip, zipDirty, communityData_ ? communityData_->communityZip : std::nullopt, text);
}

void CommunityDetailController::productTypeChanged(ProductType type, bool selected) {
  std::vector<ProductType> types = selectedProductTypes.get();
  const auto it = std::find(types.begin(), types.end(), type);
  // The two checks keep a type from being listed twice and keep erase from being called with the
  // end iterator, which is undefined.
  if (selected && it == types.end()) types.push_back(type);
  if (!selected && it != types.end()) types.erase(it);
  selectedProductTypes.set(types);
  // Deselecting a saved type and selecting it again moves it to the end of the list, but the sets
  // still match and the flag is cleared.
  productTypesDirty.set(asSet(types) != asSet(savedProductTypes_));
  updateSaveButton();
}

void CommunityDetailController::toggleEditing() { isEditing.set(!isEditing.get()); }

void CommunityDetailController::updateSaveButton() {
  const bool anyDirty = nameDirty.get() || street1Dirty.get() || street2Dirty.get() || stateDirty.get() ||
                        cityDirty.get() || zipDirty.get() || productTypesDirty.get();
  // Edits count only in editing mode. Clearing the name leaves hasChanges true but canSave false,
  // so the two can differ.
  hasChanges.set(isEditing.get() && anyDirty);
  canSave.set(hasChanges.get() && !editedName.value_or(QString()).isEmpty());
}

bool CommunityDetailController::editingOrNotEmpty(const std::optional<QString>& text) const {
  // While editing, every field qualifies, so that an empty one can be filled in; otherwise null
  // and empty text both give false.
  return isEditing.get() || (text && !text->isEmpty());
}

CommunityUpdate CommunityDetailController::buildCommunityUpdate() const {
  CommunityUpdateBuilder b;
  b.communityId(communityId);
  // Each dirty field is set together with its has-flag, and the others are left out. If just the
  // zip changed, the update holds the id and the zip. A cleared street goes in as an empty string
  // with its flag set, which keeps it distinct from a street that was not edited.
  if (nameDirty.get()) b.communityName(editedName).hasCommunityName(true);
  if (street1Dirty.get()) b.communityStreet1(editedStreet1).hasCommunityStreet1(true);
  if (street2Dirty.get()) b.communityStreet2(editedStreet2).hasCommunityStreet2(true);
  if (stateDirty.get()) b.communityState(editedState).hasCommunityState(true);
  if (cityDirty.get()) b.communityCity(editedCity).hasCommunityCity(true);
  if (zipDirty.get()) b.communityZip(editedZip).hasCommunityZip(true);
  if (productTypesDirty.get()) {
    b.productTypes(wire::List<ProductType>(selectedProductTypes.get())).hasProductTypes(true);
  }
  return b.build();
}

QCoro::Task<> CommunityDetailController::saveCommunity() {
  // isSaving stays true across the awaits below, so a second call during a running save returns
  // here instead of sending the update twice.
  if (!canSave.get() || isSaving.get()) co_return;
  isSaving.set(true);
  try {
    auto sending = services_.api.getCommunityApi().updateCommunity(buildCommunityUpdate());
    const auto answer = co_await std::move(sending);
    // An answer counts as success only if it also carries the community, since that is what gets
    // stored locally.
    if (answer.data && answer.data->success() && answer.data->community()) {
      auto storing = services_.db.community().insertOnConflictUpdate(api::toCompanion(*answer.data->community()));
      co_await std::move(storing);
      auto reading = services_.db.getCommunity(communityId).getSingle();
      // Must come before endEditing, which refills the fields from communityData_ and would
      // otherwise bring back the values from before the save.
      storeData(co_await std::move(reading));
      endEditing();
    } else {
      // After a refusal the page stays in editing mode with its edits and flags, so the user can
      // correct them and save again.
      qCDebug(logCommunityPages) << "Community update refused:"
                                 << (answer.data ? answer.data->message().value_or(QString()) : QString());
    }
  } catch (const std::exception& e) {
    // Catching here lets a failed request or database step still reach the reset of isSaving
    // below; otherwise the entry check would block each later save.
    logFailureUnlessRefused(logCommunityPages, "Community update failed", std::current_exception());
  }
  isSaving.set(false);
}

// Called without a preceding save, this discards the edits: the fields return to the last stored
// record, the flags are cleared and editing ends.
void CommunityDetailController::endEditing() {
  if (communityData_) initCommunityFields(*communityData_);
  for (auto* flag :
       {&nameDirty, &street1Dirty, &street2Dirty, &stateDirty, &cityDirty, &zipDirty, &productTypesDirty}) {
    flag->set(false);
  }
  // The edited texts are plain optionals that notify nobody, so this counter, which changes on
  // each call, is the sign that they were refilled.
  fieldsKey.set(fieldsKey.get() + 1);
  isEditing.set(false);
  // Comes last because it derives hasChanges and canSave from the flags and the mode set above.
  updateSaveButton();
}

QString CommunityDetailController::displayDateUpdated() const {
  return lastUpdatedText(communityData_ ? std::optional<Timestamp>(communityData_->updatedAt) : std::nullopt);
}

void CommunityDetailController::navigateLotGridForCommunity(bool showCompleted) {
  // The lot query needs the community's name, so nothing happens until the record is loaded.
  if (!communityData_) return;
  auto& state = locator().get<LocalState>();
  // The filter is written before the push, because the route itself doesn't say which community is
  // meant.
  state.setCommunityQuery(communityId, communityData_->communityName);
  state.showCompleted.set(showCompleted);
  locator().get<NavigationService>().push(QStringLiteral("/lots"));
}

QCoro::Task<std::shared_ptr<LotCreateDialogController>> CommunityDetailController::lotCreateDialog(bool rangeMode) {
  // Held weakly, the page is not kept alive by the dialog, and if it has closed by then no
  // navigation happens. The controller must be owned by a shared_ptr, as otherwise weak_from_this
  // gives an empty pointer.
  auto openLotGrid = [page = weak_from_this()] {
    if (const auto open = page.lock()) open->navigateLotGridForCommunity();
  };
  return LotCreateDialogController::forCommunity({services_.db, services_.dispatcher}, communityId, rangeMode,
                                                 std::move(openLotGrid));
}

db::Query<db::CommunityAccountExpanded> CommunityDetailController::getCommunityAccountStream() const {
  return services_.db.getCommunityAccountsForId(communityId);
}

db::Query<db::CommunityAliasData> CommunityDetailController::getCommunityAliasStream() const {
  return services_.db.getCommunityAliasesForId(communityId);
}

db::Query<db::CommunityAssignmentUserData> CommunityDetailController::getCommunityAssignmentStream() const {
  return services_.db.getCommunityAssignmentsForId(communityId);
}

std::shared_ptr<CommunityDeleteDialogController> CommunityDetailController::deleteDialog() const {
  // Like the other dialog makers below, this creates a new controller on each call, so no state
  // carries over from a dialog opened earlier.
  return std::make_shared<CommunityDeleteDialogController>(communityId, services_);
}

std::shared_ptr<CommunityAccountAddDialogController> CommunityDetailController::addAccountDialog() const {
  // The name is taken as it is now; a later rename doesn't reach a dialog that is already open.
  return std::make_shared<CommunityAccountAddDialogController>(communityId, communityNameOrError(), services_);
}

std::shared_ptr<CommunityAccountDeleteDialogController> CommunityDetailController::removeAccountDialog(
    db::CommunityAccountExpanded link) const {
  return std::make_shared<CommunityAccountDeleteDialogController>(std::move(link), services_);
}

std::shared_ptr<AliasDialogController> CommunityDetailController::newAliasDialog() const {
  // No alias is passed for a new one; editAliasDialog hands over the existing alias in the same
  // place.
  return std::make_shared<AliasDialogController>(communityId, std::nullopt, services_);
}

std::shared_ptr<AliasDialogController> CommunityDetailController::editAliasDialog(db::CommunityAliasData alias) const {
  // Read out before alias is moved, so the id doesn't depend on how the arguments of the call
  // below are handled.
  const std::int64_t community = alias.communityId;
  return std::make_shared<AliasDialogController>(community, std::move(alias), services_);
}

std::shared_ptr<AliasDeleteDialogController> CommunityDetailController::deleteAliasDialog(
    db::CommunityAliasData alias) const {
  return std::make_shared<AliasDeleteDialogController>(std::move(alias), communityNameOrError(), services_);
}

std::shared_ptr<AssignmentDialogController> CommunityDetailController::assignmentDialog() const {
  return std::make_shared<AssignmentDialogController>(communityId, services_);
}

std::shared_ptr<AssignmentDeleteDialogController> CommunityDetailController::deleteAssignmentDialog(
    db::CommunityAssignmentUserData row) const {
  return std::make_shared<AssignmentDeleteDialogController>(std::move(row), communityNameOrError(), services_);
}

}  // namespace veltrix
