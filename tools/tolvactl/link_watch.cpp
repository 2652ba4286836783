#include "link_watch.h"

#include <tolva.h>
#include <tvlink.h>

namespace tolvactl {
namespace {

// The link-opening packets a terminal answers a hello with.
constexpr int32_t kChallenge = 0x11;
constexpr int32_t kWelcome = 0x13;
constexpr int32_t kRefused = 0x14;

}  // namespace

LinkOpenWatch::LinkOpenWatch() {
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
  if (kind == kWelcome) self->welcomed_ = true;
}

LinkStage LinkOpenWatch::Stage() const {
  if (!watching_) return LinkStage::kUnwatched;
  if (welcomed_) return LinkStage::kUp;
  if (refused_) return LinkStage::kRefused;
  return answered_ ? LinkStage::kAnswered : LinkStage::kNoAnswer;
}

}  // namespace tolvactl
