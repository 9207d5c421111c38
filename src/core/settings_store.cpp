#include "core/settings_store.h"
#include "core/app_storage_directory.h"
#include "core/disk_full.h"
#include "core/json_depth.h"
#include "core/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QThreadPool>
#include <QTimer>

#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "core/owner_only.h"

namespace veltrix {
namespace {

using Json = nlohmann::ordered_json;

// A failed write is tried again after this pause (a full disk may free up).
constexpr int kRetryDelayMs = 5000;

struct WriteResult {
  bool ok = true;
  QString error;
  // The device had no room for it.
  bool outOfSpace = false;
};

WriteResult failedWrite(const QString& path, const QFileDevice& file, const QString& cause) {
  return {false, path + QStringLiteral(": ") + cause, isOutOfSpace(file)};
}

WriteResult saveFile(const QString& path, const QByteArray& content) {
  QSaveFile file(path);
  // Unbuffered: a full disk shows as a short write here. Through the buffer
  // the shortfall of its flush goes unreported and a cut file is committed.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failedWrite(path, file, file.errorString());
  file.setPermissions(kOwnerOnlyFile);
  // A write cut short reports no cause; the write of the rest then fails
  // with it (a full disk).
  for (qint64 written = 0; written < content.size();) {
    const qint64 n = file.write(content.constData() + written, content.size() - written);
    if (n <= 0) {
      // Read before cancelling, which puts its own text in its place.
      WriteResult failure = failedWrite(path, file, file.errorString());
      file.cancelWriting();
      return failure;
    }
    written += n;
  }
  if (!file.commit()) return failedWrite(path, file, file.errorString());
  return {};
}

// The copy is written only after the main file is complete, so at every
// moment at least one of the two holds a whole map.
WriteResult saveBoth(const QString& path, const QString& backup, const QByteArray& content) {
  auto result = saveFile(path, content);
  if (!result.ok) return result;
  return saveFile(backup, content);
}

enum class FileState { Missing, Empty, Damaged, Valid };

struct ReadOutcome {
  FileState state = FileState::Missing;
  Json object;
};

ReadOutcome readObject(const QString& path) {
  QFile file(path);
  if (!file.exists()) return {};
  if (!file.open(QIODevice::ReadOnly)) return {FileState::Damaged, {}};
  const QByteArray bytes = file.readAll();
  if (bytes.trimmed().isEmpty()) return {FileState::Empty, {}};
  if (!jsonDepthWithin(std::string_view(bytes.constData(), std::size_t(bytes.size())))) return {FileState::Damaged, {}};
  Json parsed = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return {FileState::Damaged, {}};
  return {FileState::Valid, std::move(parsed)};
}

std::string keyOf(const SettingsKey& key) { return key.text().toStdString(); }

}  // namespace

struct SettingsStore::Impl {
  QString name;
  QString folder;
  Json map = Json::object();
  bool loaded = false;
  bool dirty = false;
  bool inFlight = false;
  std::uint64_t sequence = 0;
  int completedWrites = 0;
  // What the last write that failed said.
  WriteResult lastFailure;
  QTimer coalesce;
  QTimer retry;
  // One worker thread: writes reach the disk in the order they were started.
  QThreadPool pool;

