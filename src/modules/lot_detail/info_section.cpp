/*
 * Builds a lot's information card from the controller's state and makes its rows again when that
 * state changes. Watched values only queue a rebuild, so several changes in one turn of the event
 * loop cost one pass. rebuild replaces the content widget, while the card and the task section
 * stay, and puts the keyboard focus back by object name. buildRows chooses the rows from the
 * identifier method and the editing mode, both read once per pass. Typed text, saves and picked
 * records go back to the controller through weak pointers held by the widgets' callbacks.
 */
#include "modules/lot_detail/info_section.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <map>

#include "core/async.h"
#include "modules/common/org_common.h"
#include "modules/lot_detail/identifier_item.h"
#include "modules/lot_detail/lot_detail_controller.h"
#include "modules/lot_detail/task_section.h"
#include "widgets/card_section.h"
#include "widgets/colors.h"
#include "widgets/detail_row.h"
#include "widgets/editable_text_field.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/search_choose_field.h"
#include "widgets/small_controls.h"
#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr int kRowGap = 8;
constexpr int kMarketGap = 16;
constexpr int kDividerHeight = 4;
constexpr int kDividerGap = 10;
constexpr int kFieldGap = 10;
constexpr int kNotesIconSize = 22;
constexpr int kMarketTextSize = 16;
// Market and Notes values start this far into the value column.
constexpr int kValueInset = 8;

// Maximum lengths of the fields.
constexpr int kIdentifierMax = 100;
// Serves both the lot and the block, in the identifier row as well as in the plain rows.
constexpr int kLotMax = 10;
constexpr int kAddressMax = 100;
// The city's limit depends on where it is drawn: 64 inside the identifier row, 100 in the separate
// Address row.
constexpr int kIdentifierCityMax = 64;
constexpr int kCityMax = 100;
constexpr int kStateMax = 2;
constexpr int kZipMax = 16;
constexpr int kJobNumberMax = 40;
constexpr int kBuyerMax = 48;

// The text fields the card shows as rows of their own, in drawn order; a
// divider stands before each group and after the last. A field that is part
// of the identifier row of the lot's method is not repeated here.
struct PlainRow {
  int group;
  LotTextField field;
  const char* label;
  int maxLength;
};
// Rows of one group must stand next to each other, because the drawing loop compares a row's group
// only with that of the row before it. A split group would get a second divider.
constexpr PlainRow kPlainRows[] = {
    {0, LotTextField::lot, "Lot", kLotMax},
    {0, LotTextField::block, "Block", kLotMax},
    {1, LotTextField::jobNumber, "Job Number", kJobNumberMax},
    {1, LotTextField::buyerName, "Buyer Name", kBuyerMax},
};

// Decides which fields the plain rows leave out, so it has to agree with the fields that buildRows
// puts in the identifier row. A field missing here would be drawn twice, with two widgets of the
// same object name.
bool inIdentifierRow(IdentifierMethod method, LotTextField field) {
  switch (method) {
    case IdentifierMethod::address:
      return field == LotTextField::address || field == LotTextField::city || field == LotTextField::state ||
             field == LotTextField::zip;
    case IdentifierMethod::lotBlock:
      return field == LotTextField::lot || field == LotTextField::block;
    case IdentifierMethod::manual:
      return field == LotTextField::identifier;
    default:
      return false;
  }
}

// The name is the key by which field(), the focus restore and markNotSentFields find a field, so
// it must depend on nothing but the kind. The enumerator with value 3 gives "lotField3".
QString fieldName(LotTextField kind) { return QStringLiteral("lotField%1").arg(int(kind)); }

// An absent text and an empty one count alike as not filled.
bool isFilled(const std::optional<QString>& text) { return text && !text->isEmpty(); }

// A change mark that follows any of several flags.
void followMarks(LotDetailController& c, std::initializer_list<LotChange> changes, QWidget* context,
                 std::function<void(bool)> show) {
  // The flags are copied because an initializer_list does not own its elements, and the watchers
  // run long after this call has returned.
  std::vector<LotChange> list(changes);
  auto refresh = [&c, list, show] {
    bool any = false;
    for (LotChange change : list) any = any || c.isChanged(change);
    show(any);
  };
  // Each watcher reads all the flags again instead of using the value it is given. If the address
  // is put back while the city is still changed, the mark has to stay.
  for (LotChange change : list) c.changed(change).watch(context, [refresh](const bool&) { refresh(); });
  // Gives the mark its first state, so a row made again in the middle of an edit shows its changes
  // at once.
  refresh();
}

