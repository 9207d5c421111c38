/*
 * Works out what a lot row shows in each column and turns a chosen value into an update. Stage and
 * trade columns share one path: the macros build a StatusField of plain functions for a column,
 * and the methods go through it, while the other kinds are told apart by switches. Reading takes
 * the queued update first and the stored value second, and editFor() compares a choice with that
 * shown value. In an update a has-flag says that the field is touched, so a set flag without a
 * value means that the field is cleared. Definitions hold no row data; the row is passed to each
 * call.
 */
#include "modules/common/column_definitions.h"

#include "widgets/not_sent_bar.h"

#include <QApplication>
#include <QWidget>

#include "core/clock.h"
#include "helpers/helpers.h"
#include "widgets/screen.h"

namespace veltrix {

namespace {

using db::LotGridRow;

// One status field of the lot row and of the lot update, by member names.
#define VELTRIX_STATUS_FIELD(Enum, member, date, flag, completed)                                                      \
  StatusField {                                                                                                        \
    [](const LotGridRow& r) { return int(r.member); }, [](const LotGridRow& r) { return r.date.get(); },               \
        [](const JobSiteUpdate& u) -> std::optional<int> {                                                             \
          if (!u.flag().value_or(false)) return std::nullopt;                                                          \
          return u.member() ? int(*u.member()) : -1;                                                                   \
        },                                                                                                             \
        [](JobSiteUpdateBuilder& b, int code) { b.flag(true).member(static_cast<Enum>(code)); }, completed             \
  }

// Stage columns also get a completion date, read through the row's method named by the last
// argument.
#define VELTRIX_STAGE_FIELD(Enum, member, date, flag, completed)                                                       \
  VELTRIX_STATUS_FIELD(Enum, member, date, flag, [](const LotGridRow& r) { return r.completed(); })
// Trade columns have no completion date. Their completedAt is a null pointer, so it must be tested
// before it is called.
#define VELTRIX_TRADE_FIELD(Enum, member, date, flag) VELTRIX_STATUS_FIELD(Enum, member, date, flag, nullptr)

// An editor entry is 44 high; every member but `undefined` is one, inside a 1-pixel border.
constexpr double kEditorEntryHeight = 44;
constexpr double kNoPopover = 9999;

// Leaves the definition not editable and without styles or a field. For such a column shownCode()
// gives -1 and editFor() depends on the kind alone.
ColumnDefinition plainColumn(const char* key, const char* title, ColumnKind kind, double width, double popoverWidth,
                             double popoverHeight) {
  ColumnDefinition d;
  d.key = QString::fromLatin1(key);
  d.title = QString::fromUtf8(title);
  d.kind = kind;
  d.cellWidth = width;
  d.popoverWidth = popoverWidth;
  d.popoverHeight = popoverHeight;
  return d;
}

template <typename T>
ColumnDefinition statusColumn(const char* key, const char* title, ColumnKind kind, double wide, double popoverWidth,
                              bool alt, StatusField field) {
  ColumnDefinition d = plainColumn(key, title, kind, wide, popoverWidth, 0);
  d.styles = statusChoices<T>();
  // The height follows from the number of choices: with 5 of them, `undefined` included, it is 4 *
  // 44 + 2 = 178. The list must not be empty, because size() is unsigned and taking 1 from 0 would
  // wrap round.
  d.popoverHeight = double(d.styles.size() - 1) * kEditorEntryHeight + 2;
  d.isEditable = true;
  d.useAltColor = alt;
  d.field = field;
  return d;
}

// One shared object for the whole run, so styleOf() can return a reference even when it finds no
// match.
const StatusChoice& unsupportedChoice() {
  static const StatusChoice choice{-1, QStringLiteral("<Unsupported>"), QColor::fromRgba(0)};
  return choice;
}

// Without a root window, for instance before one is made, the width comes from Screen instead.
int logicalWindowWidth() {
  if (QWidget* window = rootWindow()) return window->width();
  return Screen::windowSize().width();
}

}  // namespace

// The order of this list is the order of the definitions. Keys must be unique, since
// columnDefinition() returns the first match, and they must equal the keys used in the grid
// configurations, which refer to columns by key alone.
std::vector<ColumnDefinition> makeColumnDefinitions(int windowWidth) {
  using K = ColumnKind;
  std::vector<ColumnDefinition> list{
      plainColumn("identifier", "Identifier", K::identifier, 275, kNoPopover, 150),
      statusColumn<FoundationStatus>("foundation", "Foundation", K::stage, 160, 170, false,
                                     VELTRIX_STAGE_FIELD(FoundationStatus, foundationStatus, foundationUpdatedAt,
                                                         hasFoundationStatus, foundationCompletedAt)),
      statusColumn<FramingStatus>(
          "framing", "Framing", K::stage, 150, 180, false,
          VELTRIX_STAGE_FIELD(FramingStatus, framingStatus, framingUpdatedAt, hasFramingStatus, framingCompletedAt)),
      statusColumn<PreinspectionStatus>(
          "preinspection", "Pre-Inspection", K::stage, 150, 170, false,
          VELTRIX_STAGE_FIELD(PreinspectionStatus, preinspectionStatus, preinspectionUpdatedAt, hasPreinspectionStatus,
                              preinspectionCompletedAt)),
      statusColumn<MechanicalStatus>("mechanical", "Mechanical", K::stage, 150, 170, false,
                                     VELTRIX_STAGE_FIELD(MechanicalStatus, mechanicalStatus, mechanicalUpdatedAt,
                                                         hasMechanicalStatus, mechanicalCompletedAt)),
      plainColumn("hvac", "HVAC", K::hvac, 100, 150, kNoPopover),
      statusColumn<DrywallStatus>(
          "drywall", "Drywall", K::stage, 150, 160, false,
          VELTRIX_STAGE_FIELD(DrywallStatus, drywallStatus, drywallUpdatedAt, hasDrywallStatus, drywallCompletedAt)),
      statusColumn<ProductStatus>(
          "backsplash", "Backsplash", K::trade, 136, 160, true,
          VELTRIX_TRADE_FIELD(ProductStatus, backsplashStatus, backsplashUpdatedAt, hasBacksplashStatus)),
      statusColumn<ProductStatus>(
          "cabinets", "Cabinets", K::trade, 136, 160, true,
          VELTRIX_TRADE_FIELD(ProductStatus, cabinetStatus, cabinetUpdatedAt, hasCabinetStatus)),
      statusColumn<ProductStatus>("carpet", "Carpet", K::trade, 136, 160, true,
                                  VELTRIX_TRADE_FIELD(ProductStatus, carpetStatus, carpetUpdatedAt, hasCarpetStatus)),
      statusColumn<ProductStatus>(
          "countertops", "Countertops", K::trade, 136, 160, true,
          VELTRIX_TRADE_FIELD(ProductStatus, countertopStatus, countertopUpdatedAt, hasCountertopStatus)),
      statusColumn<ProductStatus>("tile", "Tile", K::trade, 136, 160, true,
                                  VELTRIX_TRADE_FIELD(ProductStatus, tileStatus, tileUpdatedAt, hasTileStatus)),
      statusColumn<ProductStatus>("wood", "Wood", K::trade, 134, 160, true,
                                  VELTRIX_TRADE_FIELD(ProductStatus, woodStatus, woodUpdatedAt, hasWoodStatus)),
      plainColumn("order_entry", "Order Entry", K::orderEntry, 100, 150, kNoPopover),
      statusColumn<ProductStatus>(
          "sheet_vinyl", "Sheet Vinyl", K::trade, 134, 160, true,
          VELTRIX_TRADE_FIELD(ProductStatus, sheetVinylStatus, sheetVinylUpdatedAt, hasSheetVinylStatus)),
      statusColumn<ProductStatus>("lvt_lvp", "LVT/LVP", K::trade, 134, 160, true,
                                  VELTRIX_TRADE_FIELD(ProductStatus, lvtLvpStatus, lvtLvpUpdatedAt, hasLvtLvpStatus)),
      plainColumn("lot_complete", "Lot Complete", K::lotComplete, 150, 150, kNoPopover),
  };
  // The limit itself counts as narrow: at 600 "foundation" shrinks from 160 to 126, at 601 it
  // keeps 160. The columns that are not status columns keep their width in both cases.
  if (windowWidth <= ColumnDefinition::kNarrowWindow) {
    for (auto& d : list) {
      if (d.isStatus()) d.cellWidth = ColumnDefinition::kNarrowStatusWidth;
    }
  }
  return list;
}

const std::vector<ColumnDefinition>& columnDefinitions() {
  // Built once, at the first call, so a window resized later does not change the widths. The list
  // is not altered afterwards, which keeps pointers and references into it valid.
  static const std::vector<ColumnDefinition> list = makeColumnDefinitions(logicalWindowWidth());
  return list;
}

// The pointer leads into the shared list, so the caller may keep it and must not delete it.
const ColumnDefinition* columnDefinition(const QString& key) {
  for (const auto& d : columnDefinitions()) {
    if (d.key == key) return &d;
  }
  return nullptr;
}

Timestamp utcNow() { return Timestamp::fromMicrosecondsSinceEpoch(Clock::current().nowUtcMicros(), true); }

// Two results must be told apart: none means that nothing is queued for this field, while -1 means
// that a queued update clears it.
std::optional<int> ColumnDefinition::queuedCode(const LotGridRow& row) const {
  if (!field || !row.pendingUpdate) return std::nullopt;
  return field->queued(*row.pendingUpdate);
}

// A given-up edit outranks a queued one: when the row has both for this column, the cell counts as
// not sent and not as pending.
bool ColumnDefinition::isPending(const LotGridRow& row) const {
  return row.pendingUpdate && sets(*row.pendingUpdate) && !isNotSent(row);
}

std::optional<QString> ColumnDefinition::notSentReason(const LotGridRow& row) const {
  if (!row.notSentEdits) return std::nullopt;
  const auto& edits = *row.notSentEdits;
  // The latest given-up edit of the field is the one shown.
  for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
    // Edits of other columns are passed over, so a newer failure elsewhere in the row does not
    // hide this column's own. An empty reason is still returned as a value, and callers must test
    // for presence and not for text.
    if (sets(it->update)) return it->reason;
  }
  return std::nullopt;
}

