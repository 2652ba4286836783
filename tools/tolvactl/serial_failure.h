// Why a serial connect failed, for the user: whether the device at the port's
// path opens at all, and how far the link got on it (link_watch.h).
#pragma once

#include <string>

#include "link_watch.h"

namespace tolvactl {

// What went wrong on a port whose device opens.
std::string SerialLinkWords(LinkStage stage);

// Why the serial device at `path` does not open ("no such device"); empty
// when it opens (it is closed again at once).
std::string SerialDeviceOpenProblem(const std::string& path);

}  // namespace tolvactl
