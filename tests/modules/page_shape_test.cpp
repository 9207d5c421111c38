// Pages keep the shape docs/page_shape.md gives them, checked on the source:
// a view, and every other file of a page folder that brings in a widget
// (its dialogs, sections and parts), takes its data from its controller (it
// calls neither the service locator, a services' `fromLocator()`, the
// database nor the API) and a view is handed its controller rather than
// making it, a page controller holds no widgets (it includes no header that
// brings in a widget and names no class of Qt Widgets, which the precompiled
// header would bring), and the page folders use each other without a circle
// (what two folders share is in common/). The page factories (`*_pages.*`)
// are where the parts are put together from the locator's services. And nothing in
// the program waits in an event loop of its own: a page torn down under it
// would be returned into once it ends.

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

// The code of a source: its comments and the text of its strings left out.
QString codeOf(const QString& text) {
  static const QRegularExpression notCode(QStringLiteral(R"re(//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*")re"),
                                          QRegularExpression::DotMatchesEverythingOption);
  return QString(text).replace(notCode, QStringLiteral(" "));
}

// What the file calls of the locator, the database or the API (the
// program's API object, or one of its parts by its getter, or a page's
// services taken from the locator), or nothing.
std::optional<QString> dataReach(const QString& text) {
  static const QRegularExpression reach(
      QStringLiteral(R"(\b(locator|appDb|appApi|getStorageInstance|get[A-Z]\w*Api)\s*\(\s*\)|\b\w+::fromLocator\b)"));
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

  // The first class of Qt Widgets that `text`'s code names, or nothing: the
  // precompiled header of a layer with widgets brings them all without an
  // include.
  std::optional<QString> firstClassIn(const QString& text) {
    if (classes_.isEmpty()) {
      for (const QString& name : QDir(qtWidgets_).entryList({QStringLiteral("Q*")}, QDir::Files)) {
        if (!name.contains(QLatin1Char('.')) && !name.startsWith(QStringLiteral("QtWidgets"))) classes_ << name;
      }
    }
    static const QRegularExpression qtName(QStringLiteral(R"(\bQ[A-Z]\w*\b)"));
    for (auto it = qtName.globalMatch(codeOf(text)); it.hasNext();) {
      const QString name = it.next().captured(0);
      if (classes_.contains(name)) return name;
    }
    return std::nullopt;
  }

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
  QSet<QString> classes_;
  std::map<QString, bool> known_;
};

// The files of page folders that bring in a widget, the page factories
// (`*_pages.*`, where the parts are put together) aside.
QStringList widgetFilesOfPageFolders(WidgetHeaders& widgets) {
  static const QRegularExpression pageFactory(QStringLiteral(R"(_pages\.(h|cpp)$)"));
  QStringList files = moduleFiles({QStringLiteral(".h"), QStringLiteral(".cpp")});
  files.removeIf([&](const QString& file) {
    return pageFactory.match(file).hasMatch() || !widgets.firstIn(textOf(kModulesDir + QLatin1Char('/') + file));
  });
  return files;
}

// Checks each file against the rule.
template <class Fault>
void checkFiles(const QStringList& files, Fault&& faultOf, const char* rule) {
  ASSERT_FALSE(files.isEmpty()) << "no files found under " << kModulesDir.toStdString();
  for (const QString& file : files) {
    const auto fault = faultOf(textOf(kModulesDir + QLatin1Char('/') + file));
    EXPECT_FALSE(fault.has_value()) << file.toStdString() << " " << rule << ": " << fault->toStdString();
  }
}

// The folder of a file under src/modules ("" for the files at its top).
QString folderOf(const QString& relative) {
  const auto slash = relative.indexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : relative.left(slash);
}

// Which page folders each one includes from (itself left out), with one
// include that shows it.
using FolderUses = std::map<QString, std::map<QString, QString>>;

