/*
 * Builds the drawer's services from the locator or from a page's own database and state, then
 * passes calls on to the notes controller and the look key only where those were given.
 */
#include "modules/lotgrid/lot_grid_drawer_controller.h"

#include "controllers/local_state.h"
#include "core/service_locator.h"

namespace veltrix {

LotGridDrawerServices LotGridDrawerServices::fromLocator() {
  return {NotesController::Services::fromLocator(), &locator().get<LocalState>()};
}

LotGridDrawerServices LotGridDrawerServices::ofPage(db::AppDb& db, LocalState& state) {
  return {NotesController::Services{db}, &state};
}

// An empty notes optional leaves notes_ null, which lotChosen checks before it queues photos.
LotGridDrawerController::LotGridDrawerController(LotGridDrawerServices services)
    : state_(services.state),
      notes_(services.notes ? std::make_unique<NotesController>(std::move(*services.notes)) : nullptr) {}

LotGridDrawerController::~LotGridDrawerController() = default;

void LotGridDrawerController::lotChosen(const QString& lotId) const {
  if (notes_) notes_->queueLotPhotos(lotId);
}

void LotGridDrawerController::watchNewLook(QObject* context, std::function<void()> onNewLook) const {
  if (!state_) return;
  // The key's value is dropped, so the callback learns only that it was notified.
  state_->appKey.watch(context, [onNewLook = std::move(onNewLook)](const int&) { onNewLook(); });
}

}  // namespace veltrix
