#pragma once
// The empty and loading placeholders of lists and cards.

#include <QWidget>

namespace veltrix {

QWidget* buildSectionEmpty(QWidget* context, char32_t icon, const QString& message);
QWidget* buildSectionLoading(QWidget* parent = nullptr);

}  // namespace veltrix
