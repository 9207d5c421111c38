/*
 * Builds a sync answer by appending JSON text to one string. Values leave a comma behind them, and
 * whatever closes a record or list first drops the last one, so writers need not know which field
 * is last. Call beginInitialResult() first, then writeCommunities() and writeLots() with the same
 * community count so that lots refer to communities that are listed, and endAnswer() last. All of
 * them share the writer's text and its random generator.
 */
#pragma once
// Sync answers written as text for the benchmarks, record by record as the
// service sends them: a JSON library would need several times their size.

#include <cstdio>
#include <random>
#include <string>

namespace veltrix::bench {

class AnswerWriter {
 public:
  std::string text;
  void raw(const char* s) { text += s; }
  void key(const char* k) {
    text += '"';
    text += k;
    text += "\":";
  }
  // The value goes in unescaped, so it must hold no quote, backslash or control character.
  void str(const char* k, const std::string& v) {
    key(k);
    text += '"';
    text += v;
    text += "\",";
  }
  void num(const char* k, long long v) {
    key(k);
    text += std::to_string(v);
    text += ',';
  }
  void time(const char* k) { str(k, stamp()); }
  void audit() {
    time("created_at");
    num("created_by", 1 + rng() % 40);
    time("updated_at");
    num("updated_by", 1 + rng() % 40);
  }
  void endRecord() {
    if (text.back() == ',') text.pop_back();
    text += "},";
  }
  void endList() {
    // An empty list ends in its opening bracket, not a comma, and so closes correctly with nothing
    // removed.
    if (text.back() == ',') text.pop_back();
    text += "],";
  }
  std::string stamp() {
    char buffer[40];
    // Day 89 gives month 5, day 6. Months stay within 3 to 5 and days within 1 to 28, so every
    // date exists.
    const long long day = rng() % 90;
    std::snprintf(buffer, sizeof buffer, "2024-%02lld-%02lldT%02d:%02d:%02d.%06dZ", 3 + day / 30, 1 + day % 28,
                  int(rng() % 24), int(rng() % 60), int(rng() % 60), int(rng() % 1000000));
    return buffer;
  }
  // The fixed seed repeats the same sequence in each new writer. Every draw moves it on, so adding
  // one changes the values written after it.
  std::mt19937 rng{20240501};
};

// Counts from 0, while the same lot's job_site_id is one higher: lot-7-Vq3xT9 has job_site_id 8.
inline std::string lotId(int i) { return "lot-" + std::to_string(i) + "-Vq3xT9"; }

// The start of an initial result with one market and one builder.
inline void beginInitialResult(AnswerWriter& w) {
  // Leaves the result object open, so that further lists can follow as its fields.
  w.raw("{\"results\":[{\"sync_type\":\"initial\",");
  w.str("server_time", "2024-05-01T08:00:00.000000Z");
  w.raw("\"sync_keys\":[1,2,3],");
  w.raw("\"markets\":[{");
  w.num("market_id", 1);
  w.str("market_name", "Austin");
  w.raw("\"is_user_assigned\":true,");
  w.audit();
  w.endRecord();
  w.endList();
  w.raw("\"accounts\":[{");
  w.num("account_id", 1);
  w.num("market_id", 1);
  w.str("account_name", "Brookline Homes");
  w.raw("\"note_email_recipients\":[\"office@brookline.test\"],");
  w.audit();
  w.endRecord();
  w.endList();
}

inline void writeCommunities(AnswerWriter& w, int communities) {
  w.raw("\"communities\":[");
  for (int c = 1; c <= communities; ++c) {
    w.raw("{");
    w.num("community_id", c);
    w.num("market_id", 1);
    w.str("community_name", "Community " + std::to_string(c));
    w.str("community_city", "Austin");
    w.str("community_state", "TX");
    w.raw("\"product_types\":[1,2,4],");
    w.audit();
    w.endRecord();
  }
  w.endList();
}

// `lots` lots spread over `communities` communities of builder 1.
inline void writeLots(AnswerWriter& w, int lots, int communities) {
  static const char* const statuses[] = {
      "foundation_status",  "framing_status", "preinspection_status", "mechanical_status", "drywall_status",
      "cabinet_status",     "tile_status",    "countertop_status",    "backsplash_status", "lvt_lvp_status",
      "sheet_vinyl_status", "wood_status",    "carpet_status"};
  w.raw("\"job_sites\":[");
  for (int i = 0; i < lots; ++i) {
    const int lotNumber = i / communities + 1;
    w.raw("{");
    w.num("job_site_id", i + 1);
    w.str("job_site_id_external", lotId(i));
    w.num("community_id", i % communities + 1);
    w.num("account_id", 1);
    w.str("identifier", std::to_string(lotNumber) + "-A");
    w.num("identifier_method", 2);
    w.str("job_number", "J" + std::to_string(100000 + i));
    w.str("lot", std::to_string(lotNumber));
    w.str("block", "A");
    w.str("job_address", std::to_string(100 + i) + " Aldrich Street");
    w.str("job_city", "Austin");
    w.str("job_state", "TX");
    w.str("job_zip", "78723");
    w.str("buyer_name", "Buyer " + std::to_string(i));
    w.num("source_type", 0);
    for (const char* status : statuses) {
      w.num(status, w.rng() % 3);
      // About half the statuses get a time. Cutting the six letters of "status" keeps the
      // underscore: foundation_status becomes foundation_updated_at.
      if (w.rng() % 2) w.time((std::string(status).substr(0, std::string(status).size() - 6) + "updated_at").c_str());
    }
    // Kept out of the array above because it is a boolean, where those statuses are numbers from 0
    // to 2.
    w.raw("\"hvac_status\":false,");
    w.time("max_status_updated_at");
    w.audit();
    w.endRecord();
  }
  w.endList();
}

// Closes the result and the answer.
inline void endAnswer(AnswerWriter& w) {
  // Removes the comma left by the last list without checking for it, so a list or field must have
  // been ended just before.
  w.text.pop_back();
  w.raw("}]}");
}

}  // namespace veltrix::bench
