/*
 * Shared helpers that read a request and write a JSON answer. The readers check one input each and
 * throw BadInput with the field's name, so a route can use the value it gets back without further
 * checks of its form. WholeParameter builds on Parameter, and ReplyError on ReplyJson, which puts
 * every JSON answer through one place.
 */
#include "http/replies.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>

#include <cstdio>

namespace tolvad {

void ReplyJson(httplib::Response& res, int status, const nlohmann::json& body) {
  res.status = status;
  // Bytes that are not UTF-8 are replaced; by default dump would throw on them.
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n",
                  "application/json");
}

void ReplyError(httplib::Response& res, int status, const std::string& message,
                const std::string& field) {
  nlohmann::json body{{"error", message}};
  if (!field.empty()) body["field"] = field;
  ReplyJson(res, status, body);
}

void OnlyParameters(const httplib::Request& req, std::initializer_list<const char*> known) {
  for (const auto& [name, value] : req.params) {
    bool taken = false;
    // With an empty list nothing matches, so any parameter is refused.
    for (const char* each : known) taken = taken || name == each;
    if (!taken) {
      std::string names;
      for (const char* each : known) names += (names.empty() ? "" : ", ") + std::string(each);
      throw BadInput(name,
                     "unknown parameter '" + name + "'" +
                         (names.empty() ? " (this route takes none)" : " (known: " + names + ")"));
    }
  }
}

std::optional<std::string> Parameter(const httplib::Request& req, const char* name) {
  if (!req.has_param(name)) return std::nullopt;
  // A repeated parameter is refused rather than one of its values picked silently.
  if (req.get_param_value_count(name) > 1)
    throw BadInput(name, std::string(name) + " is given twice");
  return req.get_param_value(name);
}

std::optional<int64_t> WholeParameter(const httplib::Request& req, const char* name, int64_t low,
                                      int64_t high) {
  const auto text = Parameter(req, name);
  if (!text) return std::nullopt;
  const std::string takes = std::string(name) + " takes a whole number " + std::to_string(low) +
                            ".." + std::to_string(high);
  // Digits only, so no sign or space passes. Eighteen digits always fit in int64_t, which keeps
  // stoll below from overflowing.
  if (text->empty() || text->size() > 18 ||
      text->find_first_not_of("0123456789") != std::string::npos) {
    throw BadInput(name, takes);
  }
  const int64_t value = std::stoll(*text);
  if (value < low || value > high) throw BadInput(name, takes);
  return value;
}

std::string TimeBound(const std::string& field, const std::string& text, bool until) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  char separator = ' ';
  int used = 0;
  // Each %n stores how far the scan got, and is not counted in parts: 3 is a date alone, 6 has
  // hour and minute, 7 seconds too. Comparing used with the text's length refuses anything
  // trailing.
  const int parts = std::sscanf(text.c_str(), "%4d-%2d-%2d%n%c%2d:%2d%n:%2d%n", &year, &month, &day,
                                &used, &separator, &hour, &minute, &used, &second, &used);
  const bool shape = (parts == 3 || parts == 6 || parts == 7) &&
                     static_cast<size_t>(used) == text.size() &&
                     (parts == 3 || separator == ' ' || separator == 'T');
  if (!shape || text.size() < 10 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
      minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0) {
    throw BadInput(field, field + " takes a time YYYY-MM-DD[ HH:MM[:SS]]");
  }
  // Missing parts are filled towards the bound's side: as until, "2024-05-01" becomes "2024-05-01
  // 23:59:59" and "2024-05-01T08:30" becomes "2024-05-01 08:30:59"; as since, they become zeros.
  if (parts == 3) hour = until ? 23 : 0;
  if (parts <= 3) minute = until ? 59 : 0;
  if (parts <= 6) second = until ? 59 : 0;
  char out[32];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute,
                second);
  return out;
}

nlohmann::json JsonBody(const httplib::Request& req) {
  // Parsing without exceptions gives a discarded value for bad or empty text, refused below like
  // an array or a number.
  nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    throw BadInput("body", "the body takes a JSON object");
  }
  return body;
}

bool BearerMatches(const httplib::Request& req, const std::string& token) {
  // Without this, an empty configured token would match a header of "Bearer " and nothing after
  // it.
  if (token.empty()) return false;
  const std::string header = req.get_header_value("Authorization");
  const std::string scheme = "Bearer ";
  if (header.compare(0, scheme.size(), scheme) != 0) return false;
  // Digests of equal length compared in constant time: neither the token's
  // bytes nor its length show in how long a wrong one takes.
  unsigned char given[SHA256_DIGEST_LENGTH], wanted[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(header.data() + scheme.size()),
         header.size() - scheme.size(), given);
  SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), wanted);
  return CRYPTO_memcmp(given, wanted, sizeof given) == 0;
}

}  // namespace tolvad
