// BSTRs laid out as .NET on Linux allocates them, so that a .NET host frees
// what the library returns and the library frees what the host allocated:
// one malloc block, the byte length as a uint32 at block + 4, the string at
// block + 8, then a 16-bit NUL; freed with free(string - 8).
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "platform/com_services.h"

namespace tolva::platform::com {
namespace {

constexpr size_t kPrefixBytes = 8;
constexpr size_t kLengthOffset = 4;  // from the block start
constexpr size_t kTerminatorBytes = sizeof(OLECHAR);

// The string address of a new block of byte_length bytes, its length prefix
// and terminator written and its text zeroed; null when memory runs out.
char* AllocateBlock(uint32_t byte_length) {
  size_t total = 0;
  if (__builtin_add_overflow(size_t{byte_length}, kPrefixBytes + kTerminatorBytes, &total)) {
    return nullptr;
  }
  auto* block = static_cast<char*>(std::calloc(1, total));
  if (block == nullptr) return nullptr;
  std::memcpy(block + kLengthOffset, &byte_length, sizeof byte_length);
  return block + kPrefixBytes;
}

}  // namespace

BSTR AllocStringLen(const OLECHAR* text, uint32_t length) {
  uint32_t byte_length = 0;
  if (__builtin_mul_overflow(length, uint32_t{sizeof(OLECHAR)}, &byte_length)) return nullptr;
  char* string = AllocateBlock(byte_length);
  if (string == nullptr) return nullptr;
  if (text != nullptr && byte_length != 0) std::memcpy(string, text, byte_length);
  return reinterpret_cast<BSTR>(string);
}

BSTR AllocStringByteLen(const char* bytes, uint32_t byte_length) {
  char* string = AllocateBlock(byte_length);
  if (string == nullptr) return nullptr;
  if (bytes != nullptr && byte_length != 0) std::memcpy(string, bytes, byte_length);
  return reinterpret_cast<BSTR>(string);
}

void FreeString(BSTR text) {
  if (text != nullptr) std::free(reinterpret_cast<char*>(text) - kPrefixBytes);
}

uint32_t StringByteLen(BSTR text) {
  if (text == nullptr) return 0;
  // A host may build a BSTR in any 2-aligned buffer: read the prefix bytewise.
  uint32_t byte_length = 0;
  std::memcpy(&byte_length, reinterpret_cast<const char*>(text) - sizeof byte_length,
              sizeof byte_length);
  return byte_length;
}

}  // namespace tolva::platform::com

namespace com = tolva::platform::com;

BSTR SysAllocString(const OLECHAR* text) {
  if (text == nullptr) return nullptr;
  size_t length = 0;
  while (text[length] != 0) ++length;
  if (length > UINT32_MAX) return nullptr;
  return com::AllocStringLen(text, static_cast<uint32_t>(length));
}

BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length) {
  return com::AllocStringLen(text, length);
}

BSTR SysAllocStringByteLen(const char* bytes, uint32_t length) {
  return com::AllocStringByteLen(bytes, length);
}

void SysFreeString(BSTR text) { com::FreeString(text); }

uint32_t SysStringLen(BSTR text) {
  return com::StringByteLen(text) / static_cast<uint32_t>(sizeof(OLECHAR));
}

uint32_t SysStringByteLen(BSTR text) { return com::StringByteLen(text); }
