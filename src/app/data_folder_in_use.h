#pragma once
// A start that finds its data folder held by a client already running ends
// before it reads or writes anything of the folder: it hands over to that
// client, which brings its window forward, or, when that client does not
// answer, says so in a window of its own and ends once it is closed.

#include <QDialog>
#include <QString>

#include <functional>
#include <stdexcept>

class QLabel;
class QPushButton;

namespace veltrix {

// Ends such a start; `handedOver` says whether the running client answered.
class DataFolderInUse : public std::runtime_error {
 public:
  DataFolderInUse(QString folder, bool handedOver);
  const QString& folder() const { return folder_; }
  bool handedOver() const { return handedOver_; }

 private:
  QString folder_;
  bool handedOver_;
};

// The window of a start whose running client did not answer.
class DataFolderInUseNotice : public QDialog {
  Q_OBJECT

 public:
  explicit DataFolderInUseNotice(const QString& folder, QWidget* parent = nullptr);

  QLabel* headline() const { return headline_; }
  QPushButton* closeButton() const { return close_; }

 private:
  void buildText(const QString& folder);
  void buildButtons();

  QLabel* headline_ = nullptr;
  QPushButton* close_ = nullptr;
};

// Shows the notice as the start's only window, in the application's look;
// `onClosed` runs once it has closed.
DataFolderInUseNotice* showDataFolderInUse(const QString& folder, std::function<void()> onClosed);

}  // namespace veltrix
