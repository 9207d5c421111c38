/*
 * Declares calls to the service's crawler community routes: two reads, and four posts that each
 * name their target by crawlerCommunityId. Each method returns a task, and awaiting it gives an
 * ApiResponse around the declared type. The class keeps no state but the client pointer, so its
 * calls share nothing else through it.
 */
#pragma once
// Endpoints of the review of crawler communities.

#include "api/api_response.h"
#include "api/http_types.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace veltrix {
namespace wire {
// Declaring the types is enough for the method signatures; a caller that uses a result must
// include the header that defines its type.
template <class T>
class List;
}  // namespace wire
class CommunityAliasResult;
class CommunityCreateResult;
class CrawlerCommunity;
class SuccessResponse;
}  // namespace veltrix

namespace veltrix::api {

class HttpClient;

class CrawlerApi {
 public:
  explicit CrawlerApi(HttpClient& client) : client_(&client) {}

  // GET "/crawler/community/pending"
  QCoro::Task<ApiResponse<std::int64_t>> getCrawlerPendingCount();
  // GET "/crawler/community/list"
  QCoro::Task<ApiResponse<wire::List<CrawlerCommunity>>> crawlerCommunityList();
  // POST "/crawler/community/new"
  QCoro::Task<ApiResponse<CommunityCreateResult>> crawlerCommunityNew(std::int64_t crawlerCommunityId,
                                                                      QString marketName, QString accountName,
                                                                      QString communityName,
                                                                      std::optional<QString> aliasName = std::nullopt);
  // POST "/crawler/community/alias"
  QCoro::Task<ApiResponse<CommunityAliasResult>> crawlerCommunityAlias(std::int64_t crawlerCommunityId,
                                                                       std::int64_t communityId, QString marketName);
  // POST "/crawler/community/ignore"
  QCoro::Task<ApiResponse<SuccessResponse>> crawlerCommunityIgnore(std::int64_t crawlerCommunityId);
  // POST "/crawler/community/delete"
  QCoro::Task<ApiResponse<SuccessResponse>> crawlerCommunityDelete(std::int64_t crawlerCommunityId);

 private:
  // Not owned: the client must outlive this object and its copies, which point to the same one.
  HttpClient* client_;
};

}  // namespace veltrix::api
