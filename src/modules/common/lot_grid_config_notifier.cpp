/*
 * Loads a column configuration asynchronously and applies edits to it, with the key choosing
 * between the user's merged configuration and a division's. The column edits copy the list, change
 * the copy and go through apply(), which replaces the configuration, emits changed(), and then
 * tells the division's page or writes to the settings store. reset() and setConfig() bypass
 * apply(), so they neither write a configuration to the store nor call `onDivisionChanged`.
 */
#include "modules/common/lot_grid_config_notifier.h"

#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "core/settings_store.h"
#include "database/app_db.h"
#include "helpers/storage_extensions.h"

namespace veltrix {

LotGridConfigNotifier::LotGridConfigNotifier(std::int64_t key, db::AppDb& db, SettingsStore& store, QObject* parent)
    : QObject(parent), key_(key), db_(db), store_(store) {
  spawn(load());
}

QCoro::Task<> LotGridConfigNotifier::load() {
  // This copy of the shared flag lives in the coroutine's frame, so it can still be read if the
  // notifier is destroyed during the wait. Members may be touched after the wait only once it has
  // been checked.
  const auto alive = alive_;
  try {
    auto reading = isUserMode() ? getMergedUserLotGridConfig(db_, store_) : getMergedDivisionLotGridConfig(db_, key_);
    LotGridConfig config = co_await std::move(reading);
    if (!*alive) co_return;
    config_ = std::move(config);
    error_.reset();
  } catch (const std::exception& e) {
    if (!*alive) co_return;
    logFailure(logPages, "Column configuration unreadable", std::current_exception());
    error_ = QString::fromUtf8(e.what());
  }
  // Reached after success and failure alike. A failed read leaves `config_` as it was, and while
  // that is empty the column edits return without doing anything.
  loading_ = false;
  Q_EMIT changed();
}

QCoro::Task<> LotGridConfigNotifier::loadDivisionsMerge() {
  const auto alive = alive_;
  try {
    auto reading = getMergedUserDivisionLotGridConfig(db_);
    LotGridConfig config = co_await std::move(reading);
    if (!*alive) co_return;
    config_ = std::move(config);
    // The stored configuration goes only once the merged one has been read, so a failed read
    // leaves both the stored and the shown columns as they were.
    StorageExtensions::removeLotGridConfig(store_);
    Q_EMIT changed();
  } catch (const std::exception&) {
    if (*alive) logFailure(logPages, "Column configuration of the divisions unreadable", std::current_exception());
  }
}

void LotGridConfigNotifier::apply(GridColumns columns) {
  config_ = configOf(std::move(columns));
  Q_EMIT changed();
  // Runs after `config_` is replaced, so the callback already finds the new columns.
  if (isDivisionMode() && onDivisionChanged) onDivisionChanged();
  saveUserConfig();
}

void LotGridConfigNotifier::reorder(int from, int to) {
  if (!config_) return;
  apply(reorderColumns(config_->columns().items(), from, to));
}

void LotGridConfigNotifier::setVisible(const QString& key, bool visible) {
  if (!config_) return;
  GridColumns columns = config_->columns().items();
  for (auto& c : columns) {
    if (c.key() != key) continue;
    c = c.rebuild([visible](LotGridColumnConfigBuilder& b) { b.isVisible(visible); });
    break;
  }
  // Also reached when no column has the key: the list is then unchanged, but changed() is still
  // emitted and the configuration stored or reported.
  apply(std::move(columns));
}

void LotGridConfigNotifier::setEnabled(const QString& key, bool enabled) {
  if (!config_) return;
  GridColumns columns = config_->columns().items();
  for (auto& c : columns) {
    if (c.key() != key) continue;
    // Visibility follows the enabled state: disabling a visible column hides it too, and enabling
    // it again shows it, even if it was hidden before.
    c = c.rebuild([enabled](LotGridColumnConfigBuilder& b) { b.isEnabled(enabled).isVisible(enabled); });
    break;
  }
  apply(std::move(columns));
}

void LotGridConfigNotifier::reset() {
  if (isUserMode()) {
    spawn(loadDivisionsMerge());
    return;
  }
  config_ = defaultLotGridConfig();
  Q_EMIT changed();
}

void LotGridConfigNotifier::setConfig(const LotGridConfig& config) {
  config_ = config;
  Q_EMIT changed();
}

void LotGridConfigNotifier::saveUserConfig() {
  if (!isUserMode() || !config_) return;
  try {
    StorageExtensions::writeLotGridConfig(store_, *config_);
  } catch (const std::exception&) {
    logFailure(logPages, "Column configuration not stored", std::current_exception());
  }
}

}  // namespace veltrix
