// 0x200: a tagged-text request and its response. The command carries the
// request's (even) length. The terminal accepts it with a reply, takes the
// request block, acknowledges it with a second reply, announces the
// response length in a third and sends the response as one block.
#include <tolvasim/handlers.h>

#include <vector>

#include "handlers/tagged_text/requests.h"

namespace tolvasim {
namespace {

// Requests above this are refused before their block is taken.
constexpr uint32_t kMaxRequestBytes = 1u << 20;

void GeneralXml(TerminalState& state, tvlink::TerminalLink& link, const tvlink::Command& command) {
  const tagged_text::Faults& faults = state.tagged_text.faults;
  if (faults.refuse || command.parameter > kMaxRequestBytes) {
    Refuse(link);
    return;
  }
  if (!link.SendReply(1, 0)) return;
  std::vector<uint8_t> request(command.parameter);
  if (!link.ReceiveBlock(request, kDataBlockTimeoutMs)) return;
  // The request ends at its first NUL: the padding of an odd length.
  std::string text(request.begin(), request.end());
  text = text.substr(0, text.find('\0'));
  const std::string response = tagged_text::Answer(state, text);

  const uint32_t announced = faults.response_length >= 0
                                 ? static_cast<uint32_t>(faults.response_length)
                                 : static_cast<uint32_t>(response.size());
  size_t sent = response.size();
  if (faults.short_response >= 0 && static_cast<size_t>(faults.short_response) < sent) {
    sent = static_cast<size_t>(faults.short_response);
  }
  if (!link.SendReply(1, 0) || !link.SendReply(1, announced)) return;
  link.SendBlock(std::span(reinterpret_cast<const uint8_t*>(response.data()), sent));
}

}  // namespace
}  // namespace tolvasim

TOLVASIM_HANDLERS(tagged_text) { registry.Add(0x200, tolvasim::GeneralXml); }
