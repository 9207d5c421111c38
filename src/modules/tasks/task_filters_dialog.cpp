/*
 * Builds the modal task filter dialog and keeps its three sections in step with the editable
 * filter. Picking a suggestion or deleting a chip does not touch the chips directly: it makes a
 * changed copy of the filter and sets it into `editable`, whose watch redraws the sections. Names
 * are drawn straight from the filter, while markets and builders are kept as ids and need a
 * watched query for their labels. Market edits also read the database, since the builders depend
 * on them. The sections must all exist before the binding is bound, and only Save and Clear All
 * change the saved filter.
 */
#include "modules/tasks/task_filters_dialog.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "controllers/glyph_codes.h"
#include "core/async.h"
#include "core/failure_log.h"
#include "core/logging.h"
#include "modules/tasks/filter_chips.h"
#include "modules/tasks/task_providers.h"
#include "widgets/deferred_delete.h"
#include "widgets/dialog_flow.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/keyboard.h"
#include "widgets/screen.h"
#include "widgets/search_choose_field.h"
#include "widgets/style_sheet.h"
#include "widgets/theme.h"
#include "widgets/veltrix_dialog.h"

namespace veltrix {
namespace {

constexpr int kDialogWidth = 600;
constexpr int kMinHeight = 300;
constexpr double kSmallWindowHeightShare = 0.6;
constexpr int kHeaderHeight = 50;
constexpr int kChipSpacing = 8;
constexpr int kToggleIcon = 20;

// Ignores case; an empty text matches every name, so an empty search filters nothing out.
bool matches(const QString& name, const QString& text) { return name.toLower().contains(text.toLower()); }

QVariant idsValue(const std::vector<std::int64_t>& ids) {
  QVariantList list;
  for (std::int64_t id : ids) list << QVariant::fromValue<qlonglong>(id);
  return list;
}

}  // namespace

// --- section

TaskFilterSection::TaskFilterSection(const QString& title, SearchChooseField* field, QWidget* parent)
    : QWidget(parent),
      title_(title),
      titleLabel_(new QLabel(title, this)),
      field_(field),
      toggle_(new QToolButton(this)),
      chips_(new QWidget(this)),
      empty_(new QLabel(this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 16, 16);
  column->setSpacing(8);
  auto* header = new QWidget(this);
  header->setFixedHeight(kHeaderHeight);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  titleLabel_->setObjectName(QStringLiteral("taskFilterSectionTitle"));
  row->addWidget(titleLabel_, 1);
  field_->setParent(header);
  row->addWidget(field_, 1);
  row->addWidget(toggle_);
  toggle_->setAutoRaise(true);
  column->addWidget(header);
  // setChips and chips() use this layout without a null check, so it must be in place before the
  // first setChips below.
  new FlowLayout(chips_, kChipSpacing);
  column->addWidget(chips_);
  empty_->setObjectName(QStringLiteral("taskFilterEmptyText"));
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setFixedHeight(30);
  column->addWidget(empty_);
  // The field stands before its button, so Tab goes from one to the other.
  setTabOrder(field_->lineEdit(), toggle_);
  connect(toggle_, &QToolButton::clicked, this, [this] { setTypeAheadVisible(!visible_); });
  setTypeAheadVisible(false);
  setChips(std::nullopt, QString());
}

// Title and field take turns in the header. The request is combined with available_, so asking to
// open an unavailable section closes it instead; visible_ records the outcome, which the toggle
// button then inverts.
void TaskFilterSection::setTypeAheadVisible(bool visible) {
  visible_ = visible && available_;
  titleLabel_->setVisible(!visible_);
  field_->setVisible(visible_);
  const QString action = visible_ ? QStringLiteral("Close %1 search") : QStringLiteral("Add %1");
  toggle_->setIcon(
      glyphIcon(visible_ ? glyphs::close : glyphs::plus, GlobalTheme::theme().iconButtonColor, kToggleIcon));
  toggle_->setToolTip(action.arg(title_));
  toggle_->setAccessibleName(action.arg(title_));
  if (visible_) field_->lineEdit()->setFocus();
}

// Losing availability closes an open type-ahead; regaining it only enables the button, so the user
// has to open the field again.
void TaskFilterSection::setAvailable(bool available) {
  available_ = available;
  toggle_->setEnabled(available);
  setStyleState(titleLabel_, "available", available ? "true" : "false");
  if (!available) setTypeAheadVisible(false);
}

// Replaces whatever is shown. No value hides both chips and text, an empty list shows only
// emptyText, and a filled list shows only the chips.
void TaskFilterSection::setChips(const std::optional<std::vector<ChipSpec>>& chips, const QString& emptyText) {
  // This can run inside the onDeleted handler of a chip being replaced, so the old chips must not
  // be destroyed on the spot.
  clearLayoutLater(chips_->layout());
  const bool none = chips && chips->empty();
  empty_->setText(emptyText);
  empty_->setVisible(none);
  chips_->setVisible(chips && !chips->empty());
  if (!chips) return;
  for (const ChipSpec& spec : *chips)
    chips_->layout()->addWidget(new DeletableChip(spec.label, spec.onDeleted, chips_));
  // Made after the dialog's buttons, the chips are Tabbed to where they are drawn: under their section's header.
  chainTabStops({toggle_, chips_});
}

std::vector<DeletableChip*> TaskFilterSection::chips() const {
  std::vector<DeletableChip*> shown;
  QLayout* layout = chips_->layout();
  for (int i = 0; i < layout->count(); ++i) {
    if (auto* chip = qobject_cast<DeletableChip*>(layout->itemAt(i)->widget())) shown.push_back(chip);
  }
  return shown;
}

QStringList TaskFilterSection::chipLabels() const {
  QStringList labels;
  for (auto* chip : chips()) labels << chip->label();
  return labels;
}

// isVisibleTo asks whether the label is hidden within the section, so the answer holds even while
// the dialog itself is not on screen.
QString TaskFilterSection::emptyText() const { return empty_->isVisibleTo(this) ? empty_->text() : QString(); }

// --- dialog

namespace {

// Keeps the sections in step with the editable filter while the dialog is open.
class FilterDialogBinding : public QObject {
 public:
  // As a child of the body it is deleted with it, together with the two subscriptions it holds.
  FilterDialogBinding(std::shared_ptr<TaskFilterProviders> filters, QWidget* body)
      : QObject(body), filters_(std::move(filters)) {}

