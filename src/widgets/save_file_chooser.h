#pragma once
// Asking the user where to save a file, or which files to open: the
// platform's file dialogs behind interfaces, so pages can be tested with a
// scripted answer. Nothing waits for the user: the dialog opens with
// open(), a child of the widget that asks, and goes with it; the answer
// reaches that widget later, through the event loop, and never once it is
// gone (a page torn down under its dialog when the session ends). A page's
// controller asks nothing itself: its view asks and hands it the path.

#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWidget;

namespace veltrix {

struct SaveFileRequest {
  QString suggestedName;
  QString filterLabel;  // e.g. "Excel Workbook"
  QString extension;    // without the dot, e.g. "xlsx"
  QString title;        // empty: the platform's
  QStandardPaths::StandardLocation folder = QStandardPaths::DownloadLocation;
};

struct OpenFileRequest {
  QString filterLabel;     // e.g. "CSV"
  QStringList extensions;  // without the dot, e.g. {"csv"}
  QString title;           // empty: the platform's
  // Nothing: where the platform starts.
  std::optional<QStandardPaths::StandardLocation> folder;
  bool several = false;
};

// The user's answer to one question, bound to the widget that asked: it
// reaches that widget at most once, through the event loop, and goes
// nowhere when the widget is gone by then. Choosers, the scripted ones of
// tests too, give their answer through it.
class FileAnswer {
 public:
  FileAnswer(QObject* owner, std::function<void(const QStringList&)> take);
  // The chosen files; none when the dialog was cancelled.
  void operator()(const QStringList& files) const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class SaveFileChooser {
 public:
  virtual ~SaveFileChooser() = default;
  // Asks over `owner`, the widget that wants the file; `answer` gets the
  // confirmed path, or nothing when the dialog was cancelled.
  void choose(QWidget* owner, const SaveFileRequest& request,
              std::function<void(const std::optional<QString>&)> answer);

 protected:
  // Opens the question; `answer` takes one path, or none when cancelled.
  virtual void ask(QWidget* owner, const SaveFileRequest& request, FileAnswer answer) = 0;
};

// The platform's save-file dialog.
class SystemSaveFileChooser final : public SaveFileChooser {
 protected:
  void ask(QWidget* owner, const SaveFileRequest& request, FileAnswer answer) override;
};

// The chooser registered in the service locator, else the platform's.
SaveFileChooser& saveFileChooser();

class OpenFileChooser {
 public:
  virtual ~OpenFileChooser() = default;
  // Asks over `owner`, the widget that wants the files; `chosen` gets the
  // files the user chose (one unless the request says several), and is not
  // called when the dialog was cancelled.
  void choose(QWidget* owner, const OpenFileRequest& request, std::function<void(const QStringList&)> chosen);

 protected:
  virtual void ask(QWidget* owner, const OpenFileRequest& request, FileAnswer answer) = 0;
};

// The platform's open-file dialog.
class SystemOpenFileChooser final : public OpenFileChooser {
 protected:
  void ask(QWidget* owner, const OpenFileRequest& request, FileAnswer answer) override;
};

// The chooser registered in the service locator, else the platform's.
OpenFileChooser& openFileChooser();

// `path` ending in ".extension" (any letter case), appended when missing.
QString withExtension(const QString& path, const QString& extension);

}  // namespace veltrix
