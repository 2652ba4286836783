#include "identification.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tolva.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tolvactl {

IdentificationCapture::IdentificationCapture() {
#ifndef _WIN32
  if (const char* setting = std::getenv("TOLVA_DEBUG")) {
    had_setting_ = true;
    previous_setting_ = setting;
  }
  char name[] = "/tmp/tolvactl-identify-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return;
  file_ = name;
  std::fflush(stderr);
  saved_fd_ = dup(STDERR_FILENO);
  dup2(fd, STDERR_FILENO);
  close(fd);
  setenv("TOLVA_DEBUG", "1", 1);
#endif
}

IdentificationCapture::~IdentificationCapture() { Finish(); }

std::optional<int> IdentificationCapture::Finish() {
#ifndef _WIN32
  if (finished_ || saved_fd_ < 0) return family_;
  finished_ = true;
  std::fflush(stderr);
  dup2(saved_fd_, STDERR_FILENO);
  close(saved_fd_);
  if (had_setting_) {
    setenv("TOLVA_DEBUG", previous_setting_.c_str(), 1);
  } else {
    unsetenv("TOLVA_DEBUG");
  }
  std::ifstream in(file_);
  std::string line;
  while (std::getline(in, line)) {
    int type = 0;
    unsigned version = 0;
    if (std::sscanf(line.c_str(), "TOLVA: type = %d, version = %x", &type, &version) == 2) {
      family_ = type;
      if (had_setting_ && previous_setting_ != "0" && !previous_setting_.empty()) {
        std::cerr << line << '\n';  // the user asked for the line
      }
    } else {
      std::cerr << line << '\n';
    }
  }
  std::remove(file_.c_str());
#endif
  return family_;
}

void AddIdentification(Report& report, int32_t machine, std::optional<int> family) {
  // Connection::Open only returns once identification was answered.
  report.Add("identified", true);
  if (family) {
    report.Add("family", *family);
  } else {
    report.Add("family", nullptr);
  }
  char version[16];
  std::snprintf(version, sizeof version, "0x%x", static_cast<unsigned>(_GetInternalFwVer(machine)));
  report.Add("version", version);
}

}  // namespace tolvactl
