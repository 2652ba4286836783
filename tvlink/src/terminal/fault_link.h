// Applies a FaultPlan to what a terminal writes. It sits between the frame
// channel and the real link, where every Write is exactly one encoded frame.
#pragma once

#include <memory>

#include "link/link.h"
#include "tvlink/terminal.h"

namespace tvlink {

std::unique_ptr<Link> WithFaults(std::unique_ptr<Link> link, const FaultPlan& plan);

}  // namespace tvlink
