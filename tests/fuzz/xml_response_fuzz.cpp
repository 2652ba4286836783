// Arbitrary responses to the general operation, through the recording fake
// transport: the first byte picks the terminal (an ordinary one, or one of
// the two name-translating models asked for a user name), the rest is the
// response block. Nothing a terminal sends may make the library read or
// write outside its buffers.
#include <tolva.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fake_transport.h"
#include "frame/machine_registry.h"

namespace {

constexpr int32_t kMachine = 1;

BSTR Text(const std::u16string& text) {
  return SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const bool connected = [] {
    BSTR address = Text(u"10.0.0.1");
    fake_script(kFakeReceiveReply, 1, 1, 0, nullptr, 0);
    const bool ok = _ConnectTcpip(kMachine, &address, 5005, 0) != 0;
    SysFreeString(address);
    return ok;
  }();
  if (!connected) __builtin_trap();
  const tolva::ContextPtr context = tolva::Registry().Lookup(kMachine);
  const int model = data[0] % 3;
  context->DeviceType = model == 0 ? 0 : model == 1 ? 3 : 2;
  context->DeviceVersion = model == 0 ? 0 : model == 1 ? 0x312 : 0x12;

  fake_reset();
  const auto length = static_cast<uint32_t>(size - 1);
  fake_script(kFakeReceiveReply, 1, 1, 0, nullptr, 0);
  fake_script(kFakeReceiveReply, 1, 1, 0, nullptr, 0);
  fake_script(kFakeReceiveReply, 1, 1, length, nullptr, 0);
  fake_script(kFakeReceiveBlock, 1, 0, 0, data + 1, length);

  BSTR request = Text(u"<REQUEST>GetUserName</REQUEST><MachineID>1</MachineID>");
  BSTR xml = request;
  if (_GeneralOperationXML(kMachine, &xml) == 1 && xml != request) SysFreeString(xml);
  SysFreeString(request);
  return 0;
}
