#pragma once
// The loopback stand-in of the service on a thread of its own, for the
// benchmarks that sync: its writing of a large answer then weighs on its own
// thread, not on the client's UI thread being measured. It answers the sync
// ("/sync/fetch" with the given answer, the acknowledgement, no pending
// crawler communities) and what `more` adds; it stops with the object,
// also when it did not start.

#include "fake_service/fake_service.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>
#include <QThread>

#include <functional>

namespace veltrix::bench {

class StandIn {
 public:
  explicit StandIn(const QByteArray& fetch, const std::function<void(test::FakeService&)>& more = {})
      : service_(new test::FakeService()) {
    service_->on("GET", QStringLiteral("/sync/fetch"), test::FakeResponse::json(fetch));
    service_->on("POST", QStringLiteral("/sync/ack"), test::FakeResponse::empty());
    service_->on("GET", QStringLiteral("/crawler/community/pending"), test::FakeResponse::json("0"));
    if (more) more(*service_);
    service_->moveToThread(&thread_);
    thread_.start();
    QMetaObject::invokeMethod(
        service_, [this] { started_ = service_->start(); }, Qt::BlockingQueuedConnection);
  }
  ~StandIn() {
    QMetaObject::invokeMethod(
        service_, [this] { delete service_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
  }
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

  bool started() const { return started_; }
  QString baseUrl() const { return service_->baseUrl(); }

 private:
  QThread thread_;
  test::FakeService* service_;
  bool started_ = false;
};

}  // namespace veltrix::bench
