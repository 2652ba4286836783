// Resident memory per registered machine context. A context reserves about
// 7.7 MB, nearly all of it the bulk record area, but an idle connection
// should cost only the pages it has written.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "frame/machine_registry.h"

namespace {

long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * sysconf(_SC_PAGESIZE);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
  tolva::MachineRegistry registry;
  const long before = ResidentBytes();
  for (int machine = 1; machine <= count; ++machine) {
    if (!registry.Create(machine)) {
      std::fprintf(stderr, "context %d could not be allocated\n", machine);
      return 1;
    }
  }
  const long after = ResidentBytes();
  std::printf("contexts: %d\n", count);
  std::printf("reserved per context: %zu bytes\n", sizeof(tolva::MachineContext));
  std::printf("resident per context: %.0f bytes\n", static_cast<double>(after - before) / count);
  registry.ReleaseAll([](tolva::MachineContext&) {});
  return 0;
}
