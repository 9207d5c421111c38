#pragma once
// The settings page's state: the user's column configuration its column
// editor works on, the nested page shown, which the look switch (made on
// this very page) must keep while it rebuilds the page, and the user's
// session and look the menu shows and changes.

#include <QString>

class QObject;

#include "core/observable.h"

namespace veltrix {

namespace db {
class AppDb;
}
class AuthService;
class LocalState;
class LotGridConfigNotifier;
class SettingsStore;

// The services the settings page works with.
struct SettingsServices {
  db::AppDb& db;
  SettingsStore& store;
  AuthService& auth;
  LocalState& state;
  // The registered ones (the program's settings store).
  static SettingsServices fromLocator();
};

class SettingsController {
 public:
  // The nested pages: the menu and the user's lot-grid columns.
  static inline const QString kMenuRoute = QStringLiteral("/");
  static inline const QString kColumnsRoute = QStringLiteral("/column-config");

  // The route's: the registered services.
  SettingsController();
  explicit SettingsController(SettingsServices services);

  // The user's own lot-grid columns to edit, every change stored at once;
  // the object goes with `parent`.
  LotGridConfigNotifier* editUserColumnConfig(QObject* parent) const;
  // The columns open first.
  Observable<QString> route{kColumnsRoute};

  // Whether the signed-in user is external (who may delete the account).
  bool userIsExternal() const;
  void signOut() const;
  // The light-mode flag to show and watch; setting it switches the look.
  Observable<bool>& lightMode() const;
  void setLightMode(bool light) const;

 private:
  db::AppDb& db_;
  SettingsStore& store_;
  AuthService& auth_;
  LocalState& state_;
};

}  // namespace veltrix
