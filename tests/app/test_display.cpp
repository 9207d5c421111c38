/*
 * Runs a private Xvfb server, talks to it over one xcb connection, and plays mouse, keyboard,
 * window manager and drag source for a client process shown there. start() must succeed before the
 * calls that reach the server, since it sets up the connection, root window and key table they
 * use. Windows are found by process id, input goes out as XTEST requests, and window protocols go
 * out as client messages. A drag keeps its state between calls: startDrag() opens it, and repeated
 * dragStep() calls read the client's events and move it on.
 */
#include "test_display.h"

#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QUrl>

#include "support/test_support.h"

namespace veltrix::test {

namespace {

// Frees what xcb hands back.
struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
// An empty Reply means the request failed, so it is tested before anything is read from it.
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The XTEST extension's one request used here (no header of it is installed).
xcb_extension_t xtestExtension = {"XTEST", 0};
constexpr std::uint8_t kFakeInput = 2;
// Wire layout of the request: 1+1+2+1+1+2+4+4+8+2+2+7+1 is 36 bytes, nine four-byte units. xcb
// fills in the two opcodes and the length when it sends.
struct FakeInputRequest {
  std::uint8_t majorOpcode;
  std::uint8_t minorOpcode;
  std::uint16_t length;
  std::uint8_t type;
  std::uint8_t detail;
  std::uint8_t pad0[2];
  std::uint32_t time;
  xcb_window_t root;
  std::uint8_t pad1[8];
  std::int16_t rootX;
  std::int16_t rootY;
  std::uint8_t pad2[7];
  std::uint8_t deviceId;
};
static_assert(sizeof(FakeInputRequest) == 36);

constexpr std::uint8_t kLeftButton = 1;
constexpr std::uint32_t kTabKeysym = 0xff09;
constexpr std::uint32_t kReturnKeysym = 0xff0d;
constexpr std::uint32_t kShiftKeysym = 0xffe1;

// The XDND protocol's version, where XdndEnter carries it, and the bit of
// XdndStatus and XdndFinished that says the window takes (took) the drop.
constexpr std::uint32_t kXdndVersion = 5;
// The version sits in the top byte: 5 << 24 is 0x05000000.
constexpr int kXdndVersionShift = 24;
constexpr std::uint32_t kXdndAccepts = 1;
// XdndPosition's point: x in the high half of a word, y in the low.
constexpr int kXdndXShift = 16;
constexpr char kUriList[] = "text/uri-list";
// The bit an event sent by a client (not the server) carries.
constexpr std::uint8_t kSentEvent = 0x80;

}  // namespace

// Each part is checked by itself, since a failed start() can leave a server running without a
// connection.
TestDisplay::~TestDisplay() {
  if (connection_) xcb_disconnect(connection_);  // its windows go with it
  if (server_.state() != QProcess::NotRunning) {
    server_.kill();
    server_.waitForFinished(kWaitLimitMs);
  }
}

bool TestDisplay::start() {
  // The server writes the number of the display it found free.
  server_.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                 QStringLiteral("1440x900x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  // Output may come in pieces, so it gathers until a newline shows the number is whole. The wait
  // also stops when the server exits, which the second newline test tells from success.
  QByteArray written;
  if (!waitUntil([&] {
        written += server_.readAllStandardOutput();
        return written.contains('\n') || server_.state() == QProcess::NotRunning;
      }) ||
      !written.contains('\n')) {
    return false;
  }
  // "99\n" becomes ":99".
  name_ = QLatin1Char(':') + QString::fromLatin1(written.trimmed());
  // xcb_connect returns an object even when it fails, hence the error query instead of a null
  // test; the destructor disconnects it either way.
  connection_ = xcb_connect(name_.toLatin1().constData(), nullptr);
  if (xcb_connection_has_error(connection_)) return false;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  // xcb owns this answer for the connection's life, so it must not go into a Reply, which would
  // free it.
  const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(connection_, &xtestExtension);
  if (!xtest || !xtest->present) return false;
  xtestOpcode_ = xtest->major_opcode;
  // A key the server sees held past its repeat delay (the test descheduled
  // between a press and its release on a loaded machine) would be typed
  // again: keys are pressed by the test alone here, and never repeat.
  const std::uint32_t noRepeat = XCB_AUTO_REPEAT_MODE_OFF;
  xcb_change_keyboard_control(connection_, XCB_KB_AUTO_REPEAT_MODE, &noRepeat);
  readKeyboard();
  waitForServer();
  return true;
}

// The server handles one connection's requests in order, so a reply to this one shows the earlier
// ones were handled. The focus it reports is not used.
void TestDisplay::waitForServer() const {
  Reply<xcb_get_input_focus_reply_t> sync(
      xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
}

// The 0 makes the server create a missing atom, so none comes back only when the request fails.
// Each call costs a round trip.
std::uint32_t TestDisplay::atom(const char* name) const {
  Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, std::uint16_t(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : XCB_ATOM_NONE;
}

std::vector<std::uint32_t> TestDisplay::windowsOf(qint64 pid, bool popups) const {
  std::vector<std::uint32_t> windows;
  const xcb_atom_t pidAtom = atom("_NET_WM_PID");
  // The server lists the root's direct children from the bottom of the stack to the top, and the
  // result keeps that order.
  Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
  if (!tree) return windows;
  const xcb_window_t* children = xcb_query_tree_children(tree.get());
  for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
    // A window can vanish after the tree was read; its missing reply just skips it.
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, children[i]), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    if (attributes->override_redirect && !popups) continue;
    Reply<xcb_get_property_reply_t> owner(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    // One 32-bit value is 4 bytes; a window without the property gives length 0 and is passed
    // over.
    if (!owner || xcb_get_property_value_length(owner.get()) != 4) continue;
    std::uint32_t ownerPid = 0;
    std::memcpy(&ownerPid, xcb_get_property_value(owner.get()), sizeof ownerPid);
    if (ownerPid == pid) windows.push_back(children[i]);
  }
  return windows;
}

// Climbs until the parent is the root: a button inside a frame leads to the frame, whose parent
// ends the loop. None and the root itself come back unchanged.
std::uint32_t TestDisplay::topLevelOf(std::uint32_t window) const {
  while (window != XCB_WINDOW_NONE && window != root_) {
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
    if (!tree || tree->parent == root_) break;
    window = tree->parent;
  }
  return window;
}

std::uint32_t TestDisplay::windowWithKeyboard() const {
  Reply<xcb_get_input_focus_reply_t> focus(
      xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  if (!focus) return XCB_WINDOW_NONE;
  // The focus may sit on a nested window, so topLevelOf() climbs from it. When it follows the
  // pointer, the root's child under the pointer is used, which is none over the bare root.
  xcb_window_t holder = focus->focus;
  if (holder == XCB_INPUT_FOCUS_POINTER_ROOT) {
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, root_), nullptr));
    if (!pointer) return XCB_WINDOW_NONE;
    holder = pointer->child;
  }
  return topLevelOf(holder);
}

bool TestDisplay::keyboardGoesTo(qint64 pid) const {
  // Popups are left out here, so a keyboard held by an override-redirect window gives false.
  const std::vector<std::uint32_t> own = windowsOf(pid);
  return std::find(own.begin(), own.end(), windowWithKeyboard()) != own.end();
}

void TestDisplay::giveKeyboard(std::uint32_t window) const {
  // The window must be viewable or the server refuses. If it later stops being so, the focus goes
  // back to following the pointer, a case windowWithKeyboard() resolves.
  xcb_set_input_focus(connection_, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
  waitForServer();
}

std::uint32_t TestDisplay::giveKeyboardTo(qint64 pid) const {
  const std::vector<std::uint32_t> own = windowsOf(pid);
  if (own.empty()) return XCB_WINDOW_NONE;
  // With several windows this is the lowest in the stack.
  giveKeyboard(own.front());
  return own.front();
}

QColor TestDisplay::colourAt(QPoint at) const {
  Reply<xcb_get_image_reply_t> image(
      xcb_get_image_reply(connection_,
                          xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, std::int16_t(at.x()),
                                        std::int16_t(at.y()), 1, 1, ~0U),
                          nullptr));
  // The screen's 24 bits a pixel come as blue, green, red and a spare byte.
  constexpr int kBytesAPixel = 4;
  // A point outside the screen makes the request fail, which gives an invalid colour.
  if (!image || xcb_get_image_data_length(image.get()) < kBytesAPixel) return {};
  const std::uint8_t* pixel = xcb_get_image_data(image.get());
  // Bytes 0x33, 0x66, 0xCC, 0x00 give QColor(0xCC, 0x66, 0x33).
  return QColor(pixel[2], pixel[1], pixel[0]);
}

void TestDisplay::sendMessage(std::uint32_t window, std::uint32_t type, std::array<std::uint32_t, 5> data) const {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  std::copy(data.begin(), data.end(), message.data.data32);
  // With an empty event mask the event goes to the client that created the window. It is only
  // queued here; callers flush.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
}

int TestDisplay::close(qint64 pid) const {
  const xcb_atom_t protocols = atom("WM_PROTOCOLS");
  const xcb_atom_t deleteWindow = atom("WM_DELETE_WINDOW");
  int sent = 0;
  for (const std::uint32_t window : windowsOf(pid)) {
    sendMessage(window, protocols, {deleteWindow, XCB_CURRENT_TIME, 0, 0, 0});
    // Counts messages sent, not windows closed.
    ++sent;
  }
  xcb_flush(connection_);
  return sent;
}

void TestDisplay::startDrag(std::uint32_t window, const QStringList& files, QPoint at) {
  if (!dragSource_) {
    // Made once, kept for later drags and never mapped: it only serves as an address for the
    // client's answers.
    dragSource_ = xcb_generate_id(connection_);
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, dragSource_, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
  }
  // What an earlier drag's window left unread is not this drag's answer.
  while (Reply<xcb_generic_event_t> earlier{xcb_poll_for_event(connection_)}) {}
  draggedUris_.clear();
  for (const QString& file : files) draggedUris_ += QUrl::fromLocalFile(file).toEncoded() + "\r\n";
  dragTarget_ = window;
  // The dragged data is the selection the drag's window owns.
  xcb_set_selection_owner(connection_, dragSource_, atom("XdndSelection"), XCB_CURRENT_TIME);
  point(at);
  sendMessage(dragTarget_, atom("XdndEnter"), {dragSource_, kXdndVersion << kXdndVersionShift, atom(kUriList), 0, 0});
  // The point (300, 200) packs as 300 << 16 | 200, which is 0x012C00C8.
  sendMessage(dragTarget_, atom("XdndPosition"),
              {dragSource_, 0, std::uint32_t(at.x()) << kXdndXShift | std::uint32_t(at.y()), XCB_CURRENT_TIME,
               atom("XdndActionCopy")});
  xcb_flush(connection_);
  drag_ = Drag::moving;
}

// Handles the events already waiting and returns without blocking, so the caller repeats it until
// the drag is done or refused.
TestDisplay::Drag TestDisplay::dragStep() {
  const xcb_atom_t status = atom("XdndStatus");
  const xcb_atom_t finished = atom("XdndFinished");
  while (Reply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
    // A client message sent by a client arrives as 0xA1; without the bit it is 0x21,
    // XCB_CLIENT_MESSAGE.
    const std::uint8_t kind = event->response_type & ~kSentEvent;
    // Answered in whatever state the drag is, since the client may read the data before or after
    // the drop.
    if (kind == XCB_SELECTION_REQUEST) {
      answerSelectionRequest(event.get());
      continue;
    }
    if (kind != XCB_CLIENT_MESSAGE) continue;
    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
    // The state test lets only the first status count; a repeated one would otherwise send a
    // second drop.
    if (message->type == status && drag_ == Drag::moving) {
      // Taken at the point: it drops there; refused: it leaves.
      const bool taken = message->data.data32[1] & kXdndAccepts;
      sendMessage(dragTarget_, atom(taken ? "XdndDrop" : "XdndLeave"), {dragSource_, 0, XCB_CURRENT_TIME, 0, 0});
      xcb_flush(connection_);
      drag_ = taken ? Drag::dropped : Drag::refused;
    } else if (message->type == finished && drag_ == Drag::dropped) {
      // Done once the window took the files: its drop has been handled.
      drag_ = message->data.data32[1] & kXdndAccepts ? Drag::done : Drag::refused;
    }
  }
  return drag_;
}

void TestDisplay::answerSelectionRequest(const void* event) const {
  const auto* request = static_cast<const xcb_selection_request_event_t*>(event);
  xcb_selection_notify_event_t notify{};
  // The copied fields let the client match this answer to its request.
  notify.response_type = XCB_SELECTION_NOTIFY;
  notify.time = request->time;
  notify.requestor = request->requestor;
  notify.selection = request->selection;
  notify.target = request->target;
  // An old client names no property: the target is the property.
  const xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property : request->target;
  const xcb_atom_t uriList = atom(kUriList);
  const xcb_atom_t targets = atom("TARGETS");
  if (request->target == uriList) {
    // The data must be stored before the notify goes out, because the client reads the property
    // when told. Format 8 counts bytes.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request->requestor, property, uriList, 8,
                        std::uint32_t(draggedUris_.size()), draggedUris_.constData());
    notify.property = property;
  } else if (request->target == targets) {
    const std::array<xcb_atom_t, 2> offered{targets, uriList};
    // Format 32 counts items, so the length is 2, not 8.
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, request->requestor, property, XCB_ATOM_ATOM, 32,
                        std::uint32_t(offered.size()), offered.data());
    notify.property = property;
  } else {
    notify.property = XCB_ATOM_NONE;  // not offered
  }
  xcb_send_event(connection_, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
  xcb_flush(connection_);
}

