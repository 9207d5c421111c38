#include "modules/common/status_styles.h"

#include "widgets/theme.h"

namespace veltrix {

namespace {

constexpr QRgb kTransparent = 0x00000000;
constexpr QRgb kComplete = 0xFF2DA280;

// The three entries every enumeration starts with.
template <typename T>
std::vector<StatusStyle<T>> withCommon(std::initializer_list<StatusStyle<T>> rest) {
  std::vector<StatusStyle<T>> list{
      {T::undefined, QStringLiteral("<Unsupported>"), QColor::fromRgba(kTransparent)},
      {T::none, QString::fromLatin1(kBlankStatusLabel), QColor::fromRgba(kTransparent)},
      {T::complete, QStringLiteral("Complete"), QColor::fromRgba(kComplete)},
  };
  list.insert(list.end(), rest);
  return list;
}

QColor argb(QRgb value) { return QColor::fromRgba(value); }

}  // namespace

template <>
const std::vector<StatusStyle<FoundationStatus>>& StatusStyles<FoundationStatus>::styles() {
  static const auto list = withCommon<FoundationStatus>({
      {FoundationStatus::inProgress, QStringLiteral("In Progress"), GlobalTheme::amberColor},
  });
  return list;
}

template <>
const std::vector<StatusStyle<FramingStatus>>& StatusStyles<FramingStatus>::styles() {
  static const auto list = withCommon<FramingStatus>({
      {FramingStatus::firstFloor, QStringLiteral("First Floor"), argb(0xFF6C92BF)},
      {FramingStatus::secondFloor, QStringLiteral("Second Floor"), argb(0xFF6C92BF)},
      {FramingStatus::roof, QStringLiteral("Roof"), argb(0xFFAF776C)},
  });
  return list;
}

template <>
const std::vector<StatusStyle<PreinspectionStatus>>& StatusStyles<PreinspectionStatus>::styles() {
  static const auto list = withCommon<PreinspectionStatus>({
      {PreinspectionStatus::review, QStringLiteral("Review"), argb(0xFFF9534E)},
  });
  return list;
}

template <>
const std::vector<StatusStyle<MechanicalStatus>>& StatusStyles<MechanicalStatus>::styles() {
  static const auto list = withCommon<MechanicalStatus>({
      {MechanicalStatus::plumbing, QStringLiteral("Plumbing"), argb(0xFF3FABE2)},
      {MechanicalStatus::electrical, QStringLiteral("Electrical"), GlobalTheme::amberColor},
      {MechanicalStatus::hvac, QStringLiteral("HVAC"), argb(0xFF976BA9)},
      {MechanicalStatus::inspections, QStringLiteral("Inspections"), argb(0xFFF9534E)},
  });
  return list;
}

template <>
const std::vector<StatusStyle<DrywallStatus>>& StatusStyles<DrywallStatus>::styles() {
  static const auto list = withCommon<DrywallStatus>({
      {DrywallStatus::delivered, QStringLiteral("Delivered"), GlobalTheme::amberColor},
      {DrywallStatus::hung, QStringLiteral("Hung"), argb(0xFF1487BE)},
      {DrywallStatus::taped, QStringLiteral("Taped"), argb(0xFFFF6F00)},
      {DrywallStatus::painting, QStringLiteral("Painting"), argb(0xFF9C89E0)},
  });
  return list;
}

template <>
const std::vector<StatusStyle<ProductStatus>>& StatusStyles<ProductStatus>::styles() {
  static const auto list = withCommon<ProductStatus>({
      {ProductStatus::ready, QStringLiteral("Ready"), GlobalTheme::amberColor},
      {ProductStatus::inProgress, QStringLiteral("Started"), argb(0xFF3FABE2)},
      {ProductStatus::punch, QStringLiteral("Punch"), argb(0xFFA575C6)},
      {ProductStatus::notApplicable, QStringLiteral("N/A"), argb(0xFF9E9E9E)},
  });
  return list;
}

}  // namespace veltrix
