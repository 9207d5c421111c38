#pragma once
// The key-value settings store. Each container keeps its whole map in memory
// and writes it as one JSON object (UTF-8) to "<name>.gs" in its folder, then
// the same text to the copy "<name>.bak". Reads answer from memory; writes
// change the memory at once and reach the files shortly after, coalesced,
// on a worker thread, each file replaced atomically.

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <qcoro/qcorotask.h>

namespace veltrix {

// A key of the store. Only the list of keys (SettingsKeys, in
// helpers/storage_extensions.h) makes one, so a key spelled anywhere else
// does not compile and every stored name is written once.
class SettingsKey {
 public:
  const QString& text() const { return text_; }

 private:
  explicit SettingsKey(QString text) : text_(std::move(text)) {}
  friend struct SettingsKeys;
  // The store's own tests, which write keys of their own.
  friend struct SettingsKeysForTests;

  QString text_;
};

// A typed read found a value of another type under the key.
class SettingsTypeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SettingsStore : public QObject {
  Q_OBJECT

 public:
  // A container of its own; most code wants container() or getStorageInstance().
  SettingsStore(QString name, QString folder, QObject* parent = nullptr);
  ~SettingsStore() override;

  // The one instance per container name in this process; the first request
  // fixes its folder, later requests return it whatever folder they name.
  static SettingsStore& container(const QString& name, const QString& folder);
  // Writes and forgets every container (tests and shutdown).
  static void closeAll();

  const QString& name() const;
  const QString& folder() const;
  QString filePath() const;
  QString backupPath() const;

  // The initial reading of the file, awaited at start. Any other operation
  // reads the file first when this has not run yet.
  QCoro::Task<> initialize();
  bool isLoaded() const;

  bool contains(const SettingsKey& key);
  QStringList keys();

  // Typed reads: nothing when the key is absent; SettingsTypeError when the
  // stored value is of another type.
  std::optional<QString> readString(const SettingsKey& key);
  std::optional<std::int64_t> readInt(const SettingsKey& key);

  void writeString(const SettingsKey& key, const QString& value);
  void writeInt(const SettingsKey& key, std::int64_t value);
  // Removing an absent key changes nothing.
  void remove(const SettingsKey& key);

  // Writes every pending change now and waits for it; false when the files
  // could not be written (the change stays pending and is tried again).
  bool flush();
  // The same, for a change the user waits on: throws DiskFullError when the
  // disk is full and FileWriteError when the files could not be written for
  // another reason (core/disk_full.h).
  void commit();
  // True while a change has not reached the files yet.
  bool hasPendingWrites() const;
  // How many times the files were written (each write covers every change before it).
  int completedWrites() const;

 private:
  struct Impl;
  void ensureLoaded();
  void changed();
  void startWrite();
  void writeFinished(std::uint64_t sequence, bool ok, const QString& error);

  std::unique_ptr<Impl> d_;
};

// The store's container "veltrix" in the application storage folder.
SettingsStore& getStorageInstance();

}  // namespace veltrix
