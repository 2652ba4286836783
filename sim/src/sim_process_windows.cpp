// The simulator as a child process on Windows: its standard output through a
// pipe, polled for the ready lines; a job that ends it when we end; and a
// stop by deleting the ready file it watches, so that it ends cleanly.
#include <tolvasim/sim_process.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <thread>

namespace tolvasim {
namespace {

// Stop may spend this twice: once on a clean end, once more after TerminateProcess.
constexpr DWORD kStopWaitMs = 5000;

// One word of a command line as the C runtime splits it again.
std::wstring Quoted(const std::wstring& word) {
  // An empty word has to be quoted, or it would vanish from the command line.
  if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) return word;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only in front of a quote. One backslash before a quote becomes
    // three, two for itself and one to escape the quote; before other characters the run is copied
    // unchanged.
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

// The first call measures, the second converts. The length is passed explicitly, so no terminator
// is counted; empty text returns early because the API rejects a length of 0.
std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string LastErrorText() { return "error " + std::to_string(GetLastError()); }

HANDLE AsHandle(intptr_t value) { return reinterpret_cast<HANDLE>(value); }

}  // namespace

// Each handle is stored in process as soon as it is needed there, so a throw from here on releases
// it through the destructor's Stop. Launch returns once ready_count ready lines were read, and at
// once for a count of 0.
std::unique_ptr<SimProcess> SimProcess::Launch(const std::filesystem::path& program,
                                               const std::vector<std::string>& arguments,
                                               int ready_count, int timeout_ms) {
  std::unique_ptr<SimProcess> process(new SimProcess);
  std::random_device seed;
  // The process id and a random number keep simulators started side by side from sharing a file.
  // The child learns the path through --ready-file, and Stop deletes it to ask for a clean end.
  process->ready_file_ =
      std::filesystem::temp_directory_path() /
      ("tolva-sim-ready-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(seed()));

  std::wstring command = Quoted(program.wstring());
  for (const std::string& word : arguments) command += L" " + Quoted(Wide(word));
  command += L" --ready-file " + Quoted(process->ready_file_.wstring());

  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
    throw std::runtime_error("pipe: " + LastErrorText());
  }
  // Both ends were created inheritable; the child needs just the write end.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  process->stdout_fd_ = reinterpret_cast<intptr_t>(read_end);

  // A simulator must not outlive the tool that started it.
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (job != nullptr) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    // The system kills what is in the job when its last handle closes, which also happens when
    // this process dies. If no job could be made, the launch goes on without this.
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    process->job_ = reinterpret_cast<intptr_t>(job);
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  // With this flag the child takes all three standard handles from startup, so input and error
  // output must be passed along too.
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  // CreateProcessW may write into the command line, hence the mutable buffer. Handle inheritance
  // must be on for the pipe to reach the child.
  const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &child);
  // Our copy has to go, or the pipe would never look broken after the child has ended.
  CloseHandle(write_end);
  if (!started) {
    const std::string why = LastErrorText();
    throw std::runtime_error(program.string() + ": cannot start (" + why + ")");
  }
  if (job != nullptr) AssignProcessToJobObject(job, child.hProcess);
  CloseHandle(child.hThread);
  // Despite its name, pid_ holds the process handle here, not a process id. Once it is set, Stop
  // also ends the child.
  process->pid_ = reinterpret_cast<intptr_t>(child.hProcess);

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string pending;
  while (static_cast<int>(process->ready_.size()) < ready_count) {
    if (std::chrono::steady_clock::now() >= deadline) {
      process->Stop();
      throw std::runtime_error(program.string() + ": no ready line within " +
                               std::to_string(timeout_ms) + " ms");
    }
    DWORD available = 0;
    // ReadFile on this pipe would block past the deadline, so the loop peeks first and sleeps
    // while nothing is there. A failing peek means the write end is closed.
    if (!PeekNamedPipe(read_end, nullptr, 0, nullptr, &available, nullptr)) {
      const int status = process->Stop();
      throw std::runtime_error(program.string() + " ended before it was ready (status " +
                               std::to_string(status) + ")");
    }
    if (available == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    char chunk[512];
    DWORD got = 0;
    // Asking for no more than is available lets the read return at once.
    if (!ReadFile(read_end, chunk, std::min<DWORD>(available, sizeof chunk), &got, nullptr) ||
        got == 0) {
      continue;
    }
    pending.append(chunk, got);
    for (size_t newline; (newline = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      // A leftover carriage return would make the port of a tcp line fail to parse and would
      // become part of a pty path.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (auto ready = ParseReadyLine(line)) process->ready_.push_back(*ready);
    }
  }
  return process;
}

SimProcess::~SimProcess() { Stop(); }

// Deleting the ready file asks the child to end; one that is still running after the wait is
// terminated with 143, the status Linux reports for a death by SIGTERM. Members go back to -1, so
// repeated calls just return the kept status.
int SimProcess::Stop() {
  if (pid_ != -1) {
    HANDLE child = AsHandle(pid_);
    std::error_code ignored;
    std::filesystem::remove(ready_file_, ignored);
    if (WaitForSingleObject(child, kStopWaitMs) != WAIT_OBJECT_0) TerminateProcess(child, 143);
    WaitForSingleObject(child, kStopWaitMs);
    DWORD code = 0;
    exit_status_ = GetExitCodeProcess(child, &code) ? static_cast<int>(code) : -1;
    CloseHandle(child);
    pid_ = -1;
  }
  if (stdout_fd_ != -1) {
    CloseHandle(AsHandle(stdout_fd_));
    stdout_fd_ = -1;
  }
  // Closed last, since closing the job earlier would kill the child in the middle of its clean
  // stop.
  if (job_ != -1) {
    CloseHandle(AsHandle(job_));
    job_ = -1;
  }
  return exit_status_;
}

// Leaves the pipe and the job for Stop. A timeout of -1 turns into INFINITE in the cast.
std::optional<int> SimProcess::WaitForExit(int timeout_ms) {
  if (pid_ != -1) {
    HANDLE child = AsHandle(pid_);
    if (WaitForSingleObject(child, static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 0;
    exit_status_ = GetExitCodeProcess(child, &code) ? static_cast<int>(code) : -1;
    CloseHandle(child);
    pid_ = -1;
  }
  return exit_status_;
}

std::filesystem::path FindSimulatorProgram() {
  if (const char* chosen = std::getenv("TOLVA_SIM"); chosen && *chosen) return chosen;
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (size == 0) return "tolva-sim.exe";
    // A result as long as the buffer means the path was cut off, so the buffer doubles, from 260
    // to 520 and on, until there is room to spare.
    if (size < self.size()) {
      self.resize(size);
      break;
    }
    self.resize(self.size() * 2);
  }
  return std::filesystem::path(self).parent_path() / "tolva-sim.exe";
}

}  // namespace tolvasim
