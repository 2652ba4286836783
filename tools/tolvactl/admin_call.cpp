#include "admin_call.h"

#include <fstream>
#include <iostream>

#include "failure.h"
#include "last_error.h"

namespace tolvactl {

void Require(bool ok, int32_t machine, const std::string& what) {
  if (ok) return;
  int32_t code = 5;
  _GetLastError(machine, &code);
  throw Failure(what + " failed: " + LastErrorWords(code), code);
}

std::string JsonErrorWords(const nlohmann::json::exception& error) {
  // The library's words follow its "[json.exception.<kind>.<id>] " tag.
  std::string words = error.what();
  if (const size_t tag = words.find("] ");
      words.rfind("[json.exception.", 0) == 0 && tag != std::string::npos) {
    words.erase(0, tag + 2);
  }
  return words;
}

nlohmann::json ReadJsonFile(const std::string& path) {
  try {
    if (path == "-") return nlohmann::json::parse(std::cin);
    std::ifstream in(path);
    if (!in) throw Failure("cannot read " + path);
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& error) {
    throw Failure(path + ": not JSON: " + JsonErrorWords(error));
  }
}

std::string TakeText(BSTR text) {
  std::string utf8;
  const uint32_t length = SysStringLen(text);
  const auto* units = reinterpret_cast<const char16_t*>(text);
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t c = units[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;  // half a pair has no UTF-8 form
    }
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else if (c < 0x800) {
      utf8 += static_cast<char>(0xC0 | c >> 6);
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      utf8 += static_cast<char>(0xE0 | c >> 12);
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      utf8 += static_cast<char>(0xF0 | c >> 18);
      utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  SysFreeString(text);
  return utf8;
}

bool Confirm(const std::string& question) {
  std::cerr << question << " [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace tolvactl
