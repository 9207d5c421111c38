// The file-chooser seam: nothing waits for the user, the platform's dialog
// is a child of the widget that asks and goes with it, and an answer
// reaches that widget once, after the dialog has closed, or never when the
// widget is gone.

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "support/test_support.h"
#include "support/user_input.h"
#include "widgets/save_file_chooser.h"

namespace veltrix {
namespace {

using test::waitUntil;

// Searches every widget, hidden ones too, so a dialog that has closed but is not yet deleted still
// counts. Waiting for this list to be empty therefore waits for deletion, not just for closing.
QList<QFileDialog*> fileDialogs() {
  QList<QFileDialog*> found;
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* dialog = qobject_cast<QFileDialog*>(widget)) found << dialog;
  }
  return found;
}

// Turns of the event loop, for what is posted to come or not.
void settle() {
  // Several turns, because handling one posted event can post another.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class FileChooserTest : public test::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    owner = std::make_unique<QWidget>();
    owner->resize(800, 600);
    // The window has to be active, since the tests type with the keyboard and check where focus
    // is.
    ASSERT_TRUE(test::showActive(owner.get()));
  }
  void TearDown() override {
    // The order matters: a dialog still open goes with its owner, the wait lets remaining ones be
    // deleted, and only then does the base class tear down.
    owner.reset();
    waitUntil([] { return fileDialogs().isEmpty(); });
    TempDirTest::TearDown();
  }

  // The one file dialog open, once it has the keys in its name field.
  QFileDialog* openDialog() {
    QFileDialog* dialog = nullptr;
    const bool shown = waitUntil([&] {
      const auto open = fileDialogs();
      // Set afresh on each poll, so no pointer is kept from an earlier one. Two dialogs at once
      // count as none, which means an earlier dialog must be gone before the next is looked for.
      dialog = open.size() == 1 && open.first()->isVisible() ? open.first() : nullptr;
      return dialog != nullptr;
    });
    if (!shown) return nullptr;
    // The name Qt's own dialog gives its file name field. Without that field or its focus the
    // result is null, which callers must check before they type.
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name || !test::waitForFocus(name)) return nullptr;
    return dialog;
  }

  std::unique_ptr<QWidget> owner;
};

TEST_F(FileChooserTest, TheSaveDialogOpensWithoutWaitingAndAnswersAfterItClosed) {
  // Two levels tell two things apart: the outer is empty until the callback runs, the inner is
  // empty when the user cancelled.
  std::optional<std::optional<QString>> answer;
  // Starts true, so the check below passes only if the callback ran and found no dialog visible.
  bool dialogOpenAtAnswer = true;
  const SaveFileRequest request{QStringLiteral("report.xlsx"), QStringLiteral("Excel Workbook"), QStringLiteral("xlsx"),
                                QStringLiteral("Save the report")};
  SystemSaveFileChooser chooser;
  chooser.choose(owner.get(), request, [&](const std::optional<QString>& path) {
    dialogOpenAtAnswer = !fileDialogs().isEmpty() && fileDialogs().first()->isVisible();
    answer = path;
  });
  EXPECT_FALSE(answer.has_value()) << "choose() returns before the user answers";
  QFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr) << test::describeFocus();
  EXPECT_EQ(dialog->parentWidget(), owner.get());
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Save the report"));
  EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Excel Workbook (*.xlsx)")});

  // A name without its extension is given it.
  dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->clear();
  test::typeText(tempFile(QStringLiteral("chosen")));
  test::pressKey(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  EXPECT_EQ(*answer, std::optional<QString>(tempFile(QStringLiteral("chosen.xlsx"))));
  EXPECT_FALSE(dialogOpenAtAnswer);
  EXPECT_TRUE(waitUntil([] { return fileDialogs().isEmpty(); })) << "deleted once closed";

  // Escape cancels: the answer is nothing.
  answer.reset();
  // The same chooser is used a second time, after the wait above has seen the first dialog
  // deleted.
  chooser.choose(owner.get(), request, [&](const std::optional<QString>& path) { answer = path; });
  ASSERT_NE(openDialog(), nullptr) << test::describeFocus();
  test::pressKey(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
  // One dereference removes the outer level, so this compares the inner one: answered, but with no
  // path.
  EXPECT_EQ(*answer, std::nullopt);
}

// Closed either way, the dialog gives the keys back to the control that
// opened it, in a window made active again.
TEST_F(FileChooserTest, TheKeysGoBackToTheOpenerWhenTheDialogCloses) {
  // A child of the owner, so the test can tell focus on the asking control from focus merely
  // somewhere in its window.
  auto* opener = new QPushButton(QStringLiteral("Save As..."), owner.get());
  opener->show();
  const SaveFileRequest request{.suggestedName = QStringLiteral("a.csv"),
                                .filterLabel = QStringLiteral("CSV"),
                                .extension = QStringLiteral("csv")};
  for (const int key : {Qt::Key_Escape, Qt::Key_Return}) {
    SCOPED_TRACE(key == Qt::Key_Escape ? "cancelled" : "confirmed");
    // Each round starts from the opener holding focus, so there is something to give back.
    opener->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::waitForFocus(opener));
    bool answered = false;
    saveFileChooser().choose(opener, request, [&](const std::optional<QString>&) { answered = true; });
    QFileDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr) << test::describeFocus();
    // Only confirming needs a name. The field is cleared first so the typed path does not mix with
    // the suggested one.
    if (key == Qt::Key_Return) {
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->clear();
      test::typeText(tempFile(QStringLiteral("kept.csv")));
    }
    test::pressKey(key);
    ASSERT_TRUE(waitUntil([&] { return answered; }));
    EXPECT_TRUE(test::waitForFocus(opener)) << test::describeFocus();
    EXPECT_EQ(QApplication::activeWindow(), owner.get());
  }
}

