#pragma once
// The lot grid's column configuration being edited, for the signed-in user
// (key -1, every change stored at once under "lotGridConfig") or for one
// division (the division page stores it). No widgets: the table that edits
// it is column_config_editor.h.

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "modules/common/column_provider.h"

namespace veltrix {

namespace db {
class AppDb;
}
class SettingsStore;

class LotGridConfigNotifier : public QObject {
  Q_OBJECT
 public:
  static constexpr std::int64_t kUserKey = -1;
  // Loads the configuration of `key` at once (asynchronously).
  LotGridConfigNotifier(std::int64_t key, db::AppDb& db, SettingsStore& store, QObject* parent = nullptr);

  bool isUserMode() const { return key_ == kUserKey; }
  bool isDivisionMode() const { return !isUserMode(); }
  bool isLoading() const { return loading_; }
  const std::optional<QString>& error() const { return error_; }
  const std::optional<LotGridConfig>& config() const { return config_; }

  void reorder(int from, int to);
  void setVisible(const QString& key, bool visible);
  void setEnabled(const QString& key, bool enabled);
  void reset();
  void setConfig(const LotGridConfig& config);
  // Called after each change of a division's configuration (the division page marks itself changed).
  std::function<void()> onDivisionChanged;

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<> load();
  QCoro::Task<> loadDivisionsMerge();
  void apply(GridColumns columns);
  void saveUserConfig();

  std::int64_t key_;
  db::AppDb& db_;
  SettingsStore& store_;
  bool loading_ = true;
  std::optional<QString> error_;
  std::optional<LotGridConfig> config_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

 public:
  ~LotGridConfigNotifier() override { *alive_ = false; }
};

}  // namespace veltrix
