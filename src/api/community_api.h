/*
 * Offers the community calls as methods that each return a QCoro task, whose ApiResponse holds a
 * model record, a list of them or plain JSON. The model types are forward declared, which keeps
 * their headers out of every file that includes this one; code that passes a record or looks into
 * a result has to include the matching model header itself. The object keeps a client pointer and
 * no other state, so calls don't depend on one another through it.
 */
#pragma once
// Endpoints of communities, their builders, aliases and assignments.

#include "api/api_response.h"
#include "api/http_types.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace veltrix {
namespace wire {
// Has to match the template parameters of the real definition, or files that include both won't
// compile.
template <class T>
class List;
}  // namespace wire
// Naming the underlying type makes the enumeration complete here, so it can be passed by value;
// the definition must also use int.
enum class AssignmentRole : int;
enum class AssignmentType : int;
class AssignmentSearchResult;
class CommunityAccountResult;
class CommunityAliasResult;
class CommunityAssignmentResult;
class CommunityCreate;
class CommunityCreateResult;
class CommunityUpdate;
class CommunityUpdateResult;
}  // namespace veltrix

namespace veltrix::api {

class HttpClient;

class CommunityApi {
 public:
  // Taking a reference rules out a null client; its address is kept, so the client has to outlive
  // this object.
  explicit CommunityApi(HttpClient& client) : client_(&client) {}

  // POST "/community/new"
  QCoro::Task<ApiResponse<CommunityCreateResult>> newCommunity(CommunityCreate community);
  // POST "/community/update"
  QCoro::Task<ApiResponse<CommunityUpdateResult>> updateCommunity(CommunityUpdate update);
  // POST "/community/delete"
  QCoro::Task<ApiResponse<JsonValue>> deleteCommunity(std::int64_t communityId);
  // POST "/community/account/add"
  QCoro::Task<ApiResponse<CommunityAccountResult>> addCommunityAccount(std::int64_t communityId,
                                                                       std::int64_t accountId);
  // POST "/community/account/delete"
  QCoro::Task<ApiResponse<JsonValue>> deleteCommunityAccount(std::int64_t communityAccountId);
  // POST "/community/alias/new"
  QCoro::Task<ApiResponse<CommunityAliasResult>> createCommunityAlias(std::int64_t communityId, QString aliasName);
  // POST "/community/alias/update"
  QCoro::Task<ApiResponse<CommunityAliasResult>> updateCommunityAlias(std::int64_t communityAliasId, QString aliasName);
  // POST "/community/alias/delete"
  QCoro::Task<ApiResponse<JsonValue>> deleteCommunityAlias(std::int64_t communityAliasId);
  // POST "/community/assignment/new"
  QCoro::Task<ApiResponse<CommunityAssignmentResult>> createCommunityAssignment(AssignmentType assignmentType,
                                                                                std::int64_t assignedEntityId,
                                                                                AssignmentRole assignmentRole,
                                                                                std::int64_t communityId);
  // POST "/community/assignment/delete"
  QCoro::Task<ApiResponse<JsonValue>> deleteCommunityAssignment(std::int64_t communityAssignmentId);
  // GET "/community/assignment/search/user"
  QCoro::Task<ApiResponse<wire::List<AssignmentSearchResult>>> searchAssignmentUser(std::int64_t communityId,
                                                                                    QString searchText);
  // GET "/community/assignment/search/team"
  QCoro::Task<ApiResponse<wire::List<AssignmentSearchResult>>> searchAssignmentTeam(std::int64_t communityId,
                                                                                    QString searchText);

 private:
  // Not owned. Copies of a CommunityApi share the same client.
  HttpClient* client_;
};

}  // namespace veltrix::api