DetailItem* markedRow(LotDetailController& c, const QString& label, QWidget* value,
                      std::initializer_list<LotChange> changes) {
  auto* item = new DetailItem(label, value);
  item->setObjectName(label);
  followMarks(c, changes, item, [item](bool changed) { item->setDirty(changed); });
  return item;
}

// A row that shows a stored value the page does not edit (the market): its
// label, the value in the read-only look (a label reads as its text), and the value's
// object name for tests and the style sheet.
DetailItem* readOnlyRow(const QString& label, const QString& value, const QString& valueName, QWidget* parent) {
  auto* text = new ElidingLabel(value, parent);
  text->setObjectName(valueName);
  text->setProperty("readOnlyValue", true);
  QFont font = text->font();
  font.setPixelSize(kMarketTextSize);
  text->setFont(font);
  text->setContentsMargins(kValueInset, 0, 0, 0);
  auto* row = new DetailItem(label, text);
  row->setObjectName(label);
  return row;
}

// Runs a step of the controller, keeping the controller for the step's whole run.
void spawnSave(std::shared_ptr<LotDetailController> controller) {
  // The lambda captures nothing and takes the controller as a parameter. A coroutine keeps its
  // parameters in its own frame, while captures would be lost with the lambda when this function
  // returns.
  auto run = [](std::shared_ptr<LotDetailController> c) -> QCoro::Task<> {
    auto saving = c->saveJobSite();
    co_await std::move(saving);
  };
  spawn(run(std::move(controller)));
}

// City, state and zip, arranged by the width they get once laid out: one
// row sharing it 2 : 1 : 2 when wider than the wide group's limit, else the
// city alone above state and zip sharing it 1 : 2.
class PlaceFields : public QWidget {
 public:
  // Any of the three fields may be null, which leaves its cell empty. The others become children
  // of this widget.
  PlaceFields(QWidget* city, QWidget* state, QWidget* zip, int lineGap, QWidget* parent)
      : QWidget(parent), city_(city), state_(state), zip_(zip) {
    setObjectName(QStringLiteral("placeFields"));
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(kFieldGap);
    grid_->setVerticalSpacing(lineGap);
    for (QWidget* field : {city_, state_, zip_}) {
      if (field) field->setParent(this);
    }
    // The narrow form is the start, matching wide_; the first resize event switches to the wide
    // one if there is room.
    arrange(false);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    const bool wide = width() > InfoSection::kWideAddressGroup;
    // The grid is laid out again only when the width crosses the limit, not on every resize.
    if (wide != wide_) arrange(wide);
  }

 private:
  void arrange(bool wide) {
    wide_ = wide;
    // The fields leave their old cells first, so that the grid does not hold two entries for one
    // widget.
    for (QWidget* field : {city_, state_, zip_}) {
      if (field) grid_->removeWidget(field);
    }
    const auto put = [this](QWidget* field, int row, int column, int columns = 1) {
      if (field) grid_->addWidget(field, row, column, 1, columns);
    };
    if (wide) {
      put(city_, 0, 0);
      put(state_, 0, 1);
      put(zip_, 0, 2);
    } else {
      // The city spans both columns that the state and zip share below it.
      put(city_, 0, 0, 2);
      put(state_, 1, 0);
      put(zip_, 1, 1);
    }
    // All three columns are set every time, because a grid keeps old stretches. Without the 0, the
    // third column would still claim its share after going from wide to narrow. In the wide form,
    // 500 pixels left after the gaps divide into about 200, 100 and 200.
    const int stretches[2][3] = {{1, 2, 0}, {2, 1, 2}};
    for (int c = 0; c < 3; ++c) grid_->setColumnStretch(c, stretches[wide ? 1 : 0][c]);
  }

  QWidget* city_;
  QWidget* state_;
  QWidget* zip_;
  QGridLayout* grid_;
  bool wide_ = false;
};

}  // namespace

