/*
 * Loads a DLL from this module's own folder or, failing that, from the application and system
 * folders, and finds its operations by ordinal. A PeerLibrary pointer is the module handle under
 * another type, so it is cast back for use and not dereferenced.
 */
#include <windows.h>

#include <string>

#include "platform/peer_library.h"

namespace tolva::platform {
namespace {

// The folder of the module this code is linked into: TOLVA64.dll, or the
// program itself when the library is linked statically.
std::wstring OwnFolder() {
  HMODULE module = nullptr;
  // The module is found from an address inside it, and its reference count is left alone, so no
  // FreeLibrary is owed.
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          reinterpret_cast<LPCWSTR>(&OwnFolder), &module)) {
    return {};
  }
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A result equal to the buffer size means the path was cut off; the buffer is then doubled and
    // the call repeated.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace

PeerLibrary* OpenPeerLibrary(const char* file_name) {
  const std::wstring name(file_name, file_name + std::char_traits<char>::length(file_name));
  const std::wstring folder = OwnFolder();
  HMODULE module = nullptr;
  if (!folder.empty()) {
    // With a full path, this flag makes the search for the DLL's own dependencies start in its
    // folder.
    module = LoadLibraryExW((folder + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  if (module == nullptr) {
    module = LoadLibraryExW(name.c_str(), nullptr,
                            LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  }
  return reinterpret_cast<PeerLibrary*>(module);
}

void* PeerOperation(PeerLibrary* library, uint16_t ordinal, const char*) {
  if (library == nullptr) return nullptr;
  return reinterpret_cast<void*>(
      GetProcAddress(reinterpret_cast<HMODULE>(library), MAKEINTRESOURCEA(ordinal)));
}

}  // namespace tolva::platform
