#include <string>

#include "utf8_console.h"

namespace tolvactl {

Utf8CommandLine::Utf8CommandLine(int argc, char** argv) : words_(argv, argv + argc) {
  for (std::string& word : words_) pointers_.push_back(word.data());
}

// Linux terminals take UTF-8 as it is.
void UseUtf8Console() {}

}  // namespace tolvactl
