#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Veltrix"));
  QApplication::setOrganizationName(QStringLiteral("Orvell"));

  QMainWindow window;
  window.setWindowTitle(QApplication::applicationName());
  window.resize(1280, 800);
  window.show();
  return app.exec();
}