// Tells whether an update touches this column, whatever value it carries; an absent flag counts as
// not set. The identifier cell stands for four fields, and a change to one of them is enough.
bool ColumnDefinition::sets(const JobSiteUpdate& u) const {
  switch (kind) {
    case ColumnKind::identifier:
      return u.hasIdentifier().value_or(false) || u.hasIdentifierMethod().value_or(false) ||
             u.hasJobAddress().value_or(false) || u.hasBuyerName().value_or(false);
    case ColumnKind::stage:
    case ColumnKind::trade:
      return field && field->queued(u).has_value();
    case ColumnKind::hvac:
      return u.hasHvacStatus().value_or(false);
    case ColumnKind::orderEntry:
      return u.hasOrderEntryCompletedAt().value_or(false);
    case ColumnKind::lotComplete:
      return u.hasJobSiteCompletedAt().value_or(false);
  }
  return false;
}

// A queued value hides the stored one even when it clears the field: with 3 stored and a clearing
// update queued the result is -1, not 3. Columns without a field give -1 too.
int ColumnDefinition::shownCode(const LotGridRow& row) const {
  if (!field) return -1;
  if (const auto queued = queuedCode(row)) return *queued;
  return field->stored(row);
}

// A code that no choice carries gets the shared unsupported style, so the caller always receives a
// usable reference. Columns without choices end there for every code.
const StatusChoice& ColumnDefinition::styleOf(int code) const {
  for (const auto& choice : styles) {
    if (choice.code == code) return choice;
  }
  return unsupportedChoice();
}

