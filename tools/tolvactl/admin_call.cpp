#include "admin_call.h"

#include <tolva_common/utf.h>

#include <fstream>
#include <iostream>

#include "failure.h"
#include "last_error.h"
#include "utf8_console.h"

namespace tolvactl {

void Require(bool ok, int32_t machine, const std::string& what) {
  if (ok) return;
  // 5 is the code reported if _GetLastError leaves the variable unset.
  int32_t code = 5;
  _GetLastError(machine, &code);
  throw Failure(what + " failed: " + LastErrorWords(code), code);
}

std::string JsonErrorWords(const nlohmann::json::exception& error) {
  // The library's words follow its "[json.exception.<kind>.<id>] " tag.
  std::string words = error.what();
  // Both tests must hold, so a message without the tag is kept whole; the 2 skips "] " itself.
  if (const size_t tag = words.find("] ");
      words.rfind("[json.exception.", 0) == 0 && tag != std::string::npos) {
    words.erase(0, tag + 2);
  }
  return words;
}

nlohmann::json ReadJsonFile(const std::string& path) {
  try {
    if (path == "-") return nlohmann::json::parse(std::cin);
    std::ifstream in(Utf8Path(path));
    if (!in) throw Failure("cannot read " + path);
    return nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& error) {
    throw Failure(path + ": not JSON: " + JsonErrorWords(error));
  }
}

std::string TakeText(BSTR text) {
  const std::string utf8 =
      tolva::common::Utf8FromUtf16({reinterpret_cast<const char16_t*>(text), SysStringLen(text)});
  SysFreeString(text);
  return utf8;
}

bool Confirm(const std::string& question) {
  // The question goes to standard error, which keeps standard output for results. End of input and
  // an empty line both count as no.
  std::cerr << question << " [y/N] " << std::flush;
  std::string answer;
  if (!std::getline(std::cin, answer)) return false;
  return !answer.empty() && (answer[0] == 'y' || answer[0] == 'Y');
}

}  // namespace tolvactl
