#pragma once
// Copies a file's write-ahead log back into the file on a thread and a
// connection of its own. SQLite does this copy, with its sync of the file,
// inside the commit that grows the log past a thousand pages: a large commit
// (an initial sync) then waits for the copy of everything it wrote. Handed
// to this object, the commit ends once its log is synced, and readers and
// later writers go on while the copy runs.
//
// A small commit that finds the log past the limit copies it itself, as
// SQLite would, so that the next commit starts the log over. Copied on the
// thread beside a stream of small commits (the outbox writes one per item
// sent), the log was seldom wholly copied as the next commit began: it grew
// past the limit and was copied again after nearly every commit, the more
// often the larger the file.

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

struct sqlite3;

namespace veltrix::db {

// SQLite's own limit for copying the log back: pages in the log after a commit.
constexpr int kCheckpointAfterPages = 1000;
// A commit that added fewer pages to the log copies it in the commit.
constexpr int kLargeCommitPages = kCheckpointAfterPages / 10;

class LogCheckpointer {
 public:
  LogCheckpointer() = default;
  // Waits for a copy under way; what is left the closing connection copies.
  ~LogCheckpointer();
  LogCheckpointer(const LogCheckpointer&) = delete;
  LogCheckpointer& operator=(const LogCheckpointer&) = delete;

  // Takes over the copying for the connection's commits (in place of
  // SQLite's own copy at commit). The connection must outlive this object.
  void takeOver(sqlite3* connection);

 private:
  static int afterCommit(void* self, sqlite3* connection, const char* schema, int pagesInLog);
  // Whether the commit that left the log at this size added a large part of it.
  bool wasLarge(int pagesInLog);
  void request();
  void loop();
  void copyLog();

  QString path_;
  // The log's size after the previous commit (on the writer's thread only).
  int pagesBefore_ = 0;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool requested_ = false;
  bool stopping_ = false;
  std::thread thread_;  // started at the first request
};

}  // namespace veltrix::db
