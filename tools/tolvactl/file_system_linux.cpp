#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_system.h"

namespace tolvactl::file_system {

std::string LastErrorWords() { return strerror(errno); }

bool IsDevice(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

std::string Resolved(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char* target = realpath(path.c_str(), nullptr);
  if (target == nullptr) return path;  // a link to nothing: replaced as it is
  std::string resolved = target;
  free(target);
  return resolved;
}

int CreateNew(const std::string& path, const std::string& like, bool* taken) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  *taken = fd < 0 && errno == EEXIST;
  // The file it replaces keeps its permissions (a new one has the umask's).
  struct stat st {};
  if (fd >= 0 && stat(like.c_str(), &st) == 0) fchmod(fd, st.st_mode & 07777);
  return fd;
}

int OpenDevice(const std::string& path) { return open(path.c_str(), O_WRONLY | O_CLOEXEC); }

bool WriteAll(int fd, const char* bytes, size_t size) {
  while (size != 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool Close(int fd, bool sync) {
  const bool synced = !sync || fsync(fd) == 0;
  const int saved = errno;
  const bool closed = close(fd) == 0;
  if (!synced) errno = saved;
  return synced && closed;
}

bool Replace(const std::string& from, const std::string& to) {
  return rename(from.c_str(), to.c_str()) == 0;
}

void Remove(const std::string& path) {
  const int saved = errno;
  unlink(path.c_str());
  errno = saved;
}

}  // namespace tolvactl::file_system
