#pragma once
// The toasts of the report downloads: a saved workbook, with links to open
// it or show it in the file manager, and a failure.

#include <QPixmap>
#include <QString>

class QWidget;

namespace veltrix {

class Toast;

inline const QString kReportDownloadFailedText = QStringLiteral("Failed to download report");
inline const QString kReportSaveFailedText = QStringLiteral("Failed to save report");

// The workbook icon of report tiles and toasts.
QPixmap excelIcon(int size);

// Stays until closed; the file name opens the workbook, the folder button
// shows it in the file manager; both close the toast.
Toast* showSaveToast(QWidget* context, const QString& path);
// The message (up to three lines) over "Error"; a click on it closes the toast.
Toast* showErrorToast(QWidget* context, const QString& message);

}  // namespace veltrix
