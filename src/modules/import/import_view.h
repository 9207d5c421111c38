#pragma once
// The CSV lot import page: a drop target for a file, the chosen file with
// "VALIDATE", "IMPORT" (or "DONE") and remove, the invalid rows of the last
// answer or the centre message, and "Download Template" in the footer.

#include <QPointer>
#include <QWidget>
#include <memory>

#include <qcoro/qcorotask.h>

#include "model/identifier_method.h"

class QLabel;
class QListView;
class QPushButton;
class QStandardItemModel;

namespace veltrix {

class ImportController;

class ImportView : public QWidget {
  Q_OBJECT

 public:
  explicit ImportView(std::shared_ptr<ImportController> controller, QWidget* parent = nullptr);

  QWidget* fileCard() const { return fileCard_; }
  QListView* errorList() const { return errors_; }
  QLabel* centerText() const { return centerText_; }
  QPushButton* openButton() const { return open_; }
  QPushButton* validateButton() const { return validate_; }
  QPushButton* importButton() const { return import_; }
  QPushButton* doneButton() const { return done_; }
  QPushButton* templateButton() const { return template_; }
  // The list of templates, in a popover above the button.
  void openTemplateMenu();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QWidget* buildBody();
  QWidget* buildSelectedFileCard(QWidget* parent);
  QWidget* buildFooter();
  void bindController();
  void refresh();
  void setTemplateEnabled(bool enabled);
  // "Open file...": the chosen file goes to the controller.
  void chooseFile();
  // Downloads the template and asks where to save it; the dialog goes
  // with the page.
  QCoro::Task<> downloadTemplate(IdentifierMethod method);

  // Shared: queued answers can reach the view after its route let go.
  std::shared_ptr<ImportController> controllerShare_;
  ImportController& controller_;
  QWidget* dropArea_ = nullptr;
  QWidget* fileCard_ = nullptr;
  QLabel* fileName_ = nullptr;
  QWidget* spinner_ = nullptr;
  QPushButton* validate_ = nullptr;
  QPushButton* import_ = nullptr;
  QPushButton* done_ = nullptr;
  QWidget* remove_ = nullptr;
  QListView* errors_ = nullptr;
  QStandardItemModel* errorModel_ = nullptr;
  QWidget* center_ = nullptr;
  QLabel* centerIcon_ = nullptr;
  QLabel* centerText_ = nullptr;
  QPushButton* open_ = nullptr;
  QPushButton* template_ = nullptr;
  QWidget* templateSpinner_ = nullptr;
  // Where the keyboard went while the template button was disabled.
  QPointer<QWidget> focusLent_;
  bool templateLentFocus_ = false;
};

}  // namespace veltrix