void TestDisplay::fakeInput(std::uint8_t type, std::uint8_t detail, QPoint at) const {
  // Zeroed fields matter: time 0 means no delay, and detail 0 in a motion means an absolute
  // position.
  FakeInputRequest request{};
  request.type = type;
  request.detail = detail;
  request.root = root_;
  request.rootX = std::int16_t(at.x());
  request.rootY = std::int16_t(at.y());
  static const xcb_protocol_request_t kind = {1, &xtestExtension, kFakeInput, 1};
  // xcb may use the two entries before the one it is given, so they are left spare and parts + 2
  // is passed.
  iovec parts[4];
  parts[2].iov_base = &request;
  parts[2].iov_len = sizeof request;
  parts[3].iov_base = nullptr;
  parts[3].iov_len = 0;
  xcb_send_request(connection_, 0, parts + 2, &kind);
}

void TestDisplay::point(QPoint at) const {
  fakeInput(XCB_MOTION_NOTIFY, 0, at);
  waitForServer();
}

void TestDisplay::click(QPoint at) const {
  fakeInput(XCB_MOTION_NOTIFY, 0, at);
  // Buttons act where the pointer is, so the motion must come first; the default point passed here
  // has no effect.
  fakeInput(XCB_BUTTON_PRESS, kLeftButton);
  fakeInput(XCB_BUTTON_RELEASE, kLeftButton);
  waitForServer();
}