namespace {

// A record the lot links to (its builder, its community): while viewing, a
// chip opening the record's page; while editing, a search picker whose
// choice goes to the controller.
template <typename Row>
struct LinkedRecord {
  QString label;
  // The start of the widget's object name: "builder" gives "builderChip" while viewing and
  // "builderPicker" while editing.
  QString objectStem;
  QString route;
  QString searchKind;
  QString hint;
  std::int64_t Row::*id;
  QString Row::*name;
  QCoro::Task<std::vector<Row>> (LotDetailController::*search)(QString);
  // An empty optional reaches the controller too, when the picker reports that it has no choice.
  void (LotDetailController::*choose)(std::optional<Row>);
};

// A chip keeps its own width at the start of the value column instead of
// stretching across it like a bar.
QWidget* alignedLeft(QWidget* chip, QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* row = new QHBoxLayout(holder);
  row->setContentsMargins(0, 0, 0, 0);
  chip->setParent(holder);
  row->addWidget(chip);
  row->addStretch(1);
  return holder;
}

// `linkedId` is the lot's own link, which the chip opens; without a lot, the
// chosen record's.
template <typename Row>
QWidget* linkedRecordValue(const std::shared_ptr<LotDetailController>& controller, const std::optional<Row>& selected,
                           std::optional<std::int64_t> linkedId, const LinkedRecord<Row>& record, QWidget* parent) {
  // The mode is read once, so the value fits only until editing is switched. The section's watch
  // on isEditing then replaces it.
  if (!controller->isEditing.get()) {
    if (!selected) return new QLabel(QStringLiteral("-"), parent);
    auto* chip = new ElidingButton((*selected).*record.name, parent);
    chip->setObjectName(record.objectStem + QStringLiteral("Chip"));
    chip->setAccessibleName(record.label + QLatin1Char(' ') + (*selected).*record.name);
    const std::int64_t id = linkedId.value_or((*selected).*record.id);
    QObject::connect(chip, &QPushButton::clicked, chip,
                     [id, route = record.route] { pushRoute(route, QVariant::fromValue(qint64(id))); });
    return alignedLeft(chip, parent);
  }
  std::weak_ptr<LotDetailController> weak = controller;
  // A suggestion carries only a name and an id, while the controller wants the whole record. The
  // search stores each row here by id and the choice looks it up. Nothing is removed, so a choice
  // from an earlier result list is still found.
  auto found = std::make_shared<std::map<std::int64_t, Row>>();
  auto search = [weak, found, record](QString text) -> QCoro::Task<std::vector<Suggestion>> {
    // The strong pointer lives in the coroutine's frame and keeps the controller alive while the
    // search is awaited. If the controller is already gone, the list is empty.
    auto c = weak.lock();
    if (!c) co_return std::vector<Suggestion>{};
    auto reading = ((*c).*record.search)(text);
    const std::vector<Row> rows = co_await std::move(reading);
    std::vector<Suggestion> out;
    for (const auto& row : rows) {
      (*found)[row.*record.id] = row;
      out.push_back({row.*record.name, QVariant::fromValue(qint64(row.*record.id))});
    }
    co_return out;
  };
  auto chosen = [weak, found, record](std::optional<Suggestion> choice) {
    auto c = weak.lock();
    if (!c) return;
    std::optional<Row> row;
    if (choice) {
      const auto it = found->find(choice->value.toLongLong());
      // An id that no search has returned is ignored, so it cannot be mistaken for clearing the
      // choice, which is passed on as an empty optional.
      if (it == found->end()) return;
      row = it->second;
    }
    ((*c).*record.choose)(row);
  };
  auto* picker = new SearchChooseField(record.searchKind, record.hint, glyphs::builders, search, chosen, parent);
  picker->setObjectName(record.objectStem + QStringLiteral("Picker"));
  picker->lineEdit()->setAccessibleName(record.label);
  picker->setChoice(selected ? std::optional<QString>((*selected).*record.name) : std::nullopt);
  return picker;
}

}  // namespace

