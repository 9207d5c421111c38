#pragma once
// The shape every detail page shares: the header bar (a glyph that follows
// the look, the title and one action), the body, and the footer of pages
// edited in place ("Cancel Changes" and "Save Changes"), framed together.
//
// How to use it: derive the view, build the parts in its `buildX()` steps
// with `buildDetailHeader`, `buildBodyPlace` and `buildEditFooter`, hand them
// to `setFrame`, then bind. `refreshFooter` (called again on each resize,
// since phones show the footer only while editing) passes the controller's
// state to `showEditState`.
//
// When an edit ends or starts saving, the control the user was on goes (the
// fields are rebuilt, Save and Cancel hide or grey out): once the edit has
// settled the keyboard comes back to Save when the edit goes on (a refused
// save), else to the page's `editHome` (the control that starts an edit).

#include <QStackedWidget>
#include <QWidget>

#include <functional>

#include "widgets/edit_footer.h"

class QLabel;
class QPushButton;

namespace veltrix {

class BusyButton;
class ContentDetailHeader;
class ContentFooter;

class DetailPage : public QWidget {
  Q_OBJECT

 public:
  ContentDetailHeader* header() const { return header_; }
  ContentFooter* footer() const { return footer_; }
  QPushButton* cancelButton() const { return edit_.cancel; }
  BusyButton* saveButton() const { return edit_.save; }

 protected:
  // What the footer shows of the page's edit.
  struct EditState {
    bool editing = false;
    bool saving = false;
    bool canSave = false;
    QString error;
  };

  explicit DetailPage(const QString& objectName, QWidget* parent = nullptr);

  // Header, body and footer (either may be missing) as the page's one frame.
  void setFrame(QWidget* header, QWidget* body, QWidget* footer);

  ContentDetailHeader* buildDetailHeader(char32_t glyph, const QString& title, QWidget* action = nullptr);
  // A plain footer bar, for pages not edited in place.
  ContentFooter* buildPlainFooter();
  // The edit footer; its buttons end the edit and save.
  ContentFooter* buildEditFooter(const EditFooterSpec& spec, std::function<void()> cancel, std::function<void()> save);
  // Cancel while editing, Save while a change can be saved (a spinner while
  // saving), the failed save's reason, and no footer on phones but while editing.
  void showEditState(const EditState& state);

  // The body's place: the placeholder first, then whatever `showInBody` shows.
  QWidget* buildBodyPlace(QWidget* placeholder);
  // Where a body is made before it is shown: it is laid out there as it
  // will be shown, so widths read while building are the page's.
  QWidget* bodyPlace() const { return bodyPlace_; }
  // Shows the widget in the body's place, adding it there the first time.
  void showInBody(QWidget* content);
  QWidget* shownInBody() const;

  // The page's footer from its controller's state.
  virtual void refreshFooter() {}
  // The control that starts an edit; the first input of the page when none.
  virtual QWidget* editHome() const { return nullptr; }

  void resizeEvent(QResizeEvent* event) override;

 private:
  ContentDetailHeader* header_ = nullptr;
  ContentFooter* footer_ = nullptr;
  void restoreFocusAfterEdit(bool stillEditing);
  // Save when the edit goes on, else editHome, else the first input; nullptr
  // when none of them can take the keys now.
  QWidget* landingAfterEdit(bool toSave);

  EditFooter edit_;
  QStackedWidget* bodyPlace_ = nullptr;
  bool editing_ = false;
  bool refocus_ = false;
};

}  // namespace veltrix
