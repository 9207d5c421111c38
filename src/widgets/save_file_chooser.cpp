#include "widgets/save_file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

#include "core/service_locator.h"
#include "widgets/screen.h"

namespace veltrix {

std::optional<QString> SystemSaveFileChooser::choose(QWidget* parent, const SaveFileRequest& request) {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  QFileDialog dialog(parent ? parent : rootWindow());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("%1 (*.%2)").arg(request.filterLabel, request.extension));
  // Added before the dialog asks about replacing a file, so the confirmed
  // path is the one written.
  dialog.setDefaultSuffix(request.extension);
  dialog.setDirectory(folder);
  dialog.selectFile(request.suggestedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

SaveFileChooser& saveFileChooser() {
  // Only a test registers its own chooser; the program asks the system's.
  if (auto* chooser = locator().find<SaveFileChooser>()) return *chooser;
  static SystemSaveFileChooser system;
  return system;
}

std::optional<QString> SystemOpenFileChooser::choose(QWidget* parent, const OpenFileRequest& request) {
  const QString path =
      QFileDialog::getOpenFileName(parent ? parent : rootWindow(), QString(), QString(),
                                   QStringLiteral("%1 (*.%2)").arg(request.filterLabel, request.extension));
  if (path.isEmpty()) return std::nullopt;
  return path;
}

OpenFileChooser& openFileChooser() {
  // Only a test registers its own chooser; the program asks the system's.
  if (auto* chooser = locator().find<OpenFileChooser>()) return *chooser;
  static SystemOpenFileChooser system;
  return system;
}

QString withExtension(const QString& path, const QString& extension) {
  const QString suffix = QStringLiteral(".") + extension;
  return path.endsWith(suffix, Qt::CaseInsensitive) ? path : path + suffix;
}

}  // namespace veltrix
