#pragma once
// The notes drawer's root page: the lot's identifier as title with a close
// button, and two tabs: "Notes", the nine category cards with the newest
// note of each, and "Photos", every photo of the lot.

#include "modules/notes/notes_controller.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <QWidget>

class QListView;
class QStackedWidget;
class QTabBar;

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
};

class NoteCategoriesPage : public QWidget {
  Q_OBJECT
 public:
  NoteCategoriesPage(NotesController& controller, QString lotId, QWidget* parent = nullptr);

  QListView* cardList() const { return cards_; }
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

  NotesController& controller_;
  QString lotId_;
  QWidget* header_ = nullptr;
  QWidget* title_ = nullptr;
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