const StatusChoice& ColumnDefinition::shownStyle(const LotGridRow& row) const { return styleOf(shownCode(row)); }

// Does not look at the column's kind and reads the HVAC value for whichever column it is called
// on. A queued update that has the flag but no value shows as false.
bool ColumnDefinition::shownFlag(const LotGridRow& row) const {
  if (row.pendingUpdate && row.pendingUpdate->hasHvacStatus().value_or(false)) {
    return row.pendingUpdate->hvacStatus().value_or(false);
  }
  return row.hvacStatus;
}

std::optional<Timestamp> ColumnDefinition::shownDate(const LotGridRow& row) const {
  const auto& u = row.pendingUpdate;
  switch (kind) {
    case ColumnKind::orderEntry:
      // The queued date is returned even when it is empty, so a queued clearing shows no date at
      // once instead of falling back to the stored one.
      if (u && u->hasOrderEntryCompletedAt().value_or(false)) return u->orderEntryCompletedAt();
      return row.orderEntryCompletedAt.get();
    case ColumnKind::lotComplete:
      if (u && u->hasJobSiteCompletedAt().value_or(false)) return u->jobSiteCompletedAt();
      return row.jobSiteCompletedAt.get();
    default:
      return std::nullopt;
  }
}

// With -1 there is no known current status to start from, so the cell is not open to a popover;
// that includes a status cleared by a queued update.
bool ColumnDefinition::isCellValid(const LotGridRow& row) const { return isStatus() && shownCode(row) != -1; }

