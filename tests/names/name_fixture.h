// Name exports against the recording fake transport, on one connected
// machine whose family the test chooses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fake_transport/fake_fixture.h"
#include "frame/machine_registry.h"
#include "support/bstr.h"

namespace tolva::testing_names {

inline constexpr int32_t kMachine = 3;

class NameTest : public FakeTransportTest {
 protected:
  void SetUp() override;

  void SetFamily(int32_t type, int32_t version = 0);
  int32_t Error() { return LastError(kMachine); }

  ContextPtr context_;
};

// The recorded transport calls, one a line.
std::string Calls();
std::string Lines(std::initializer_list<std::string> lines);

// The bytes of the one block the library sent; empty when it sent none.
std::vector<uint8_t> SentBlock();

// A record written out by hand: zero bytes, then fields placed where a
// layout puts them.
class Bytes {
 public:
  explicit Bytes(size_t size) : bytes_(size, 0) {}
  Bytes& Le(size_t offset, uint32_t value, size_t width);
  Bytes& Fill(size_t offset, size_t count, uint8_t value);
  Bytes& Units(size_t offset, std::u16string_view text);
  operator std::vector<uint8_t>() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// Text bytes in a field of size bytes, the rest zero.
std::vector<uint8_t> Ansi(std::string_view text, size_t size);

// Scripts a name read: the accepted reply, then the name's bytes.
void ScriptNameBytes(const std::vector<uint8_t>& bytes);

// A host-built VARIANT holding a BSTR (or of another type), freed at the end.
class NameVariant {
 public:
  explicit NameVariant(const std::u16string& text);
  explicit NameVariant(VARTYPE type);
  ~NameVariant();
  NameVariant(const NameVariant&) = delete;
  NameVariant& operator=(const NameVariant&) = delete;
  VARIANT* get() { return &value_; }

 private:
  VARIANT value_;
};

using testing_support::Units;

}  // namespace tolva::testing_names
