/*
 * Wraps the service's crawler endpoints: two GET calls read the pending count and the list of
 * crawled communities, and the POST calls act on one entry, named by its crawler_community_id.
 * Each method fills a detail::Call and returns the task from detail::send, whose template argument
 * sets the type the answer is read as. All arguments travel in the query; no call here sets a JSON
 * body.
 */
#include "api/crawler_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/community_alias_result.h"
#include "model/community_create_result.h"
#include "model/crawler_community.h"
#include "model/success_response.h"

namespace veltrix::api {

// The answer is read as a bare 64-bit integer, not as a record with a count field.
QCoro::Task<ApiResponse<std::int64_t>> CrawlerApi::getCrawlerPendingCount() {
  return detail::send<std::int64_t>(*client_, detail::Call("GET", QStringLiteral("/crawler/community/pending")));
}

QCoro::Task<ApiResponse<wire::List<CrawlerCommunity>>> CrawlerApi::crawlerCommunityList() {
  return detail::send<wire::List<CrawlerCommunity>>(*client_,
                                                    detail::Call("GET", QStringLiteral("/crawler/community/list")));
}

// Market, account and community are given by name, not by id, and the three strings follow one
// another, so a swapped pair compiles unnoticed.
QCoro::Task<ApiResponse<CommunityCreateResult>> CrawlerApi::crawlerCommunityNew(std::int64_t crawlerCommunityId,
                                                                                QString marketName, QString accountName,
                                                                                QString communityName,
                                                                                std::optional<QString> aliasName) {
  detail::Call call("POST", QStringLiteral("/crawler/community/new"));
  // aliasName is passed on as an optional without being unwrapped, so query() settles what an
  // absent alias becomes.
  call.query(QStringLiteral("crawler_community_id"), crawlerCommunityId)
      .query(QStringLiteral("market_name"), marketName)
      .query(QStringLiteral("account_name"), accountName)
      .query(QStringLiteral("community_name"), communityName)
      .query(QStringLiteral("alias_name"), aliasName);
  return detail::send<CommunityCreateResult>(*client_, std::move(call));
}

// Unlike crawlerCommunityNew, this names the community by its id, while the market is still given
// by name.
QCoro::Task<ApiResponse<CommunityAliasResult>> CrawlerApi::crawlerCommunityAlias(std::int64_t crawlerCommunityId,
                                                                                 std::int64_t communityId,
                                                                                 QString marketName) {
  detail::Call call("POST", QStringLiteral("/crawler/community/alias"));
  call.query(QStringLiteral("crawler_community_id"), crawlerCommunityId)
      .query(QStringLiteral("community_id"), communityId)
      .query(QStringLiteral("market_name"), marketName);
  return detail::send<CommunityAliasResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<SuccessResponse>> CrawlerApi::crawlerCommunityIgnore(std::int64_t crawlerCommunityId) {
  detail::Call call("POST", QStringLiteral("/crawler/community/ignore"));
  call.query(QStringLiteral("crawler_community_id"), crawlerCommunityId);
  return detail::send<SuccessResponse>(*client_, std::move(call));
}

// Takes the same id and returns the same type as crawlerCommunityIgnore; the path is the sole
// difference, so take care when copying one from the other.
QCoro::Task<ApiResponse<SuccessResponse>> CrawlerApi::crawlerCommunityDelete(std::int64_t crawlerCommunityId) {
  detail::Call call("POST", QStringLiteral("/crawler/community/delete"));
  call.query(QStringLiteral("crawler_community_id"), crawlerCommunityId);
  return detail::send<SuccessResponse>(*client_, std::move(call));
}

}  // namespace veltrix::api