// The parameters are moved into the members, so the body must use controller_ and not controller,
// which is empty by then.
InfoSection::InfoSection(std::shared_ptr<LotDetailController> controller, std::function<void()> openNotes,
                         QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), openNotes_(std::move(openNotes)) {
  setObjectName(QStringLiteral("lotInfoSection"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  // Callbacks kept by child widgets hold the controller weakly; the section's own pointer is the
  // one that keeps it.
  std::weak_ptr<LotDetailController> weak = controller_;
  auto* editIcon = new EditIcon([weak] {
    if (auto c = weak.lock()) c->toggleEditing();
  });
  editIcon->setToolTip(QStringLiteral("Edit"));
  editIcon->setAccessibleName(QStringLiteral("Edit lot details"));
  editIcon_ = editIcon;
  body_ = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body_);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  // The tasks stay while the rows above them are made again.
  tasks_ = new TaskSection(*controller_, body_);
  bodyColumn->addWidget(tasks_);
  card_ = new CardSection(body_, QStringLiteral("Lot Details"), editIcon, nullptr, this);
  card_->setObjectName(QStringLiteral("lotDetailsCard"));
  column->addWidget(card_);

  LotDetailController& c = *controller_;
  c.isEditing.watch(this, [this](const bool&) { scheduleRebuild(); });
  c.identifierMethod.watch(this, [this](const std::optional<IdentifierMethod>&) { scheduleRebuild(); });
  c.keysRevision.watch(this, [this](const int&) { scheduleRebuild(); });
  c.selectedBuilder.watch(this, [this](const std::optional<db::AccountData>&) { scheduleRebuild(); });
  c.selectedCommunity.watch(this, [this](const std::optional<db::CommunityData>&) { scheduleRebuild(); });
  c.jobSite.watch(this, [this](const std::optional<db::JobSiteGridData>&) { scheduleRebuild(); });
  // The first build runs directly, so the rows exist when the constructor returns. It must come
  // after card_ and tasks_ are set, since rebuild chains their tab stops.
  rebuild();
}

// Queues one rebuild for the next turn of the event loop. Loading a lot can set the lot, builder
// and community in a row, and this makes the rows once, not three times. The delay also lets a
// handler in one of the rows finish before that row is replaced.
void InfoSection::scheduleRebuild() {
  if (rebuildQueued_) return;
  rebuildQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    // rebuild clears the flag, so a direct call in the meantime turns this queued one into
    // nothing.
    if (rebuildQueued_) rebuild();
  });
}

// Null when the field is not drawn in the present mode. A rebuild replaces the fields, so the
// pointer should not be kept across one.
EditableTextField* InfoSection::field(LotTextField kind) const {
  return content_ ? content_->findChild<EditableTextField*>(fieldName(kind)) : nullptr;
}

void InfoSection::rebuild() {
  rebuildQueued_ = false;
  // The focused field gets the focus back in the new content.
  QString focused;
  int cursor = -1;
  if (content_) {
    // Focus outside the rows, in the tasks for example, is left alone. The line edit of a builder
    // or community picker does not belong to an EditableTextField, so it is not remembered either.
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()); edit && content_->isAncestorOf(edit)) {
      if (auto* owner = qobject_cast<EditableTextField*>(edit->parentWidget())) {
        focused = owner->objectName();
        cursor = edit->cursorPosition();
      }
    }
    // deleteLater leaves the old rows alive until the event loop runs again. They are hidden now
    // so that they do not show beside the new ones, and lose their name so that a lookup of
    // "lotInfoContent" finds the new content.
    content_->hide();
    content_->setObjectName(QString());
    content_->deleteLater();
  }
  auto* content = new QWidget(body_);
  content->setObjectName(QStringLiteral("lotInfoContent"));
  // Index 0 keeps the rows above the tasks, which are already in this layout.
  static_cast<QVBoxLayout*>(body_->layout())->insertWidget(0, content);
  content_ = content;
  buildRows(content);
  // Made last, the rows are Tabbed to where they are drawn: under the header, above the tasks.
  chainTabStops({card_->header(), content, tasks_});
  if (!focused.isEmpty()) {
    // The field may be gone, for instance when editing ended and its text is empty; the focus is
    // then not restored.
    if (auto* owner = content->findChild<EditableTextField*>(focused)) {
      owner->lineEdit()->setFocus();
      if (cursor >= 0) owner->lineEdit()->setCursorPosition(cursor);
    }
  }
  // Emitted last, so a listener that looks up fields finds the finished content.
  Q_EMIT controlsRebuilt();
}

