#pragma once
// Asking the user where to save a file: the platform's save-file dialog
// behind an interface, so pages can be tested with a scripted answer.

#include <QString>

#include <optional>

class QWidget;

namespace veltrix {

struct SaveFileRequest {
  QString suggestedName;
  QString filterLabel;  // e.g. "Excel Workbook"
  QString extension;    // without the dot, e.g. "xlsx"
};

class SaveFileChooser {
 public:
  virtual ~SaveFileChooser() = default;
  // The path the user confirmed, or nothing when the dialog was cancelled.
  virtual std::optional<QString> choose(QWidget* parent, const SaveFileRequest& request) = 0;
};

// The platform's save-file dialog.
class SystemSaveFileChooser final : public SaveFileChooser {
 public:
  std::optional<QString> choose(QWidget* parent, const SaveFileRequest& request) override;
};

// The chooser registered in the service locator, else the platform's.
SaveFileChooser& saveFileChooser();

// `path` ending in ".extension" (any letter case), appended when missing.
QString withExtension(const QString& path, const QString& extension);

}  // namespace veltrix
