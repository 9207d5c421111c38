#pragma once
// A page shown as the desktop frame shows it, for the checks that read it
// as a user sees it (layout_check.h), and the one check of a page filled
// with the longest names a user can give: at a desktop's size and a small
// laptop's, in both looks, every control within reach and every name whole
// or cut with "…" (whole in its tooltip and accessible name).
//
//   test::PageWindow shown(page, {1440, 900});
//   test::expectTheLongestNamesReadWhole(shown, u"teams", {team, division});

#include <QSize>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace veltrix::test {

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

struct LongestNamesCheck {
  // Whether the page is ready to be read (its rows came); waited for at each size.
  std::function<bool()> ready;
  // What the page's own test adds at each size and look.
  std::function<void()> alsoCheck;
};

// Shows the window at 1440x900 and 900x700 in the light and the dark look
// and, once it settles at each, holds it to the whole layout rule with
// `names` (layoutFaults with reachAndWholeText) but its colours, which a
// window without the desktop frame's themed ground cannot show, and saves a
// picture named "<pictureName>-<width>x<height>-<look>" when asked. Leaves
// the dark look.
void expectTheLongestNamesReadWhole(PageWindow& shown, const QString& pictureName, const QStringList& names,
                                    const LongestNamesCheck& also = {});

}  // namespace veltrix::test
