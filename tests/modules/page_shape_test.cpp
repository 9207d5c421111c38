// Pages keep the shape docs/page_shape.md gives them, checked on the source:
// a view takes its data from its controller (it calls neither the service
// locator nor the database), and a page controller holds no widgets (it
// includes no header that brings in a widget). Pages written before these
// rules were checked are listed below until they are moved; a listed page
// that keeps the rules fails too, so the list only shrinks.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace {

const QString kSourceDir = QStringLiteral(VELTRIX_SOURCE_DIR "/src");
const QString kModulesDir = kSourceDir + QStringLiteral("/modules");

// Views that still read the locator or the database themselves.
const QSet<QString> kViewsNotYetMoved = {
    QStringLiteral("builder/account_detail_view.cpp"), QStringLiteral("community/community_detail_view.cpp"),
    QStringLiteral("crawlers/crawler_view.cpp"),       QStringLiteral("division/division_view.cpp"),
    QStringLiteral("import/import_view.cpp"),          QStringLiteral("login/login_view.cpp"),
    QStringLiteral("lot_detail/lot_detail_view.cpp"),  QStringLiteral("lotgrid/lot_grid_view.cpp"),
    QStringLiteral("settings/settings_view.cpp"),
};

// Page controllers that still include a widget header.
const QSet<QString> kControllersNotYetMoved = {
    QStringLiteral("builder/account_detail_controller.cpp"),
    QStringLiteral("builder/account_detail_controller.h"),
    QStringLiteral("builder/accounts_controller.cpp"),
    QStringLiteral("builder/accounts_controller.h"),
    QStringLiteral("community/community_controller.cpp"),
    QStringLiteral("community/community_controller.h"),
    QStringLiteral("community/community_detail_controller.cpp"),
    QStringLiteral("community/delete_community_controller.cpp"),
    QStringLiteral("community/delete_community_controller.h"),
    QStringLiteral("crawlers/crawler_controller.cpp"),
    QStringLiteral("division/division_detail_controller.cpp"),
    QStringLiteral("import/import_controller.cpp"),
    QStringLiteral("lot_detail/lot_delete_controller.cpp"),
    QStringLiteral("lot_detail/lot_delete_controller.h"),
    QStringLiteral("lotgrid/lot_grid_controller.cpp"),
    QStringLiteral("market/market_controller.cpp"),
};

QString textOf(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The files under src/modules whose names end in one of `suffixes`, relative
// to that folder.
QStringList moduleFiles(const QStringList& suffixes) {
  QStringList files;
  QDirIterator it(kModulesDir, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    for (const QString& suffix : suffixes) {
      if (path.endsWith(suffix)) files << QDir(kModulesDir).relativeFilePath(path);
    }
  }
  files.sort();
  return files;
}

// What the view calls of the locator or the database, or nothing.
std::optional<QString> dataReach(const QString& text) {
  static const QRegularExpression reach(QStringLiteral(R"(\b(locator|appDb|getStorageInstance)\s*\(\s*\))"));
  const auto match = reach.match(text);
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(0);
}

QStringList includesOf(const QString& text) {
  static const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^>"]+)[>"])"),
                                          QRegularExpression::MultilineOption);
  QStringList names;
  for (auto it = include.globalMatch(text); it.hasNext();) names << it.next().captured(1);
  return names;
}

// Whether an include brings in a widget: a header of Qt Widgets, or a header
// of the widgets or modules layers that includes one (at any depth). The
// lower layers' headers are kept from widgets by the layering itself.
class WidgetHeaders {
 public:
  WidgetHeaders() {
    for (const QString& dir : QStringLiteral(VELTRIX_QT_INCLUDE_DIRS).split(QLatin1Char('|'))) {
      if (dir.endsWith(QStringLiteral("/QtWidgets"))) qtWidgets_ = dir;
    }
  }
  bool found() const { return !qtWidgets_.isEmpty(); }

  bool bringsWidgets(const QString& name) {
    if (!name.contains(QLatin1Char('/'))) return QFileInfo::exists(qtWidgets_ + QLatin1Char('/') + name);
    if (!name.startsWith(QStringLiteral("widgets/")) && !name.startsWith(QStringLiteral("modules/"))) return false;
    if (const auto known = known_.find(name); known != known_.end()) return known->second;
    known_[name] = false;  // a cycle adds nothing
    const QString path = kSourceDir + QLatin1Char('/') + name;
    bool widgets = false;
    for (const QString& include : includesOf(textOf(path))) widgets = widgets || bringsWidgets(include);
    known_[name] = widgets;
    return widgets;
  }

  // The first include of `text` that brings in a widget, or nothing.
  std::optional<QString> firstIn(const QString& text) {
    for (const QString& include : includesOf(text)) {
      if (bringsWidgets(include)) return include;
    }
    return std::nullopt;
  }

 private:
  QString qtWidgets_;
  std::map<QString, bool> known_;
};

// Checks each file, and that the files still listed as not moved break the rule.
template <class Fault>
void checkFiles(const QStringList& files, const QSet<QString>& notYetMoved, Fault&& faultOf, const char* rule) {
  ASSERT_FALSE(files.isEmpty()) << "no files found under " << kModulesDir.toStdString();
  for (const QString& file : files) {
    const auto fault = faultOf(textOf(kModulesDir + QLatin1Char('/') + file));
    if (notYetMoved.contains(file)) {
      EXPECT_TRUE(fault.has_value()) << file.toStdString() << " now keeps the rule; take it off the list";
    } else {
      EXPECT_FALSE(fault.has_value()) << file.toStdString() << " " << rule << ": " << fault->toStdString();
    }
  }
  for (const QString& listed : notYetMoved) EXPECT_TRUE(files.contains(listed)) << listed.toStdString() << " is gone";
}

}  // namespace

TEST(PageShapeTest, ViewsTakeTheirDataFromTheirControllers) {
  checkFiles(moduleFiles({QStringLiteral("_view.cpp"), QStringLiteral("_view.h")}), kViewsNotYetMoved, dataReach,
             "reaches the locator or the database itself");
}

TEST(PageShapeTest, PageControllersHoldNoWidgets) {
  WidgetHeaders widgets;
  ASSERT_TRUE(widgets.found()) << "no QtWidgets folder among " << VELTRIX_QT_INCLUDE_DIRS;
  checkFiles(
      moduleFiles({QStringLiteral("_controller.cpp"), QStringLiteral("_controller.h")}), kControllersNotYetMoved,
      [&](const QString& text) { return widgets.firstIn(text); }, "includes a widget header");
}
