/*
 * Reports that a running client holds the data folder. An exception carries the folder and whether
 * that client answered; the dialog is for the case where it did not. showDataFolderInUse sets the
 * theme, then builds the dialog and opens it without blocking, and its closing runs the caller's
 * callback.
 */
#include "app/data_folder_in_use.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "controllers/theme_mode.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {
constexpr int kInUseNoticeWidth = 440;
}  // namespace

// The base is initialised before the members, so the message is made before folder is moved from.
DataFolderInUse::DataFolderInUse(QString folder, bool handedOver)
    : std::runtime_error(
          QStringLiteral("The data folder %1 is in use by a Veltrix window already open").arg(folder).toStdString()),
      folder_(std::move(folder)),
      handedOver_(handedOver) {}

DataFolderInUseNotice::DataFolderInUseNotice(const QString& folder, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("dataFolderInUse"));
  setWindowTitle(QStringLiteral("Veltrix"));
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumWidth(kInUseNoticeWidth);
  // Installed before the build steps, which add to layout() and, for the buttons, cast it to
  // QVBoxLayout. Their order is the order on screen.
  new QVBoxLayout(this);
  buildText(folder);
  buildButtons();
}

void DataFolderInUseNotice::buildText(const QString& folder) {
  headline_ = new QLabel(QStringLiteral("Veltrix is already open with this data folder."), this);
  headline_->setObjectName(QStringLiteral("dataFolderInUseHeadline"));
  headline_->setWordWrap(true);
  layout()->addWidget(headline_);
  auto* advice =
      new QLabel(QStringLiteral("The open Veltrix window did not come forward. Close it, or wait until it responds, "
                                "then start Veltrix again."),
                 this);
  advice->setObjectName(QStringLiteral("dataFolderInUseAdvice"));
  advice->setWordWrap(true);
  layout()->addWidget(advice);
  auto* path = new QLabel(QStringLiteral("Data folder: ") + folder, this);
  path->setObjectName(QStringLiteral("dataFolderInUsePath"));
  path->setWordWrap(true);
  path->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout()->addWidget(path);
}

void DataFolderInUseNotice::buildButtons() {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  close_ = new QPushButton(QStringLiteral("Close"), this);
  close_->setObjectName(QStringLiteral("dataFolderInUseClose"));
  close_->setAccessibleName(close_->text());
  close_->setDefault(true);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  row->addWidget(close_);
  // The row has no parent until addLayout takes it over; the cast is needed because layout()
  // returns a plain QLayout, which has no addLayout.
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  close_->setFocus();
}

DataFolderInUseNotice* showDataFolderInUse(const QString& folder, std::function<void()> onClosed) {
  // The start's first window: the application's look, in the mode it
  // starts in when nothing is stored (the settings are the running client's).
  GlobalTheme::setThemeMode(ThemeMode::dark);
  GlobalTheme::applyToApplication();
  auto* notice = new DataFolderInUseNotice(folder);
  // QDialog emits finished for the button as well as for Escape and the title bar, so onClosed
  // runs in each case.
  QObject::connect(notice, &QDialog::finished, notice, [onClosed = std::move(onClosed)] {
    if (onClosed) onClosed();
  });
  notice->open();
  // The dialog deletes itself on closing, so the caller may use this pointer only until then.
  return notice;
}

}  // namespace veltrix
