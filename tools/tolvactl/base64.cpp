#include "base64.h"

#include <tolva_common/base64.h>

namespace tolvactl {

std::optional<std::vector<uint8_t>> FromBase64(const std::string& text) {
  std::string compact;
  for (const char c : text) {
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') compact += c;
  }
  return tolva::common::Base64Decode(compact);
}

}  // namespace tolvactl
