/*
 * Adds one command to a copy of the built-in handlers that answers with a computed block of bytes.
 */
#include "src/test_block.h"

#include <vector>

namespace tolvasim {

uint8_t TestBlockByte(uint64_t index) {
  // Index 251 gives 1757 + 1 = 1758, which is 222 mod 256.
  return static_cast<uint8_t>((index * 7 + index / 251) & 0xFF);
}

std::shared_ptr<const HandlerRegistry> WithTestBlock(uint16_t code, uint32_t bytes) {
  auto handlers = std::make_shared<HandlerRegistry>(HandlerRegistry::Builtin());
  handlers->Add(code, [bytes](TerminalState&, tvlink::TerminalLink& link, const tvlink::Command&) {
    std::vector<uint8_t> block(bytes);
    for (uint32_t i = 0; i < bytes; ++i) block[i] = TestBlockByte(i);
    // The block follows only when the reply was sent.
    if (link.SendReply(1, bytes)) link.SendBlock(block);
  });
  return handlers;
}

}  // namespace tolvasim