// The value must hold the alternative that fits the column's kind: a code for stage and trade, a
// bool for HVAC, an optional date for the last two. Another alternative gives no update, as does
// the identifier column.
std::optional<JobSiteUpdate> ColumnDefinition::editFor(const LotGridRow& row, const ColumnValue& value) const {
  JobSiteUpdateBuilder b;
  // Set before the kind is looked at, so every update returned names the lot it belongs to.
  b.jobSiteIdExternal(row.jobSiteIdExternal);
  switch (kind) {
    case ColumnKind::identifier:
      return std::nullopt;
    case ColumnKind::stage:
    case ColumnKind::trade: {
      const int* code = std::get_if<int>(&value);
      // Compared with the shown code and not the stored one. With 2 stored and 5 queued, choosing
      // 5 does nothing, while choosing 2 makes an update that takes the queued change back.
      if (!code || *code == shownCode(row)) return std::nullopt;
      field->write(b, *code);
      return b.build();
    }
    case ColumnKind::hvac: {
      const bool* flag = std::get_if<bool>(&value);
      if (!flag || *flag == shownFlag(row)) return std::nullopt;
      b.hasHvacStatus(true).hvacStatus(*flag);
      return b.build();
    }
    case ColumnKind::orderEntry: {
      const auto* date = std::get_if<std::optional<Timestamp>>(&value);
      const auto shown = shownDate(row);
      if (!date || *date == shown) return std::nullopt;
      // A shown date is cleared; otherwise the given date is set.
      b.hasOrderEntryCompletedAt(true);
      // Works as a switch: while a date is shown, a different one clears it and is not stored
      // itself. Only a cell without a date takes the given one.
      if (shown) b.orderEntryCompletedAt(std::nullopt);
      else b.orderEntryCompletedAt(*date);
      return b.build();
    }
    case ColumnKind::lotComplete: {
      const auto* date = std::get_if<std::optional<Timestamp>>(&value);
      if (!date || *date == shownDate(row)) return std::nullopt;
      // Here a new date replaces the shown one, unlike in Order Entry. The flag is set in both
      // cases, because an empty date without it would read as an untouched field.
      b.hasJobSiteCompletedAt(true);
      if (*date) b.jobSiteCompletedAt(**date);
      else b.jobSiteCompletedAt(std::nullopt);
      return b.build();
    }
  }
  return std::nullopt;
}

// Builds on the shown values, so a queued change is already in the text and the suffix only tells
// how far it has got, as in "Yes, change not sent yet".
QString ColumnDefinition::cellText(const LotGridRow& row) const {
  QString text;
  switch (kind) {
    case ColumnKind::identifier:
      text = row.identifier;
      break;
    case ColumnKind::stage:
    case ColumnKind::trade: {
      const StatusChoice& style = shownStyle(row);
      // A blank choice is spelled out, so that the cell still says something when read aloud.
      text = style.isBlank() ? QStringLiteral("Blank") : style.label;
      break;
    }
    case ColumnKind::hvac:
      text = shownFlag(row) ? QStringLiteral("Yes") : QStringLiteral("No");
      break;
    case ColumnKind::orderEntry:
    case ColumnKind::lotComplete: {
      const auto date = shownDate(row);
      text = date ? getLocalDateString(*date) : QStringLiteral("Not done");
      break;
    }
  }
  // The reason is tested for presence, so an edit given up without a reason still gets the suffix.
  if (const auto reason = notSentReason(row)) text += notSentSuffix(*reason);
  else if (isPending(row)) text += QStringLiteral(", change not sent yet");
  return text;
}

}  // namespace veltrix
