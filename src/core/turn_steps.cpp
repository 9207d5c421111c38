#include "core/turn_steps.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <deque>

namespace veltrix {

namespace {

class TurnSteps {
 public:
  static TurnSteps& instance() {
    static TurnSteps steps;
    return steps;
  }

  void add(QObject* context, std::function<void()> step) {
    steps_.push_back({context, std::move(step)});
    if (!timer_) {
      // Goes with the application, so no timer outlives its event loop.
      timer_ = new QTimer(QCoreApplication::instance());
      timer_->setSingleShot(true);
      timer_->setTimerType(Qt::PreciseTimer);
      timer_->setInterval(1);
      QObject::connect(timer_, &QTimer::timeout, [this] { onTimer(); });
    }
    if (!timer_->isActive()) timer_->start();
  }

 private:
  struct Step {
    QPointer<QObject> context;
    std::function<void()> run;
  };

  // Every other time the timer fires, it only lets the turn go on to the input.
  void onTimer() {
    if (!turnPassed_) {
      turnPassed_ = true;
      timer_->start();
      return;
    }
    turnPassed_ = false;
    while (!steps_.empty()) {
      Step step = std::move(steps_.front());
      steps_.pop_front();
      if (!step.context) continue;
      step.run();
      break;
    }
    if (!steps_.empty() && timer_) timer_->start();
  }

  std::deque<Step> steps_;
  QPointer<QTimer> timer_;
  bool turnPassed_ = false;
};

}  // namespace

void inALaterTurn(QObject* context, std::function<void()> step) { TurnSteps::instance().add(context, std::move(step)); }

}  // namespace veltrix
