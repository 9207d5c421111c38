#include "app/veltrix_app.h"

#include "controllers/local_state.h"
#include "controllers/navigation_service.h"
#include "core/service_locator.h"
#include "core/startup_trace.h"
#include "navigation/navigator_host.h"
#include "widgets/screen.h"
#include "widgets/theme.h"

#include <QTimer>

namespace veltrix {

VeltrixApp::VeltrixApp(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("veltrixApp"));
  setWindowTitle(QStringLiteral("Veltrix"));
  resize(1280, 800);
  auto& state = locator().get<LocalState>();
  state.bottomViewInset.set(0.0);
  applyTheme();
  navigator_ = new NavigatorHost(locator().get<NavigationService>(), this);
  setCentralWidget(navigator_);
  // Dialogs open over this window and Screen measures it.
  setRootWindow(this);
  // The look switch renews the key after storing the new mode and before the
  // current page is built again, so the page is built in the new look.
  state.appKey.watch(this, [this](const int&) { applyTheme(); });
}

VeltrixApp::~VeltrixApp() {
  if (rootWindow() == this) setRootWindow(nullptr);
}

void VeltrixApp::paintEvent(QPaintEvent* event) {
  QMainWindow::paintEvent(event);
  if (painted_) return;
  painted_ = true;
  // The pages paint after the window within the same frame; the frame is
  // done when the event loop turns again.
  if (startupTraceOn()) QTimer::singleShot(0, this, [] { markStartup(QStringLiteral("first page shown")); });
}

void VeltrixApp::applyTheme() {
  GlobalTheme::setThemeMode(locator().get<LocalState>().getThemeMode());
  GlobalTheme::applyToApplication();
}

}  // namespace veltrix
