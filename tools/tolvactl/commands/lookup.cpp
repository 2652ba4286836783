// tolvactl lookup PREFIX MACHINE: a terminal's address from its host name.
#include <tolva.h>

#include <iostream>

#include "command.h"
#include "whole_number.h"

TOLVACTL_COMMAND(lookup) {
  static std::string prefix;
  static int32_t machine = 0;
  auto* command = app.add_subcommand(
      "lookup", "find a terminal's IPv4 address by its host name PREFIX_MACHINE (8 digits)");
  command->add_option("prefix", prefix, "the name prefix, e.g. TERM")->required();
  tolvactl::WholeNumber(command->add_option("machine", machine, "the machine number")->required(),
                        0, INT32_MAX);
  command->callback([&globals] {
    char name[64];
    std::snprintf(name, sizeof name, "%s_%08d", prefix.substr(0, 30).c_str(), machine);
    const std::u16string wide(prefix.begin(), prefix.end());  // prefixes are ASCII
    BSTR text = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.data()),
                                  static_cast<uint32_t>(wide.size()));
    BSTR address = nullptr;
    const int32_t found = _GetMachineIP(text, machine, &address);
    SysFreeString(text);
    if (found == 0) {
      throw tolvactl::Failure(std::string("no address found for ") + name +
                              " (it does not resolve, resolves to 0.0.0.0, or is longer than 23 "
                              "characters)");
    }
    const std::u16string value(reinterpret_cast<const char16_t*>(address), SysStringLen(address));
    SysFreeString(address);
    tolvactl::Report report;
    report.Add("name", name);
    report.Add("address", std::string(value.begin(), value.end()));
    report.Print(std::cout, globals.json);
  });
}
