// The built client ends when the window system closes its window (the
// title bar's ×, a window manager's Alt+F4: WM_DELETE_WINDOW), whatever it
// is doing: idle, signed out or in, a sync held by a slow service, a sync
// refused (the session ends and its pages go), the service gone, just
// after a grid cell was clicked or while its edit is sent, a drop-down's
// list open, amid a sign-out, while photos just chosen are staged, while
// the pages of PDFs dropped from a file manager are rendered, while the
// thumbnails of the notes' photos are downloaded. Each
// run is a client process of its own, on an X display of its own, signed
// in by typing as a user does; it must end with exit code 0, never abort.
// 133 runs in all, a few at once (a quarter of them in the sanitizers'
// build).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "fake_service/fake_service.h"
#include "fake_service/sample_data.h"
#include "support/photo_samples.h"
#include "support/test_support.h"
#include "test_display.h"

namespace veltrix {
namespace {

// What the client is doing when the close comes.
enum class Moment {
  signedOut,
  signedIn,
  syncHeld,
  unauthorized,
  serviceGone,
  cellClicked,
  editSent,
  listOpen,
  signingOut,
  staging,
  pdfsRendered,
  thumbnailsHeld
};

struct CloseCase {
  const char* name;
  Moment moment;
  int runs;
};

std::ostream& operator<<(std::ostream& out, const CloseCase& c) { return out << c.name; }

const CloseCase kCases[] = {
    {"IdleSignedOut", Moment::signedOut, 12},  // one more: 133 runs in all
    {"IdleSignedIn", Moment::signedIn, 11},
    {"SyncHeldByASlowService", Moment::syncHeld, 11},
    {"SessionRefusedAndPagesTornDown", Moment::unauthorized, 11},
    {"ServiceGone", Moment::serviceGone, 11},
    {"JustAfterAGridCellWasClicked", Moment::cellClicked, 11},
    {"WhileAGridEditIsSent", Moment::editSent, 11},
    {"DropDownListOpen", Moment::listOpen, 11},
    {"WhileSigningOut", Moment::signingOut, 11},
    {"WhilePhotosAreStaged", Moment::staging, 11},
    {"WhileDroppedPdfsAreRendered", Moment::pdfsRendered, 11},
    {"WhileThumbnailsAreDownloaded", Moment::thumbnailsHeld, 11},
};

// A client built with the sanitizers starts and syncs several times
// slower: that build runs a part of each case's runs.
constexpr int kRunsDividedBy = test::kSanitizedBuild ? 4 : 1;

// Clients run side by side, each on its own display with its own stand-in.
constexpr int kSeats = 4;

// Where the lot grid of the sample world, in the window of 1280x800 at the
// screen's corner, shows what the runs click: a stage cell (its status
// editor opens), the first lot's HVAC box (an edit), the grid's user
// drop-down, and the account menu with its "Sign out".
constexpr QPoint kInsideTheWindow{640, 400};
constexpr QPoint kStageCell{595, 330};
constexpr QPoint kHvacBox{1175, 247};
constexpr QPoint kUserFilter{783, 87};
constexpr QPoint kAccountMenu{1253, 29};
constexpr QPoint kSignOutEntry{1034, 202};
// The notes icon of the grid's first lot opens its notes drawer; its
// categories cover the grid's light "Hide Completed", and the category
// page shows its light "Add photos" button where the categories are dark.
constexpr QPoint kFirstLotsNotes{495, 247};
constexpr QPoint kHideCompleted{1000, 80};
constexpr QPoint kAddPhotos{703, 780};
constexpr int kLightness = 100;
// As many photos as a note takes: their staging is still under way when
// the close comes right after the chooser.
constexpr int kPhotosChosen = 20;
constexpr QSize kPhotoSize{4000, 3000};
// A staged photo is its picture and its thumbnail.
constexpr int kFilesAPhoto = 2;
// PDFs of as many pages as a note takes, dropped on the category page; each
// page is rendered into a picture of its own.
constexpr int kPdfsDropped = 4;
constexpr int kPagesAPdf = 5;
constexpr QSizeF kPdfPage{595, 842};  // A4, in points
constexpr QPoint kOnTheCategoryPage{840, 400};
// The account menu, open, covers the grid's light "Hide Completed" here.
constexpr QPoint kUnderTheAccountMenu{1200, 95};
constexpr int kMenuDarkness = 50;
// Looks at a step's condition between two clicks of a step that clicks
// again when the first found the page still drawing.
constexpr int kLooksBetweenClicks = 400;
// A drag the client has not answered after this many looks is made again.
constexpr int kLooksBeforeANewDrag = 10 * kLooksBetweenClicks;

// What the client logs once its sign-in form takes typed input.
constexpr char kFormTakesInput[] = "The sign-in form takes input";
constexpr char kSignInRefused[] = "Login failed";

const QString kSignIn = QStringLiteral("/login");
const QString kSyncFetch = QStringLiteral("/sync/fetch");
const QString kLotUpdate = QStringLiteral("/jobsite/update");
// The client tells the service a session it ends is over.
const QString kSessionEnd = QStringLiteral("/bye");
// Once synced, the client fetches the thumbnails of the notes' photos.
const QString kThumbnails = QStringLiteral("/jobsite/note/thumbnails");

// A call the service holds unanswered (or refuses) while the close comes.
struct HeldCall {
  QByteArray method;
  QString route;
  test::FakeResponse answer;
};
std::optional<HeldCall> heldCallOf(Moment moment) {
  switch (moment) {
    case Moment::syncHeld:
      return HeldCall{"GET", kSyncFetch, test::FakeResponse::empty().never()};
    case Moment::unauthorized:
      return HeldCall{"GET", kSyncFetch, test::FakeResponse::empty(401)};
    case Moment::thumbnailsHeld:
      return HeldCall{"GET", kThumbnails, test::FakeResponse::empty().never()};
    case Moment::editSent:
      return HeldCall{"POST", kLotUpdate, test::FakeResponse::empty().never()};
    case Moment::signingOut:
      return HeldCall{"POST", kSessionEnd, test::FakeResponse::empty().never()};
    default:
      return std::nullopt;
  }
}

// The files a run gives the client. The file chooser opens in the pictures
// folder that the user-dirs.dirs in the client's configuration folder names.
struct UserFiles {
  QString configHome;
  QString typed;  // the photos' names, each quoted, as the chooser's field takes several
  QStringList dropped;
};

// One client's place: a display and a stand-in of its own.
struct Seat {
  test::TestDisplay display;
  std::unique_ptr<test::FakeService> service;