FolderUses folderUses() {
  static const QString prefix = QStringLiteral("modules/");
  FolderUses uses;
  for (const QString& file : moduleFiles({QStringLiteral(".h"), QStringLiteral(".cpp")})) {
    for (const QString& include : includesOf(textOf(kModulesDir + QLatin1Char('/') + file))) {
      if (!include.startsWith(prefix)) continue;
      const QString from = folderOf(file);
      const QString to = folderOf(include.mid(prefix.size()));
      if (from != to) uses[from].emplace(to, file + QStringLiteral(" includes ") + include);
    }
  }
  return uses;
}

// A path of folders from `from` back to `to` through `uses`, or nothing.
std::optional<QStringList> pathBetween(const FolderUses& uses, const QString& from, const QString& to,
                                       QSet<QString>& seen) {
  if (from == to) return QStringList{to};
  if (seen.contains(from)) return std::nullopt;
  seen.insert(from);
  const auto found = uses.find(from);
  if (found == uses.end()) return std::nullopt;
  for (const auto& [next, example] : found->second) {
    if (auto rest = pathBetween(uses, next, to, seen)) return QStringList{from} + *rest;
  }
  return std::nullopt;
}

// A call that runs an event loop of its own inside the caller, with why.
struct NestedLoop {
  QRegularExpression pattern;
  const char* what;
};

// The lines of every source under src/ that wait in a nested event loop,
// as "file:line: text"; comments are not read.
QStringList nestedLoops() {
  // The layers that show widgets, where any exec() is a dialog's, a menu's or a drag's.
  static const QRegularExpression widgetLayer(QStringLiteral(R"(^(widgets|navigation|modules|app)/)"));
  static const std::vector<NestedLoop> everywhere = {
      {QRegularExpression(QStringLiteral(R"(\bQEventLoop\b)")), "an event loop of its own"},
      {QRegularExpression(QStringLiteral(R"(\bexec\s*\(\s*\))")), "exec()"},
      {QRegularExpression(QStringLiteral(R"(\bprocessEvents\s*\()")), "events handled inside a call"},
      {QRegularExpression(QStringLiteral(R"(\bQ(FileDialog|MessageBox|InputDialog|ColorDialog|FontDialog)\s*::\s*)"
                                         R"((get\w*|warning|information|critical|question|about\w*)\s*\()")),
       "a static dialog call"},
  };
  static const NestedLoop anyExec{QRegularExpression(QStringLiteral(R"(\bexec\s*\()")), "exec() of a widget"};
  // The application's own loop.
  const QString allowedFile = QStringLiteral("app/startup.cpp");
  const QString allowedText = QStringLiteral("app.exec()");

  QStringList found;
  QDirIterator it(kSourceDir, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString file = QDir(kSourceDir).relativeFilePath(path);
    const QStringList lines = textOf(path).split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
      const QString code = lines[i].section(QStringLiteral("//"), 0, 0);
      std::vector<const NestedLoop*> rules;
      for (const NestedLoop& rule : everywhere) rules.push_back(&rule);
      if (widgetLayer.match(file).hasMatch()) rules.push_back(&anyExec);
      for (const NestedLoop* rule : rules) {
        if (!rule->pattern.match(code).hasMatch()) continue;
        if (file == allowedFile && code.contains(allowedText)) continue;
        found
            << QStringLiteral("src/%1:%2: %3: %4").arg(file).arg(i + 1).arg(QLatin1String(rule->what), code.trimmed());
        break;
      }
    }
  }
  return found;
}

}  // namespace

TEST(PageShapeTest, ViewsTakeTheirDataFromTheirControllers) {
  checkFiles(moduleFiles({QStringLiteral("_view.cpp"), QStringLiteral("_view.h")}), dataReach,
             "reaches the locator or the database itself");
}

TEST(PageShapeTest, WidgetsOfPageFoldersTakeTheirDataFromTheirControllers) {
  WidgetHeaders widgets;
  ASSERT_TRUE(widgets.found()) << "no QtWidgets folder among " << VELTRIX_QT_INCLUDE_DIRS;
  checkFiles(widgetFilesOfPageFolders(widgets), dataReach,
             "brings in a widget and reaches the locator, the database or the API itself");
}

