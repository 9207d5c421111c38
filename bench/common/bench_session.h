#pragma once
// A signed-in session for the benchmarks that talk to the stand-in service:
// a fixed token, the dark look, no roles to keep, nothing to revoke.

#include "api/api_session.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <set>
#include <utility>

namespace veltrix::bench {

class BenchSession : public api::ApiSession {
 public:
  explicit BenchSession(QString token = QStringLiteral("bench")) : token_(std::move(token)) {}
  std::optional<QString> sessionToken() const override { return token_; }
  QString appVersion() const override { return QStringLiteral("1.0.0"); }
  bool isLightMode() const override { return false; }
  void setRoles(const std::set<UserRole>&) override {}
  QCoro::Task<> revokeTokenData() override { co_return; }

 private:
  QString token_;
};

}  // namespace veltrix::bench
