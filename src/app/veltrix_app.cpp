#include "app/veltrix_app.h"

#include "controllers/local_state.h"
#include "controllers/navigation_service.h"
#include "controllers/route_rules.h"
#include "core/disk_full.h"
#include "core/service_locator.h"
#include "core/startup_trace.h"
#include "core/user_notices.h"
#include "navigation/navigator_host.h"
#include "widgets/accessible_interfaces.h"
#include "widgets/keyboard.h"
#include "widgets/notice_bar.h"
#include "widgets/screen.h"
#include "widgets/theme.h"
#include "widgets/window_close_key.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>

namespace veltrix {

VeltrixApp::VeltrixApp(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("veltrixApp"));
  setWindowTitle(QStringLiteral("Veltrix"));
  fitStartSize();
  installAccessibleInterfaces();
  installEnterPressesButtons();
  installWindowCloseKey();
  installFocusStaysOnPage();
  auto& state = locator().get<LocalState>();
  state.bottomViewInset.set(0.0);
  applyStoredLook(state);
  navigator_ = new NavigatorHost(this);
  setCentralWidget(navigator_);
  notice_ = new NoticeBar(this);
  // Background work that finds the disk full says so here.
  connect(&DiskFullNotices::instance(), &DiskFullNotices::posted, notice_, &NoticeBar::showNotice);
  // And so does what the program must tell from below the pages.
  connect(&UserNotices::instance(), &UserNotices::told, notice_, &NoticeBar::showNotice);
  // Dialogs open over this window and Screen measures it.
  setRootWindow(this);
  // The look switch renews the key after storing the new mode and before the
  // current page is built again, so the page is built in the new look.
  state.appKey.watch(this, [&state](const int&) { applyStoredLook(state); });
  prepareFirstFrame();
}

void VeltrixApp::fitStartSize() {
  // On a screen smaller than the usual size the window starts as large as
  // the screen leaves room for, never wider: nothing is drawn off screen.
  constexpr QSize kStartSize(1280, 800);
  const QScreen* shownOn = screen();
  resize(shownOn ? kStartSize.boundedTo(shownOn->availableGeometry().size()) : kStartSize);
}

void VeltrixApp::prepareFirstFrame() {
  create();
  QBackingStore* store = backingStore();
  if (!store) return;
  store->resize(size());
  const auto* pixels = dynamic_cast<const QImage*>(store->paintDevice());
  if (!pixels || pixels->isNull()) return;
  // Written through the image's own memory: the image stays as it is until
  // the window shows, which waits for this.
  clearingPixels_ = QtConcurrent::run([bits = const_cast<uchar*>(pixels->constBits()), bytes = pixels->sizeInBytes()] {
    std::memset(bits, 0, static_cast<std::size_t>(bytes));
  });
}

void VeltrixApp::setVisible(bool visible) {
  clearingPixels_.waitForFinished();
  QMainWindow::setVisible(visible);
}

void VeltrixApp::attach(NavigationService& navigation) {
  navigator_->attach(navigation);
  // A page the user may not open is refused with a word, not in silence.
  navigation.onRefused = [this](const QString& path) { notice_->showNotice(refusedRouteMessage(path)); };
}

VeltrixApp::~VeltrixApp() {
  clearingPixels_.waitForFinished();
  // Shut-down drops the window before the route stack, but dropping every
  // registration at once (locator().clear()) follows no order, and a
  // destructor must not throw.
  if (auto* navigation = locator().find<NavigationService>()) navigation->onRefused = nullptr;
  if (rootWindow() == this) setRootWindow(nullptr);
}

void VeltrixApp::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  if (painted_) return;
  painted_ = true;
  // The pages paint after the window within the same frame; the frame is
  // done when the event loop turns again.
  QTimer::singleShot(0, this, [this] {
    markStartup(QStringLiteral("first page shown"));
    Q_EMIT firstFrameDrawn();
  });
}

void VeltrixApp::closeEvent(QCloseEvent* event) {
  QMainWindow::closeEvent(event);
  if (!event->isAccepted()) return;
  // The event loop stops here, and the program's end (endApplication)
  // follows, rather than when Qt finds no window left open: a window or
  // popup still shown, or a lock on the loop, would keep the program
  // running with nothing on screen to close.
  QCoreApplication::exit(0);
}

void applyStoredLook(LocalState& state) {
  GlobalTheme::setThemeMode(state.getThemeMode());
  // The look the application already has (its palette is the look's),
  // applied again, would polish every widget built so far once more: at
  // start-up, the whole first page.
  if (GlobalTheme::isApplied() && QApplication::palette() == GlobalTheme::theme().palette()) return;
  GlobalTheme::applyToApplication();
}

}  // namespace veltrix