TEST_F(FileChooserTest, TheOpenDialogOffersEveryExtensionAndSeveralFilesWhenAsked) {
  SystemOpenFileChooser chooser;
  // The final true asks for several files and gives ExistingFiles. The CSV request further down
  // leaves it out and gives ExistingFile.
  const OpenFileRequest photos{QStringLiteral("Images"),
                               {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")},
                               QStringLiteral("Add photos"),
                               QStandardPaths::PicturesLocation,
                               true};
  bool answered = false;
  chooser.choose(owner.get(), photos, [&](const QStringList&) { answered = true; });
  QFileDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr) << test::describeFocus();
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
  EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Images (*.jpg *.jpeg *.png)")});
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add photos"));
  // Cancelled, an open question is not answered at all.
  test::pressKey(Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([] { return fileDialogs().isEmpty(); }));
  // The dialog is already gone here, so an answer posted on closing would still arrive in these
  // turns and be caught.
  settle();
  EXPECT_FALSE(answered);

  const OpenFileRequest csv{.filterLabel = QStringLiteral("CSV"), .extensions = {QStringLiteral("csv")}};
  // This dialog stays open at the end of the test; TearDown removes it with its owner.
  chooser.choose(owner.get(), csv, [&](const QStringList&) { answered = true; });
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr) << test::describeFocus();
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("CSV (*.csv)")});
}

// The page that asked is torn down while its dialog is open (the session
// ended): the dialog goes with it and nothing is answered.
TEST_F(FileChooserTest, TheDialogGoesWithTheWidgetThatAskedAndNothingIsAnswered) {
  for (const bool save : {true, false}) {
    SCOPED_TRACE(save ? "save" : "open");
    // Separate from the owner, so that deleting it leaves the active window standing.
    auto* asker = new QWidget(owner.get());
    bool answered = false;
    if (save) {
      const SaveFileRequest csv{.suggestedName = QStringLiteral("a.csv"),
                                .filterLabel = QStringLiteral("CSV"),
                                .extension = QStringLiteral("csv")};
      saveFileChooser().choose(asker, csv, [&](const std::optional<QString>&) { answered = true; });
    } else {
      const OpenFileRequest csv{.filterLabel = QStringLiteral("CSV"), .extensions = {QStringLiteral("csv")}};
      openFileChooser().choose(asker, csv, [&](const QStringList&) { answered = true; });
    }
    // A QPointer turns null when the dialog is destroyed, so it can be checked after the delete.
    QPointer<QFileDialog> dialog = openDialog();
    ASSERT_NE(dialog, nullptr) << test::describeFocus();
    // No event loop turn lies between this and the next two checks, so the dialog must be
    // destroyed along with the asker, not later.
    delete asker;
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(fileDialogs().isEmpty());
    settle();
    EXPECT_FALSE(answered);
  }
}

// Answers when destroyed: as a child of the answer's owner, from inside
// the owner's destruction, which finds the owner half gone.
class AnswersWhenDestroyed : public QObject {
 public:
  // Keeps its own copy of the answer to call from the destructor. The parent deletes this object.
  AnswersWhenDestroyed(QObject* parent, FileAnswer answer) : QObject(parent), answer_(std::move(answer)) {}
  ~AnswersWhenDestroyed() override { answer_({QStringLiteral("a.csv")}); }

 private:
  FileAnswer answer_;
};

TEST(FileAnswer, ReachesItsOwnerOnceThroughTheEventLoopAndNeverWhenItIsGone) {
  struct Case {
    const char* name;
    // Takes the owner's unique_ptr by reference, so a case can destroy it before, after or during
    // the answer.
    std::function<void(std::unique_ptr<QWidget>& owner, const FileAnswer& answer)> give;
    int expected;
  };
  const QStringList files{QStringLiteral("a.csv")};
  const Case cases[] = {
      {"answered", [&](auto&, const FileAnswer& answer) { answer(files); }, 1},
      {"answered twice",
       [&](auto&, const FileAnswer& answer) {
         answer(files);
         // Two calls, yet the callback is expected to run once.
         answer(files);
       },
       1},
      {"owner gone before the answer",
       [&](auto& owner, const FileAnswer& answer) {
         owner.reset();
         answer(files);
       },
       0},
      {"owner gone before the event loop turns",
       [&](auto& owner, const FileAnswer& answer) {
         answer(files);
         // The answer was given while the owner lived, but is still waiting in the event loop when
         // it goes, so the expected count is 0.
         owner.reset();
       },
       0},
      {"answered while the owner is destroyed",
       [&](auto& owner, const FileAnswer& answer) {
         // Not leaked: the owner deletes it on reset(), and that deletion gives the answer.
         new AnswersWhenDestroyed(owner.get(), answer);
         owner.reset();
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A widget: its children go before its guards are cleared.
    auto owner = std::make_unique<QWidget>();
    int taken = 0;
    // True for as long as give() runs, so a callback called directly from the answer, and not
    // through the event loop, fails the check inside it.
    bool immediate = true;
    FileAnswer answer(owner.get(), [&](const QStringList& got) {
      EXPECT_EQ(got, files);
      EXPECT_FALSE(immediate);
      ++taken;
    });
    c.give(owner, answer);
    immediate = false;
    // Needed for the cases that expect 0 as well: without these turns a late answer would go
    // unseen.
    settle();
    EXPECT_EQ(taken, c.expected);
  }
}

}  // namespace
}  // namespace veltrix
