/*
 * Shows the CSV import page and keeps its widgets in step with the controller's observables. The
 * constructor builds the footer and the body, then bindController subscribes refresh to the
 * observables, and refresh derives what is visible from the controller's current values. Input
 * runs the other way: clicks, drops and chosen files call the controller, and the page follows
 * when the observables change. The widgets must exist before bindController runs, because refresh
 * uses them without null checks. Template downloads run as a coroutine that may outlive the page.
 */
#include "modules/import/import_view.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/async.h"
#include "modules/common/app_state.h"
#include "modules/common/page_controls.h"
#include "modules/import/import_controller.h"
#include "widgets/colors.h"
#include "widgets/content_frame.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/popover.h"
#include "widgets/save_file_chooser.h"
#include "widgets/small_controls.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr char32_t kFileGlyph = glyphs::lotImport;
constexpr int kTemplateMenuWidth = 260;
constexpr int kTemplateEntryHeight = 40;
const QString kCsvLabel = QStringLiteral("CSV");
const QString kCsvExtension = QStringLiteral("csv");

// One line of the template menu: the text shown and the method handed to downloadTemplate when it
// is chosen.
struct TemplateEntry {
  const char* text;
  IdentifierMethod method;
};
// The array order is the menu order, and the popover's height is computed from the array's size,
// so a new entry needs no other change in openTemplateMenu.
constexpr TemplateEntry kTemplateEntries[] = {{"Address Template", IdentifierMethod::address},
                                              {"Lot/block Template", IdentifierMethod::lotBlock},
                                              {"Custom Identifier Template", IdentifierMethod::manual}};

// Reads the theme at the moment of the call. The card's glyph takes its colour once, when the card
// is built, while refresh asks again whenever it draws the centre icon.
QColor fileIconColor() {
  const bool light = chosenLightMode();
  return light ? GlobalTheme::theme().primaryColor : GlobalTheme::theme().iconColor;
}

// The text is label, object name and accessible name in one, so rewording a button also changes
// the name it is looked up by.
QPushButton* textButton(const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(text);
  button->setAccessibleName(text);
  button->setFlat(true);
  // Named by its text, which tests look for; the sheet finds it by this.
  button->setProperty("importTextButton", true);
  return button;
}

}  // namespace

// The controller must not be null, as it is dereferenced here. controllerShare_ is declared before
// controller_, so it already holds the moved pointer when the reference is bound; swapping the two
// declarations would bind from an empty pointer.
ImportView::ImportView(std::shared_ptr<ImportController> controller, QWidget* parent)
    : QWidget(parent), controllerShare_(std::move(controller)), controller_(*controllerShare_) {
  setObjectName(QStringLiteral("importView"));
  setAcceptDrops(true);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* header =
      new ContentHeader(glyphIcon(glyphs::lotImport, GlobalTheme::theme().iconColor, 22), QStringLiteral("Lot Import"));
  // The two builders are arguments of one call and may run in either order, so neither may use
  // widgets the other creates. Both have finished before bindController.
  column->addWidget(new ContentFrame(header, buildFooter(), {buildBody()}, this));
  bindController();
  // Focus is set on the next turn of the event loop, after the code that creates the page has
  // returned. With open_ as context the call is dropped if the button is destroyed first.
  QTimer::singleShot(0, open_, [this] { open_->setFocus(); });
}

