#pragma once
// The window a measured page opens in. The program shows its pages in its
// one window, which is up and drawn, text and all, before a page opens in
// it; a page measured in a window of its own would also pay for making that
// window and filling it the first time, and for the first text and the
// first line drawing in the process (the font database is read, the
// painter's helper threads start). A page and its plain baseline each open
// in one of these, shown and drawn before the measuring starts.

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

namespace veltrix::bench {

// The program's window on a common desktop: the size pages are measured in.
inline const QSize kPageWindowSize(1400, 900);

class HostWindow {
 public:
  explicit HostWindow(QSize size) {
    auto* layout = new QVBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    // What the program's window shows around a page: here a line of text and a drawn mark.
    layout->addWidget(new QLabel(QStringLiteral("Veltrix"), &window_));
    auto* mark = new QLabel(&window_);
    mark->setPixmap(drawnMark());
    layout->addWidget(mark);
    window_.resize(size);
    window_.show();
    window_.repaint();
    QCoreApplication::processEvents();
  }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  // `page` fills the window; it must go before the window does.
  void show(QWidget& page) {
    window_.layout()->addWidget(&page);
    page.show();
  }

 private:
  // A stroked circle, as the program's icons are drawn.
  static QPixmap drawnMark() {
    constexpr int kSize = 24;
    QPixmap mark(kSize, kSize);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawEllipse(QRectF(3, 3, kSize - 6, kSize - 6));
    return mark;
  }

  QWidget window_;
};

}  // namespace veltrix::bench