// The result is an EditableTextField in every case, and callers cast it back to reach its line
// edit. The text is copied from the controller when the field is made, and typing goes back
// through onTextChanged, which is what lets a rebuild show text not yet saved.
QWidget* InfoSection::textField(LotTextField kind, const QString& hint, int maxLength, QWidget* parent) {
  LotDetailController& c = *controller_;
  std::weak_ptr<LotDetailController> weak = controller_;
  auto* field = new EditableTextField(
      c.text(kind).value_or(QString()), hint, maxLength, c.isEditing.get(),
      [weak, kind](const QString& text) {
        if (auto locked = weak.lock()) locked->onTextChanged(kind, text);
      },
      [weak](const QString&) {
        // Enter saves, whether or not "Save Changes" is enabled.
        if (auto locked = weak.lock()) spawnSave(locked);
      },
      parent);
  field->setObjectName(fieldName(kind));
  return field;
}

// While viewing, only filled parts are made, so the group can hold a single field or none. While
// editing, all four are there. identifierVariant changes nothing but the city's maximum length.
QWidget* InfoSection::addressGroup(bool identifierVariant, QWidget* parent) {
  LotDetailController& c = *controller_;
  const bool editing = c.isEditing.get();
  auto* group = new QWidget(parent);
  group->setObjectName(QStringLiteral("addressGroup"));
  auto* column = new QVBoxLayout(group);
  column->setContentsMargins(0, 0, 0, 0);
  const auto hintFor = [&](const char* hint, LotTextField kind) {
    return editing || isFilled(c.text(kind)) ? QString::fromLatin1(hint) : QString();
  };
  if (editing || isFilled(c.text(LotTextField::address))) {
    auto* address = textField(LotTextField::address, QStringLiteral("Address"), kAddressMax, group);
    static_cast<EditableTextField*>(address)->lineEdit()->setAccessibleName(QStringLiteral("Address"));
    column->addWidget(address);
  }
  // With nothing but a zip stored, viewing still makes the place line, with null for the city and
  // state.
  const bool showPlace = editing || isFilled(c.text(LotTextField::city)) || isFilled(c.text(LotTextField::state)) ||
                         isFilled(c.text(LotTextField::zip));
  if (!showPlace) return group;
  const int cityMax = identifierVariant ? kIdentifierCityMax : kCityMax;
  const auto place = [&](LotTextField kind, const char* hint, int max) -> QWidget* {
    if (!editing && !isFilled(c.text(kind))) return nullptr;
    auto* field = static_cast<EditableTextField*>(textField(kind, hintFor(hint, kind), max, group));
    field->lineEdit()->setAccessibleName(QString::fromLatin1(hint));
    return field;
  };
  QWidget* city = place(LotTextField::city, "City", cityMax);
  QWidget* state = place(LotTextField::state, "State", kStateMax);
  QWidget* zip = place(LotTextField::zip, "Zip", kZipMax);
  // Takes the column's own spacing, so city above state and zip stand as far apart as the address
  // does from the city.
  column->addWidget(new PlaceFields(city, state, zip, column->spacing(), group));
  return group;
}

QWidget* InfoSection::builderValue(QWidget* parent) {
  // Made on the first call and used for all later ones. It holds only texts and member pointers,
  // so nothing of a particular lot or controller may be put in it.
  static const LinkedRecord<db::AccountData> builder{QStringLiteral("Builder"),
                                                     QStringLiteral("builder"),
                                                     QStringLiteral("/accounts/detail"),
                                                     QStringLiteral("builders"),
                                                     QStringLiteral("Search for builder (required)"),
                                                     &db::AccountData::accountId,
                                                     &db::AccountData::accountName,
                                                     &LotDetailController::searchAccount,
                                                     &LotDetailController::onSelectedAccountChanged};
  const auto& lot = controller_->jobSite.get();
  return linkedRecordValue(controller_, controller_->selectedBuilder.get(),
                           lot ? std::optional<std::int64_t>(lot->accountId) : std::nullopt, builder, parent);
}