// Stacks the file card, the error list and the centre block. The list and the centre block have
// the same stretch and take the same space in turn: refresh shows one of them and hides the other.
QWidget* ImportView::buildBody() {
  dropArea_ = new QWidget;
  dropArea_->setObjectName(QStringLiteral("importDropArea"));
  dropArea_->setAttribute(Qt::WA_StyledBackground);
  dropArea_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* column = new QVBoxLayout(dropArea_);
  column->setContentsMargins(8, 8, 8, 8);
  fileCard_ = buildSelectedFileCard(dropArea_);
  column->addWidget(fileCard_);
  // The view owns the model through its parent, since setModel does not take ownership. refresh
  // fills it.
  errorModel_ = new QStandardItemModel(this);
  errors_ = new QListView(dropArea_);
  errors_->setObjectName(QStringLiteral("validationErrors"));
  errors_->setAccessibleName(QStringLiteral("Validation errors"));
  errors_->setModel(errorModel_);
  errors_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  keepItemFocusWithView(errors_);
  column->addWidget(errors_, 1);

  center_ = new QWidget(dropArea_);
  auto* centerColumn = new QVBoxLayout(center_);
  centerColumn->addStretch(1);
  centerIcon_ = new QLabel(center_);
  centerIcon_->setAlignment(Qt::AlignCenter);
  centerColumn->addWidget(centerIcon_);
  centerText_ = new QLabel(center_);
  centerText_->setObjectName(QStringLiteral("importCenterMessage"));
  centerText_->setAlignment(Qt::AlignCenter);
  centerText_->setWordWrap(true);
  centerColumn->addWidget(centerText_);
  open_ = filledButton(QStringLiteral("Open file..."), center_);
  open_->setObjectName(QStringLiteral("openFileButton"));
  centerColumn->addWidget(open_, 0, Qt::AlignHCenter);
  centerColumn->addStretch(1);
  column->addWidget(center_, 1);
  connect(open_, &QPushButton::clicked, this, &ImportView::chooseFile);
  return dropArea_;
}

