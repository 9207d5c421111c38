#pragma once
// Where the session token is kept between runs: the operating system's
// protected per-user storage, never a clear file.

#include "core/failure_log.h"

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include <qcoro/qcorotask.h>

namespace veltrix {

// The protected storage could not be used (no backend, refused, timed out).
class TokenStoreUnavailable : public std::runtime_error, public LoggableError {
 public:
  using std::runtime_error::runtime_error;
  // Its text is ours and the keychain's, about the keychain: never the token.
  QString logText() const override { return QString::fromStdString(what()); }
};

class TokenStore {
 public:
  virtual ~TokenStore() = default;
  // The stored token, or nothing when none is stored.
  virtual QCoro::Task<std::optional<QString>> read() = 0;
  virtual QCoro::Task<> write(QString token) = 0;
  // Removing when nothing is stored succeeds.
  virtual QCoro::Task<> remove() = 0;
};

// Keeps the token for this run only (tests, and the fallback below).
class MemoryTokenStore final : public TokenStore {
 public:
  QCoro::Task<std::optional<QString>> read() override;
  QCoro::Task<> write(QString token) override;
  QCoro::Task<> remove() override;

 private:
  std::optional<QString> token_;
};

// One entry of the system keychain through QtKeychain. Failures of the
// keychain itself, and jobs that outlast the time limit, raise
// TokenStoreUnavailable.
class KeychainTokenStore final : public TokenStore {
 public:
  KeychainTokenStore(QString service, QString key = QStringLiteral("token"),
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));

  QCoro::Task<std::optional<QString>> read() override;
  QCoro::Task<> write(QString token) override;
  QCoro::Task<> remove() override;

 private:
  QString service_;
  QString key_;
  std::chrono::milliseconds timeout_;
};

// Uses the protected store while it works; after its first failure keeps the
// token in memory for the rest of the run, so signing in still works where
// no protected storage exists, without ever writing the token in clear.
class ProtectedTokenStore final : public TokenStore {
 public:
  explicit ProtectedTokenStore(std::unique_ptr<TokenStore> protectedStore);

  QCoro::Task<std::optional<QString>> read() override;
  QCoro::Task<> write(QString token) override;
  QCoro::Task<> remove() override;

  // False once the store has fallen back to memory.
  bool isProtected() const { return !memoryOnly_; }

 private:
  void fallBack(const TokenStoreUnavailable& error);

  std::unique_ptr<TokenStore> protected_;
  MemoryTokenStore memory_;
  bool memoryOnly_ = false;
};

// The session token's store of this program: the keychain entry "token" of
// the application, with the memory fallback.
std::unique_ptr<ProtectedTokenStore> makeSessionTokenStore(const QString& service);

}  // namespace veltrix
