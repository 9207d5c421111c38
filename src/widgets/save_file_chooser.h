#pragma once
// Asking the user where to save a file, or which file to open: the
// platform's file dialogs behind interfaces, so pages can be tested with a
// scripted answer. Controllers ask through them without a widget: a dialog
// without a parent opens over the main window.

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

struct OpenFileRequest {
  QString filterLabel;  // e.g. "CSV"
  QString extension;    // without the dot, e.g. "csv"
};

class OpenFileChooser {
 public:
  virtual ~OpenFileChooser() = default;
  // The file the user chose, or nothing when the dialog was cancelled.
  virtual std::optional<QString> choose(QWidget* parent, const OpenFileRequest& request) = 0;
};

// The platform's open-file dialog.
class SystemOpenFileChooser final : public OpenFileChooser {
 public:
  std::optional<QString> choose(QWidget* parent, const OpenFileRequest& request) override;
};

// The chooser registered in the service locator, else the platform's.
OpenFileChooser& openFileChooser();

// `path` ending in ".extension" (any letter case), appended when missing.
QString withExtension(const QString& path, const QString& extension);

}  // namespace veltrix