void TestDisplay::readKeyboard() {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  // Both ends count: key codes 8 to 255 make 248 keys.
  const int count = setup->max_keycode - setup->min_keycode + 1;
  Reply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
      connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, std::uint8_t(count)), nullptr));
  if (!mapping) return;
  const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
  const int levels = std::min<int>(mapping->keysyms_per_keycode, 2);
  // A symbol a key gives without Shift is typed that way.
  for (int level = 0; level < levels; ++level) {
    for (int code = 0; code < count; ++code) {
      // The table holds one row a key. With 7 symbols a key and lowest code 8, code 30 at level 1
      // reads symbols[211] and stands for key 38.
      const xcb_keysym_t symbol = symbols[code * mapping->keysyms_per_keycode + level];
      // try_emplace keeps the first entry, so a symbol found on both levels stays unshifted.
      if (symbol != XCB_NO_SYMBOL) keys_.try_emplace(symbol, Key{std::uint8_t(setup->min_keycode + code), level == 1});
    }
  }
}

TestDisplay::Key TestDisplay::keyOf(std::uint32_t keysym) const {
  const auto key = keys_.find(keysym);
  return key == keys_.end() ? Key{} : key->second;
}

void TestDisplay::pressKey(std::uint32_t keysym) const {
  const Key key = keyOf(keysym);
  // 'A' on the shifted level sends Shift down, key down, key up, Shift up; 'a' sends only the
  // middle two.
  const std::uint8_t shift = key.shifted ? keyOf(kShiftKeysym).code : 0;
  // Sent together: the server takes the release right after the press.
  if (shift) fakeInput(XCB_KEY_PRESS, shift);
  fakeInput(XCB_KEY_PRESS, key.code);
  fakeInput(XCB_KEY_RELEASE, key.code);
  if (shift) fakeInput(XCB_KEY_RELEASE, shift);
  waitForServer();
}

void TestDisplay::type(const QString& text) const {
  for (const QChar c : text) {
    if (c == QLatin1Char('\t')) {
      pressKey(kTabKeysym);
    } else if (c == QLatin1Char('\n')) {
      pressKey(kReturnKeysym);
    } else {
      // Latin-1 characters have key symbols equal to their codes ('a' is 0x61 in both), while Tab
      // and Return do not and are mapped above.
      pressKey(c.toLatin1());
    }
  }
}

}  // namespace veltrix::test
