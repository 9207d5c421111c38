#pragma once
// Keyboard rules every page follows without code of its own: when a page
// opens, the focus goes to its first input in Tab order, skipping the parts
// of the desktop frame marked as chrome.

class QWidget;

namespace veltrix {

// The property that keeps a frame part (the app bar) out of the search.
inline constexpr const char* kFrameChromeProperty = "frameChrome";

// Whether the widget takes typed text or a chosen value.
bool isInputWidget(const QWidget* widget);
// The first visible, enabled input below `root` in Tab order; nullptr when none.
QWidget* firstInput(QWidget* root);
// Gives that input the focus; false when the page has none.
bool focusFirstInput(QWidget* root);

}  // namespace veltrix
