#pragma once
// A display of the test's own (Xvfb) for the built client, and the part a
// desktop plays there: the close a window manager sends for the title bar's
// × and for Alt+F4 (WM_DELETE_WINDOW), and input as the X server takes it
// from a mouse and a keyboard (the XTEST extension), so the client gets
// the very events a user's hands give it.

#include <QColor>
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

struct xcb_connection_t;

namespace veltrix::test {

class TestDisplay {
 public:
  TestDisplay() = default;
  ~TestDisplay();
  TestDisplay(const TestDisplay&) = delete;
  TestDisplay& operator=(const TestDisplay&) = delete;

  // Starts the X server on a free display and connects to it; false when
  // either fails.
  bool start();
  // ":N", for the client's DISPLAY.
  QString name() const { return name_; }

  // The mapped windows the process owns (by their _NET_WM_PID): with
  // `popups`, also those a window manager never manages (a drop-down's
  // list, a menu).
  std::vector<std::uint32_t> windowsOf(qint64 pid, bool popups = false) const;
  // Gives the keyboard to the process's window, as a window manager does
  // to a window it maps; that window, or none while the process shows none.
  std::uint32_t giveKeyboardTo(qint64 pid) const;
  // Whether the keyboard's input goes to a window of the process: the X
  // focus is on one, or follows the pointer (no window manager gave it to
  // any window) and the pointer is over one.
  bool keyboardGoesTo(qint64 pid) const;
  // The top-level window the keyboard's input goes to, and the keyboard
  // given to a window, as a window manager gives it to a window it maps.
  std::uint32_t windowWithKeyboard() const;
  void giveKeyboard(std::uint32_t window) const;
  // Sends WM_DELETE_WINDOW to each managed window of the process, as a
  // window manager does; how many got it.
  int close(qint64 pid) const;

  // The colour shown at a point of the screen.
  QColor colourAt(QPoint at) const;

  // The pointer moved to a point of the screen, and a press and release of
  // the left button there. Without a window manager the keyboard's input
  // goes to the window under the pointer.
  void point(QPoint at) const;
  void click(QPoint at) const;
  // Types Latin-1 text (with Shift where the keyboard needs it), Tab and
  // Return, and keys by their X key symbol.
  void type(const QString& text) const;
  void pressKey(std::uint32_t keysym) const;

  // Files dragged from another program (a file manager) over a window of
  // the client and dropped at a point, as the XDND protocol has it: the
  // drag enters and moves over the point, drops once the window takes it,
  // and hands the files' addresses over when the client asks for them. A
  // step at a time: `dragStep` answers the client and says where the drag
  // is; done once the client has handled the drop and taken the files.
  enum class Drag { none, moving, dropped, done, refused };
  void startDrag(std::uint32_t window, const QStringList& files, QPoint at);
  Drag dragStep();

 private:
  std::uint32_t atom(const char* name) const;
  // The window below the root that holds `window`, or `window` itself.
  std::uint32_t topLevelOf(std::uint32_t window) const;
  // A key of the keyboard and whether Shift gives the symbol; code 0 when
  // no key gives it.
  struct Key {
    std::uint8_t code = 0;
    bool shifted = false;
  };
  Key keyOf(std::uint32_t keysym) const;
  // Reads the keyboard's keys once: nothing changes them here.
  void readKeyboard();
  void fakeInput(std::uint8_t type, std::uint8_t detail, QPoint at = {}) const;
  // A client message of the window system's protocols, sent to `window`.
  void sendMessage(std::uint32_t window, std::uint32_t type, std::array<std::uint32_t, 5> data) const;
  // Gives the dragged files to the client that asked for them.
  void answerSelectionRequest(const void* request) const;
  // Returns once the server has taken every request sent before.
  void waitForServer() const;

  QProcess server_;
  QString name_;
  xcb_connection_t* connection_ = nullptr;
  std::uint32_t root_ = 0;
  std::uint8_t xtestOpcode_ = 0;
  std::unordered_map<std::uint32_t, Key> keys_;
  // The drag's own window, where the client's answers come.
  std::uint32_t dragSource_ = 0;
  std::uint32_t dragTarget_ = 0;
  QByteArray draggedUris_;
  Drag drag_ = Drag::none;
};

}  // namespace veltrix::test