  bool open() {
    if (!display.start()) return false;
    return serve();
  }
  bool serve() {
    service = std::make_unique<test::FakeService>();
    sample::serveSample(*service);
    return service->start();
  }
  int count(const QString& route) const { return service ? int(service->requestsTo(route).size()) : 0; }
};

// One run of the client, from its start to its end, a step at a time.
class ClientRun {
 public:
  ClientRun(Seat& seat, Moment moment, const QString& folder, const UserFiles& files = {})
      : seat_(seat), moment_(moment), held_(heldCallOf(moment)), folder_(folder), files_(files) {}

  void start() {
    QDir().mkpath(folder_ + QStringLiteral("/data"));
    QDir().mkpath(folder_ + QStringLiteral("/tmp"));
    if (held_) {
      seat_.service->once(held_->method, held_->route, held_->answer);
      heldCallsBefore_ = seat_.count(held_->route);
    }
    fetches_ = seat_.count(kSyncFetch);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), seat_.display.name());
    environment.insert(QStringLiteral("VELTRIX_DATA_DIR"), folder_ + QStringLiteral("/data"));
    environment.insert(QStringLiteral("VELTRIX_API_URL"), seat_.service->baseUrl());
    environment.insert(QStringLiteral("TMPDIR"), folder_ + QStringLiteral("/tmp"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("veltrix.*.info=true"));
    if (!files_.configHome.isEmpty()) environment.insert(QStringLiteral("XDG_CONFIG_HOME"), files_.configHome);
    // No keyring: every run starts signed out and keeps the session it
    // signs into in memory, whatever other runs (or tests) keep there.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    client_.setProcessEnvironment(environment);
    client_.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&client_, &QProcess::readyRead, &client_, [this] { output_ += client_.readAll(); });
    client_.start(QStringLiteral(VELTRIX_CLIENT), {});
  }

