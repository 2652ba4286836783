#include <windows.h>

#include <string>

#include "serial_failure.h"

namespace tolvactl {

std::string SerialDeviceOpenProblem(const std::string& path) {
  const HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
  if (port != INVALID_HANDLE_VALUE) {
    CloseHandle(port);
    return {};
  }
  const DWORD error = GetLastError();
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return "there is no such port";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return "the port is in use by another program";
    default:
      return "it does not open (Windows error " + std::to_string(error) + ")";
  }
}

}  // namespace tolvactl
