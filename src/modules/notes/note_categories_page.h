#pragma once
// The notes drawer's root page: the lot's identifier as title with a close
// button, and two tabs: "Notes", the nine category cards with the newest
// note of each, and "Photos", every photo of the lot.

#include "modules/notes/notes_controller.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

#include <map>

class QListView;
class QStackedWidget;
class QTabBar;
class QToolButton;

namespace veltrix {

class PhotoGrid;

class CategoryCardModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  enum Role { CardRole = Qt::UserRole + 1 };
  void setCards(std::vector<CategoryCardData> cards);
  const std::vector<CategoryCardData>& cards() const { return cards_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // "Cabinets. Ann: doors scratched" or "Cabinets, no notes".
  static QString accessibleText(const CategoryCardData& card);

 private:
  std::vector<CategoryCardData> cards_;
};

class CategoryCardDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // Cards sit 16 from the sides, 8 on a phone.
  void setPhone(bool phone) { phone_ = phone; }
  int sideMargin() const;
  // How far the hover marker of a card without notes has slid in (0..1).
  void setMarker(int row, double shown);
  double marker(int row) const;

 private:
  bool phone_ = false;
  std::map<int, double> markers_;
};

class NoteCategoriesPage : public QWidget {
  Q_OBJECT
 public:
  NoteCategoriesPage(NotesController& controller, QString lotId, QWidget* parent = nullptr);

  QListView* cardList() const { return cards_; }
  CategoryCardDelegate* cardDelegate() const { return delegate_; }
  QToolButton* closeButton() const { return close_; }
  QWidget* title() const { return title_; }
  // The phone form: the title centred and no close button.
  void setPhone(bool phone);
  bool isPhone() const { return phone_; }
  PhotoGrid* photoGrid() const { return photos_; }
  QTabBar* tabs() const { return tabs_; }
  CategoryCardModel* cardModel() const { return cardModel_; }

 Q_SIGNALS:
  void closeRequested();
  void categoryOpened(NoteCategory category, const QString& label);
  void photoOpened(const QString& attachmentId);

 private:
  void buildHeader();
  void buildTabs();
  void bindController();
  void setTitle(const std::optional<db::JobSiteGridData>& lot);
  void applyLook();
  void hoverCard(int row);
  bool eventFilter(QObject* watched, QEvent* event) override;

  NotesController& controller_;
  QString lotId_;
  QWidget* header_ = nullptr;
  QWidget* title_ = nullptr;
  QToolButton* close_ = nullptr;
  CategoryCardDelegate* delegate_ = nullptr;
  bool phone_ = false;
  int hoveredRow_ = -1;
  QTabBar* tabs_ = nullptr;
  QStackedWidget* notesStack_ = nullptr;
  QStackedWidget* photosStack_ = nullptr;
  QStackedWidget* tabStack_ = nullptr;
  QListView* cards_ = nullptr;
  CategoryCardModel* cardModel_ = nullptr;
  PhotoGrid* photos_ = nullptr;
  Subscription lotWatch_;
  Subscription cardsWatch_;
  Subscription photosWatch_;
};

}  // namespace veltrix
