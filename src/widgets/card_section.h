#pragma once
// A card with a section header and a body; wide windows scroll the body
// inside the card, narrow ones let the card grow with it.

#include <QPointer>
#include <QSizePolicy>
#include <QWidget>

#include <optional>

#include "widgets/screen.h"

class QScrollArea;
class QVBoxLayout;
class QFrame;

namespace veltrix {

// A 48-high bar in the header colour: the label component (spanning the
// bar) or the title, with the actions at the far end.
class SectionHeader : public QWidget {
  Q_OBJECT

 public:
  SectionHeader(const QString& title, QWidget* label = nullptr, QWidget* actions = nullptr, QWidget* parent = nullptr);
};

class CardSection : public ResponsiveView {
  Q_OBJECT

 public:
  CardSection(QWidget* body, const QString& title, QWidget* actions = nullptr, QWidget* labelWidget = nullptr,
              QWidget* parent = nullptr);
  // Whether the body currently sits in the card's scrolling region.
  bool bodyScrolls() const;
  SectionHeader* header() const { return header_; }
  // Keeps the given size policy in every layout, for a page that shares its
  // room among its cards itself; otherwise each layout sets its own.
  void keepSizePolicy(QSizePolicy policy);

 protected:
  void applyLayout(ResponsiveLayout layout) override;

 private:
  QFrame* card_;
  QVBoxLayout* cardColumn_;
  SectionHeader* header_;
  QScrollArea* scroll_;
  QPointer<QWidget> body_;
  std::optional<QSizePolicy> keptPolicy_;
};

}  // namespace veltrix
