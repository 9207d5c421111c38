/*
 * Runs fades, slides and free value animations on widgets, at most one of each name per widget. An
 * animation is a direct child of its widget and is found again by object name, so a new request
 * stops the running one and continues from the state it had reached. Animations delete themselves
 * when they stop. finishAnimations drives everything below an object to its end state, and
 * hasRunningAnimations tells whether anything still moves.
 */
#include "widgets/animations.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

#include <algorithm>

namespace veltrix {

namespace curves {

namespace {
QEasingCurve cubic(double x1, double y1, double x2, double y2) {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(x1, y1), QPointF(x2, y2), QPointF(1.0, 1.0));
  return curve;
}
}  // namespace

QEasingCurve easeOut() { return cubic(0.0, 0.0, 0.58, 1.0); }
QEasingCurve easeInOut() { return cubic(0.42, 0.0, 0.58, 1.0); }

// Overshoots before settling: with these settings the curve is at 1.25 after a fifth of the time,
// so animated values pass their target for a while.
QEasingCurve elasticOut() {
  QEasingCurve curve(QEasingCurve::OutElastic);
  curve.setAmplitude(1.0);
  curve.setPeriod(0.4);
  return curve;
}

QEasingCurve bounceOut() { return QEasingCurve(QEasingCurve::OutBounce); }

}  // namespace curves

namespace {

// Names share one space per widget: an animateValue call using one of these would replace the fade
// or slide.
constexpr const char* kFade = "veltrixFade";
constexpr const char* kSlide = "veltrixSlide";

// Nothing to watch in a window nobody sees: the end state at once.
int shownDuration(const QWidget* widget, int ms) { return widget->window()->isVisible() ? ms : 0; }

// The running animation of that name under the owner, stopped and renamed
// (it deletes itself); none when none runs.
QVariantAnimation* takeAnimation(QObject* owner, const char* name) {
  // Deletion waits for the event loop, so a stopped animation stays a child for a while; clearing
  // its name keeps later searches from finding it. Stopping midway emits no finished signal, so
  // the replaced animation's end action (hiding, `done`) is not run. The returned pointer must be
  // used at once.
  QVariantAnimation* running = nullptr;
  for (auto* animation : owner->findChildren<QVariantAnimation*>(QLatin1String(name), Qt::FindDirectChildrenOnly)) {
    animation->setObjectName(QString());
    if (animation->state() == QAbstractAnimation::Running) running = animation;
  }
  if (running) running->stop();
  return running;
}

}  // namespace

// Without an effect only the widget's own hidden flag counts: a widget on a page not yet shown
// still gives 1.
double opacityOf(const QWidget* widget) {
  const auto* effect = qobject_cast<const QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (effect) return effect->opacity();
  return widget->isHidden() ? 0.0 : 1.0;
}

void fadeTo(QWidget* widget, double opacity, int ms, const QEasingCurve& curve) {
  // A hidden widget starts from 0 whatever its effect still holds. A fade-out reversed at 0.4
  // starts again from 0.4, but takes the full `ms`.
  const double start = widget->isHidden() ? 0.0 : opacityOf(widget);
  const bool running = takeAnimation(widget, kFade) != nullptr;
  // Already there: nothing to animate.
  if (!running && start == opacity && (opacity > 0.0 || widget->isHidden())) return;
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
  }
  // Set before show(), so the widget does not flash up at the wrong opacity.
  effect->setOpacity(start);
  if (opacity > 0.0) widget->show();
  // Animates the effect but belongs to the widget, where takeAnimation searches.
  auto* fade = new QPropertyAnimation(effect, "opacity", widget);
  fade->setObjectName(QLatin1String(kFade));
  fade->setStartValue(start);
  fade->setEndValue(opacity);
  fade->setEasingCurve(curve);
  // Not on screen (its page is not shown yet): the end state at once.
  fade->setDuration(widget->isVisible() ? ms : 0);
  QPointer<QWidget> target(widget);
  QObject::connect(fade, &QPropertyAnimation::finished, widget, [target, opacity] {
    if (!target) return;
    if (opacity <= 0.0) target->hide();
    // Fully shown: drawn directly again, without the effect's off-screen pass.
    if (opacity >= 1.0) target->setGraphicsEffect(nullptr);
  });
  // With a duration of 0 the animation ends inside start(), so the finished handler must be
  // connected beforehand and has run when this returns.
  fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void slideTo(QWidget* widget, QPoint position, int ms, const QEasingCurve& curve, bool hideAtEnd) {
  // The result is not needed, as pos() already holds the point reached. Replacing a slide that was
  // to hide the widget also cancels that hiding.
  takeAnimation(widget, kSlide);
  auto* slide = new QPropertyAnimation(widget, "pos", widget);
  slide->setObjectName(QLatin1String(kSlide));
  slide->setStartValue(widget->pos());
  slide->setEndValue(position);
  slide->setEasingCurve(curve);
  slide->setDuration(shownDuration(widget, ms));
  if (hideAtEnd) QObject::connect(slide, &QPropertyAnimation::finished, widget, &QWidget::hide);
  slide->start(QAbstractAnimation::DeleteWhenStopped);
}

// `from` counts only when no animation of this name is running; otherwise the new one takes over
// at the old one's current value. `step` must be callable, while `done` may be empty.
void animateValue(QWidget* owner, const char* name, double from, double to, int ms, const QEasingCurve& curve,
                  std::function<void(double)> step, std::function<void()> done) {
  double start = from;
  if (auto* old = takeAnimation(owner, name)) start = old->currentValue().toDouble();
  auto* animation = new QVariantAnimation(owner);
  animation->setObjectName(QLatin1String(name));
  animation->setStartValue(start);
  animation->setEndValue(to);
  animation->setEasingCurve(curve);
  animation->setDuration(shownDuration(owner, ms));
  QObject::connect(animation, &QVariantAnimation::valueChanged, owner,
                   [step](const QVariant& value) { step(value.toDouble()); });
  QObject::connect(animation, &QVariantAnimation::finished, owner, [step, done, to] {
    // Delivers the exact end value once more, also when start and end are equal and no change was
    // ever signalled.
    step(to);
    if (done) done();
  });
  animation->start(QAbstractAnimation::DeleteWhenStopped);
}

bool hasRunningAnimations(const QObject* root) {
  const auto animations = root->findChildren<QAbstractAnimation*>();
  return std::any_of(animations.begin(), animations.end(),
                     [](const QAbstractAnimation* a) { return a->state() == QAbstractAnimation::Running; });
}

// An endless animation has no end to jump to; the limit of 16 rounds keeps this from looping
// forever on one.
void finishAnimations(QObject* root) {
  // Ending one may start or delete others: look again until none runs.
  for (int round = 0; round < 16; ++round) {
    // Guarded pointers, because ending one animation can delete another in the list. Members of a
    // group are left to their group, which drives their time.
    QList<QPointer<QAbstractAnimation>> running;
    for (auto* animation : root->findChildren<QAbstractAnimation*>()) {
      if (animation->state() == QAbstractAnimation::Running && !animation->group()) running << animation;
    }
    if (running.isEmpty()) return;
    for (const auto& animation : running) {
      if (animation && animation->state() == QAbstractAnimation::Running) {
        // Jumping to the end, unlike stop(), applies the end value and emits finished, so hiding
        // and `done` still happen.
        animation->setCurrentTime(animation->totalDuration());
      }
    }
  }
}

}  // namespace veltrix
