// How far a link got while it opened, for the words of a failed connect. The
// library only says that a connect failed; the link packets the transport
// reports through its trace hook while the connect runs tell a peer that
// never answered from a terminal that refused the link, from one that did not
// finish the key exchange and from one that made the link but did not
// identify itself.
#pragma once

#include <cstdint>

namespace tolvactl {

enum class LinkStage {
  kUnwatched,  // the trace hook could not be set: nothing is known
  kNoAnswer,   // no link packet came back
  kAnswered,   // a terminal answered, the key exchange did not finish
  kRefused,    // a terminal refused the link
  kUp,         // the link was made
};

// Watches the packets of one connect, from construction to destruction.
class LinkOpenWatch {
 public:
  LinkOpenWatch();
  ~LinkOpenWatch();
  LinkOpenWatch(const LinkOpenWatch&) = delete;
  LinkOpenWatch& operator=(const LinkOpenWatch&) = delete;

  LinkStage Stage() const;

 private:
  static void OnPacket(intptr_t context, int32_t direction, int32_t kind, uint32_t bytes);

  bool watching_ = false;
  bool answered_ = false;  // the terminal sent an opening packet
  bool refused_ = false;   // ... that refused the link
  bool welcomed_ = false;  // ... that made the link
};

}  // namespace tolvactl