  // Takes the next step when its moment has come; true once the client has ended.
  bool advance() {
    if (client_.state() == QProcess::NotRunning) return true;
    // A refused sign-in ends the run: nothing it waits for comes then.
    if (output_.contains(kSignInRefused)) return true;
    switch (step_) {
      case Step::showing:
        // The display has no window manager: the test gives the shown
        // window the keyboard as one would, and types only once the form
        // says it takes input and the keyboard's input goes to the window.
        // Keys typed earlier are lost, or land in a page still being built.
        if (mainWindow_ == 0) {
          mainWindow_ = seat_.display.giveKeyboardTo(client_.processId());
          break;
        }
        if (!output_.contains(kFormTakesInput)) break;
        seat_.display.point(kInsideTheWindow);
        if (!seat_.display.keyboardGoesTo(client_.processId())) break;
        if (moment_ == Moment::signedOut) {
          close();
        } else {
          seat_.display.type(QStringLiteral("demo\tdemo\n"));
          step_ = Step::signingIn;
        }
        break;
      case Step::signingIn:
        // The call is asked for: held, or refused, which ends the session
        // and takes its pages down as the close comes.
        if (closesOnTheHeldCall()) {
          if (heldCallAsked()) close();
        } else if (syncStored()) {
          synced();
        }
        break;
      case Step::acting:
        act();
        break;
      case Step::ending:
        break;
    }
    return false;
  }

  QString describe() const {
    QStringList signIns;
    if (seat_.service) {
      for (const auto& request : seat_.service->requestsTo(kSignIn)) signIns << QString::fromUtf8(request.body);
    }
    // The client's output last and whole: it may hold a "%1" of its own.
    return QStringLiteral(
               "exit status %1, code %2, closes sent %3 at step %4 (syncs %5, stored %6, sign-ins at the seat %7; "
               "drawer over %8, \"Add photos\" shown %9, drags started %10, the last at %11); its output:\n")
               .arg(client_.state() != QProcess::NotRunning        ? QStringLiteral("still running")
                    : client_.exitStatus() == QProcess::NormalExit ? QStringLiteral("normal")
                                                                   : QStringLiteral("crash"))
               .arg(client_.exitCode())
               .arg(closes_)
               .arg(int(step_))
               .arg(seat_.count(kSyncFetch) - fetches_)
               .arg(syncStored())
               .arg(signIns.join(QStringLiteral(", ")))
               .arg(drawerOver())
               .arg(addPhotosShown())
               .arg(drags_)
               .arg(int(lastDrag_)) +
           QString::fromLocal8Bit(output_);
  }
  bool endedWell() const {
    return closes_ > 0 && client_.state() == QProcess::NotRunning && client_.exitStatus() == QProcess::NormalExit &&
           client_.exitCode() == 0;
  }
  // Whether the close came while the moment's files were being made: fewer
  // were staged than it makes in all (a half-made one is gone).
  bool endedAmidStaging() const {
    switch (moment_) {
      case Moment::staging:
        return staged({QStringLiteral("*.jpg"), QStringLiteral("*.webp")}) < kPhotosChosen * kFilesAPhoto;
      case Moment::pdfsRendered:
        return staged({QStringLiteral("*.png")}) < kPdfsDropped * kPagesAPdf;
      default:
        return false;
    }
  }
  // The client found the PDFs it was given unreadable.
  bool pdfsUnread() const {
    return output_.contains("cannot open the PDF") || output_.contains("PDF files cannot be read");
  }
  void stop() {
    if (client_.state() == QProcess::NotRunning) return;
    client_.kill();
    client_.waitForFinished(test::kWaitLimitMs);
  }

 private:
  enum class Step { showing, signingIn, acting, ending };

  int staged(const QStringList& patterns) const {
    return int(QDir(folder_ + QStringLiteral("/data/.staging")).entryList(patterns, QDir::Files).size());
  }

  // The client keeps the time of the last sync it stored in its settings.
  bool syncStored() const {
    QFile settings(folder_ + QStringLiteral("/data/veltrix.gs"));
    return settings.open(QIODevice::ReadOnly) && settings.readAll().contains("lastSyncServerTime");
  }

  // The first sync is stored: the page shows it.
  void synced() {
    switch (moment_) {
      case Moment::signedIn:
        close();
        break;
      case Moment::serviceGone:
        seat_.service.reset();
        close();
        break;
      case Moment::cellClicked:
        seat_.display.click(kStageCell);
        close();
        break;
      default:
        step_ = Step::acting;
        act();
    }
  }

