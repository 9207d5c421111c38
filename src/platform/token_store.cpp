#include "platform/token_store.h"

#include "core/failure_log.h"
#include "core/logging.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <QThread>

#include <functional>
#include <type_traits>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include "core/async.h"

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

// The keychain's jobs run on a thread of their own: QtKeychain's Linux
// backend loads libsecret and holds its D-Bus conversation on the thread
// that starts a job, and at start-up the UI thread builds the window
// meanwhile. One thread, so the jobs keep their order. An object living
// there receives the jobs; both go when the application does.
QObject* keychainThreadContext() {
  static QObject* context = [] {
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("keychain"));
    thread->start();
    auto* receiver = new QObject;
    receiver->moveToThread(thread);
    qAddPostRoutine([] {
      QThread* ending = context->thread();
      ending->quit();
      ending->wait();
      delete context;
      delete ending;
    });
    return receiver;
  }();
  return context;
}

template <typename T>
QCoro::Task<> settle(std::shared_ptr<QPromise<T>> promise, std::function<QCoro::Task<T>()> work) {
  try {
    auto running = work();
    if constexpr (std::is_void_v<T>) {
      co_await std::move(running);
    } else {
      promise->addResult(co_await std::move(running));
    }
  } catch (...) {
    promise->setException(std::current_exception());
  }
  promise->finish();
}

// Runs a job's coroutine on the keychain thread and awaits its outcome (a
// value or the error it raised) on the calling thread.
template <typename T>
QCoro::Task<T> onKeychainThread(std::function<QCoro::Task<T>()> work) {
  auto promise = std::make_shared<QPromise<T>>();
  QFuture<T> outcome = promise->future();
  promise->start();
  QMetaObject::invokeMethod(keychainThreadContext(),
                            [promise, work = std::move(work)] { spawn(settle(promise, work)); });
  co_return co_await qCoro(outcome).waitForFinished();
}

QCoro::Task<std::optional<QString>> readEntry(QString service, QString key, std::chrono::milliseconds timeout) {
  auto* job = new QKeychain::ReadPasswordJob(service);
  std::unique_ptr<QKeychain::Job> owner(job);
  job->setKey(key);
  auto running = runOwnedJob(owner, timeout);
  const QKeychain::Error error = co_await std::move(running);
  if (error == QKeychain::EntryNotFound) co_return std::nullopt;
  if (error != QKeychain::NoError) raiseUnavailable(*job);
  co_return job->textData();
}

QCoro::Task<> writeEntry(QString service, QString key, std::chrono::milliseconds timeout, QString token) {
  auto* job = new QKeychain::WritePasswordJob(service);
  std::unique_ptr<QKeychain::Job> owner(job);
  job->setKey(key);
  job->setTextData(token);
  auto running = runOwnedJob(owner, timeout);
  const QKeychain::Error error = co_await std::move(running);
  if (error != QKeychain::NoError) raiseUnavailable(*job);
}

QCoro::Task<> removeEntry(QString service, QString key, std::chrono::milliseconds timeout) {
  auto* job = new QKeychain::DeletePasswordJob(service);
  std::unique_ptr<QKeychain::Job> owner(job);
  job->setKey(key);
  auto running = runOwnedJob(owner, timeout);
  const QKeychain::Error error = co_await std::move(running);
  if (error != QKeychain::NoError && error != QKeychain::EntryNotFound) raiseUnavailable(*job);
}

}  // namespace

KeychainTokenStore::KeychainTokenStore(QString service, QString key, std::chrono::milliseconds timeout)
    : service_(std::move(service)), key_(std::move(key)), timeout_(timeout) {}

QCoro::Task<std::optional<QString>> KeychainTokenStore::read() {
  std::function<QCoro::Task<std::optional<QString>>()> work = [service = service_, key = key_, timeout = timeout_] {
    return readEntry(service, key, timeout);
  };
  auto reading = onKeychainThread(std::move(work));
  co_return co_await std::move(reading);
}

QCoro::Task<> KeychainTokenStore::write(QString token) {
  std::function<QCoro::Task<>()> work = [service = service_, key = key_, timeout = timeout_, token] {
    return writeEntry(service, key, timeout, token);
  };
  auto writing = onKeychainThread(std::move(work));
  co_await std::move(writing);
}

QCoro::Task<> KeychainTokenStore::remove() {
  std::function<QCoro::Task<>()> work = [service = service_, key = key_, timeout = timeout_] {
    return removeEntry(service, key, timeout);
  };
  auto removing = onKeychainThread(std::move(work));
  co_await std::move(removing);
}

ProtectedTokenStore::ProtectedTokenStore(std::unique_ptr<TokenStore> protectedStore)
    : protected_(std::move(protectedStore)) {}

void ProtectedTokenStore::fallBack(const TokenStoreUnavailable& error) {
  memoryOnly_ = true;
  logFailure(logPlatform, "Session token kept in memory only", std::make_exception_ptr(error));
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
