#pragma once
// Small widget animations shared by the pages: fading a widget in and out,
// moving it, and the easing curves the pages name. One fade and one move per
// widget at a time: a new request starts where the running one stands, so a
// panel closed halfway through its opening turns back smoothly.

#include <QEasingCurve>
#include <QPoint>

#include <functional>

class QObject;
class QWidget;

namespace veltrix {

namespace curves {
// Fast start, slow end: cubic (0, 0, 0.58, 1).
QEasingCurve easeOut();
// Slow start and end: cubic (0.42, 0, 0.58, 1).
QEasingCurve easeInOut();
// Overshoots and settles, for things that grow into place.
QEasingCurve elasticOut();
// Bounces at the end, for a frame that lights up.
QEasingCurve bounceOut();
}  // namespace curves

// Fades the widget to the opacity (0..1) over `ms`. Fading in shows the
// widget first; fading out to 0 hides it at the end. A widget whose window
// is not shown takes the end state at once.
void fadeTo(QWidget* widget, double opacity, int ms, const QEasingCurve& curve = QEasingCurve::Linear);
// Shows or hides the widget with a fade.
inline void fadeVisible(QWidget* widget, bool visible, int ms) { fadeTo(widget, visible ? 1.0 : 0.0, ms); }
// The opacity the widget is drawn at now (1 without a fade).
double opacityOf(const QWidget* widget);

// Moves the widget to the position over `ms`; `hideAtEnd` hides it once there.
void slideTo(QWidget* widget, QPoint position, int ms, const QEasingCurve& curve, bool hideAtEnd = false);

// Animates a number from where the owner's animation of that name stands (or
// `from` when none runs) to `to`, calling `step` with each value and with `to`
// at the end; `done` runs once the end is reached.
void animateValue(QWidget* owner, const char* name, double from, double to, int ms, const QEasingCurve& curve,
                  std::function<void(double)> step, std::function<void()> done = {});

// Whether any animation under the object (itself included) is running.
bool hasRunningAnimations(const QObject* root);
// Runs every animation under the object to its end at once.
void finishAnimations(QObject* root);

}  // namespace veltrix
