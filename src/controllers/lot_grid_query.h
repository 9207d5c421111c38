#pragma once
// Which lots the lot grid shows: the lots assigned to a user, of one builder,
// of one community, or none. Values are made by LocalState only.

#include <QString>

#include <cstdint>
#include <variant>

namespace veltrix {

struct NullLotGridQuery {
  bool operator==(const NullLotGridQuery&) const = default;
};
struct UserLotGridQuery {
  std::int64_t userId = 0;
  bool operator==(const UserLotGridQuery&) const = default;
};
struct AccountLotGridQuery {
  std::int64_t accountId = 0;
  QString accountName;
  bool operator==(const AccountLotGridQuery&) const = default;
};
struct CommunityLotGridQuery {
  std::int64_t communityId = 0;
  QString communityName;
  bool operator==(const CommunityLotGridQuery&) const = default;
};

using LotGridQuery = std::variant<NullLotGridQuery, UserLotGridQuery, AccountLotGridQuery, CommunityLotGridQuery>;

// "Lots", "Lots assigned to", "Lots for" or "Lots in".
QString headerLabel(const LotGridQuery& query);

}  // namespace veltrix
