#pragma once
// The pages of the rail and the dialogs they open, as the whole-client
// tests visit them: how a user opens each dialog, what is read once it is
// open and how it closes; and the faults seen and not mended yet, kept in
// a file beside the test that reports them.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app_fixture.h"
#include "support/scripted_file_chooser.h"

class QSize;
class QWidget;

namespace veltrix::test {

// What opens over a page: its name in failures, how a user opens it, what
// to read once it is open (default: the newest dialog's panel, found when
// it opened) and how it closes (default: as a click outside a dialog).
struct DialogVisit {
  const char* name;
  std::function<void(QWidget* page)> open;
  std::function<QWidget*(QWidget* page)> shown = {};
  std::function<void(QWidget* shown)> close = {};
};

// A page: its name in failures, its path and argument, its dialogs, and
// what a user chooses on it first (a list page's row, so that its detail
// cards show).
struct PageVisit {
  const char* name;
  const char* path;
  QVariant argument;
  std::vector<DialogVisit> dialogs;
  std::function<void(QWidget* page)> choose = {};
};

// The newest dialog's panel, nullptr when none is open.
QWidget* newestDialog(QWidget* page);
// Closes every open dialog and waits until they are gone.
void dismissDialogs(QWidget* shown);
// Clicks the visible button named `name` (its text or accessible name), or
// else the first whose name starts with it.
std::function<void(QWidget*)> clickOn(const QString& name);
// A dialog opened by the button of that name.
DialogVisit dialogOf(const char* opener);
// Clicks the first row of the list named `name` (the list itself, or the
// card that holds it) once it shows rows.
std::function<void(QWidget*)> chooseFirstRow(const QString& name);
// Whether a spinner or an endless progress bar shows below the root.
bool busy(QWidget* root);

// Names a state for failures: the page's name, or the page's and the
// dialog's, with what else the test varies (the look, the size).
using StateName = std::function<QString(const QByteArray& name)>;
// Reads one state: the window with the page, or a dialog's panel.
using ReadState = std::function<QStringList(QWidget* shown, const QString& state, bool dialog)>;
// Goes to the page, makes its choice and reads the window, then opens, reads and closes each
// of its dialogs in turn; a dialog that does not open in time is a fault.
QStringList visitPage(const PageVisit& visit, QWidget* window, const std::function<QWidget*()>& page,
                      const StateName& stateName, const ReadState& read);

// A family of pages: its name in test names and its pages. Each family is
// a test of its own, so that they run side by side.
struct PageFamily {
  const char* name;
  std::vector<PageVisit> pages;
};
std::vector<PageFamily> pageFamilies();
// The family's name as a test's parameter.
std::string familyName(const ::testing::TestParamInfo<PageFamily>& info);

// The world a whole-client walk visits a family in: the sample's own, or
// the sample with the longest names its records can be given
// (longest_names.h) and the "Saved" notice of a report download left open
// over every page, as a user who went on after a download has it.
enum class WalkWorld { sample, longestNamesAndNotice };

struct WalkParam {
  PageFamily family;
  WalkWorld world;
};
// Every family in each world.
std::vector<WalkParam> walkParams();
// Every page, as a family of its own, in each world: a test each, so that
// the pages run side by side.
std::vector<WalkParam> pageWalkParams();
// As the test's name says it, not as bytes.
void PrintTo(const WalkParam& param, std::ostream* out);
std::string walkParamName(const ::testing::TestParamInfo<WalkParam>& info);

// The running client over its walk's world.
class WalkedClientTest : public SampleClientTest, public ::testing::WithParamInterface<WalkParam> {
 protected:
  void SetUp() override;
  void TearDown() override;
  void shapeSampleWorld() override;

  // What a state's name ends in: the world, when it is not the sample's own.
  QString worldSuffix() const;
  // A window held wider or higher than the screen it was given, or, on a
  // desktop screen, wider than the narrowest desktop window: no page, name
  // or notice may set the window's size.
  QStringList windowFaults(const QString& state, const QSize& screen) const;

 private:
  // Downloads a report from the dashboard, as its user does, and leaves the
  // notice of the saved file open.
  void leaveSavedNoticeOpen();

  std::shared_ptr<ScriptedSaveChooser> chooser_;
};

// A fault seen and not mended yet: the state (page, look, size) and the
// fault line each hold the given text.
struct KnownFault {
  QString state;
  QString fault;
  // Seen in some runs only ("at times: " before the fault): a run without it
  // does not count it as mended.
  bool atTimes = false;
};

// The faults not mended yet, from the file: one a line, "<state text> |
// <fault text>"; "#" starts a comment.
std::vector<KnownFault> knownFaults(const QString& path);

// Expects no fault but the known ones, and each known one of these pages
// still seen (a mended one leaves the list). A fault line starts with its
// state and ": ". When the run names its world's suffix, a known fault whose
// state ends in another world's suffix does not apply, and one whose state
// ends in none is these pages' own only in the sample world.
void expectOnlyKnown(const QStringList& faults, const std::vector<KnownFault>& known,
                     const std::vector<PageVisit>& pages, const std::optional<QString>& worldSuffix = {});

}  // namespace veltrix::test
