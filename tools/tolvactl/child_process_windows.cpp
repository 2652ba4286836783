#include <windows.h>

#include <mutex>
#include <thread>

#include "child_process.h"
#include "utf8_console.h"

namespace tolvactl {
namespace {

// One word of a command line as the C runtime splits it again: backslashes
// count only before a quote.
std::wstring CommandLineWord(const std::wstring& word) {
  if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) return word;
  std::wstring quoted = L"\"";
  size_t pending_backslashes = 0;
  for (const wchar_t c : word) {
    if (c == L'\\') {
      ++pending_backslashes;
    } else {
      quoted.append(c == L'"' ? pending_backslashes * 2 + 1 : pending_backslashes, L'\\');
      quoted += c;
      pending_backslashes = 0;
    }
  }
  quoted.append(pending_backslashes * 2, L'\\');
  return quoted + L"\"";
}

void ReadAll(HANDLE pipe, std::string& sink) {
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) sink.append(buffer, got);
  CloseHandle(pipe);
}

// Inheritable handles go to every child started while they are open: the
// pipes of one child are made, handed over and closed here under this
// lock, so that no other child holds their write ends open.
std::mutex starting;

}  // namespace

std::filesystem::path OwnProgram() {
  std::wstring self(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size = GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
    if (size == 0) return "tolvactl.exe";
    if (size < self.size()) {
      self.resize(size);
      return self;
    }
    self.resize(self.size() * 2);
  }
}

ChildOutcome RunChild(const std::filesystem::path& program,
                      const std::vector<std::string>& arguments) {
  std::wstring command = CommandLineWord(program.wstring());
  for (const std::string& word : arguments)
    command += L" " + CommandLineWord(Utf8Path(word).wstring());
  HANDLE out_read = nullptr;
  HANDLE err_read = nullptr;
  PROCESS_INFORMATION process{};
  {
    const std::lock_guard<std::mutex> lock(starting);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE out_write = nullptr;
    HANDLE err_write = nullptr;
    if (!CreatePipe(&out_read, &out_write, &inherit, 0)) return {1, "", "could not make a pipe"};
    if (!CreatePipe(&err_read, &err_write, &inherit, 0)) {
      CloseHandle(out_read);
      CloseHandle(out_write);
      return {1, "", "could not make a pipe"};
    }
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);
    HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 OPEN_EXISTING, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nothing;
    startup.hStdOutput = out_write;
    startup.hStdError = err_write;
    const BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process);
    CloseHandle(out_write);
    CloseHandle(err_write);
    if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
    if (!started) {
      CloseHandle(out_read);
      CloseHandle(err_read);
      return {1, "",
              "could not start " + program.string() + ": error " + std::to_string(GetLastError())};
    }
  }
  CloseHandle(process.hThread);
  ChildOutcome outcome;
  std::thread errors(ReadAll, err_read, std::ref(outcome.err));
  ReadAll(out_read, outcome.out);
  errors.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  outcome.status = static_cast<int>(code);
  return outcome;
}

}  // namespace tolvactl