  // Clicks what opens the moment, again while the page is still drawing,
  // and closes once it has come.
  void act() {
    if (moment_ == Moment::staging) {
      stagePhotos();
      return;
    }
    if (moment_ == Moment::pdfsRendered) {
      dropPdfs();
      return;
    }
    if (come()) {
      close();
      return;
    }
    // The account menu, once open, is clicked in at once, and once.
    if (moment_ == Moment::signingOut && accountMenuOpen()) {
      if (!std::exchange(clickedInMenu_, true)) seat_.display.click(kSignOutEntry);
      return;
    }
    clickedInMenu_ = false;
    if (looks_++ % kLooksBetweenClicks == 0) seat_.display.click(firstClick());
  }
  // Opens the first lot's notes, its general category, and the file
  // chooser of "Add photos", picks the photos, and closes as the chooser
  // goes and their staging starts. A step still drawing is asked again.
  void stagePhotos() {
    const std::vector<std::uint32_t> windows = seat_.display.windowsOf(client_.processId());
    std::uint32_t chooser = 0;
    for (const std::uint32_t window : windows) {
      if (window != mainWindow_) chooser = window;
    }
    if (photosChosen_) {
      if (!chooser) close();
      return;
    }
    if (chooser) {
      // No window manager gives the new window the keyboard: the test does.
      if (seat_.display.windowWithKeyboard() != chooser) {
        seat_.display.giveKeyboard(chooser);
        return;
      }
      seat_.display.type(files_.typed + u'\n');
      photosChosen_ = true;
      return;
    }
    if (categoryOpen()) seat_.display.click(kAddPhotos);
  }
  // Drags the PDFs from a file manager onto the first lot's general
  // category, and closes once they are dropped and their pages are being
  // rendered. A drag the page did not take is made again.
  void dropPdfs() {
    using Drag = test::TestDisplay::Drag;
    if (dragging_) {
      lastDrag_ = seat_.display.dragStep();
      switch (lastDrag_) {
        case Drag::done:
          close();
          return;
        case Drag::moving:
        case Drag::dropped:
          // A drag the client leaves unanswered this long is made again.
          if (++dragLooks_ < kLooksBeforeANewDrag) return;
          break;
        case Drag::none:
        case Drag::refused:
          break;
      }
      dragging_ = false;
    }
    if (!categoryOpen()) return;
    seat_.display.startDrag(mainWindow_, files_.dropped, kOnTheCategoryPage);
    dragging_ = true;
    dragLooks_ = 0;
    ++drags_;
  }
  // Opens the first lot's notes, then its general category; true once the
  // category page shows. A step still drawing is asked again; no key goes
  // to a drawer still coming in.
  bool categoryOpen() {
    if (looks_++ % kLooksBetweenClicks != 0) return false;
    if (!drawerOver()) {
      seat_.display.click(kFirstLotsNotes);
    } else if (addPhotosShown()) {
      return true;
    } else {
      seat_.display.type(QStringLiteral("\n"));
    }
    return false;
  }
  bool come() const { return held_ ? heldCallAsked() : popupOpen(); }
  // The moments that come with their held call alone, no click needed: the
  // sync and, once synced, the thumbnails.
  bool closesOnTheHeldCall() const {
    return moment_ == Moment::syncHeld || moment_ == Moment::unauthorized || moment_ == Moment::thumbnailsHeld;
  }
  bool heldCallAsked() const { return held_ && seat_.count(held_->route) > heldCallsBefore_; }
  QPoint firstClick() const {
    switch (moment_) {
      case Moment::editSent:
        return kHvacBox;
      case Moment::signingOut:
        return kAccountMenu;
      default:
        return kUserFilter;
    }
  }
  bool drawerOver() const { return seat_.display.colourAt(kHideCompleted).value() < kLightness; }
  bool addPhotosShown() const { return seat_.display.colourAt(kAddPhotos).value() >= kLightness; }
  bool accountMenuOpen() const { return seat_.display.colourAt(kUnderTheAccountMenu).value() < kMenuDarkness; }
  // A window a window manager never manages is open: a drop-down's list, a menu.
  bool popupOpen() const {
    return seat_.display.windowsOf(client_.processId(), true).size() >
           seat_.display.windowsOf(client_.processId()).size();
  }

