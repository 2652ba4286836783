// Windows has no pseudo-terminals: the listener cannot start, and says why.
#include <tvlink/terminal.h>

namespace tvlink {

std::unique_ptr<TerminalListener> ListenPty(const ListenOptions& options, SessionHandler) {
  if (options.log) {
    options.log("no pseudo-terminals on Windows: serve on TCP or through a relay instead");
  }
  return nullptr;
}

}  // namespace tvlink
