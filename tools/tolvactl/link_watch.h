// How far a link got while it opened, for the words of a failed connect. The
// library only says that a connect failed; the link packets the transport
// reports through its trace hook while the connect runs tell a peer that
// never answered from a terminal that refused the link, from one that did not
// finish the key exchange, from one without a key (which a host with a key
// refuses) and from one that made the link but did not identify itself.
#pragma once

#include <cstdint>
#include <string>

namespace tolvactl {

enum class LinkStage {
  kUnwatched,  // the trace hook could not be set: nothing is known
  kNoAnswer,   // no link packet came back
  kAnswered,   // a terminal answered, the key exchange did not finish
  kRefused,    // a terminal refused the link
  kKeyless,    // a terminal without a key made the link, which a host with a key fails
  kUp,         // the link was made
};

// What a terminal of kKeyless did, and what the user can do about it.
std::string KeylessWords();

// Watches the packets of one connect, from construction to destruction.
class LinkOpenWatch {
 public:
  // `key`: the one the host opens the link with (0: none).
  explicit LinkOpenWatch(uint32_t key);
  ~LinkOpenWatch();
  LinkOpenWatch(const LinkOpenWatch&) = delete;
  LinkOpenWatch& operator=(const LinkOpenWatch&) = delete;

  LinkStage Stage() const;

 private:
  static void OnPacket(intptr_t context, int32_t direction, int32_t kind, uint32_t bytes);

  bool refuses_keyless_ = false;  // the transport fails a keyless link
  bool watching_ = false;
  bool answered_ = false;    // the terminal sent an opening packet
  bool refused_ = false;     // ... that refused the link
  bool challenged_ = false;  // ... that challenged the host to prove the key
  bool welcomed_ = false;    // ... that made the link
};

}  // namespace tolvactl