QWidget* InfoSection::communityValue(QWidget* parent) {
  static const LinkedRecord<db::CommunityData> community{QStringLiteral("Community"),
                                                         QStringLiteral("community"),
                                                         QStringLiteral("/community/detail"),
                                                         QStringLiteral("communities"),
                                                         QStringLiteral("Search for community (required)"),
                                                         &db::CommunityData::communityId,
                                                         &db::CommunityData::communityName,
                                                         &LotDetailController::searchCommunity,
                                                         &LotDetailController::onSelectedCommunityChanged};
  const auto& lot = controller_->jobSite.get();
  return linkedRecordValue(controller_, controller_->selectedCommunity.get(),
                           lot ? std::optional<std::int64_t>(lot->communityId) : std::nullopt, community, parent);
}

// The icon takes the primary colour from the first note on and the disabled colour otherwise. It
// is made once per build and follows the count because a change of jobSite rebuilds the rows.
QWidget* InfoSection::notesButton(QWidget* parent) {
  const ThemeData& theme = GlobalTheme::theme();
  const auto& row = controller_->jobSite.get();
  const bool hasNotes = row && row->noteCount >= 1;
  auto* button =
      new QPushButton(glyphIcon(glyphs::message, hasNotes ? theme.primaryColor : theme.disabledColor, kNotesIconSize),
                      QStringLiteral("View Notes"), parent);
  button->setObjectName(QStringLiteral("viewNotesButton"));
  button->setAccessibleName(QStringLiteral("View Notes"));
  button->setIconSize(QSize(kNotesIconSize, kNotesIconSize));
  // Maximum keeps the button from growing beyond its size hint.
  button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  connect(button, &QPushButton::clicked, button, [this] {
    if (openNotes_) openNotes_();
  });
  return button;
}

