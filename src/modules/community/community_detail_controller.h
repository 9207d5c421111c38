#pragma once
// The state of one community's page: the stored community as last read,
// the information card's edit mode with its edited values and change marks,
// the save of the changed fields to the service, and the states of the
// page's dialogs.

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/observable.h"
#include "database/organisation_rows.h"
#include "database/query.h"
#include "database/views.h"
#include "model/community_update.h"
#include "modules/common/community_common.h"

namespace veltrix {

enum class ProductType : int;
class AliasDeleteDialogController;
class AliasDialogController;
class AssignmentDeleteDialogController;
class AssignmentDialogController;
class CommunityAccountAddDialogController;
class CommunityAccountDeleteDialogController;
class CommunityDeleteDialogController;
class LotCreateDialogController;

// Held by shared pointer (the route registers it so), which its dialogs'
// callbacks hold weakly.
class CommunityDetailController : public std::enable_shared_from_this<CommunityDetailController> {
 public:
  CommunityDetailController(std::int64_t communityId, OrgServices services);

  const std::int64_t communityId;
  Observable<QString> headerName{QString()};
  // Bumped after each read of the community.
  Observable<int> dataRevision{0};
  Observable<bool> nameDirty{false}, street1Dirty{false}, street2Dirty{false}, stateDirty{false}, cityDirty{false},
      zipDirty{false}, productTypesDirty{false};
  Observable<bool> isEditing{false};
  Observable<bool> isSaving{false};
  Observable<bool> canSave{false};
  Observable<bool> hasChanges{false};
  // In insertion order.
  Observable<std::vector<ProductType>> selectedProductTypes;
  // Renewed when the text fields must start again from the current values.
  Observable<int> fieldsKey{0};

  const std::optional<db::CommunityDetailData>& communityData() const { return communityData_; }
  // The name of the stored community, or "<error>" before it has been read.
  QString communityNameOrError() const;
  std::optional<QString> editedName, editedStreet1, editedStreet2, editedState, editedCity, editedZip;
  const std::vector<ProductType>& savedProductTypes() const { return savedProductTypes_; }

  QCoro::Task<std::optional<db::CommunityDetailData>> getCommunityData();
  void initCommunityFields(const db::CommunityDetailData& data);
  void communityNameChanged(const QString& text);
  void communityStreet1Changed(const QString& text);
  void communityStreet2Changed(const QString& text);
  void communityCityChanged(const QString& text);
  void communityStateChanged(const QString& text);
  void communityZipChanged(const QString& text);
  void productTypeChanged(ProductType type, bool selected);
  void toggleEditing();
  void updateSaveButton();
  bool editingOrNotEmpty(const std::optional<QString>& text) const;
  CommunityUpdate buildCommunityUpdate() const;
  QCoro::Task<> saveCommunity();
  void endEditing();
  QString displayDateUpdated() const;
  void navigateLotGridForCommunity(bool showCompleted = false);
  // The lot-creation dialog's controller for this community; a range created
  // there opens the community's lot grid while this page is still open.
  QCoro::Task<std::shared_ptr<LotCreateDialogController>> lotCreateDialog(bool rangeMode);
  std::shared_ptr<CommunityDeleteDialogController> deleteDialog() const;
  // The builder, alias and assignment cards' dialogs; a removal question
  // names the community.
  std::shared_ptr<CommunityAccountAddDialogController> addAccountDialog() const;
  std::shared_ptr<CommunityAccountDeleteDialogController> removeAccountDialog(db::CommunityAccountExpanded link) const;
  std::shared_ptr<AliasDialogController> newAliasDialog() const;
  std::shared_ptr<AliasDialogController> editAliasDialog(db::CommunityAliasData alias) const;
  std::shared_ptr<AliasDeleteDialogController> deleteAliasDialog(db::CommunityAliasData alias) const;
  std::shared_ptr<AssignmentDialogController> assignmentDialog() const;
  std::shared_ptr<AssignmentDeleteDialogController> deleteAssignmentDialog(db::CommunityAssignmentUserData row) const;

  db::Query<db::CommunityAccountExpanded> getCommunityAccountStream() const;
  db::Query<db::CommunityAliasData> getCommunityAliasStream() const;
  db::Query<db::CommunityAssignmentUserData> getCommunityAssignmentStream() const;

 private:
  OrgServices services_;

  void storeData(db::CommunityDetailData data);
  // One edited text field: its value, its change mark against the stored value.
  void fieldChanged(std::optional<QString>& edited, Observable<bool>& dirty, const std::optional<QString>& stored,
                    const QString& text);

  std::optional<db::CommunityDetailData> communityData_;
  std::vector<ProductType> savedProductTypes_;
};

// "Last updated: 03-07-2024 02:05:09 PM" in local time, or "Last updated: N/A".
QString lastUpdatedText(const std::optional<Timestamp>& updatedAt);

}  // namespace veltrix
