// _GetMachineIP: a terminal's IPv4 address from its host name. It needs no
// connection and keeps no state.
#include <tolva_common/codepage.h>

#include "events/host_name.h"
#include "frame/export.h"
#include "platform/bstr.h"
#include "platform/host_lookup.h"

using namespace tolva;

int32_t _GetMachineIP(BSTR prefix, int32_t machine, BSTR* address) {
  return Firewall(0, [&] {
    if (address == nullptr) return 0;
    const std::string bytes =
        common::WideToMultiByte(platform::BstrView(prefix), common::CodePage::ThreadAnsi);
    const std::optional<std::string> name = events::TerminalHostName(bytes, machine);
    if (!name) return 0;
    const std::optional<uint32_t> found = platform::LookupIpv4(name->c_str());
    if (!found || *found == 0) return 0;
    const BSTR text = platform::BstrAllocate(events::PaddedAddressText(*found));
    if (text == nullptr) return 0;
    *address = text;
    return 1;
  });
}
