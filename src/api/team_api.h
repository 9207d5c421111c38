/*
 * Offers team and membership calls through a client supplied by the caller. Each call stands
 * alone: ids go in as plain integers, results come back in a task, and no team is remembered from
 * one call to the next.
 */
#pragma once
// Endpoints of teams and their members.

#include "api/api_response.h"
#include "api/http_types.h"

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace veltrix {
// An opaque declaration is enough to pass the enum by value, but its underlying type must stay the
// same as in the definition. Callers need the model header to name a role.
enum class AssignmentRole : int;
class TeamResult;
class TeamStats;
class TeamUserResult;
class TeamUserSearchResults;
}  // namespace veltrix

namespace veltrix::api {

class HttpClient;

class TeamApi {
 public:
  explicit TeamApi(HttpClient& client) : client_(&client) {}

  // POST "/team/new"
  QCoro::Task<ApiResponse<TeamResult>> createTeam(std::int64_t divisionId, std::int64_t marketId, QString teamName);
  // POST "/team/update"
  QCoro::Task<ApiResponse<TeamResult>> updateTeam(std::int64_t teamId, QString teamName);
  // POST "/team/delete"
  QCoro::Task<ApiResponse<JsonValue>> deleteTeam(std::int64_t teamId);
  // GET "/team/stats"
  QCoro::Task<ApiResponse<TeamStats>> getTeamStats(std::int64_t teamId);
  // GET "/team/user/search"
  QCoro::Task<ApiResponse<TeamUserSearchResults>> searchNewTeamUser(std::int64_t teamId, QString searchText);
  // POST "/team/user/add"
  QCoro::Task<ApiResponse<TeamUserResult>> addTeamUser(std::int64_t teamId, AssignmentRole assignmentRole,
                                                       std::int64_t userId);
  // POST "/team/user/delete"
  QCoro::Task<ApiResponse<JsonValue>> deleteTeamUser(std::int64_t teamUserId);

 private:
  // Not owned. Tasks are given the client itself and not this object, so it is the client that
  // must stay alive while they run.
  HttpClient* client_;
};

}  // namespace veltrix::api
