/*
 * Records how far a link gets while it opens. The constructor sets a hook on the machine, the
 * callback turns events into flags, and Stage reads the furthest point from them. The flags only
 * ever go from false to true.
 */
#include "link_watch.h"

#include <tolva.h>

#include <string>

namespace tolvactl {

std::string KeylessWords() {
  return "opened the link without a key, which a host with a key refuses: the terminal has "
         "none (give --key 0, or set TVLINK_ALLOW_KEYLESS=1 to take such a link in clear)";
}

LinkOpenWatch::LinkOpenWatch(int32_t machine) : machine_(machine) {
  // The hook holds this object's address, so the object must stay in place until the destructor
  // clears the hook.
  watching_ = TolvaSetLinkHook(machine_, &LinkOpenWatch::OnLinkEvent,
                               reinterpret_cast<intptr_t>(this)) != 0;
}

LinkOpenWatch::~LinkOpenWatch() {
  if (watching_) TolvaSetLinkHook(machine_, nullptr, 0);
}

void LinkOpenWatch::OnLinkEvent(intptr_t context, int32_t, int32_t event, uint32_t) {
  auto* self = reinterpret_cast<LinkOpenWatch*>(context);
  switch (event) {
    case TOLVA_LINK_CHALLENGED:
      self->answered_ = true;
      break;
    case TOLVA_LINK_REFUSED:
      self->answered_ = self->refused_ = true;
      break;
    case TOLVA_LINK_WELCOMED:
      self->answered_ = self->welcomed_ = true;
      break;
    case TOLVA_LINK_KEYLESS:
      self->answered_ = self->welcomed_ = self->keyless_ = true;
      break;
    default:
      break;
  }
}

LinkStage LinkOpenWatch::Stage() const {
  if (!watching_) return LinkStage::kUnwatched;
  // Tested before the refusal: a link refused at first and then made counts as made.
  if (welcomed_) return keyless_ ? LinkStage::kKeyless : LinkStage::kUp;
  if (refused_) return LinkStage::kRefused;
  return answered_ ? LinkStage::kAnswered : LinkStage::kNoAnswer;
}

}  // namespace tolvactl
