/*
 * Turns each community operation into one HTTP call: a detail::Call is given its verb and path,
 * then its arguments, and detail::send takes it with the client and yields a typed answer.
 * Creating and updating a community send a JSON object; the other methods put their ids and text
 * in the query, even where the verb is POST. The methods are plain functions, not coroutines, and
 * return the task from send() as it is, so whatever the request needs from their parameters has to
 * be in the Call before they return.
 */
#include "api/community_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/assignment_role.h"
#include "model/assignment_search_result.h"
#include "model/assignment_type.h"
#include "model/community_account_result.h"
#include "model/community_alias_result.h"
#include "model/community_assignment_result.h"
#include "model/community_create.h"
#include "model/community_create_result.h"
#include "model/community_update.h"
#include "model/community_update_result.h"

namespace veltrix::api {

QCoro::Task<ApiResponse<CommunityCreateResult>> CommunityApi::newCommunity(CommunityCreate community) {
  detail::Call call("POST", QStringLiteral("/community/new"));
  // The lambda captures by reference a parameter that does not outlive this function, so it has to
  // run before the return and must not be kept for when the task proceeds.
  call.json([&] { return detail::writeObject(community); });
  return detail::send<CommunityCreateResult>(*client_, std::move(call));
}

// No id goes into the query here, so any id the service needs to find the community has to be
// inside update itself.
QCoro::Task<ApiResponse<CommunityUpdateResult>> CommunityApi::updateCommunity(CommunityUpdate update) {
  detail::Call call("POST", QStringLiteral("/community/update"));
  call.json([&] { return detail::writeObject(update); });
  return detail::send<CommunityUpdateResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<JsonValue>> CommunityApi::deleteCommunity(std::int64_t communityId) {
  detail::Call call("POST", QStringLiteral("/community/delete"));
  // An id of 42 is set as community_id in the query; the call gets no JSON body.
  call.query(QStringLiteral("community_id"), communityId);
  return detail::send<JsonValue>(*client_, std::move(call));
}

// Both ids have the same type, so swapped arguments still compile: the community comes first, then
// the account.
QCoro::Task<ApiResponse<CommunityAccountResult>> CommunityApi::addCommunityAccount(std::int64_t communityId,
                                                                                   std::int64_t accountId) {
  detail::Call call("POST", QStringLiteral("/community/account/add"));
  call.query(QStringLiteral("community_id"), communityId).query(QStringLiteral("account_id"), accountId);
  return detail::send<CommunityAccountResult>(*client_, std::move(call));
}

// Keyed by community_account_id alone, not by the pair of community and account ids that
// addCommunityAccount sends.
QCoro::Task<ApiResponse<JsonValue>> CommunityApi::deleteCommunityAccount(std::int64_t communityAccountId) {
  detail::Call call("POST", QStringLiteral("/community/account/delete"));
  call.query(QStringLiteral("community_account_id"), communityAccountId);
  return detail::send<JsonValue>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<CommunityAliasResult>> CommunityApi::createCommunityAlias(std::int64_t communityId,
                                                                                  QString aliasName) {
  detail::Call call("POST", QStringLiteral("/community/alias/new"));
  call.query(QStringLiteral("community_id"), communityId).query(QStringLiteral("alias_name"), aliasName);
  return detail::send<CommunityAliasResult>(*client_, std::move(call));
}

// The first argument is the alias's id, while createCommunityAlias takes the community's id in the
// same place and with the same type, so the compiler won't notice a mix-up.
QCoro::Task<ApiResponse<CommunityAliasResult>> CommunityApi::updateCommunityAlias(std::int64_t communityAliasId,
                                                                                  QString aliasName) {
  detail::Call call("POST", QStringLiteral("/community/alias/update"));
  call.query(QStringLiteral("community_alias_id"), communityAliasId).query(QStringLiteral("alias_name"), aliasName);
  return detail::send<CommunityAliasResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<JsonValue>> CommunityApi::deleteCommunityAlias(std::int64_t communityAliasId) {
  detail::Call call("POST", QStringLiteral("/community/alias/delete"));
  call.query(QStringLiteral("community_alias_id"), communityAliasId);
  return detail::send<JsonValue>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<CommunityAssignmentResult>> CommunityApi::createCommunityAssignment(
    AssignmentType assignmentType, std::int64_t assignedEntityId, AssignmentRole assignmentRole,
    std::int64_t communityId) {
  detail::Call call("POST", QStringLiteral("/community/assignment/new"));
  // The two enumerations reach query() as they are, without a cast to int, so their form in the
  // request is decided there and not here.
  call.query(QStringLiteral("assignment_type"), assignmentType)
      .query(QStringLiteral("assigned_entity_id"), assignedEntityId)
      .query(QStringLiteral("assignment_role"), assignmentRole)
      .query(QStringLiteral("community_id"), communityId);
  return detail::send<CommunityAssignmentResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<JsonValue>> CommunityApi::deleteCommunityAssignment(std::int64_t communityAssignmentId) {
  detail::Call call("POST", QStringLiteral("/community/assignment/delete"));
  call.query(QStringLiteral("community_assignment_id"), communityAssignmentId);
  return detail::send<JsonValue>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<wire::List<AssignmentSearchResult>>> CommunityApi::searchAssignmentUser(
    std::int64_t communityId, QString searchText) {
  detail::Call call("GET", QStringLiteral("/community/assignment/search/user"));
  call.query(QStringLiteral("community_id"), communityId).query(QStringLiteral("search_text"), searchText);
  return detail::send<wire::List<AssignmentSearchResult>>(*client_, std::move(call));
}

// Same parameters and result as searchAssignmentUser; the last part of the path alone selects
// teams instead of users, so a change to one search usually belongs in both.
QCoro::Task<ApiResponse<wire::List<AssignmentSearchResult>>> CommunityApi::searchAssignmentTeam(
    std::int64_t communityId, QString searchText) {
  detail::Call call("GET", QStringLiteral("/community/assignment/search/team"));
  call.query(QStringLiteral("community_id"), communityId).query(QStringLiteral("search_text"), searchText);
  return detail::send<wire::List<AssignmentSearchResult>>(*client_, std::move(call));
}

}  // namespace veltrix::api
