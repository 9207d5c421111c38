#pragma once
// The identifier row of a lot's information card: a label column holding the
// identifier-type chip (the row's label and "ID") with the change mark, and
// the identifier fields of the lot's method beside it. The chip opens the
// chooser "Set identifier type" with Address, Lot/Block and Manual; a
// choice goes to the page controller, which starts editing when the method
// differs from the stored one.

#include <QPushButton>
#include <QWidget>

#include <memory>

namespace veltrix {

class LotDetailController;
class Popover;

class IdentifierButton : public QPushButton {
  Q_OBJECT
 public:
  IdentifierButton(const QString& label, std::shared_ptr<LotDetailController> controller, QWidget* parent = nullptr);

  static constexpr int kChooserWidth = 180;
  // Opens the chooser below the chip; returns it (it deletes itself when closed).
  Popover* doPopover();
  QWidget* buildPopoverBody(Popover*& popover);

 protected:
  void paintEvent(QPaintEvent* event) override;
  QSize sizeHint() const override;

 private:
  QString label_;
  std::weak_ptr<LotDetailController> controller_;
};

class IdentifierItem : public QWidget {
  Q_OBJECT
 public:
  IdentifierItem(const QString& label, QWidget* child, bool isChanged, std::shared_ptr<LotDetailController> controller,
                 QWidget* parent = nullptr);

  IdentifierButton* button() const { return button_; }
  bool isChangedShown() const;
  void setChanged(bool changed);
  int labelWidth() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  IdentifierButton* button_;
  QWidget* mark_;
  QWidget* labelColumn_;
};

}  // namespace veltrix