  void close() {
    closes_ = seat_.display.close(client_.processId());
    step_ = Step::ending;
  }

  Seat& seat_;
  Moment moment_;
  std::optional<HeldCall> held_;
  QString folder_;
  UserFiles files_;
  QProcess client_;
  QByteArray output_;
  Step step_ = Step::showing;
  int fetches_ = 0;
  int heldCallsBefore_ = 0;
  bool clickedInMenu_ = false;
  bool photosChosen_ = false;
  bool dragging_ = false;
  int dragLooks_ = 0;
  int drags_ = 0;
  test::TestDisplay::Drag lastDrag_ = test::TestDisplay::Drag::none;
  // The client's window, given the keyboard as it showed.
  std::uint32_t mainWindow_ = 0;
  int looks_ = 0;
  int closes_ = 0;
};

class WindowSystemCloseTest : public test::TempDirTest, public ::testing::WithParamInterface<CloseCase> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (Seat& seat : seats_) ASSERT_TRUE(seat.open()) << "no X server (Xvfb) to show the client on";
  }

  // The files the case's runs give the client, written once.
  UserFiles filesFor(Moment moment) {
    switch (moment) {
      case Moment::staging:
        return photos();
      case Moment::pdfsRendered:
        return pdfs();
      default:
        return {};
    }
  }
  UserFiles photos() {
    const QString pictures = tempFile(QStringLiteral("pictures"));
    const QString config = tempFile(QStringLiteral("config"));
    QDir().mkpath(pictures);
    QDir().mkpath(config);
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    if (!dirs.open(QIODevice::WriteOnly) || dirs.write("XDG_PICTURES_DIR=\"" + pictures.toUtf8() + "\"\n") < 0) {
      return {};
    }
    QStringList names;
    for (int i = 0; i < kPhotosChosen; ++i) {
      const QString name = QStringLiteral("p%1.jpg").arg(i);
      test::writeLargeTestJpeg(pictures + u'/' + name, kPhotoSize);
      names << u'"' + name + u'"';
    }
    return {config, names.join(u' '), {}};
  }
  UserFiles pdfs() {
    QStringList written;
    for (int i = 0; i < kPdfsDropped; ++i) {
      written << tempFile(QStringLiteral("plan%1.pdf").arg(i));
      test::writeTestPdf(written.back(), std::vector<QSizeF>(kPagesAPdf, kPdfPage));
    }
    return {{}, {}, written};
  }

  Seat seats_[kSeats];
};

TEST_P(WindowSystemCloseTest, TheClientEndsCleanly) {
  const CloseCase& c = GetParam();
  const int runsOfTheCase = std::max(1, c.runs / kRunsDividedBy);
  const UserFiles files = filesFor(c.moment);
  const bool staging = c.moment == Moment::staging || c.moment == Moment::pdfsRendered;
  ASSERT_EQ(files.typed.isEmpty() && files.dropped.isEmpty(), !staging) << "the files could not be written";
  int closesAmidStaging = 0;
  int done = 0;
  while (done < runsOfTheCase) {
    std::vector<std::unique_ptr<ClientRun>> runs;
    for (int i = 0; i < kSeats && done + i < runsOfTheCase; ++i) {
      Seat& seat = seats_[i];
      if (!seat.service) ASSERT_TRUE(seat.serve());
      runs.push_back(
          std::make_unique<ClientRun>(seat, c.moment, tempFile(QStringLiteral("run%1").arg(done + i)), files));
      runs.back()->start();
    }
    test::waitUntil([&] {
      bool all = true;
      for (auto& run : runs) all = run->advance() && all;
      return all;
    });
    for (std::size_t i = 0; i < runs.size(); ++i) {
      EXPECT_TRUE(runs[i]->endedWell()) << "run " << done + int(i) << ": " << runs[i]->describe().toStdString();
      EXPECT_FALSE(runs[i]->pdfsUnread()) << "run " << done + int(i) << ": " << runs[i]->describe().toStdString();
      if (runs[i]->endedAmidStaging()) ++closesAmidStaging;
      runs[i]->stop();
    }
    done += int(runs.size());
    if (::testing::Test::HasFailure()) return;
  }
  // The close came while the files were being staged, not after.
  if (staging) EXPECT_GT(closesAmidStaging, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryMoment, WindowSystemCloseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veltrix
