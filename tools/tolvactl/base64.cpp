#include "base64.h"

#include <tolva_base64.h>

namespace tolvactl {

std::optional<std::vector<uint8_t>> FromBase64(const std::string& text) {
  std::string compact;
  for (const char c : text) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') compact += c;
  }
  return tolva_base64::Decode(compact);
}

}  // namespace tolvactl
