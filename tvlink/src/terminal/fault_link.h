// Applies a FaultPlan to what a terminal writes. It sits between the packet
// channel and the real link, where every Write is exactly one encoded packet.
#pragma once

#include <tvlink/terminal.h>

#include <memory>

#include "link/link.h"

namespace tvlink {

std::unique_ptr<Link> WithFaults(std::unique_ptr<Link> link, const FaultPlan& plan);

}  // namespace tvlink
