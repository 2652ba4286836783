#include "connection/link_opening.h"

#include <tolva.h>

#include <cstdlib>
#include <string>

namespace tolva {
namespace {

// The link-opening packets a terminal answers a hello with
// (docs/transport.md).
constexpr int32_t kChallenge = 0x11;
constexpr int32_t kWelcome = 0x13;
constexpr int32_t kRefused = 0x14;

// Trivially destructible, as every thread-local of the library.
struct Opening {
  bool active = false;
  bool challenged = false;
  int32_t machine = 0;
  uint32_t key = 0;
};
thread_local Opening opening;

// Read as the transport reads its settings: at each use, from the C
// runtime's environment.
std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

LinkOpening::LinkOpening(int32_t machine, uint32_t key) { opening = {true, false, machine, key}; }

LinkOpening::~LinkOpening() { opening = {}; }

uint32_t DefaultLinkKey() {
  return static_cast<uint32_t>(std::strtoul(Setting("TVLINK_DEFAULT_KEY").c_str(), nullptr, 10));
}

int32_t OpeningEvent(int32_t machine, int32_t kind) {
  Opening& mine = opening;
  const bool ours = mine.active && mine.machine == machine;
  switch (kind) {
    case kChallenge:
      if (ours) mine.challenged = true;
      return TOLVA_LINK_CHALLENGED;
    case kRefused:
      return TOLVA_LINK_REFUSED;
    case kWelcome:
      if (ours && !mine.challenged && mine.key != 0 && Setting("TVLINK_ALLOW_KEYLESS") != "1") {
        return TOLVA_LINK_KEYLESS;
      }
      return TOLVA_LINK_WELCOMED;
    default:
      return 0;
  }
}

}  // namespace tolva
