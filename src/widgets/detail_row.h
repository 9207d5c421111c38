#pragma once
// A label-and-value row of detail pages.

#include <QWidget>

class QLabel;

namespace veltrix {

class DetailItem : public QWidget {
  Q_OBJECT

 public:
  // The label takes a third of the width, at least `minLabelWidth` (at most 350).
  DetailItem(const QString& label, QWidget* value, bool dirty = false, int minLabelWidth = 150,
             QWidget* parent = nullptr);

  void setDirty(bool dirty);
  // Puts the label level with the value's first line (as high as `firstLine`)
  // rather than in the middle of a value of several lines.
  void alignLabelWith(QWidget* firstLine);
  bool isDirty() const { return dirty_; }
  int labelWidth() const;
  QString labelText() const;

  // The label width for an available width.
  static int labelWidthFor(int available, int minLabelWidth);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void updateLabel();

  QString label_;
  QLabel* labelView_;
  int minLabelWidth_;
  bool dirty_;
};

}  // namespace veltrix
