#include <windows.h>
// After windows.h:
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <string.h>
#include <sys/stat.h>

#include "file_system.h"

namespace tolvactl::file_system {

namespace {

// Which of the two kinds of reason the last failure left: the C runtime's
// errno (the descriptor calls) or the system's last error (the rest).
bool g_system_error = false;

// Paths are UTF-8 inside tolvactl (its command line is read as UTF-16 and
// converted), as every other text.
std::wstring Wide(const std::string& path) {
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), wide.data(), size);
  return wide;
}

}  // namespace

std::string LastErrorWords() {
  if (!g_system_error) return strerror(errno);
  const DWORD code = GetLastError();
  char* words = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<char*>(&words), 0, nullptr);
  std::string text =
      length != 0 ? std::string(words, length) : "system error " + std::to_string(code);
  if (words != nullptr) LocalFree(words);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

bool IsDevice(const std::string& path) {
  const HANDLE handle =
      CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;  // none, or a folder
  const bool device = GetFileType(handle) != FILE_TYPE_DISK;
  CloseHandle(handle);
  return device;
}

std::string Resolved(const std::string& path) { return path; }

// Descriptors are not inherited: a simulator tolvactl starts would hold the
// file open, and Windows renames no file another process holds.
int CreateNew(const std::string& path, const std::string& /*like*/, bool* taken) {
  g_system_error = false;
  const int fd =
      _wopen(Wide(path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT | _O_CREAT | _O_EXCL,
             _S_IREAD | _S_IWRITE);
  *taken = fd < 0 && errno == EEXIST;
  return fd;
}

int OpenDevice(const std::string& path) {
  g_system_error = false;
  return _wopen(Wide(path).c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
}

bool WriteAll(int fd, const char* bytes, size_t size) {
  g_system_error = false;
  while (size != 0) {
    const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
    const int n = _write(fd, bytes, chunk);
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool Close(int fd, bool sync) {
  g_system_error = false;
  const bool synced = !sync || _commit(fd) == 0;
  const int saved = errno;
  const bool closed = _close(fd) == 0;
  if (!synced) errno = saved;
  return synced && closed;
}

// MoveFileEx replaces the file of the new name, which rename does not on
// Windows, and with MOVEFILE_WRITE_THROUGH returns once the rename is on the
// disk.
bool Replace(const std::string& from, const std::string& to) {
  g_system_error = true;
  return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void Remove(const std::string& path) {
  const DWORD saved = GetLastError();
  const int saved_errno = errno;
  _wunlink(Wide(path).c_str());
  SetLastError(saved);
  errno = saved_errno;
}

}  // namespace tolvactl::file_system
