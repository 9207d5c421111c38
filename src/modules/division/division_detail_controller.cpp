/*
 * Keeps the edit state of the division page and saves it. A watched query fills the list and picks
 * the first division; selecting one copies its stored settings into the edit fields and clears the
 * change marks. The marks decide whether saving is enabled and which settings the update carries,
 * and a successful save writes the answer to the database and selects the stored row again. Saving
 * and some of the dialogs rely on shared_from_this or weak_from_this, so the controller has to be
 * held by a shared_ptr.
 */
#include "modules/division/division_detail_controller.h"

#include "api/conversions.h"
#include "api/division_api.h"
#include "api/veltrix_api.h"
#include "core/async.h"
#include "core/failure_log.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "model/division_result.h"
#include "modules/common/lot_grid_config_notifier.h"
#include "modules/common/name_dialog_controller.h"
#include "modules/common/org_common.h"
#include "modules/division/division_market_section_controller.h"

namespace veltrix {

namespace {
constexpr int kDivisionNameLimit = 100;
}  // namespace

DivisionDetailController::DivisionDetailController(OrgServices services) : services_(services) { onInit(); }

DivisionDetailController::~DivisionDetailController() { onClose(); }

void DivisionDetailController::onInit() {
  // The callbacks hold a bare this, so the destructor drops the subscription through onClose. The
  // first row is picked only while nothing is selected, so later deliveries leave current edits
  // alone. A failed read sets loaded too, or the page would go on waiting for a first list.
  divisionSub_ = getDivisions().watch(
      [this](const std::vector<db::DivisionData>& rows) {
        divisions.set(rows);
        loaded.set(true);
        if (!rows.empty() && !selectedDivision.get()) selectDivision(rows.front());
      },
      [this](std::exception_ptr error) {
        logFailure(logOrgPages, "Divisions could not be read", error);
        loaded.set(true);
      });
}

void DivisionDetailController::onClose() { divisionSub_.reset(); }

db::Query<db::DivisionData> DivisionDetailController::getDivisions() const {
  // The order by name also decides which division onInit opens with.
  return services_.db.division().select(userIsGlobalAdmin() ? QString() : QStringLiteral("is_user_assigned = 1"), {},
                                        QStringLiteral("division_name ASC"));
}

// The selection is set before endEditing, which takes the field values from it; edits not yet
// saved are dropped.
void DivisionDetailController::selectDivision(const db::DivisionData& division) {
  selectedDivision.set(division);
  initSelectedDivisionFields(division);
  endEditing();
}

void DivisionDetailController::initSelectedDivisionFields(const db::DivisionData& division) {
  selectedIdentifierMethod.set(division.defaultIdentifierMethod);
  emailNoteSelf.set(division.enableEmailNoteSelf);
}

void DivisionDetailController::endEditing() {
  if (const auto& selected = selectedDivision.get()) initSelectedDivisionFields(*selected);
  isColumnConfigChanged.set(false);
  isEmailNoteSelfChanged.set(false);
  isIdentifierMethodChanged.set(false);
  updateSaveButton();
}

// Has to run after a mark changes, since the flag is not derived from the marks by itself.
void DivisionDetailController::updateSaveButton() {
  isSaveEnabled.set(isIdentifierMethodChanged.get() || isEmailNoteSelfChanged.get() || isColumnConfigChanged.get());
}

void DivisionDetailController::onSelectEmailNoteSelf(std::optional<bool> value) {
  if (!value) return;
  emailNoteSelf.set(*value);
  const auto& selected = selectedDivision.get();
  // Compared with the stored value, so going back removes the mark: with false stored, true sets
  // it and false again clears it. With nothing selected, either value counts as a change.
  isEmailNoteSelfChanged.set(!selected || *value != selected->enableEmailNoteSelf);
  updateSaveButton();
}

void DivisionDetailController::onSelectedIdentifierMethodChange(std::optional<IdentifierMethod> method) {
  if (!method) return;
  selectedIdentifierMethod.set(method);
  const auto& selected = selectedDivision.get();
  isIdentifierMethodChanged.set(!selected || *method != selected->defaultIdentifierMethod);
  updateSaveButton();
}

// Unlike the two settings, this is not compared with what is stored: once set, the mark stays
// until endEditing.
void DivisionDetailController::markColumnConfigChanged() {
  isColumnConfigChanged.set(true);
  updateSaveButton();
}

db::Query<db::DivisionMarketExpanded> DivisionDetailController::getMarketStream(std::int64_t divisionId) const {
  return services_.db.getMarketsForDivision(divisionId);
}

// Puts in only the settings that are marked, each with its has flag. With just the email setting
// marked and no config given, the update carries the division id, that value and its flag. The
// config goes in whenever one is passed, whatever its mark says.
DivisionUpdate DivisionDetailController::buildDivisionUpdate(const std::optional<LotGridConfig>& config) const {
  DivisionUpdateBuilder update;
  update.divisionId(selectedDivision.get() ? selectedDivision.get()->divisionId : 0);
  if (config) update.lotGridConfig(*config).hasLotGridConfig(true);
  if (isIdentifierMethodChanged.get() && selectedIdentifierMethod.get()) {
    update.defaultIdentifierMethod(*selectedIdentifierMethod.get()).hasDefaultIdentifierMethod(true);
  }
  if (isEmailNoteSelfChanged.get()) update.enableEmailNoteSelf(emailNoteSelf.get()).hasEnableEmailNoteSelf(true);
  return update.build();
}

QCoro::Task<> DivisionDetailController::saveDivison(std::optional<LotGridConfig> config) {
  if (!isSaveEnabled.get() || isSaving.get()) co_return;
  // Holds the controller through the awaits below, even if the page lets go of it meanwhile.
  const auto keep = shared_from_this();
  isSaving.set(true);
  const auto selected = selectedDivision.get();
  if (!selected) {
    isSaving.set(false);
    co_return;
  }
  try {
    auto sending = services_.api.getDivisionApi().updateDivision(buildDivisionUpdate(config));
    const auto answer = co_await std::move(sending);
    // A refusal, or an answer without the division, shows nothing: the changes stay pending.
    if (answer.data && answer.data->success() && answer.data->division()) {
      const auto& division = *answer.data->division();
      auto writing = services_.db.division().insertOnConflictUpdate(api::toCompanion(division));
      co_await std::move(writing);
      // Read back rather than taken from the answer, so the selection is the row as the database
      // holds it. endEditing has to follow the set, since it resets the fields from that row.
      auto reading =
          services_.db.division().select(QStringLiteral("division_id = ?1"), {division.divisionId()}).getSingle();
      const db::DivisionData stored = co_await std::move(reading);
      selectedDivision.set(stored);
      endEditing();
    }
  } catch (const std::exception& e) {
    // The marks are left as they are, so the user can save again once isSaving is down.
    logFailureUnlessRefused(logOrgPages, "Division update failed", std::current_exception());
  }
  isSaving.set(false);
}

LotGridConfigNotifier* DivisionDetailController::editColumnConfig(QObject* parent) {
  const auto& division = selectedDivision.get();
  if (!division) return nullptr;
  auto* config = new LotGridConfigNotifier(division->divisionId, services_.db, services_.store, parent);
  // The notifier belongs to its parent and may outlive the controller, hence the weak pointer.
  config->onDivisionChanged = [weak = weak_from_this()] {
    if (auto c = weak.lock()) c->markColumnConfigChanged();
  };
  return config;
}

std::shared_ptr<NameDialogController> DivisionDetailController::newDivisionDialog() {
  NameDialogTexts texts{.title = QStringLiteral("New Division"),
                        .bodyName = QStringLiteral("newDivisionBody"),
                        .label = QStringLiteral("Enter a new division name"),
                        .maxLength = kDivisionNameLimit,
                        .failure = QStringLiteral("Failed to create new division")};
  auto send = [&api = services_.api](QString name) { return api.getDivisionApi().newDivision(name); };
  auto select = [page = weak_from_this()](const db::DivisionData& created) {
    if (const auto open = page.lock()) open->selectDivision(created);
  };
  return std::make_shared<NameDialogController>(
      std::move(texts), createNamedRecord<DivisionResult>(send, services_.db.division(), &DivisionResult::division,
                                                          &Division::divisionId, select));
}

// Bound to the id passed in, so a later change of selection does not redirect the dialog.
std::shared_ptr<DivisionMarketAddDialogController> DivisionDetailController::addMarketDialog(
    std::int64_t divisionId) const {
  return std::make_shared<DivisionMarketAddDialogController>(divisionId, services_);
}

std::shared_ptr<DivisionMarketDeleteDialogController> DivisionDetailController::removeMarketDialog(
    db::DivisionMarketExpanded link) const {
  return std::make_shared<DivisionMarketDeleteDialogController>(std::move(link), services_);
}

}  // namespace veltrix
