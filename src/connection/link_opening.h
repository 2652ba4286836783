// What the link-opening packets of a connect mean to the host, for its link
// hook: a connect marks the calling thread as opening a machine's link with
// a key, and the packets the transport then reports on that thread are read
// the way the transport reads them.
#pragma once

#include <cstdint>

namespace tolva {

// For the length of one _ConnectTcpip or _ConnectSerial on this thread.
class LinkOpening {
 public:
  // `key`: the key the transport opens the link with (0: none).
  LinkOpening(int32_t machine, uint32_t key);
  ~LinkOpening();
  LinkOpening(const LinkOpening&) = delete;
  LinkOpening& operator=(const LinkOpening&) = delete;
};

// The key the transport takes for its default link when the caller gives
// none (TVLINK_DEFAULT_KEY).
uint32_t DefaultLinkKey();

// The TOLVA_LINK_* event a link-opening packet received on this thread for
// `machine` stands for; 0 for a packet of no interest. A welcome with no
// challenge before it comes from a terminal without a key, which the
// transport fails for a host with one unless TVLINK_ALLOW_KEYLESS is 1.
int32_t OpeningEvent(int32_t machine, int32_t kind);

}  // namespace tolva
