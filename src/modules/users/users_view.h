/*
 * Combines a watched user list with cards for one user on a detail page, and hands its widgets out
 * through plain getters. Some child widgets are held by raw pointers, others by QPointer, which
 * turns null when its widget is deleted, so a getter backed by a QPointer can return null while
 * the view lives. Building and refreshing stay private to the view and its base class.
 */
#pragma once
// The users page: the users the signed-in administrator may manage, and the
// selected user's e-mail, enabled state, roles, divisions and markets,
// changed in place and saved together.

#include <QCheckBox>
#include <QPointer>

#include <memory>

#include <utility>
#include <vector>

#include "database/org_tables.h"
#include "model/user_role.h"
#include "widgets/detail_page.h"
#include "widgets/detail_row.h"
#include "widgets/editable_text_field.h"
#include "widgets/watched_list_card.h"

class QBoxLayout;
class QLineEdit;
class QPropertyAnimation;
class QPushButton;
class QVBoxLayout;

namespace veltrix {

class BusyButton;
class ContentFooter;
class DetailBody;
class UsersController;

// A text of 14 pt, followed by an amber "*" while dirty.
QWidget* buildDirtyLabel(bool isDirty, const QString& text, QWidget* parent = nullptr);

class UsersView : public DetailPage {
  Q_OBJECT

 public:
  explicit UsersView(std::shared_ptr<UsersController> controller, QWidget* parent = nullptr);

  WatchedListCard* userList() const { return userList_; }
  QLineEdit* searchField() const { return search_; }
  QPushButton* addUserButton() const { return addUser_; }
  QWidget* detailArea() const { return details_; }
  DetailBody* body() const { return body_; }
  QWidget* loadingLayer() const { return loadingLayer_; }
  EditableTextField* emailField() const { return emailField_; }
  QCheckBox* enabledBox() const { return enabledBox_; }
  QCheckBox* roleBox(UserRole role) const;
  QCheckBox* divisionBox(std::int64_t id) const;
  QCheckBox* marketBox(std::int64_t id) const;
  // A reference to the view's own vector: copy it before anything that may change the list.
  const std::vector<db::UserData>& shownUsers() const { return users_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildUserList();
  ContentFooter* buildFooter();
  void bindController();
  void watchUsers();
  void buildDetails();
  QWidget* buildUserCard();
  QWidget* buildLinkCard(bool divisions);
  void refreshChecks();
  void refreshFooter() override;
  // A QPointer converts to a plain pointer here, so a card not built yet or already deleted
  // becomes a null entry.
  QList<QWidget*> readingOrder() const override { return {userList_, userCard_, linkCards_}; }
  void refreshRows();
  void applyWidth();
  void fadeLoadingLayer(bool shown);

  // Holds a share in the controller. Child widgets are deleted in the QWidget destructor, after
  // this share is released, so their destructors cannot rely on it.
  std::shared_ptr<UsersController> keep_;
  UsersController& controller_;
  DetailBody* body_ = nullptr;
  QPointer<QBoxLayout> detailRow_;
  WatchedListCard* userList_ = nullptr;
  QLineEdit* search_ = nullptr;
  QPushButton* addUser_ = nullptr;
  QWidget* details_ = nullptr;
  QVBoxLayout* detailColumn_ = nullptr;
  QWidget* loadingLayer_ = nullptr;
  QPropertyAnimation* loadingFade_ = nullptr;
  QPointer<QWidget> userCard_;
  QPointer<QWidget> linkCards_;
  QPointer<EditableTextField> emailField_;
  QPointer<DetailItem> emailItem_;
  QPointer<QCheckBox> enabledBox_;
  QPointer<DetailItem> enabledItem_;
  // Both pointers turn null when their widgets are deleted, but the row itself stays in the
  // vector: check a pointer before using it.
  struct RoleRow {
    UserRole role;
    QPointer<QCheckBox> box;
    QPointer<QWidget> label;
  };
  std::vector<RoleRow> roleRows_;
  std::vector<std::pair<std::int64_t, QPointer<QCheckBox>>> divisionBoxes_;
  std::vector<std::pair<std::int64_t, QPointer<QCheckBox>>> marketBoxes_;
  std::vector<db::UserData> users_;
};

}  // namespace veltrix
