#include "database/org_converters.h"

#include "model/serializers.h"

#include <nlohmann/json.hpp>

namespace veltrix::db {

QString ProductTypeListConverter::toSql(const Value& value) {
  nlohmann::json array = nlohmann::json::array();
  for (auto type : value) array.push_back(int(type));
  return QString::fromStdString(array.dump());
}

ProductTypeListConverter::Value ProductTypeListConverter::fromSql(const QString& text) {
  nlohmann::json json;
  try {
    json = nlohmann::json::parse(text.toStdString());
  } catch (const nlohmann::json::exception&) {
    throw MappingError("Stored product types are not JSON");
  }
  if (json.is_null()) return {};
  if (!json.is_array()) throw MappingError("Stored product types are not a JSON array");
  Value out;
  for (const auto& item : json) {
    if (!item.is_number_integer()) throw MappingError("Stored product types hold a value that is not an integer");
    out.push_back(EnumCodeConverter<ProductType>::fromSql(item.get<std::int64_t>()));
  }
  return out;
}

QString ProductTypeListConverter::text(const Value& value) {
  QStringList names;
  for (auto type : value) names << toString(type);
  return QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
}

QString LotGridConfigConverter::toSql(const LotGridConfig& value) {
  return QString::fromStdString(serializers().toText(value));
}

LotGridConfig LotGridConfigConverter::fromSql(const QString& text) {
  const std::string bytes = text.toStdString();
  auto config = serializers().fromTextNullable<LotGridConfig>(bytes);
  if (!config) throw MappingError("Stored lot grid configuration is null");
  return std::move(*config);
}

}  // namespace veltrix::db
