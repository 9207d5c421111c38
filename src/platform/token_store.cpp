#include "platform/token_store.h"

#include "core/logging.h"

#include <qt6keychain/keychain.h>

#include <QPointer>

#include <qcoro/qcorosignal.h>

namespace veltrix {

QCoro::Task<std::optional<QString>> MemoryTokenStore::read() {
  // A copy: co_return of a member would move the stored token out.
  std::optional<QString> token = token_;
  co_return token;
}

QCoro::Task<> MemoryTokenStore::write(QString token) {
  token_ = std::move(token);
  co_return;
}

QCoro::Task<> MemoryTokenStore::remove() {
  token_.reset();
  co_return;
}

namespace {

// Runs a keychain job to its end or the time limit. On time-out the job is
// left to finish and delete itself; its late answer is ignored.
QCoro::Task<QKeychain::Error> runJob(QKeychain::Job* job, std::chrono::milliseconds timeout) {
  job->setAutoDelete(false);
  // Never the library's plain-text fallback: the token must not land in a clear file.
  job->setInsecureFallback(false);
  QPointer<QKeychain::Job> guard(job);
  auto finished = qCoro(job, &QKeychain::Job::finished, timeout);
  job->start();
  const auto outcome = co_await std::move(finished);
  if (!outcome) {
    if (guard) guard->setAutoDelete(true);
    throw TokenStoreUnavailable("keychain did not answer in time");
  }
  co_return job->error();
}

// The same for a job the caller owns: on time-out the job keeps itself.
QCoro::Task<QKeychain::Error> runOwnedJob(std::unique_ptr<QKeychain::Job>& owner, std::chrono::milliseconds timeout) {
  auto running = runJob(owner.get(), timeout);
  try {
    co_return co_await std::move(running);
  } catch (const TokenStoreUnavailable&) {
    (void)owner.release();
    throw;
  }
}

[[noreturn]] void raiseUnavailable(const QKeychain::Job& job) {
  throw TokenStoreUnavailable("keychain failed: " + job.errorString().toStdString());
}

}  // namespace

KeychainTokenStore::KeychainTokenStore(QString service, QString key, std::chrono::milliseconds timeout)
    : service_(std::move(service)), key_(std::move(key)), timeout_(timeout) {}

QCoro::Task<std::optional<QString>> KeychainTokenStore::read() {
  auto* job = new QKeychain::ReadPasswordJob(service_);
  std::unique_ptr<QKeychain::Job> owner(job);
  job->setKey(key_);
  auto running = runOwnedJob(owner, timeout_);
  const QKeychain::Error error = co_await std::move(running);
  if (error == QKeychain::EntryNotFound) co_return std::nullopt;
  if (error != QKeychain::NoError) raiseUnavailable(*job);
  co_return job->textData();
}

QCoro::Task<> KeychainTokenStore::write(QString token) {
  auto* job = new QKeychain::WritePasswordJob(service_);
  std::unique_ptr<QKeychain::Job> owner(job);
  job->setKey(key_);
  job->setTextData(token);
  auto running = runOwnedJob(owner, timeout_);
  const QKeychain::Error error = co_await std::move(running);
  if (error != QKeychain::NoError) raiseUnavailable(*job);
}

QCoro::Task<> KeychainTokenStore::remove() {
  auto* job = new QKeychain::DeletePasswordJob(service_);
  std::unique_ptr<QKeychain::Job> owner(job);
  job->setKey(key_);
  auto running = runOwnedJob(owner, timeout_);
  const QKeychain::Error error = co_await std::move(running);
  if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) raiseUnavailable(*job);
}

ProtectedTokenStore::ProtectedTokenStore(std::unique_ptr<TokenStore> protectedStore)
    : protected_(std::move(protectedStore)) {}

void ProtectedTokenStore::fallBack(const TokenStoreUnavailable& error) {
  memoryOnly_ = true;
  qCWarning(logPlatform).noquote() << "Session token kept in memory only:" << error.what();
}

QCoro::Task<std::optional<QString>> ProtectedTokenStore::read() {
  if (!memoryOnly_) {
    try {
      auto reading = protected_->read();
      co_return co_await std::move(reading);
    } catch (const TokenStoreUnavailable& error) {
      fallBack(error);
    }
  }
  auto reading = memory_.read();
  co_return co_await std::move(reading);
}

QCoro::Task<> ProtectedTokenStore::write(QString token) {
  if (!memoryOnly_) {
    try {
      auto writing = protected_->write(token);
      co_await std::move(writing);
      co_return;
    } catch (const TokenStoreUnavailable& error) {
      fallBack(error);
    }
  }
  auto writing = memory_.write(std::move(token));
  co_await std::move(writing);
}

QCoro::Task<> ProtectedTokenStore::remove() {
  // The memory copy goes in every case, so a failed removal never leaves a
  // session behind in this run.
  auto clearing = memory_.remove();
  co_await std::move(clearing);
  if (memoryOnly_) co_return;
  try {
    auto removing = protected_->remove();
    co_await std::move(removing);
  } catch (const TokenStoreUnavailable& error) {
    fallBack(error);
  }
}

std::unique_ptr<ProtectedTokenStore> makeSessionTokenStore(const QString& service) {
  return std::make_unique<ProtectedTokenStore>(std::make_unique<KeychainTokenStore>(service));
}

}  // namespace veltrix
