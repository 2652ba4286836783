#include <dlfcn.h>

#include <string>

#include "platform/peer_library.h"

namespace tolva::platform {
namespace {

// The folder of the file this code was loaded from (libtolva64.so, or a
// program that links the library in), with its trailing slash; empty when
// the loader does not say.
std::string OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OpenPeerLibrary), &info) == 0 || info.dli_fname == nullptr) {
    return {};
  }
  const std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// dlopen from this library searches LD_LIBRARY_PATH and then this library's
// run path ($ORIGIN), as the loader does for the transport. Where dlopen is
// wrapped (the sanitizers intercept it), the run path searched is the
// wrapper's, not ours, so this library's own folder is tried by name after.
PeerLibrary* OpenPeerLibrary(const char* file_name) {
  void* library = dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const std::string folder = OwnFolder();
    if (!folder.empty()) library = dlopen((folder + file_name).c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  return static_cast<PeerLibrary*>(library);
}

void* PeerOperation(PeerLibrary* library, uint16_t, const char* name) {
  return library == nullptr ? nullptr : dlsym(library, name);
}

}  // namespace tolva::platform