  // Null until showFilterDialog sets them, as the sections' callbacks need the binding first.
  // refresh() uses all three unchecked, so bind() may run only after that.
  TaskFilterSection* names = nullptr;
  TaskFilterSection* markets = nullptr;
  TaskFilterSection* builders = nullptr;

  // The watch reports later changes; the direct refresh draws the filter as it stands at opening.
  void bind() {
    filters_->editable.watch(this, [this](const TaskFilterPrefs& prefs) { refresh(prefs); });
    refresh(filters_->editable.get());
  }

  void change(TaskFilterPrefs prefs) { filters_->editable.set(std::move(prefs)); }
  const TaskFilterPrefs& current() const { return filters_->editable.get(); }

  // Redraws the name chips on each call, while markets and builders are skipped when nothing they
  // show has changed, as they cost a new query.
  void refresh(const TaskFilterPrefs& prefs) {
    std::vector<ChipSpec> nameChips;
    for (const QString& name : prefs.taskNames) {
      // The handler edits the filter as it is at the click, not the `prefs` drawn here, which may
      // be outdated. It removes this exact spelling only: with "Paint" and "PAINT" chosen there
      // are two chips, and deleting one leaves the other.
      nameChips.push_back({name, [this, name] {
                             TaskFilterPrefs next = current();
                             next.taskNames.erase(name);
                             change(next);
                           }});
    }
    names->setChips(nameChips, QStringLiteral("No task names are selected."));
    watchMarkets(prefs);
    watchBuilders(prefs);
  }

