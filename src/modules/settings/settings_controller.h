#pragma once
// The settings page's state: the database and settings store its column
// editor works on, and the nested page shown, which the look switch (made on
// this very page) must keep while it rebuilds the page.

#include <QString>

#include "core/observable.h"

namespace veltrix {

namespace db {
class AppDb;
}
class SettingsStore;

class SettingsController {
 public:
  // The nested pages: the menu and the user's lot-grid columns.
  static inline const QString kMenuRoute = QStringLiteral("/");
  static inline const QString kColumnsRoute = QStringLiteral("/column-config");

  // The registered database and the program's settings store.
  SettingsController();
  SettingsController(db::AppDb& db, SettingsStore& store);

  db::AppDb& db;
  SettingsStore& store;
  // The columns open first.
  Observable<QString> route{kColumnsRoute};

  // Whether the signed-in user is external (who may delete the account).
  static bool userIsExternal();
  static void signOut();
  // The light-mode flag to show and watch; setting it switches the look.
  static Observable<bool>* lightMode();
  static void setLightMode(bool light);
};

}  // namespace veltrix
