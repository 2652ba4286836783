#include "fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace e2e {

Bstr::Bstr(const std::string& text) {
  const std::u16string wide(text.begin(), text.end());
  value_ = SysAllocStringLen(wide.data(), static_cast<uint32_t>(wide.size()));
}

Bstr::~Bstr() { SysFreeString(value_); }

tolvasim::TerminalOptions TcpTerminal(int family, uint32_t version) {
  tolvasim::TerminalOptions options;
  std::string error;
  const auto identity = tolvasim::IdentityOf(family, version, &error);
  if (!identity) throw std::invalid_argument(error);
  options.state.identity.identity = *identity;
  options.link.kind = tolvasim::LinkSpec::Kind::kTcp;
  return options;
}

tolvasim::TerminalOptions PtyTerminal(int family, uint32_t version) {
  tolvasim::TerminalOptions options = TcpTerminal(family, version);
  options.link.kind = tolvasim::LinkSpec::Kind::kPty;
  return options;
}

std::unique_ptr<tolvasim::Terminal> Start(tolvasim::TerminalOptions options) {
  return tolvasim::Terminal::Start(std::move(options));
}

int32_t ConnectTcp(int32_t machine, const tolvasim::Terminal& terminal, int32_t key) {
  Bstr address("127.0.0.1");
  return _ConnectTcpip(machine, address.get(), terminal.Port(), key);
}

int32_t LastError(int32_t machine) {
  int32_t code = -1000;
  _GetLastError(machine, &code);
  return code;
}

bool Known(int32_t machine) {
  int32_t code = 0;
  return _GetLastError(machine, &code) == 1;
}

std::optional<Identified> ParseIdentificationLine(const std::string& text) {
  static const std::regex line(R"(TOLVA: type = (\d+), version = ([0-9a-fA-F]+))");
  std::optional<Identified> last;
  for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it) {
    last =
        Identified{std::stoi((*it)[1]), static_cast<uint32_t>(std::stoul((*it)[2], nullptr, 16))};
  }
  return last;
}

StderrCapture::StderrCapture() {
  // The library writes its line only when asked to.
  setenv("TOLVA_DEBUG", "1", 1);
  file_ = std::filesystem::temp_directory_path() /
          ("tolva-e2e-stderr-" + std::to_string(getpid()) + "-" +
           std::to_string(reinterpret_cast<uintptr_t>(this)));
  const int fd = open(file_.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot capture standard error");
  fflush(stderr);
  saved_fd_ = dup(STDERR_FILENO);
  dup2(fd, STDERR_FILENO);
  close(fd);
}

std::string StderrCapture::Finish() {
  if (finished_) return {};
  finished_ = true;
  fflush(stderr);
  dup2(saved_fd_, STDERR_FILENO);
  close(saved_fd_);
  unsetenv("TOLVA_DEBUG");
  std::ifstream in(file_);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(file_);
  // Passed on, so that a sanitizer's report written meanwhile is not lost.
  std::fputs(text.str().c_str(), stderr);
  return text.str();
}

StderrCapture::~StderrCapture() { Finish(); }

SerialPorts::SerialPorts() {
  char pattern[] = "/tmp/tolva-e2e-serial-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a serial port folder");
  directory_ = pattern;
  setenv("TOLVA_SERIAL_PATTERN", (directory_ / "port{n}").c_str(), 1);
}

SerialPorts::~SerialPorts() {
  unsetenv("TOLVA_SERIAL_PATTERN");
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void SerialPorts::Map(int port, const std::string& device_path) {
  const auto link = directory_ / ("port" + std::to_string(port));
  std::filesystem::remove(link);
  std::filesystem::create_symlink(device_path, link);
}

}  // namespace e2e
