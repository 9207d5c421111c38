/*
 * Declares the page widget that shows a list of teams and, for the selected one, a detail card and
 * a member list. The rows behind both lists are kept as vectors beside the widgets, and the id and
 * name of the shown team are held separately. Widgets that belong to a selection are tracked
 * through guarded pointers, while the body, the team list and the add button are plain pointers.
 */
#pragma once
// The teams page: the teams of the user's markets, the selected team's
// details with renaming in place, and its members.

#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <memory>

#include <vector>

#include "database/organisation_rows.h"
#include "widgets/detail_page.h"
#include "widgets/detail_row.h"
#include "widgets/editable_text_field.h"
#include "widgets/watched_list_card.h"

class QBoxLayout;

namespace veltrix {

class BusyButton;
class ContentFooter;
class DetailBody;
class TeamsController;

class TeamsView : public DetailPage {
  Q_OBJECT

 public:
  explicit TeamsView(std::shared_ptr<TeamsController> controller, QWidget* parent = nullptr);

  WatchedListCard* teamList() const { return teamList_; }
  WatchedListCard* memberList() const { return memberList_; }
  QWidget* detailCard() const { return detailCard_; }
  DetailBody* body() const { return body_; }
  EditableTextField* nameField() const { return nameField_; }
  DetailItem* nameItem() const { return nameItem_; }
  QPushButton* addTeamButton() const { return addTeam_; }
  QToolButton* editButton() const { return edit_; }
  QPushButton* deleteTeamButton() const { return deleteTeam_; }
  QPushButton* addMemberButton() const { return addMember_; }
  const std::vector<db::TeamListData>& shownTeams() const { return teams_; }
  const std::vector<db::TeamUserListData>& shownMembers() const { return members_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildTeamList();
  void buildSelection();
  QWidget* buildDetailCard(const db::TeamListData& team);
  QWidget* buildMemberCard(const db::TeamListData& team);
  ContentFooter* buildFooter();
  void bindController();
  void refreshFooter() override;
  // The team's name takes Tab only while editing, after the card's header (its edit button).
  QList<QWidget*> readingOrder() const override {
    // Entries held through QPointer come out as null while their widget does not exist, so the
    // list can contain null pointers.
    return {teamList_, detailCard_, nameItem_, deleteTeam_, memberList_};
  }
  void markSelectedRow();

  // Shares ownership of the controller. Members are initialised in declaration order, so standing
  // before the reference lets controller_ be bound to *keep_.
  std::shared_ptr<TeamsController> keep_;
  TeamsController& controller_;
  DetailBody* body_ = nullptr;
  WatchedListCard* teamList_ = nullptr;
  // A QPointer turns null by itself when its widget is destroyed, so these members and the
  // accessors returning them need a null test before use.
  QPointer<QWidget> detailCard_;
  QPointer<WatchedListCard> memberList_;
  QPointer<EditableTextField> nameField_;
  QPointer<DetailItem> nameItem_;
  QPointer<QToolButton> edit_;
  QPointer<QPushButton> deleteTeam_;
  QPointer<QPushButton> addMember_;
  QPushButton* addTeam_ = nullptr;
  std::vector<db::TeamListData> teams_;
  std::vector<db::TeamUserListData> members_;
  // Stays -1 until a team's id is stored here.
  std::int64_t shownTeamId_ = -1;
  QString shownTeamName_;
};

}  // namespace veltrix
