/*
 * Builds the update dialog from one UpdateEvent and shows it over the root window. The constructor
 * lays out the text first and the button row below it, both in the one vertical layout.
 * showUpdateNotice is the entry point: it takes the running version from LocalState and keeps
 * track of the dialog now open.
 */
#include "app/update_notice.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "controllers/local_state.h"
#include "core/service_locator.h"
#include "platform/desktop_shell.h"
#include "platform/updater.h"
#include "widgets/screen.h"

namespace veltrix {

namespace {
constexpr int kNoticeWidth = 440;
// Becomes null by itself once the dialog is deleted on close, so the next call never touches a
// freed one.
QPointer<UpdateNotice> openNotice;
}  // namespace

UpdateNotice::UpdateNotice(const UpdateEvent& event, const QString& currentVersion, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("updateNotice"));
  setWindowTitle(QStringLiteral("Update available"));
  setAttribute(Qt::WA_DeleteOnClose);
  setMinimumWidth(kNoticeWidth);
  // Installs itself as the dialog's layout, which both build steps reach through layout(), so it
  // must come first.
  new QVBoxLayout(this);
  buildText(event, currentVersion);
  buildButtons(event);
}

void UpdateNotice::buildText(const UpdateEvent& event, const QString& currentVersion) {
  headline_ = new QLabel(this);
  headline_->setObjectName(QStringLiteral("updateHeadline"));
  headline_->setWordWrap(true);
  QString text = QStringLiteral("Veltrix %1 is available.").arg(event.version);
  if (!currentVersion.isEmpty()) text += QStringLiteral(" You have version %1.").arg(currentVersion);
  headline_->setText(text);
  layout()->addWidget(headline_);
  notes_ = new QPlainTextEdit(this);
  notes_->setObjectName(QStringLiteral("updateNotes"));
  notes_->setAccessibleName(QStringLiteral("Release notes"));
  notes_->setReadOnly(true);
  notes_->setPlainText(event.notes.isEmpty() ? QStringLiteral("No release notes were published.") : event.notes);
  layout()->addWidget(notes_);
}

void UpdateNotice::buildButtons(const UpdateEvent& event) {
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  link_ = new QPushButton(QStringLiteral("Open download page"), this);
  link_->setObjectName(QStringLiteral("updateLink"));
  link_->setAccessibleName(link_->text());
  link_->setVisible(event.link.isValid());
  // Copied for the click handler, because the event is only a reference and may be gone by the
  // time of the click.
  const QUrl link = event.link;
  connect(link_, &QPushButton::clicked, this, [link] { locator().get<DesktopShell>().openUrl(link); });
  row->addWidget(link_);
  auto* close = new QPushButton(QStringLiteral("Close"), this);
  close->setObjectName(QStringLiteral("updateClose"));
  close->setAccessibleName(close->text());
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::close);
  row->addWidget(close);
  // The cast holds because the constructor installed a QVBoxLayout; plain QLayout has no
  // addLayout.
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

UpdateNotice* showUpdateNotice(const UpdateEvent& event) {
  if (openNotice) openNotice->close();
  openNotice = new UpdateNotice(event, locator().get<LocalState>().appInfo().version, rootWindow());
  openNotice->show();
  return openNotice;
}

}  // namespace veltrix
