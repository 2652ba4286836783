// A command no terminal family has, answered with one large block of a
// known pattern: how tests bring the largest block the library receives
// through a real link without a command that carries one.
#pragma once

#include <tolvasim/handlers.h>

#include <cstdint>
#include <memory>

namespace tolvasim {

// Byte `index` of the test block: (index * 7 + index / 251) mod 256, a
// pattern that does not repeat at any power-of-two segment size.
uint8_t TestBlockByte(uint64_t index);

// Every built-in handler, and `code` answered with result word 1, the byte
// count as value, then a block of `bytes` pattern bytes.
std::shared_ptr<const HandlerRegistry> WithTestBlock(uint16_t code, uint32_t bytes);

}  // namespace tolvasim
