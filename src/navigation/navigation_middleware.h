#pragma once
// Framing of signed-in pages.

class QWidget;

namespace veltrix {

// The page inside the desktop frame.
QWidget* wrapUi(QWidget* page);

}  // namespace veltrix
