#pragma once
// What the builder, division and market pages share: their log category,
// the signed-in user's rights as these pages ask for them, and the way they
// open another page.

#include <QLoggingCategory>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

#include "core/logging.h"
#include "modules/community/community_common.h"
#include "widgets/search_choose_field.h"

namespace veltrix {

bool userIsGlobalAdmin();
bool userIsAnyAdmin();
bool userIsExternal();
bool clientIsOnline();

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
