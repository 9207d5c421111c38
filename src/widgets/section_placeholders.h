#pragma once
// The empty and loading placeholders of lists and cards.

#include <QWidget>

namespace veltrix {

QWidget* buildSectionEmpty(QWidget* context, char32_t icon, const QString& message);
// The placeholder of data that could not be had: "No data is available,
// please try again later.", or, while work finds the disk full, what to do
// about that (kDiskFullMessage), following the disk as it fills and frees.
QWidget* buildSectionNoData(QWidget* context);
// A busy bar over the message ("Loading data..." unless a card names what it loads).
QWidget* buildSectionLoading(QWidget* parent = nullptr, const QString& message = QStringLiteral("Loading data..."));
// Whether a loading placeholder shows below `part`: its data is still coming.
bool showsLoadingSign(const QWidget* part);
// The error panel of a type-ahead's suggestion list: a warning glyph over
// the text, centred, in the disabled colour.
QWidget* typeAheadError(const QString& text, QWidget* parent = nullptr);

}  // namespace veltrix
