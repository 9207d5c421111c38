/*
 * Gives each enumeration here a named converter built on the one template EnumCodeConverter. Where
 * that template is enough, the name is a plain alias and so the very same type; the two that also
 * need display text derive from it and add a static function.
 */
#pragma once
// The converters of the service's enumerations, by the names the schema uses.

#include "database/converters.h"

#include "model/drywall_status.h"
#include "model/entity_type.h"
#include "model/foundation_status.h"
#include "model/framing_status.h"
#include "model/identifier_method.h"
#include "model/job_site_source.h"
#include "model/mechanical_status.h"
#include "model/note_category.h"
#include "model/note_type.h"
#include "model/preinspection_status.h"
#include "model/product_status.h"
#include "model/product_type.h"
#include "model/stage_type.h"
#include "model/sync_status.h"

namespace veltrix::db {

using DrywallStatusConverter = EnumCodeConverter<DrywallStatus>;
using EntityTypeConverter = EnumCodeConverter<EntityType>;
using FoundationStatusConverter = EnumCodeConverter<FoundationStatus>;
using FramingStatusConverter = EnumCodeConverter<FramingStatus>;
using IdentifierMethodConverter = EnumCodeConverter<IdentifierMethod>;
using JobSiteSourceConverter = EnumCodeConverter<JobSiteSource>;
using MechanicalStatusConverter = EnumCodeConverter<MechanicalStatus>;
using NoteTypeConverter = EnumCodeConverter<NoteType>;
using PreinspectionStatusConverter = EnumCodeConverter<PreinspectionStatus>;
using ProductStatusConverter = EnumCodeConverter<ProductStatus>;
using StageTypeConverter = EnumCodeConverter<StageType>;
using SyncStatusConverter = EnumCodeConverter<SyncStatus>;

// Derived, not an alias: a distinct type, so a template specialized for
// EnumCodeConverter<NoteCategory> itself does not match it. It adds no data, and toLabel() needs
// no instance.
struct NoteCategoryConverter : EnumCodeConverter<NoteCategory> {
  // The display label: "Cabinets", "LVT/Laminate" and so on.
  static QString toLabel(NoteCategory category);
};

// Inherits the conversion unchanged, as above. Its labels are for showing only and differ in
// places from the note category's.
struct ProductTypeConverter : EnumCodeConverter<ProductType> {
  // The display label: "Countertop", "LVT/LVP" and so on.
  static QString toLabel(ProductType type);
};

}  // namespace veltrix::db
