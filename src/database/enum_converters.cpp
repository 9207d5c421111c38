/*
 * Maps note categories and product types to fixed display labels. Both functions are a switch
 * without a default, so a value that matches no listed member drops out of the switch and reaches
 * the throw. The two sets of labels overlap but are worded separately.
 */
#include "database/enum_converters.h"

namespace veltrix::db {

QString NoteCategoryConverter::toLabel(NoteCategory category) {
  switch (category) {
    case NoteCategory::undefined:
      return QStringLiteral("Undefined");
    case NoteCategory::lot:
      return QStringLiteral("Lot");
    case NoteCategory::cabinet:
      return QStringLiteral("Cabinets");
    case NoteCategory::tile:
      return QStringLiteral("Tile");
    case NoteCategory::countertop:
      // Plural here, while the product type's label for its countertop member is the singular
      // "Countertop"; text from one function won't always match the other.
      return QStringLiteral("Countertops");
    case NoteCategory::backsplash:
      return QStringLiteral("Backsplash");
    case NoteCategory::wood:
      return QStringLiteral("Wood");
    case NoteCategory::carpet:
      return QStringLiteral("Carpet");
    case NoteCategory::lvtLvp:
      // Same member name as in ProductType, but that one reads "LVT/LVP".
      return QStringLiteral("LVT/Laminate");
    case NoteCategory::sheetVinyl:
      return QStringLiteral("Sheet Vinyl");
  }
  // Reached only by a value outside the cases above, such as a number cast to the enumeration; it
  // fails loudly instead of showing an empty label.
  throw std::logic_error("no label for this note category");
}

QString ProductTypeConverter::toLabel(ProductType type) {
  switch (type) {
    case ProductType::undefined:
      return QStringLiteral("Undefined");
    case ProductType::none:
      return QStringLiteral("None");
    case ProductType::cabinet:
      return QStringLiteral("Cabinets");
    case ProductType::tile:
      return QStringLiteral("Tile");
    case ProductType::countertop:
      return QStringLiteral("Countertop");
    case ProductType::lvtLvp:
      return QStringLiteral("LVT/LVP");
    case ProductType::sheetVinyl:
      return QStringLiteral("Sheet Vinyl");
    case ProductType::wood:
      return QStringLiteral("Wood");
    case ProductType::carpet:
      return QStringLiteral("Carpet");
  }
  throw std::logic_error("no label for this product type");
}

}  // namespace veltrix::db
