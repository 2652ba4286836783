#include "link_watch.h"

#include <tolva.h>
#include <tvlink.h>

#include <cstdlib>
#include <string>

namespace tolvactl {
namespace {

// The link-opening packets a terminal answers a hello with.
constexpr int32_t kChallenge = 0x11;
constexpr int32_t kWelcome = 0x13;
constexpr int32_t kRefused = 0x14;

}  // namespace

std::string KeylessWords() {
  return "opened the link without a key, which a host with a key refuses: the terminal has "
         "none (give --key 0, or set TVLINK_ALLOW_KEYLESS=1 to take such a link in clear)";
}

LinkOpenWatch::LinkOpenWatch(uint32_t key) {
  // As the transport decides it: a host with a key takes a terminal without
  // one only when TVLINK_ALLOW_KEYLESS says so.
  const char* allow = std::getenv("TVLINK_ALLOW_KEYLESS");
  refuses_keyless_ = key != 0 && (allow == nullptr || std::string(allow) != "1");
  watching_ = _SetTranseiveCallback(reinterpret_cast<intptr_t>(&LinkOpenWatch::OnPacket),
                                    reinterpret_cast<intptr_t>(this),
                                    TVLINK_TRACE_RECEIVED | TVLINK_TRACE_CONTROL, 0) != 0;
}

LinkOpenWatch::~LinkOpenWatch() {
  if (watching_) _SetTranseiveCallback(0, 0, 0, 0);
}

void LinkOpenWatch::OnPacket(intptr_t context, int32_t direction, int32_t kind, uint32_t) {
  auto* self = reinterpret_cast<LinkOpenWatch*>(context);
  if (direction != TVLINK_TRACE_DIRECTION_RECEIVED) return;
  if (kind == kChallenge || kind == kWelcome || kind == kRefused) self->answered_ = true;
  if (kind == kRefused) self->refused_ = true;
  if (kind == kChallenge) self->challenged_ = true;
  if (kind == kWelcome) self->welcomed_ = true;
}

LinkStage LinkOpenWatch::Stage() const {
  if (!watching_) return LinkStage::kUnwatched;
  // A welcome with no challenge before it comes from a terminal without a
  // key; the transport then fails the open of a host that has one.
  if (welcomed_) return refuses_keyless_ && !challenged_ ? LinkStage::kKeyless : LinkStage::kUp;
  if (refused_) return LinkStage::kRefused;
  return answered_ ? LinkStage::kAnswered : LinkStage::kNoAnswer;
}

}  // namespace tolvactl
