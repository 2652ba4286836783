#include "names/name_fixture.h"

#include <algorithm>

#include "fake_transport/fake_trace.h"

namespace tolva::testing_names {

void NameTest::SetUp() {
  FakeTransportTest::SetUp();
  ConnectIdentified(kMachine, 0);
  context_ = Registry().Lookup(kMachine);
  ASSERT_TRUE(context_);
}

void NameTest::SetFamily(int32_t type, int32_t version) {
  context_->DeviceType = type;
  context_->DeviceVersion = version;
}

std::string Calls() { return fake::Join(fake::Trace()); }

std::string Lines(std::initializer_list<std::string> lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line + "\n";
  return joined;
}

std::vector<uint8_t> SentBlock() {
  const uint32_t count = fake_call_count();
  for (uint32_t i = 0; i < count; ++i) {
    FakeCall call{};
    // The first sent block wins, so a test that sends several resets the fake between them.
    if (fake_get_call(i, &call) != 0 && call.op == kFakeSendBlock) return fake::SentData(i);
  }
  return {};
}

Bytes& Bytes::Le(size_t offset, uint32_t value, size_t width) {
  // Low byte first: Le(0, 4464, 2) stores 0x70, then 0x11. at() throws if a field would run past
  // the record.
  for (size_t i = 0; i < width; ++i) bytes_.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
  return *this;
}

Bytes& Bytes::Fill(size_t offset, size_t count, uint8_t value) {
  for (size_t i = 0; i < count; ++i) bytes_.at(offset + i) = value;
  return *this;
}

Bytes& Bytes::Units(size_t offset, std::u16string_view text) {
  for (size_t i = 0; i < text.size(); ++i) Le(offset + 2 * i, text[i], 2);
  return *this;
}

std::vector<uint8_t> Ansi(std::string_view text, size_t size) {
  std::vector<uint8_t> bytes(size, 0);
  for (size_t i = 0; i < text.size() && i < size; ++i) bytes[i] = static_cast<uint8_t>(text[i]);
  return bytes;
}

void ScriptNameBytes(const std::vector<uint8_t>& bytes) {
  fake::Reply(1, 0);
  fake::Data(kFakeReceiveData, bytes);
}

NameVariant::NameVariant(const std::u16string& text) {
  VariantInit(&value_);
  value_.vt = VT_BSTR;
  // The explicit length keeps zero units inside the text.
  value_.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                     static_cast<uint32_t>(text.size()));
}

NameVariant::NameVariant(VARTYPE type) {
  VariantInit(&value_);
  value_.vt = type;
}

NameVariant::~NameVariant() { VariantClear(&value_); }

}  // namespace tolva::testing_names