 private:
  void watchMarkets(const TaskFilterPrefs& prefs) {
    // marketIds_ has no value before the first call, so the first pass goes on even with no
    // markets and sets the empty text.
    if (marketIds_ && *marketIds_ == prefs.markets) return;
    marketIds_ = prefs.markets;
    // Ended before the empty case returns; otherwise rows of the former choice could still arrive
    // and bring its chips back.
    marketsWatch_ = {};
    if (prefs.markets.empty()) {
      markets->setChips(std::vector<ChipSpec>{}, QStringLiteral("No markets are selected."));
      return;
    }
    // The chips shown stay until the new rows are read, so they do not flicker.
    QSet<std::int64_t> ids(prefs.markets.begin(), prefs.markets.end());
    marketsWatch_ = filters_->watchMarkets(ids).watch(
        [this](const std::vector<db::MarketData>& rows) {
          std::vector<ChipSpec> chips;
          for (const auto& row : rows) {
            const std::int64_t id = row.marketId;
            // The market cannot just be erased here: the builders must be narrowed to the markets
            // that remain, which takes a database read.
            chips.push_back({row.marketName, [this, id] { spawn(removeMarket(id)); }});
          }
          markets->setChips(chips, QStringLiteral("No markets are selected."));
        },
        [](std::exception_ptr error) { logFailure(logPages, "Reading the chosen markets failed", error); });
  }

  void watchBuilders(const TaskFilterPrefs& prefs) {
    // Set ahead of the early return below, since it depends on the markets and must follow them
    // even when the builders stay the same.
    builders->setAvailable(!prefs.markets.empty());
    const QString emptyText = prefs.markets.empty() ? QStringLiteral("Select a market above to add a builder.")
                                                    : QStringLiteral("No builders are selected.");
    // The text is compared too: with no builders chosen, adding the first market leaves the ids
    // equal but changes the text from "Select a market above to add a builder." to "No builders
    // are selected."
    if (builderIds_ && *builderIds_ == prefs.builders && builderEmptyText_ == emptyText) return;
    builderIds_ = prefs.builders;
    builderEmptyText_ = emptyText;
    buildersWatch_ = {};
    if (prefs.builders.empty()) {
      builders->setChips(std::vector<ChipSpec>{}, emptyText);
      return;
    }
    QSet<std::int64_t> ids(prefs.builders.begin(), prefs.builders.end());
    buildersWatch_ = filters_->watchBuilders(ids).watch(
        [this, emptyText](const std::vector<db::AccountData>& rows) {
          std::vector<ChipSpec> chips;
          // Accounts whose names differ only in case share one chip, labelled with the first
          // spelling. For ids 4 "Oak Homes" and 9 "OAK HOMES" the chip reads "Oak Homes" and
          // deleting it erases both 4 and 9; erasing one alone would leave the chip standing.
          for (const auto& group : groupByLowerName(rows, [](const db::AccountData& a) { return a.accountName; })) {
            std::vector<std::int64_t> ids;
            for (const auto& account : group) ids.push_back(account.accountId);
            chips.push_back({group.front().accountName, [this, ids] {
                               TaskFilterPrefs next = current();
                               for (std::int64_t id : ids) next.builders.erase(id);
                               change(next);
                             }});
          }
          builders->setChips(chips, emptyText);
        },
        [](std::exception_ptr error) { logFailure(logPages, "Reading the chosen builders failed", error); });
  }

  QCoro::Task<> removeMarket(std::int64_t marketId) {
    QPointer<FilterDialogBinding> self(this);
    // The dialog may close while the builders are read. The copy in the coroutine's frame keeps
    // the providers alive, and the code after the wait uses only locals, not members of this
    // object.
    auto filters = filters_;
    auto narrowing = filters->withoutMarket(filters->editable.get(), marketId);
    TaskFilterPrefs next = co_await std::move(narrowing);
    filters->editable.set(std::move(next));
  }

