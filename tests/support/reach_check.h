#pragma once
// What a user cannot reach or read whole on a shown window once the longest
// names fill its fields: a control that lies neither inside the window nor
// inside a scroll area that can scroll it into view; a name that shows
// neither whole nor cut with "…" with the whole in its tooltip and
// accessible name (a read-only field cutting one shows its start); a glyph
// cut by its widget's edge (the text's width against the contents rectangle
// less the style sheet's border and padding); a card narrower than its own
// controls need. Each line names the fault's kind, where the widget sits and
// what it shows, so a failure says where to look.
//
//   test::PageWindow shown(page, {900, 700});
//   ASSERT_TRUE(test::settleLayouts());
//   EXPECT_THAT(test::reachFaults(shown.window(), {longName}), IsEmpty());

#include <QSize>
#include <QStringList>

#include <memory>

class QWidget;

namespace veltrix::test {

// One line per fault below the window; each starts with its kind: "out of
// reach", "not whole", "glyph cut", "squeezed card".
QStringList reachFaults(QWidget* window, const QStringList& names);

QStringList controlsOutOfReach(QWidget* window);
QStringList namesNotWhole(QWidget* root, const QStringList& names);
QStringList glyphsCut(QWidget* root);
QStringList squeezedCards(QWidget* root);

// A window of that size holding the page where the desktop frame puts it:
// beside a rail as wide as the frame's extended one. The window owns the page.
class PageWindow {
 public:
  PageWindow(QWidget* page, QSize size);
  ~PageWindow();
  QWidget* window() const { return window_.get(); }
  void resize(QSize size);

 private:
  std::unique_ptr<QWidget> window_;
};

// Saves a picture of the window as <name>.png in $VELTRIX_SHOTS_DIR, when
// set, for a person to look at; else does nothing.
void savePictureIfAsked(QWidget* window, const QString& name);

// A name as long as the service sends, in words: `start`, more words, and
// the first word of `start` again, `length` characters in all.
QString nameOfLength(const QString& start, int length);

}  // namespace veltrix::test
