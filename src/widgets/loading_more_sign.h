#pragma once
// The sign a long list shows in its page's header while only its first rows
// are there: one line in the loading text's look, named for screen readers,
// hidden until the list shows it. In a narrow header it gives way to the
// controls beside it, cut with "…", rather than squeeze them.

#include <QString>

class QLabel;
class QWidget;

namespace veltrix {

QLabel* buildLoadingMoreSign(const QString& text, QWidget* parent);

}  // namespace veltrix