  std::shared_ptr<TaskFilterProviders> filters_;
  // The ids last drawn, kept to tell whether a filter change concerns the section; no value means
  // nothing has been drawn yet.
  std::optional<OrderedSet<std::int64_t>> marketIds_;
  std::optional<OrderedSet<std::int64_t>> builderIds_;
  QString builderEmptyText_;
  Subscription marketsWatch_;
  Subscription buildersWatch_;
};

// The field is made without a parent, so the caller must hand it to a section, whose header takes
// it over.
SearchChooseField* typeAhead(const QString& name, const QString& things, const QString& hint, char32_t icon,
                             SearchChooseField::Search search, SearchChooseField::Chosen chosen) {
  auto* field = new SearchChooseField(things, hint, icon, std::move(search), std::move(chosen));
  field->setObjectName(name);
  field->lineEdit()->setAccessibleName(hint);
  return field;
}

}  // namespace

// The coroutine's frame holds the modal and the shared providers until the dialog closes. The
// binding is made before the sections, whose callbacks use it, and bound after them.
QCoro::Task<> showFilterDialog(std::shared_ptr<TaskFilterProviders> filters) {
  auto* body = new QWidget;
  body->setObjectName(QStringLiteral("taskFiltersBody"));
  auto* binding = new FilterDialogBinding(filters, body);
  // Takes the address of the binding's section pointer, not its value: each callback is made as an
  // argument of the very section it has to close, when that pointer is still null, and reads it
  // only when a choice is made. The address is good as long as the binding lives.
  auto hideAfter = [](TaskFilterSection** section) {
    return [section] {
      if (*section) (*section)->setTypeAheadVisible(false);
    };
  };

  // Task names: one suggestion per name whatever its case; choosing adds every form.
  auto searchNames = [filters](QString text) -> QCoro::Task<std::vector<Suggestion>> {
    auto reading = filters->getJobSiteTaskNames();
    const std::vector<QString> names = co_await std::move(reading);
    std::vector<Suggestion> found;
    // The names of a group differ only in case, so testing the first against the text settles it
    // for the group. The suggestion shows that first form and carries every form: "Paint" and
    // "PAINT" give one row whose value holds both.
    for (const auto& group : groupByLowerName(names, [](const QString& n) { return n; })) {
      if (!matches(group.front(), text)) continue;
      found.push_back({group.front(), QStringList(group.begin(), group.end())});
    }
    co_return found;
  };
  auto chooseName = [binding, hide = hideAfter(&binding->names)](std::optional<Suggestion> chosen) {
    if (!chosen) return;
    TaskFilterPrefs next = binding->current();
    for (const QString& name : chosen->value.toStringList()) next.taskNames.insert(name);
    binding->change(next);
    hide();
  };
  binding->names =
      new TaskFilterSection(QStringLiteral("Task Name"),
                            typeAhead(QStringLiteral("taskNameFilterField"), QStringLiteral("task names"),
                                      QStringLiteral("Search Task Names"), glyphs::tasks, searchNames, chooseName),
                            body);
  binding->names->setObjectName(QStringLiteral("taskNameSection"));

  // Markets: those not chosen yet; choosing puts the market first and widens the builders.
  auto searchMarkets = [filters](QString text) -> QCoro::Task<std::vector<Suggestion>> {
    // Copied before the wait, so the code after it works on the coroutine's own locals and not on
    // the lambda's capture.
    const TaskFilterPrefs prefs = filters->editable.get();
    auto reading = filters->getMarkets();
    const std::vector<db::MarketData> rows = co_await std::move(reading);
    std::vector<Suggestion> found;
    for (const auto& row : rows) {
      if (prefs.markets.contains(row.marketId) || !matches(row.marketName, text)) continue;
      found.push_back({row.marketName, QVariant::fromValue<qlonglong>(row.marketId)});
    }
    co_return found;
  };
  auto chooseMarket = [filters, hide = hideAfter(&binding->markets)](std::optional<Suggestion> chosen) {
    if (!chosen) return;
    const std::int64_t id = chosen->value.toLongLong();
    // Captures nothing and gets its state as parameters, because parameters are copied into the
    // coroutine's frame while captures stay in the lambda object, which is gone once chooseMarket
    // returns, when the read may still be running.
    auto add = [](std::shared_ptr<TaskFilterProviders> f, std::int64_t marketId) -> QCoro::Task<> {
      auto widening = f->withMarketAdded(f->editable.get(), marketId);
      TaskFilterPrefs next = co_await std::move(widening);
      f->editable.set(std::move(next));
    };
    spawn(add(filters, id));
    hide();
  };
  binding->markets =
      new TaskFilterSection(QStringLiteral("Markets"),
                            typeAhead(QStringLiteral("marketFilterField"), QStringLiteral("markets"),
                                      QStringLiteral("Search Markets"), glyphs::markets, searchMarkets, chooseMarket),
                            body);
  binding->markets->setObjectName(QStringLiteral("marketSection"));

  // Builders of the chosen markets, one suggestion per name; choosing adds every id of the name.
  auto searchBuilders = [filters](QString text) -> QCoro::Task<std::vector<Suggestion>> {
    const TaskFilterPrefs prefs = filters->editable.get();
    // Only accounts of the markets chosen at this moment are read. Unlike markets, builders
    // already chosen are still offered.
    auto reading = filters->getBuilders(std::vector<std::int64_t>(prefs.markets.begin(), prefs.markets.end()));
    const std::vector<db::AccountData> rows = co_await std::move(reading);
    std::vector<Suggestion> found;
    for (const auto& group : groupByLowerName(rows, [](const db::AccountData& a) { return a.accountName; })) {
      if (!matches(group.front().accountName, text)) continue;
      std::vector<std::int64_t> ids;
      for (const auto& account : group) ids.push_back(account.accountId);
      found.push_back({group.front().accountName, idsValue(ids)});
    }
    co_return found;
  };
  auto chooseBuilder = [binding, hide = hideAfter(&binding->builders)](std::optional<Suggestion> chosen) {
    if (!chosen) return;
    TaskFilterPrefs next = binding->current();
    for (const QVariant& id : chosen->value.toList()) next.builders.insert(id.toLongLong());
    binding->change(next);
    hide();
  };
  binding->builders = new TaskFilterSection(
      QStringLiteral("Builders"),
      typeAhead(QStringLiteral("builderFilterField"), QStringLiteral("builders"), QStringLiteral("Search Builders"),
                glyphs::builders, searchBuilders, chooseBuilder),
      body);
  binding->builders->setObjectName(QStringLiteral("builderSection"));

  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(16, 0, 16, 0);
  column->setSpacing(0);
  auto divider = [body] {
    auto* line = new QFrame(body);
    line->setObjectName(QStringLiteral("taskFilterDivider"));
    line->setFrameShape(QFrame::HLine);
    return line;
  };
  column->addWidget(binding->names);
  column->addWidget(divider());
  column->addWidget(binding->markets);
  column->addWidget(divider());
  column->addWidget(binding->builders);
  column->addStretch();
  binding->bind();

  auto* actions = new QWidget;
  actions->setObjectName(QStringLiteral("taskFiltersActions"));
  // The row spans the dialog, so its buttons spread to both ends.
  actions->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  auto* row = new QHBoxLayout(actions);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), actions);
  cancel->setObjectName(QStringLiteral("taskFilterText"));
  auto* clear = new QPushButton(QStringLiteral("Clear All"), actions);
  clear->setObjectName(QStringLiteral("taskFilterText"));
  auto* save = new QPushButton(QStringLiteral("Save"), actions);
  save->setObjectName(QStringLiteral("taskFilterSave"));
  save->setDefault(true);
  for (auto* button : {cancel, clear, save}) button->setAccessibleName(button->text());
  row->addWidget(cancel);
  row->addStretch();
  row->addWidget(clear);
  row->addStretch();
  row->addWidget(save);
  filters->editable.watch(clear, [clear](const TaskFilterPrefs& prefs) { clear->setEnabled(prefs.hasSelections()); });
  clear->setEnabled(filters->editable.get().hasSelections());
  // The filters are settled before closeDialog in all three handlers, so code waiting for the
  // dialog finds them final.
  QObject::connect(cancel, &QPushButton::clicked, actions, [filters, actions] {
    filters->resetEditable();
    closeDialog(actions);
  });
  QObject::connect(clear, &QPushButton::clicked, actions, [filters, actions] {
    filters->clearAll();
    closeDialog(actions);
  });
  QObject::connect(save, &QPushButton::clicked, actions, [filters, actions] {
    filters->save(filters->editable.get());
    closeDialog(actions);
  });
  pressOnEnter(body, save);

  QWidget* window = rootWindow();
  const bool small = Screen::isPhone();
  // On a phone the height follows the window: 800 high gives at least 480. On other screens, or
  // with no root window, it is 300.
  const double minHeight = small && window ? window->height() * kSmallWindowHeightShare : kMinHeight;
  DynamicModal modal(window, QStringLiteral("Task Filters"), body, actions, kDialogWidth, minHeight);
  auto showing = modal.customModal();
  co_await std::move(showing);
}

}  // namespace veltrix
