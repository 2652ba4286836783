// What the device administration subcommands share: turning an export's
// failure into a message with the library's reason, and JSON files in.
#pragma once

#include <tolva.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace tolvactl {

// Throws Failure "<what> failed: <reason in words>" unless ok.
void Require(bool ok, int32_t machine, const std::string& what);

// What went wrong in a JSON document, in words ("parse error at line 3,
// column 5: ...", "type must be number, but is string").
std::string JsonErrorWords(const nlohmann::json::exception& error);

// A JSON document from a file, or from standard input for "-".
nlohmann::json ReadJsonFile(const std::string& path);

// The text of a BSTR as UTF-8; frees the BSTR.
std::string TakeText(BSTR text);

// Asks on the terminal "question [y/N]"; true for an answer starting with y.
bool Confirm(const std::string& question);

}  // namespace tolvactl
