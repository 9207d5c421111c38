#include "widgets/save_file_chooser.h"

#include <QFileDialog>
#include <QPointer>

#include "core/service_locator.h"
#include "widgets/window_dialog.h"

namespace veltrix {

struct FileAnswer::State {
  QPointer<QObject> owner;
  std::function<void(const QStringList&)> take;
  bool answered = false;
};

FileAnswer::FileAnswer(QObject* owner, std::function<void(const QStringList&)> take)
    : state_(std::make_shared<State>(State{owner, std::move(take)})) {}

void FileAnswer::operator()(const QStringList& files) const {
  if (state_->answered || !state_->owner) return;
  state_->answered = true;
  // Posted to the owner, never called from inside the dialog's signal: an
  // owner deleted before the event loop gets to it, or being deleted now,
  // takes its posted calls with it.
  QMetaObject::invokeMethod(
      state_->owner.data(), [state = state_, files] { state->take(files); }, Qt::QueuedConnection);
}

namespace {

QString nameFilter(const QString& label, const QStringList& extensions) {
  QStringList patterns;
  for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
  return QStringLiteral("%1 (%2)").arg(label, patterns.join(u' '));
}

// A child of the widget that asks, so it goes with it.
void openDialog(QFileDialog* dialog, FileAnswer answer) {
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
    answer(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
  });
  openWindowDialog(dialog);
}

}  // namespace

void SaveFileChooser::choose(QWidget* owner, const SaveFileRequest& request,
                             std::function<void(const std::optional<QString>&)> answer) {
  ask(owner, request, FileAnswer(owner, [answer = std::move(answer)](const QStringList& files) {
        answer(files.isEmpty() ? std::nullopt : std::optional<QString>(files.constFirst()));
      }));
}

void SystemSaveFileChooser::ask(QWidget* owner, const SaveFileRequest& request, FileAnswer answer) {
  auto* dialog = new QFileDialog(owner, request.title);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilter(nameFilter(request.filterLabel, {request.extension}));
  // Added before the dialog asks about replacing a file, so the confirmed
  // path is the one written.
  dialog->setDefaultSuffix(request.extension);
  dialog->setDirectory(QStandardPaths::writableLocation(request.folder));
  dialog->selectFile(request.suggestedName);
  openDialog(dialog, std::move(answer));
}

SaveFileChooser& saveFileChooser() {
  // Only a test registers its own chooser; the program asks the system's.
  if (auto* chooser = locator().find<SaveFileChooser>()) return *chooser;
  static SystemSaveFileChooser system;
  return system;
}

void OpenFileChooser::choose(QWidget* owner, const OpenFileRequest& request,
                             std::function<void(const QStringList&)> chosen) {
  ask(owner, request, FileAnswer(owner, [chosen = std::move(chosen)](const QStringList& files) {
        if (!files.isEmpty()) chosen(files);
      }));
}

void SystemOpenFileChooser::ask(QWidget* owner, const OpenFileRequest& request, FileAnswer answer) {
  auto* dialog = new QFileDialog(owner, request.title);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(request.several ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog->setNameFilter(nameFilter(request.filterLabel, request.extensions));
  if (request.folder) dialog->setDirectory(QStandardPaths::writableLocation(*request.folder));
  openDialog(dialog, std::move(answer));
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