// A widget that is handed the database (a constructor or a call taking the
// `AppDb`) reads it past its controller as surely as one that asks the
// locator for it.
TEST(PageShapeTest, NoWidgetOfAPageFolderIsHandedTheDatabase) {
  WidgetHeaders widgets;
  ASSERT_TRUE(widgets.found()) << "no QtWidgets folder among " << VELTRIX_QT_INCLUDE_DIRS;
  static const QRegularExpression database(QStringLiteral(R"(\b(db::)?AppDb\b[^;{]*)"));
  checkFiles(
      widgetFilesOfPageFolders(widgets),
      [](const QString& text) -> std::optional<QString> {
        const auto match = database.match(text);
        if (!match.hasMatch()) return std::nullopt;
        return match.captured(0).left(80);
      },
      "brings in a widget and is handed the database");
}

TEST(PageShapeTest, PageControllersHoldNoWidgets) {
  WidgetHeaders widgets;
  ASSERT_TRUE(widgets.found()) << "no QtWidgets folder among " << VELTRIX_QT_INCLUDE_DIRS;
  checkFiles(
      moduleFiles({QStringLiteral("_controller.cpp"), QStringLiteral("_controller.h")}),
      [&](const QString& text) { return widgets.firstIn(text); }, "includes a widget header");
  checkFiles(
      moduleFiles({QStringLiteral("_controller.cpp"), QStringLiteral("_controller.h")}),
      [&](const QString& text) { return widgets.firstClassIn(text); }, "uses a class of Qt Widgets");
}

// A view is handed its controller, made by its route over the services the
// page factory takes from the locator: a view that makes its own reaches
// the locator through the controller's constructor.
TEST(PageShapeTest, ViewsAreHandedTheirControllers) {
  static const QRegularExpression declared(QStringLiteral(R"(\b(?:class|struct)\s+(\w+Controller)\b\s*[:{])"));
  const QStringList views = moduleFiles({QStringLiteral("_view.cpp"), QStringLiteral("_view.h")});
  ASSERT_FALSE(views.isEmpty());
  for (const QString& view : views) {
    const QString controllerHeader =
        view.left(view.lastIndexOf(QStringLiteral("_view."))) + QStringLiteral("_controller.h");
    const QString code = codeOf(textOf(kModulesDir + QLatin1Char('/') + view));
    for (auto it = declared.globalMatch(textOf(kModulesDir + QLatin1Char('/') + controllerHeader)); it.hasNext();) {
      const QString controller = it.next().captured(1);
      const QRegularExpression made(
          QStringLiteral(R"(\b(make_shared|make_unique)\s*<\s*%1\s*>|\bnew\s+%1\b)").arg(controller));
      const auto match = made.match(code);
      EXPECT_FALSE(match.hasMatch()) << view.toStdString() << " makes its controller itself ("
                                     << match.captured(0).toStdString() << "): take it in the constructor and "
                                     << "let the route make it (pageWith)";
    }
  }
}

TEST(PageShapeTest, PageFoldersUseEachOtherWithoutACircle) {
  const FolderUses uses = folderUses();
  ASSERT_FALSE(uses.empty());
  for (const auto& [folder, used] : uses) {
    for (const auto& [next, example] : used) {
      QSet<QString> seen;
      const auto back = pathBetween(uses, next, folder, seen);
      EXPECT_FALSE(back.has_value()) << "modules/" << folder.toStdString() << " uses " << next.toStdString() << " ("
                                     << example.toStdString() << ") and is used back through "
                                     << (back ? back->join(QStringLiteral(" -> ")).toStdString() : std::string());
    }
  }
}

// No page, widget or controller waits in an event loop of its own (a
// dialog's or a menu's exec(), a static file dialog or message box, a
// local QEventLoop): the session's end may destroy the page meanwhile, and
// the call would return into it. Dialogs open with open() and answer
// through a signal.
TEST(PageShapeTest, NothingWaitsInANestedEventLoop) {
  const QStringList found = nestedLoops();
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
