#pragma once
// Lays its widgets out left to right, each at its preferred width (never
// wider than the row), and starts a new line where the next one does not
// fit: rows of chips that follow the width they are given instead of
// asking for a width of their own.

#include <QLayout>
#include <QList>

namespace veltrix {

class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent, int spacing);
  ~FlowLayout() override;

  void addItem(QLayoutItem* item) override { items_.append(item); }
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;

 private:
  int arrange(const QRect& rect, bool place) const;

  int gap_;
  QList<QLayoutItem*> items_;
};

}  // namespace veltrix
