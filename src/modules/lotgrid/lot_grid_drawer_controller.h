#pragma once
// What a lot page's notes drawer does apart from its widgets: it keeps the
// notes' controller for the page's life, queues a chosen lot's photos to
// download ahead of the others, and tells when a new look is chosen (the
// page is then built anew, and an open drawer opens again on it).

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

#include "modules/notes/notes_controller.h"

namespace veltrix {

namespace db {
class AppDb;
}
class LocalState;

// The services the drawer works with.
struct LotGridDrawerServices {
  // Both none only in tests of the drawer's shade and motion alone, which
  // show no notes; the program always has them.
  std::optional<NotesController::Services> notes;
  LocalState* state = nullptr;
  // The registered ones.
  static LotGridDrawerServices fromLocator();
  // A page's own database and state alone: the notes without a signed-in
  // user or the photo store, for a page whose test gives the drawer nothing.
  static LotGridDrawerServices ofPage(db::AppDb& db, LocalState& state);
};

class LotGridDrawerController {
 public:
  explicit LotGridDrawerController(LotGridDrawerServices services = {});
  ~LotGridDrawerController();
  LotGridDrawerController(const LotGridDrawerController&) = delete;
  LotGridDrawerController& operator=(const LotGridDrawerController&) = delete;

  // The open lot's notes are read and changed through it; none without notes' services.
  NotesController* notes() const { return notes_.get(); }
  // A lot was chosen: its photos go first in the download queue.
  void lotChosen(const QString& lotId) const;
  // Calls `onNewLook` after each choice of a look, while `context` lives.
  void watchNewLook(QObject* context, std::function<void()> onNewLook) const;

 private:
  LocalState* state_;
  std::unique_ptr<NotesController> notes_;
};

}  // namespace veltrix
