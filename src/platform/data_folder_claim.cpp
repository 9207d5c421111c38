#include "platform/data_folder_claim.h"

#include "core/logging.h"
#include "core/owner_only.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <qcoro/qcorolocalsocket.h>

#ifdef Q_OS_UNIX
#include <sys/un.h>
#endif

namespace veltrix {
namespace {

// What a later start asks and what the running client answers: one line each.
constexpr char kBringForward[] = "bring-forward\n";
constexpr char kBroughtForward[] = "brought-forward";
// Nothing a later start says is longer than this.
constexpr qint64 kLongestAsk = 64;
// A client that takes longer than this to answer is busy or hung: the
// later start says the folder is in use instead.
constexpr std::chrono::milliseconds kAnswerWait{5000};
// Enough of the folder path's digest that two folders never share a name.
constexpr qsizetype kDigestLetters = 32;

#ifdef Q_OS_UNIX
// A socket's path, its ending zero included, must fit in sun_path (108 bytes
// on Linux); a bare name would land in the temporary folder, whose path can
// be longer than that alone.
constexpr qsizetype kSocketPathRoom = sizeof(sockaddr_un::sun_path);

// The folders a socket may live in, the user's own first: the runtime folder
// (owner-only and short), the temporary folder, the system's.
QStringList socketFolders() {
  return {qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath(), QStringLiteral("/tmp")};
}

// The name in the first of those folders that exists and holds its path.
QString socketPath(const QString& name) {
  for (const QString& place : socketFolders()) {
    if (place.isEmpty() || !QFileInfo(place).isDir()) continue;
    const QString path = QDir(place).filePath(name);
    if (QFile::encodeName(path).size() < kSocketPathRoom) return path;
  }
  return name;
}
#endif

}  // namespace

QString handOverSocketName(const QString& folder) {
  const QFileInfo info(folder);
  QString path = info.canonicalFilePath();
  if (path.isEmpty()) path = QDir::cleanPath(info.absoluteFilePath());
#ifdef Q_OS_WIN
  path = path.toLower();  // one folder, whatever the case of its spelling
#endif
  const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
  const QString name = QStringLiteral("veltrix-") + QString::fromLatin1(digest.left(kDigestLetters));
#ifdef Q_OS_UNIX
  return socketPath(name);
#else
  return name;  // a pipe's name, which has room
#endif
}

LockedDataFolder::LockedDataFolder() : answerWait_(kAnswerWait) {}

LockedDataFolder::~LockedDataFolder() { release(); }

bool LockedDataFolder::take(const QString& folder) {
  socketName_ = handOverSocketName(folder);
  auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QLatin1String(kDataFolderLockName)));
  // Never stale by its age, which a client running for days reaches: only
  // when the process that wrote it is gone.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    if (lock->error() == QLockFile::LockFailedError) return false;
    throw DataFolderLockError(
        QStringLiteral("Cannot write the lock file of the data folder %1").arg(folder).toStdString());
  }
  // QLockFile makes the file as the umask says; it names this process and
  // host, and the folder's files are the user's alone.
  if (!restrictFileToOwner(lock->fileName()))
    qCWarning(logPlatform) << "The data folder's lock file cannot be limited to its owner";
  lock_ = std::move(lock);
  listen();
  return true;
}

void LockedDataFolder::listen() {
  server_ = std::make_unique<QLocalServer>();
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // A socket left behind by a client that was killed: holding the lock,
  // this process is the only one that may listen under the folder's name.
  QLocalServer::removeServer(socketName_);
  if (!server_->listen(socketName_)) {
    qCWarning(logPlatform).noquote() << "A later start cannot hand over: no local socket" << socketName_ << "-"
                                     << server_->errorString();
    server_.reset();
    return;
  }
  QObject::connect(server_.get(), &QLocalServer::newConnection, server_.get(), [this] { answer(); });
}

void LockedDataFolder::answer() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
      if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kLongestAsk) socket->abort();
        return;
      }
      const QByteArray ask = socket->readLine(kLongestAsk + 1);
      if (ask != kBringForward) {
        socket->abort();
        return;
      }
      qCInfo(logPlatform) << "A later start on this data folder handed over";
      if (bringForward_) bringForward_();
      socket->write(kBroughtForward);
      socket->write("\n");
      socket->disconnectFromServer();
    });
  }
}

QCoro::Task<bool> LockedDataFolder::handOver() {
  // Only what lives in this frame is used after the first wait.
  const QString name = socketName_;
  const auto wait = answerWait_;
  QElapsedTimer waited;
  waited.start();
  QLocalSocket socket;
  auto connecting = qCoro(socket).connectToServer(name, QIODevice::ReadWrite, wait);
  if (!co_await std::move(connecting)) co_return false;
  socket.write(kBringForward);
  while (!socket.canReadLine()) {
    const auto left = wait - std::chrono::milliseconds(waited.elapsed());
    if (left <= std::chrono::milliseconds::zero() || socket.state() != QLocalSocket::ConnectedState) co_return false;
    auto reading = qCoro(socket).waitForReadyRead(left);
    if (!co_await std::move(reading)) co_return false;
  }
  co_return socket.readLine(kLongestAsk + 1).trimmed() == kBroughtForward;
}

void LockedDataFolder::onHandOver(std::function<void()> bringForward) { bringForward_ = std::move(bringForward); }

void LockedDataFolder::release() {
  server_.reset();
  if (lock_) lock_->unlock();
  lock_.reset();
}

}  // namespace veltrix
