/*
 * Turns team and membership operations into requests whose arguments all travel as query
 * parameters, with no body. Reads use GET and changes use POST, deletions included. Each method
 * chains its parameters onto a local Call and moves it into detail::send, which supplies the
 * returned task; the deletes are answered with a bare JsonValue, the rest with a model type.
 */
#include "api/team_api.h"

#include "api/endpoint_support.h"
#include "api/wire_codec.h"
#include "model/assignment_role.h"
#include "model/team_result.h"
#include "model/team_stats.h"
#include "model/team_user_result.h"
#include "model/team_user_search_results.h"

namespace veltrix::api {

// Division and market ids share one type, so swapping them compiles without complaint.
// createTeam(3, 7, name) sends 3 as division_id and 7 as market_id.
QCoro::Task<ApiResponse<TeamResult>> TeamApi::createTeam(std::int64_t divisionId, std::int64_t marketId,
                                                         QString teamName) {
  detail::Call call("POST", QStringLiteral("/team/new"));
  call.query(QStringLiteral("division_id"), divisionId)
      .query(QStringLiteral("market_id"), marketId)
      .query(QStringLiteral("team_name"), teamName);
  return detail::send<TeamResult>(*client_, std::move(call));
}

// Only the name is sent beside the id, so a team's division and market cannot be changed through
// this call.
QCoro::Task<ApiResponse<TeamResult>> TeamApi::updateTeam(std::int64_t teamId, QString teamName) {
  detail::Call call("POST", QStringLiteral("/team/update"));
  call.query(QStringLiteral("team_id"), teamId).query(QStringLiteral("team_name"), teamName);
  return detail::send<TeamResult>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<JsonValue>> TeamApi::deleteTeam(std::int64_t teamId) {
  detail::Call call("POST", QStringLiteral("/team/delete"));
  call.query(QStringLiteral("team_id"), teamId);
  return detail::send<JsonValue>(*client_, std::move(call));
}

QCoro::Task<ApiResponse<TeamStats>> TeamApi::getTeamStats(std::int64_t teamId) {
  detail::Call call("GET", QStringLiteral("/team/stats"));
  call.query(QStringLiteral("team_id"), teamId);
  return detail::send<TeamStats>(*client_, std::move(call));
}

// The search text is passed on as given, with no trimming or minimum length applied here.
QCoro::Task<ApiResponse<TeamUserSearchResults>> TeamApi::searchNewTeamUser(std::int64_t teamId, QString searchText) {
  detail::Call call("GET", QStringLiteral("/team/user/search"));
  call.query(QStringLiteral("team_id"), teamId).query(QStringLiteral("search_text"), searchText);
  return detail::send<TeamUserSearchResults>(*client_, std::move(call));
}

// The scoped enum does not convert to or from an integer, so a role in the place of an id fails to
// compile. The two ids can still be swapped unnoticed: the team comes first, the user last.
QCoro::Task<ApiResponse<TeamUserResult>> TeamApi::addTeamUser(std::int64_t teamId, AssignmentRole assignmentRole,
                                                              std::int64_t userId) {
  detail::Call call("POST", QStringLiteral("/team/user/add"));
  call.query(QStringLiteral("team_id"), teamId)
      .query(QStringLiteral("assignment_role"), assignmentRole)
      .query(QStringLiteral("user_id"), userId);
  return detail::send<TeamUserResult>(*client_, std::move(call));
}

// Expects the value sent as team_user_id, not the separate team_id and user_id that addTeamUser
// sends.
QCoro::Task<ApiResponse<JsonValue>> TeamApi::deleteTeamUser(std::int64_t teamUserId) {
  detail::Call call("POST", QStringLiteral("/team/user/delete"));
  call.query(QStringLiteral("team_user_id"), teamUserId);
  return detail::send<JsonValue>(*client_, std::move(call));
}

}  // namespace veltrix::api
