#pragma once
// One running client per data folder. Two clients on one folder would both
// send its outbox, and the later one, starting, would free the claims of the
// items the earlier one is sending, so they could reach the service twice.
// The first start takes the folder: a lock file inside it, held for the
// client's life and let go at exit (the lock of a client that crashed or was
// killed is found stale and taken over; readable by the user alone), and a
// local socket named after the folder on which the client listens. A later start finds the lock held and
// hands over through that socket: the running client brings its window
// forward, and the later start ends without opening the database.

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>

class QLocalServer;
class QLockFile;

namespace veltrix {

// The lock file cannot be written at all (a folder without the right to
// write in it): no client can run on the folder.
class DataFolderLockError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DataFolderClaim {
 public:
  virtual ~DataFolderClaim() = default;
  // Takes the folder for this process; false while another client holds it.
  // Throws DataFolderLockError when its lock file cannot be written.
  virtual bool take(const QString& folder) = 0;
  // Asks the client holding the folder to bring its window forward; true
  // once it said it did, false when it could not be reached or did not answer.
  virtual QCoro::Task<bool> handOver() = 0;
  // Runs `bringForward` each time a later start hands over to this client.
  virtual void onHandOver(std::function<void()> bringForward) = 0;
  // Lets the folder go (exit); taking it again is possible afterwards.
  virtual void release() = 0;
};

// The lock file and the local socket.
class LockedDataFolder final : public DataFolderClaim {
 public:
  LockedDataFolder();
  ~LockedDataFolder() override;
  LockedDataFolder(const LockedDataFolder&) = delete;
  LockedDataFolder& operator=(const LockedDataFolder&) = delete;

  bool take(const QString& folder) override;
  QCoro::Task<bool> handOver() override;
  void onHandOver(std::function<void()> bringForward) override;
  void release() override;

  // How long a later start waits for the running client's answer.
  void setAnswerWait(std::chrono::milliseconds wait) { answerWait_ = wait; }

 private:
  void listen();
  void answer();

  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
  QString socketName_;
  std::function<void()> bringForward_;
  std::chrono::milliseconds answerWait_;
};

// The lock file's name inside the data folder.
inline constexpr char kDataFolderLockName[] = "veltrix.lock";

// The local socket's name for a folder: the same for every spelling of one
// folder's path, and one that fits every platform's socket names (on Unix
// a path in the runtime or temporary folder, whichever holds it whole).
QString handOverSocketName(const QString& folder);

}  // namespace veltrix
