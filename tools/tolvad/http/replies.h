// Answers and checks every route shares: JSON bodies, errors as JSON that
// name the field at fault, the query's parameters checked, the bearer token.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace tolvad {

// Input the client got wrong: a 400 naming the field.
class BadInput : public std::runtime_error {
 public:
  BadInput(std::string field, const std::string& message)
      : std::runtime_error(message), field_(std::move(field)) {}
  const std::string& field() const { return field_; }

 private:
  std::string field_;
};

// An error with its own status (404, 409, 503...).
class HttpFailure : public std::runtime_error {
 public:
  HttpFailure(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Bytes that are not UTF-8 become U+FFFD: a terminal's text need not be.
void ReplyJson(httplib::Response& res, int status, const nlohmann::json& body);
// {"error": message, "field": field}; no field when empty.
void ReplyError(httplib::Response& res, int status, const std::string& message,
                const std::string& field = "");

// Runs a route's body and turns what it throws into its answer: BadInput
// 400, HttpFailure its status, a store's failure 503, anything else 500.
template <typename Body>
void Answer(httplib::Response& res, Body body);

// Refuses (BadInput) a query parameter the route does not take.
void OnlyParameters(const httplib::Request& req, std::initializer_list<const char*> known);
// A parameter's text; nullopt when absent.
std::optional<std::string> Parameter(const httplib::Request& req, const char* name);
// A whole number low..high; BadInput naming the parameter otherwise.
std::optional<int64_t> WholeParameter(const httplib::Request& req, const char* name, int64_t low,
                                      int64_t high);
// "YYYY-MM-DD[ HH:MM[:SS]]" (or with "T") as "YYYY-MM-DD HH:MM:SS": a day or
// a minute alone is its first second, or its last when `until`.
std::string TimeBound(const std::string& field, const std::string& text, bool until);

// The request's JSON body, an object; BadInput otherwise.
nlohmann::json JsonBody(const httplib::Request& req);

// Whether the request carries "Authorization: Bearer <token>" with the
// token given (compared in constant time); false when the token is empty.
bool BearerMatches(const httplib::Request& req, const std::string& token);

}  // namespace tolvad

#include "http/replies_answer.h"
