/*
 * Looks up the transport's exports by ordinal and converts times to local time. A missing DLL or
 * ordinal throws, so no null pointer reaches the call table.
 */
#include <windows.h>

#include <stdexcept>
#include <string>

#include "e2e/host_platform.h"

namespace e2e {
namespace {

template <typename Function>
Function Ordinal(HMODULE module, int ordinal) {
  // MAKEINTRESOURCEA packs the ordinal into the name parameter.
  FARPROC address = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
  if (!address) throw std::runtime_error("TVLINK64.dll has no ordinal " + std::to_string(ordinal));
  return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

}  // namespace

TransportCalls LoadTransportCalls() {
  // The DLL the library already loaded: the same per-thread machines.
  HMODULE module = LoadLibraryA("TVLINK64.dll");
  if (!module) throw std::runtime_error("cannot load TVLINK64.dll");
  using Calls = TransportCalls;
  // Filled by position, so the entries must keep the member order of TransportCalls; the compiler
  // cannot check that an ordinal matches its type.
  return {Ordinal<decltype(Calls::select_machine)>(module, 5),
          Ordinal<decltype(Calls::open_tcp)>(module, 3),
          Ordinal<decltype(Calls::send_command)>(module, 6),
          Ordinal<decltype(Calls::receive_reply)>(module, 7),
          Ordinal<decltype(Calls::receive_block)>(module, 11),
          Ordinal<decltype(Calls::close)>(module, 13)};
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  // Microsoft's localtime_s takes the result first, the reverse of localtime_r.
  localtime_s(&local, &when);
  return local;
}

}  // namespace e2e