  QByteArray snapshot() const {
    return QByteArray::fromStdString(map.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
};

SettingsStore::SettingsStore(QString name, QString folder, QObject* parent)
    : QObject(parent), d_(std::make_unique<Impl>()) {
  d_->name = std::move(name);
  d_->folder = std::move(folder);
  d_->pool.setMaxThreadCount(1);
  d_->coalesce.setSingleShot(true);
  d_->coalesce.setInterval(0);
  d_->retry.setSingleShot(true);
  d_->retry.setInterval(kRetryDelayMs);
  connect(&d_->coalesce, &QTimer::timeout, this, &SettingsStore::startWrite);
  connect(&d_->retry, &QTimer::timeout, this, &SettingsStore::startWrite);
  // The last changes must not be lost when the program ends.
  if (auto* app = QCoreApplication::instance())
    connect(app, &QCoreApplication::aboutToQuit, this, &SettingsStore::flush);
}

SettingsStore::~SettingsStore() { flush(); }

namespace {
std::map<QString, std::unique_ptr<SettingsStore>>& containers() {
  static std::map<QString, std::unique_ptr<SettingsStore>> all;
  return all;
}
}  // namespace

SettingsStore& SettingsStore::container(const QString& name, const QString& folder) {
  auto& all = containers();
  auto it = all.find(name);
  if (it == all.end()) it = all.emplace(name, std::make_unique<SettingsStore>(name, folder)).first;
  return *it->second;
}

void SettingsStore::closeAll() { containers().clear(); }

const QString& SettingsStore::name() const { return d_->name; }
const QString& SettingsStore::folder() const { return d_->folder; }
QString SettingsStore::filePath() const { return QDir(d_->folder).filePath(d_->name + QStringLiteral(".gs")); }
QString SettingsStore::backupPath() const { return QDir(d_->folder).filePath(d_->name + QStringLiteral(".bak")); }

QCoro::Task<> SettingsStore::initialize() {
  ensureLoaded();
  co_return;
}

bool SettingsStore::isLoaded() const { return d_->loaded; }

namespace {

// A write interrupted by a crash leaves its temporary file ("<file>.XXXXXX")
// beside the file it was to replace; nothing will ever finish it.
void removeInterruptedWrites(const QString& folder, const QStringList& files) {
  QDir dir(folder);
  for (const QString& file : files) {
    const QString prefix = QFileInfo(file).fileName() + QLatin1Char('.');
    for (const QString& entry : dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden)) {
      if (!dir.remove(entry)) qCWarning(logCore).noquote() << "Could not remove an unfinished settings write:" << entry;
    }
  }
}

}  // namespace

void SettingsStore::ensureLoaded() {
  if (d_->loaded) return;
  d_->loaded = true;
  removeInterruptedWrites(d_->folder, {filePath(), backupPath()});
  ReadOutcome main = readObject(filePath());
  if (main.state == FileState::Valid) {
    d_->map = std::move(main.object);
  } else if (main.state == FileState::Damaged) {
    // Only a damaged file falls back on the copy, which holds the last whole
    // map written before it; a missing or empty file is an empty store.
    ReadOutcome copy = readObject(backupPath());
    if (copy.state == FileState::Valid) {
      qCWarning(logCore).noquote() << "Settings file unreadable, restored from its copy:" << filePath();
      d_->map = std::move(copy.object);
    } else {
      qCWarning(logCore).noquote() << "Settings file unreadable and no usable copy, starting empty:" << filePath();
    }
  }
  changed();
}

bool SettingsStore::contains(const SettingsKey& key) {
  ensureLoaded();
  return d_->map.contains(keyOf(key));
}

QStringList SettingsStore::keys() {
  ensureLoaded();
  QStringList out;
  for (const auto& item : d_->map.items()) out << QString::fromStdString(item.key());
  return out;
}

std::optional<QString> SettingsStore::readString(const SettingsKey& key) {
  ensureLoaded();
  auto it = d_->map.find(keyOf(key));
  if (it == d_->map.end()) return std::nullopt;
  if (!it->is_string()) throw SettingsTypeError("Setting \"" + keyOf(key) + "\" does not hold a text");
  return QString::fromStdString(it->get_ref<const std::string&>());
}

std::optional<std::int64_t> SettingsStore::readInt(const SettingsKey& key) {
  ensureLoaded();
  auto it = d_->map.find(keyOf(key));
  if (it == d_->map.end()) return std::nullopt;
  if (it->is_number_integer()) {
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
      throw SettingsTypeError("Setting \"" + keyOf(key) + "\" does not hold an integer");
    return it->get<std::int64_t>();
  }
  throw SettingsTypeError("Setting \"" + keyOf(key) + "\" does not hold an integer");
}

void SettingsStore::writeString(const SettingsKey& key, const QString& value) {
  ensureLoaded();
  d_->map[keyOf(key)] = value.toStdString();
  changed();
}

void SettingsStore::writeInt(const SettingsKey& key, std::int64_t value) {
  ensureLoaded();
  d_->map[keyOf(key)] = value;
  changed();
}

void SettingsStore::remove(const SettingsKey& key) {
  ensureLoaded();
  if (d_->map.erase(keyOf(key)) > 0) changed();
}

void SettingsStore::changed() {
  d_->dirty = true;
  // Every change made before the event loop turns goes into one write.
  if (!d_->inFlight && !d_->coalesce.isActive()) d_->coalesce.start();
}

void SettingsStore::startWrite() {
  if (d_->inFlight || !d_->dirty) return;
  d_->retry.stop();
  d_->dirty = false;
  d_->inFlight = true;
  const auto sequence = ++d_->sequence;
  QByteArray content = d_->snapshot();
  QString path = filePath();
  QString backup = backupPath();
  QPointer<SettingsStore> self(this);
  d_->pool.start([self, sequence, content = std::move(content), path = std::move(path), backup = std::move(backup)] {
    const auto result = saveBoth(path, backup, content);
    // Posted to the store's thread; dropped if the store is gone by then.
    QMetaObject::invokeMethod(
        self.data(),
        [self, sequence, result] {
          if (self) self->writeFinished(sequence, result.ok, result.error);
        },
        Qt::QueuedConnection);
  });
}

void SettingsStore::writeFinished(std::uint64_t sequence, bool ok, const QString& error) {
  if (sequence != d_->sequence || !d_->inFlight) return;  // overtaken by flush()
  d_->inFlight = false;
  if (ok) {
    ++d_->completedWrites;
    if (d_->dirty) d_->coalesce.start();
    return;
  }
  // The map in memory is whole; write it again later rather than lose it.
  qCWarning(logCore).noquote() << "Could not write the settings file:" << error;
  d_->dirty = true;
  d_->retry.start();
}

bool SettingsStore::flush() {
  d_->pool.waitForDone();
  if (!d_->loaded || (!d_->dirty && !d_->inFlight)) return true;
  // Whatever was in flight has finished; write the current map over it.
  ++d_->sequence;
  d_->inFlight = false;
  d_->coalesce.stop();
  d_->retry.stop();
  const auto result = saveBoth(filePath(), backupPath(), d_->snapshot());
  d_->dirty = !result.ok;
  if (result.ok) {
    ++d_->completedWrites;
  } else {
    d_->lastFailure = result;
    qCWarning(logCore).noquote() << "Could not write the settings file:" << result.error;
    d_->retry.start();
  }
  return result.ok;
}

void SettingsStore::commit() {
  if (flush()) return;
  const std::string text = ("Cannot write the settings file " + d_->lastFailure.error).toStdString();
  if (d_->lastFailure.outOfSpace) throw DiskFullError(text);
  throw FileWriteError(text);
}

bool SettingsStore::hasPendingWrites() const { return d_->dirty || d_->inFlight; }

int SettingsStore::completedWrites() const { return d_->completedWrites; }

SettingsStore& getStorageInstance() {
  const QString name = QStringLiteral("veltrix");
  auto& all = containers();
  // The folder is looked up only for the first request.
  if (auto it = all.find(name); it != all.end()) return *it->second;
  return SettingsStore::container(name, getAppStorageDirectory());
}

}  // namespace veltrix
