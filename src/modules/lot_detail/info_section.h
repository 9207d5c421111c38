#pragma once
// The "Lot Details" card of a lot's page: the identifier row of the lot's
// method with its fields, the address, lot, block, job number and buyer
// rows, the builder and community (chips, or pickers while editing), the
// market, the "View Notes" button and the lot's tasks. The card is made
// again whenever the mode, the method, the choices or a field key change;
// change marks follow the controller in place.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace veltrix {

class CardSection;
class EditableTextField;
class LotDetailController;
enum class LotTextField;

class InfoSection : public QWidget {
  Q_OBJECT
 public:
  InfoSection(std::shared_ptr<LotDetailController> controller, std::function<void()> openNotes,
              QWidget* parent = nullptr);

  CardSection* card() const { return card_; }
  QWidget* content() const { return content_; }
  QWidget* editIcon() const { return editIcon_; }
  // The text field of a kind, when the card shows one.
  EditableTextField* field(LotTextField kind) const;
  // Makes the card's content again now (the controller's changes do it on the next turn).
  void rebuild();

  static constexpr int kWideAddressGroup = 500;

 Q_SIGNALS:
  // The card's controls were made again: its page puts them back in its Tab order.
  void controlsRebuilt();

 private:
  void scheduleRebuild();
  void buildRows(QWidget* content);
  // Marks each field that shows a value the service refused (not sent, with
  // its reason).
  void markNotSentFields(QWidget* content) const;
  QWidget* textField(LotTextField kind, const QString& hint, int maxLength, QWidget* parent);
  QWidget* addressGroup(bool identifierVariant, QWidget* parent);
  QWidget* builderValue(QWidget* parent);
  QWidget* communityValue(QWidget* parent);
  QWidget* notesButton(QWidget* parent);

  std::shared_ptr<LotDetailController> controller_;
  std::function<void()> openNotes_;
  CardSection* card_ = nullptr;
  QWidget* body_ = nullptr;
  QWidget* editIcon_ = nullptr;
  QWidget* tasks_ = nullptr;
  QPointer<QWidget> content_;
  bool rebuildQueued_ = false;
};

}  // namespace veltrix
