// The start-up benchmark's baseline: a bare Qt Widgets program, linked with
// Qt Widgets alone, showing one plain widget of the program's window size.
// It writes the start-up mark of its first paint to the standard error, as
// the program writes its own marks, and runs until it is ended.

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <cstdio>

namespace {

constexpr char kPaintedMark[] = "veltrix-startup: bare window painted";

class BareWindow : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), palette().window());
    if (marked_) return;
    marked_ = true;
    std::fprintf(stderr, "%s\n", kPaintedMark);
    std::fflush(stderr);
  }

 private:
  bool marked_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  BareWindow window;
  window.resize(1280, 800);
  window.show();
  return app.exec();
}