// The order of the calls is the order of the rows on the card. The Builder, Community, Market and
// Notes rows are made in every case; the rows above them need a lot and an identifier method.
void InfoSection::buildRows(QWidget* content) {
  LotDetailController& c = *controller_;
  const bool editing = c.isEditing.get();
  auto* rows = new QVBoxLayout(content);
  rows->setContentsMargins(8, 8, 8, 8);
  rows->setSpacing(0);
  const auto& lot = c.jobSite.get();
  const auto divider = [&] {
    // Dividers belong to the editing form. While viewing, neither the line nor the gap below it is
    // added.
    if (!editing) return;
    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(kDividerHeight);
    line->setObjectName(QStringLiteral("cardDivider"));
    rows->addWidget(line);
    rows->addSpacing(kDividerGap);
  };
  // Adds nothing for an empty text while viewing, so the card lists only what is known about the
  // lot.
  const auto plainRow = [&](LotTextField kind, const QString& label, int max) {
    if (!c.editingOrNotEmpty(c.text(kind))) return;
    auto* field = static_cast<EditableTextField*>(textField(kind, QString(), max, content));
    field->lineEdit()->setAccessibleName(label);
    rows->addWidget(markedRow(c, label, field, {changeOf(kind)}));
  };
  const auto addressBlock = [&] {
    if (!editing && !c.hasAddressText()) return;
    divider();
    QWidget* group = addressGroup(false, content);
    DetailItem* row = markedRow(c, QStringLiteral("Address"), group,
                                {LotChange::address, LotChange::city, LotChange::state, LotChange::zip});
    // The label stands by the group's first line, however many lines follow.
    if (auto* first = group->findChild<EditableTextField*>()) row->alignLabelWith(first);
    rows->addWidget(row);
  };
  const auto identifierRow = [&](const QString& label, QWidget* child, std::initializer_list<LotChange> changes) {
    // The row starts unmarked, and followMarks sets the true state right after.
    auto* item = new IdentifierItem(label, child, false, controller_, content);
    followMarks(c, changes, item, [item](bool changed) { item->setChanged(changed); });
    rows->addWidget(item);
  };
  // With the lot and block in the identifier row, editing gives a divider, Job Number, Buyer Name
  // and a divider. With the address there, Lot and Block come first, with a divider of their own,
  // which makes three in all.
  const auto plainRows = [&](IdentifierMethod method) {
    std::optional<int> group;
    for (const PlainRow& plain : kPlainRows) {
      // The skip has to come before the divider, or a group whose rows are all in the identifier
      // row would leave a divider with nothing below it.
      if (inIdentifierRow(method, plain.field)) continue;
      // The empty optional differs from every group number, so the first row drawn gets a divider
      // as well.
      if (plain.group != group) divider();
      group = plain.group;
      plainRow(plain.field, QString::fromLatin1(plain.label), plain.maxLength);
    }
    divider();
  };
  if (lot && c.identifierMethod.get()) {
    const IdentifierMethod method = *c.identifierMethod.get();
    switch (method) {
      // No addressBlock follows here as it does for the other two methods, since this row already
      // holds the whole address.
      case IdentifierMethod::address:
        identifierRow(QStringLiteral("Address"), addressGroup(true, content),
                      {LotChange::address, LotChange::identifierMethod});
        break;
      case IdentifierMethod::lotBlock: {
        auto* pair = new QWidget(content);
        auto* line = new QHBoxLayout(pair);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(kFieldGap);
        auto* lotField =
            static_cast<EditableTextField*>(textField(LotTextField::lot, QStringLiteral("Lot"), kLotMax, pair));
        lotField->lineEdit()->setAccessibleName(QStringLiteral("Lot"));
        auto* blockField =
            static_cast<EditableTextField*>(textField(LotTextField::block, QStringLiteral("Block"), kLotMax, pair));
        blockField->lineEdit()->setAccessibleName(QStringLiteral("Block"));
        line->addWidget(lotField, 1);
        line->addWidget(blockField, 1);
        identifierRow(QStringLiteral("Lot/Block"), pair,
                      {LotChange::lot, LotChange::block, LotChange::identifierMethod});
        addressBlock();
        break;
      }
      case IdentifierMethod::manual: {
        auto* field =
            static_cast<EditableTextField*>(textField(LotTextField::identifier, QString(), kIdentifierMax, content));
        field->lineEdit()->setAccessibleName(QStringLiteral("Identifier"));
        identifierRow(QStringLiteral("Identifier"), field, {LotChange::identifier, LotChange::identifierMethod});
        addressBlock();
        break;
      }
      default:
        break;
    }
    // An undefined method draws no identifier row, and no plain rows or dividers either.
    if (method != IdentifierMethod::undefined) plainRows(method);
  }
  rows->addWidget(markedRow(c, QStringLiteral("Builder"), builderValue(content), {LotChange::builder}));
  rows->addSpacing(kRowGap);
  rows->addWidget(markedRow(c, QStringLiteral("Community"), communityValue(content), {LotChange::community}));
  rows->addSpacing(kRowGap);
  rows->addWidget(readOnlyRow(QStringLiteral("Market"), lot ? lot->marketName : QStringLiteral("-"),
                              QStringLiteral("marketName"), content));
  rows->addSpacing(kMarketGap);
  // The button keeps its own width at the value column's start, like the market's text.
  auto* notesValue = new QWidget(content);
  auto* notesLine = new QHBoxLayout(notesValue);
  notesLine->setContentsMargins(kValueInset, 0, 0, 0);
  notesLine->addWidget(notesButton(notesValue));
  notesLine->addStretch(1);
  auto* notesRow = new DetailItem(QStringLiteral("Notes"), notesValue);
  notesRow->setObjectName(QStringLiteral("Notes"));
  rows->addWidget(notesRow);
  rows->addSpacing(kRowGap);
  // Must come after all the rows, because it finds the fields by name among the content's
  // children.
  markNotSentFields(content);
}

void InfoSection::markNotSentFields(QWidget* content) const {
  // Each field named before: the reason follows its name.
  for (int i = 0; i < kLotTextFieldCount; ++i) {
    // Counting up from 0 relies on the enumerators of LotTextField having no gaps and on
    // kLotTextFieldCount matching them.
    const auto kind = LotTextField(i);
    const auto reason = controller_->notSentReason(kind);
    if (!reason) continue;
    // A field with a reason may not be on the card, for example an empty one while viewing, and is
    // then passed over.
    if (auto* field = content->findChild<EditableTextField*>(fieldName(kind))) field->setNotSent(*reason);
  }
}

}  // namespace veltrix
