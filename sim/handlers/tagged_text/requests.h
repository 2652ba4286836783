// The tagged-text requests a simulated terminal understands, a small set of
// our own design (docs/simulator.md): GetUserName, SetUserName and
// DisplayMessage. Anything else gets an error response that names it.
#pragma once

#include <tolvasim/state.h>

#include <string>
#include <string_view>

namespace tolvasim::tagged_text {

// The response text for one request.
std::string Answer(TerminalState& state, std::string_view request);

// The two models whose names travel as "NameInfo" records and "UserNameA"
// bytes: the record size and the UserNameA length; 0, 0 for the others.
struct NameModel {
  size_t name_info_size = 0;
  size_t user_name_a_length = 0;
};
NameModel NameModelOf(const Identity& identity);

}  // namespace tolvasim::tagged_text
