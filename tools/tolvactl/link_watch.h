// How far a link got while it opened, for the words of a failed connect. The
// connect itself only says that it failed; the link events the machine's
// link hook (TolvaSetLinkHook) is told while the connect runs tell a peer
// that never answered from a terminal that refused the link, from one that
// did not finish the key exchange, from one without a key (which a host with
// a key refuses) and from one that made the link but did not identify
// itself.
#pragma once

#include <cstdint>
#include <string>

namespace tolvactl {

enum class LinkStage {
  kUnwatched,  // the link hook could not be set: nothing is known
  kNoAnswer,   // no link packet came back
  kAnswered,   // a terminal answered, the key exchange did not finish
  kRefused,    // a terminal refused the link
  kKeyless,    // a terminal without a key made the link, which a host with a key fails
  kUp,         // the link was made
};

// What a terminal of kKeyless did, and what the user can do about it.
std::string KeylessWords();

// Watches the link of one connect of `machine`, from construction to
// destruction.
class LinkOpenWatch {
 public:
  explicit LinkOpenWatch(int32_t machine);
  ~LinkOpenWatch();
  LinkOpenWatch(const LinkOpenWatch&) = delete;
  LinkOpenWatch& operator=(const LinkOpenWatch&) = delete;

  LinkStage Stage() const;

 private:
  static void OnLinkEvent(intptr_t context, int32_t machine, int32_t event, uint32_t bytes);

  int32_t machine_;
  bool watching_ = false;
  bool answered_ = false;  // the terminal sent an opening packet
  bool refused_ = false;   // ... that refused the link
  bool welcomed_ = false;  // ... that made the link
  bool keyless_ = false;   // ... without a key, which the transport fails for ours
};

}  // namespace tolvactl
