/*
 * Holds the labels and colours of six status enumerations and turns them into the lists the header
 * serves. lookOf() picks the look of a member special to its enumeration and leaves the rest to
 * commonLook(). styles() walks the wire codes once per enumeration, calls lookOf() for each, and
 * keeps the result for the life of the program; map(), of() and statusChoices() all draw on that
 * list. The explicit instantiations at the end make the template available to other source files.
 */
#include "modules/common/status_styles.h"

#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr QRgb kTransparent = 0x00000000;

// QColor's own constructor from a QRgb ignores the alpha byte and would turn kTransparent into
// opaque black; fromRgba keeps it.
QColor argb(QRgb value) { return QColor::fromRgba(value); }

// What one member shows.
struct Look {
  QString label;
  QColor color;
};

// The three members every enumeration starts with.
template <typename T>
Look commonLook(T value) {
  if (value == T::undefined) return {QStringLiteral("<Unsupported>"), argb(kTransparent)};
  if (value == T::none) return {QString::fromLatin1(kBlankStatusLabel), argb(kTransparent)};
  // Any value that is neither undefined nor none ends here, so each lookOf() must handle its own
  // special members before calling this, or they would read as Complete.
  return {QStringLiteral("Complete"), GlobalTheme::brandColor};
}

// One switch per enumeration, with no default: a member added to an
// enumeration without its look is a compiler warning.
Look lookOf(FoundationStatus value) {
  switch (value) {
    case FoundationStatus::inProgress:
      return {QStringLiteral("In Progress"), GlobalTheme::amberColor};
    case FoundationStatus::undefined:
    case FoundationStatus::none:
    case FoundationStatus::complete:
      break;
  }
  return commonLook(value);
}

Look lookOf(FramingStatus value) {
  switch (value) {
    case FramingStatus::firstFloor:
      return {QStringLiteral("First Floor"), argb(0xFF6C92BF)};
    case FramingStatus::secondFloor:
      return {QStringLiteral("Second Floor"), argb(0xFF6C92BF)};
    case FramingStatus::roof:
      return {QStringLiteral("Roof"), argb(0xFFAF776C)};
    case FramingStatus::undefined:
    case FramingStatus::none:
    case FramingStatus::complete:
      break;
  }
  return commonLook(value);
}

Look lookOf(PreinspectionStatus value) {
  switch (value) {
    case PreinspectionStatus::review:
      return {QStringLiteral("Review"), argb(0xFFF9534E)};
    case PreinspectionStatus::undefined:
    case PreinspectionStatus::none:
    case PreinspectionStatus::complete:
      break;
  }
  return commonLook(value);
}

Look lookOf(MechanicalStatus value) {
  switch (value) {
    case MechanicalStatus::plumbing:
      return {QStringLiteral("Plumbing"), argb(0xFF3FABE2)};
    case MechanicalStatus::electrical:
      return {QStringLiteral("Electrical"), GlobalTheme::amberColor};
    case MechanicalStatus::hvac:
      return {QStringLiteral("HVAC"), argb(0xFF976BA9)};
    case MechanicalStatus::inspections:
      return {QStringLiteral("Inspections"), argb(0xFFF9534E)};
    case MechanicalStatus::undefined:
    case MechanicalStatus::none:
    case MechanicalStatus::complete:
      break;
  }
  return commonLook(value);
}

Look lookOf(DrywallStatus value) {
  switch (value) {
    case DrywallStatus::delivered:
      return {QStringLiteral("Delivered"), GlobalTheme::amberColor};
    case DrywallStatus::hung:
      return {QStringLiteral("Hung"), argb(0xFF1487BE)};
    case DrywallStatus::taped:
      return {QStringLiteral("Taped"), argb(0xFFFF6F00)};
    case DrywallStatus::painting:
      return {QStringLiteral("Painting"), argb(0xFF9C89E0)};
    case DrywallStatus::undefined:
    case DrywallStatus::none:
    case DrywallStatus::complete:
      break;
  }
  return commonLook(value);
}

Look lookOf(ProductStatus value) {
  switch (value) {
    case ProductStatus::ready:
      return {QStringLiteral("Ready"), GlobalTheme::amberColor};
    case ProductStatus::inProgress:
      // The label differs from FoundationStatus, whose inProgress reads "In Progress", so looks
      // cannot be shared between enumerations by member name.
      return {QStringLiteral("Started"), argb(0xFF3FABE2)};
    case ProductStatus::punch:
      return {QStringLiteral("Punch"), argb(0xFFA575C6)};
    case ProductStatus::notApplicable:
      return {QStringLiteral("N/A"), argb(0xFF9E9E9E)};
    case ProductStatus::undefined:
    case ProductStatus::none:
    case ProductStatus::complete:
      break;
  }
  return commonLook(value);
}

}  // namespace

template <typename T>
const std::vector<StatusStyle<T>>& StatusStyles<T>::styles() {
  // Initialised on the first call only, which C++ makes thread-safe; callers may keep the
  // reference.
  static const auto list = [] {
    std::vector<StatusStyle<T>> out;
    // The declaration's members by code: `undefined` is -1, the others count from 0.
    const int members = wireEnumDesc(T{}).count;
    // A count of 4, as for FoundationStatus, gives the codes -1, 0, 1 and 2. The cast below relies
    // on codes without gaps.
    for (int code = -1; code < members - 1; ++code) {
      const auto value = static_cast<T>(code);
      Look look = lookOf(value);
      out.push_back({value, std::move(look.label), look.color});
    }
    return out;
  }();
  return list;
}

// styles() is defined in this source file, so other files can link only against the instantiations
// listed here. A new enumeration needs both a lookOf() overload and a line of its own.
template struct StatusStyles<FoundationStatus>;
template struct StatusStyles<FramingStatus>;
template struct StatusStyles<PreinspectionStatus>;
template struct StatusStyles<MechanicalStatus>;
template struct StatusStyles<DrywallStatus>;
template struct StatusStyles<ProductStatus>;

}  // namespace veltrix
