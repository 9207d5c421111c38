#pragma once
// The UI thread's costly steps that a user's action starts but need not
// finish in its own turn of the event loop (a page's cards, grids and chart;
// the sync attempt a move from the rail starts): one a turn, in the order
// asked, each after the input that came meanwhile. A turn runs the timers
// that are due before it takes up the window system's input, so a step run
// straight from its timer could follow the step before it, and what that
// one left to draw, while the user's key or click still waited; each step
// therefore lets one turn pass, in which the input is taken up, before it
// runs. A single shot of no time would not do either: it is posted as an
// event, and may run in the same pass as the work that asked for it. A step
// whose context has gone is dropped. UI thread only.

#include <functional>

class QObject;

namespace veltrix {

// Runs `step` in a later turn, after the steps asked for before it, unless
// `context` has gone by then.
void inALaterTurn(QObject* context, std::function<void()> step);

}  // namespace veltrix
