#pragma once
// Framing of signed-in pages.

class QWidget;

namespace veltrix {

// The page inside the desktop frame, a child of `parent`.
QWidget* wrapUi(QWidget* page, QWidget* parent = nullptr);

}  // namespace veltrix
