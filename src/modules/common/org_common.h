#pragma once
// What the builder, division and market page controllers share: their log
// category, the application's state (app_state.h), the way they open another
// page and the search of a list of choices.

#include <QLoggingCategory>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/logging.h"
#include "helpers/suggestion.h"
#include "modules/common/app_state.h"
#include "modules/common/community_common.h"

namespace veltrix {

// Pushes a route when navigation runs (tests without it see nothing happen).
void pushRoute(const QString& path, const QVariant& argument = {});

// The choices whose name contains the text, both lower-cased (all for an
// empty text), in the choices' order, as suggestions carrying their ids.
std::vector<Suggestion> filterChoices(const std::vector<IdName>& choices, const QString& text);
// The same as a search of a search-and-choose field.
QCoro::Task<std::vector<Suggestion>> searchChoices(std::vector<IdName> choices, QString text);

// Rows as chosen records.
template <typename Row, typename IdOf, typename NameOf>
std::vector<IdName> toIdNames(const std::vector<Row>& rows, IdOf idOf, NameOf nameOf) {
  std::vector<IdName> out;
  out.reserve(rows.size());
  for (const Row& row : rows) out.push_back({idOf(row), nameOf(row)});
  return out;
}

}  // namespace veltrix