// Creates the buttons for both stages of an import at once; refresh then shows either DONE or the
// group of VALIDATE, IMPORT and remove.
QWidget* ImportView::buildSelectedFileCard(QWidget* parent) {
  auto* card = new QWidget(parent);
  card->setObjectName(QStringLiteral("selectedFileCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  auto* row = new QHBoxLayout(card);
  row->addWidget(glyphLabel(kFileGlyph, fileIconColor(), 22, 32, card));
  fileName_ = new QLabel(card);
  fileName_->setObjectName(QStringLiteral("selectedFileName"));
  row->addWidget(fileName_, 1);
  spinner_ = new ProgressSpinner(16, 2, card);
  row->addWidget(spinner_);
  done_ = textButton(QStringLiteral("DONE"), card);
  validate_ = textButton(QStringLiteral("VALIDATE"), card);
  import_ = textButton(QStringLiteral("IMPORT"), card);
  auto* remove = new QToolButton(card);
  remove->setObjectName(QStringLiteral("removeFileButton"));
  remove->setIcon(glyphIcon(glyphs::close, GlobalTheme::theme().iconColor, 18));
  remove->setToolTip(QStringLiteral("Remove file"));
  remove->setAccessibleName(QStringLiteral("Remove file"));
  remove->setAutoRaise(true);
  remove_ = remove;
  // The list needs one element type, and QPushButton and QToolButton pointers differ, hence the
  // casts. The order here is the order from left to right.
  for (QWidget* w : {static_cast<QWidget*>(done_), static_cast<QWidget*>(validate_), static_cast<QWidget*>(import_),
                     static_cast<QWidget*>(remove)}) {
    row->addWidget(w);
  }
  // Evaluated at each click, so the connections store just the view pointer and hold no handle on
  // the controller between clicks. The handle then goes to spawnKept together with the work.
  const auto kept = [this] { return keptController(controller_); };
  connect(done_, &QPushButton::clicked, this, [this] { controller_.clearSelectedFile(); });
  connect(remove, &QToolButton::clicked, this, [this] { controller_.clearSelectedFile(); });
  connect(validate_, &QPushButton::clicked, this,
          [kept] { spawnKept(kept(), [](ImportController& c) { return c.validateFile(); }); });
  connect(import_, &QPushButton::clicked, this,
          [kept] { spawnKept(kept(), [](ImportController& c) { return c.importFile(); }); });
  return card;
}

QWidget* ImportView::buildFooter() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  templateSpinner_ = new ProgressSpinner(24, 3, box);
  row->addWidget(templateSpinner_);
  template_ = filledButton(QStringLiteral("Download Template"), box);
  template_->setObjectName(QStringLiteral("downloadTemplateButton"));
  connect(template_, &QPushButton::clicked, this, &ImportView::openTemplateMenu);
  row->addWidget(template_);
  return new ContentFooter(QString(), box, false);
}

void ImportView::openTemplateMenu() {
  // A list in a popover inside the window, not a menu window of its own: a
  // popup window is missing from the window's accessibility tree.
  auto* list = new QListWidget;
  list->setObjectName(QStringLiteral("templateMenu"));
  list->setAccessibleName(QStringLiteral("Templates"));
  list->setFrameShape(QFrame::NoFrame);
  for (const TemplateEntry& entry : kTemplateEntries) {
    auto* item = new QListWidgetItem(QString::fromUtf8(entry.text), list);
    // The method travels as an int in the item's user data, and choose casts it back.
    item->setData(Qt::UserRole, int(entry.method));
    item->setSizeHint(QSize(0, kTemplateEntryHeight));
  }
  // A current row gives the keyboard a starting point in the list.
  list->setCurrentRow(0);
  auto choose = [this](QListWidgetItem* item) {
    // Read before the popover closes, because the item belongs to the list inside it.
    const auto method = IdentifierMethod(item->data(Qt::UserRole).toInt());
    // Finds the popover as a direct child of this view, which relies on the view being passed as
    // its parent below.
    if (auto* open = findChild<Popover*>(QString(), Qt::FindDirectChildrenOnly)) open->close();
    spawn(downloadTemplate(method));
  };
  connect(list, &QListWidget::itemClicked, this, choose);
  connect(list, &QListWidget::itemActivated, this, choose);
  // The popover is placed in this view's coordinates, while the button sits deeper in the footer,
  // so its corner is mapped first.
  const QRect anchor(template_->mapTo(this, QPoint(0, 0)), template_->size());
  // Three entries of 40 pixels plus 2 give a height of 122.
  const int height = kTemplateEntryHeight * int(std::size(kTemplateEntries)) + 2;
  new Popover(this, list, anchor, QSize(kTemplateMenuWidth, height), Popover::Placement::above);
}

void ImportView::chooseFile() {
  openFileChooser().choose(this, {.filterLabel = kCsvLabel, .extensions = {kCsvExtension}},
                           [this](const QStringList& files) {
                             // Its window may not be active again yet: the window's focus counts.
                             const bool keys = window()->focusWidget() == open_;
                             // One file is imported at a time, so the first path is taken and the
                             // list must not be empty. The focus was read above because selecting
                             // a file can hide the open button through refresh, which would move
                             // the focus.
                             controller_.selectFile(files.constFirst());
                             // The chosen file took the button's place: the keys go on to its first action.
                             if (keys && validate_->isVisibleTo(this)) validate_->setFocus(kProgramFocusReason);
                           });
}

QCoro::Task<> ImportView::downloadTemplate(IdentifierMethod method) {
  // The page can be destroyed while the download is awaited. The guarded pointer then turns null,
  // and the kept controller handle stays in the coroutine's frame for the whole wait.
  QPointer<ImportView> self(this);
  const auto kept = keptController(controller_);
  auto downloading = kept->downloadTemplate(method);
  const std::optional<ImportTemplate> downloaded = co_await std::move(downloading);
  // The view is tested before anything below touches it. A download without a result ends here
  // with no save dialog.
  if (!self || !downloaded) co_return;
  // The callback carries its own copy of the bytes, because the downloaded value ends with this
  // coroutine, possibly before the user has picked a path.
  saveFileChooser().choose(this,
                           {.suggestedName = downloaded->name, .filterLabel = kCsvLabel, .extension = kCsvExtension},
                           [this, bytes = downloaded->bytes](const std::optional<QString>& path) {
                             // No path means nothing is saved.
                             if (path) controller_.saveTemplate(*path, bytes);
                           });
}

// Recomputes the whole page whichever value changed, so the watchers need no order among
// themselves. With a file selected and three invalid rows, for example, the card and a list of
// three lines show, and the centre block stays hidden even if a result message is set.
void ImportView::refresh() {
  const auto file = controller_.selectedFile.get();
  const bool processing = controller_.isProcessing.get();
  const bool complete = controller_.importComplete.get();
  fileCard_->setVisible(file.has_value());
  fileName_->setText(file ? QFileInfo(*file).fileName() : QString());
  spinner_->setVisible(processing);
  done_->setVisible(complete);
  validate_->setVisible(!complete);
  import_->setVisible(!complete);
  remove_->setVisible(!complete);
  // While the file is out the pressed action keeps the keys (a second press
  // does nothing) and the file stays: its answer is always shown.
  remove_->setEnabled(!processing);

  const auto& errors = controller_.validationErrors.get();
  // The rows are rebuilt on each refresh, so item pointers and the selection do not last from one
  // to the next.
  errorModel_->clear();
  for (const auto& error : errors) {
    // The number is filled in before the message, so a percent sign in the message is not taken
    // for a placeholder. Row 7 with "Missing lot" reads "Row 7   Missing lot".
    auto* item = new QStandardItem(glyphIcon(glyphs::warning, material::orange(), 16),
                                   QStringLiteral("Row %1   %2").arg(error.rowNumber()).arg(error.message()));
    errorModel_->appendRow(item);
  }
  errors_->setVisible(!errors.empty());
  center_->setVisible(errors.empty());
  const QString result = controller_.resultMessage.get();
  const QString message = controller_.centerMessage.get();
  // A result message takes precedence over the centre message, and it brings the warning icon with
  // it.
  if (!result.isEmpty()) {
    centerIcon_->setPixmap(glyphPixmap(glyphs::warning, material::orange(), 40));
    centerText_->setText(result);
  } else {
    centerIcon_->setPixmap(message.isEmpty() ? QPixmap() : glyphPixmap(kFileGlyph, fileIconColor(), 40));
    centerText_->setText(message);
  }
  // With both messages empty the icon label is hidden as well, so it leaves no gap above the open
  // button.
  centerIcon_->setVisible(!result.isEmpty() || !message.isEmpty());
  open_->setVisible(!file.has_value());

  const bool downloading = controller_.isDownloading.get();
  templateSpinner_->setVisible(downloading);
  // Called on every refresh, also when the download state has not changed; setTemplateEnabled
  // ignores those calls.
  setTemplateEnabled(!downloading);
  setStyleState(dropArea_, "dragging", controller_.isDragging.get());
}

void ImportView::setTemplateEnabled(bool enabled) {
  // Besides saving work, this protects the focus loan: a second refresh during a download would
  // find the button without focus and overwrite what was recorded when it was disabled.
  if (enabled == template_->isEnabled()) return;
  if (!enabled) {
    // Disabled, the button hands the keyboard to the next control; it takes
    // it back when the download ends, unless the user has moved on.
    const bool focused = template_->hasFocus();
    // Whether the button had the focus is read before this call and the new holder after it,
    // because disabling is what moves the focus.
    template_->setEnabled(false);
    focusLent_ = focused ? QApplication::focusWidget() : nullptr;
    templateLentFocus_ = focused;
    return;
  }
  template_->setEnabled(true);
  // If the focus went to "Open file..." and is still there, the button takes it back; if the user
  // has tabbed on to another control, it stays with that one.
  if (templateLentFocus_ && QApplication::focusWidget() == focusLent_) template_->setFocus(kProgramFocusReason);
  templateLentFocus_ = false;
}

void ImportView::bindController() {
  const auto again = [this](const auto&) { refresh(); };
  controller_.selectedFile.watch(this, again);
  controller_.centerMessage.watch(this, again);
  controller_.resultMessage.watch(this, again);
  controller_.validationErrors.watch(this, again);
  controller_.isProcessing.watch(this, again);
  controller_.importComplete.watch(this, again);
  controller_.isDownloading.watch(this, again);
  controller_.isDragging.watch(this, again);
  // Draws the values the controller already holds, so a page opened on a controller with a
  // selected file shows that file at once.
  refresh();
}

void ImportView::dragEnterEvent(QDragEnterEvent* event) {
  // A file dropped while one is out would drop that one's answer.
  if (!event->mimeData()->hasUrls() || controller_.isProcessing.get()) return;
  // Qt delivers the later leave or drop to a widget that accepted the enter event. Drags turned
  // away above therefore never reach dragExited or attachFiles, and dropEvent need not test for
  // URLs again.
  event->acceptProposedAction();
  controller_.dragEntered();
}

void ImportView::dragLeaveEvent(QDragLeaveEvent* event) {
  QWidget::dragLeaveEvent(event);
  controller_.dragExited();
}

void ImportView::dropEvent(QDropEvent* event) {
  // A drop ends the drag without a leave event, so dragExited is not called for it.
  controller_.attachFiles(event->mimeData()->urls());
  event->acceptProposedAction();
}

}  // namespace veltrix
