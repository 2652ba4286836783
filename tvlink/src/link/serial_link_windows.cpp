#include <windows.h>

#include <algorithm>
#include <atomic>

#include "link/serial_link.h"

namespace tvlink {
namespace {

// A wait for input is cut into slices so that Shutdown is noticed soon.
constexpr DWORD kReadSliceMs = 20;
constexpr DWORD kWriteTimeoutMs = 2000;

// Win32 comm as wine serves it from a pseudo-terminal: no WaitCommEvent, and
// the MAXDWORD/MAXDWORD/N read time-out waits the full N. Reads therefore
// take what ClearCommError counts as queued, or wait for one byte with a
// plain total time-out.
class ComLink final : public Link {
 public:
  explicit ComLink(HANDLE handle) : handle_(handle) { SetTimeouts(0, kReadSliceMs); }
  ~ComLink() override { CloseHandle(handle_); }

  IoStatus Write(std::span<const uint8_t> bytes, Deadline deadline) override {
    size_t sent = 0;
    while (sent < bytes.size()) {
      if (shut_) return IoStatus::kClosed;
      if (deadline.Passed()) return IoStatus::kTimeout;
      DWORD done = 0;
      const DWORD n = static_cast<DWORD>(std::min<size_t>(bytes.size() - sent, 1 << 20));
      if (!WriteFile(handle_, bytes.data() + sent, n, &done, nullptr)) return IoStatus::kError;
      sent += done;
    }
    return IoStatus::kOk;
  }

  IoStatus Read(std::span<uint8_t> buffer, size_t& got, Deadline deadline) override {
    for (;;) {
      if (shut_) return IoStatus::kClosed;
      DWORD errors = 0;
      COMSTAT stat{};
      if (!ClearCommError(handle_, &errors, &stat)) return IoStatus::kError;
      DWORD want = 1;
      if (stat.cbInQue > 0) {
        want = static_cast<DWORD>(std::min<size_t>(stat.cbInQue, buffer.size()));
        SetTimeouts(MAXDWORD, 0);  // return at once with what is queued
      } else {
        const int left = deadline.RemainingMs();
        if (left == 0) return IoStatus::kTimeout;
        const DWORD slice = left < 0 ? kReadSliceMs : std::min<DWORD>(DWORD(left), kReadSliceMs);
        SetTimeouts(0, slice);
      }
      DWORD done = 0;
      if (!ReadFile(handle_, buffer.data(), want, &done, nullptr)) return IoStatus::kError;
      if (done > 0) {
        got = done;
        return IoStatus::kOk;
      }
    }
  }

  void Shutdown() override {
    shut_ = true;
    PurgeComm(handle_, PURGE_RXABORT | PURGE_TXABORT);
  }

  LinkTraits Traits() const override { return SerialTraits(); }

 private:
  void SetTimeouts(DWORD interval, DWORD total) {
    if (interval == interval_ && total == total_) return;
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = interval;
    t.ReadTotalTimeoutMultiplier = 0;
    t.ReadTotalTimeoutConstant = total;
    t.WriteTotalTimeoutMultiplier = 0;
    t.WriteTotalTimeoutConstant = kWriteTimeoutMs;
    SetCommTimeouts(handle_, &t);
    interval_ = interval;
    total_ = total;
  }

  HANDLE handle_;
  DWORD interval_ = 1;  // a pair no call uses, so the constructor's call takes effect
  DWORD total_ = 1;
  std::atomic<bool> shut_{false};
};

}  // namespace

const char* const kDefaultSerialPattern = "\\\\.\\COM{n}";

std::unique_ptr<Link> OpenSerialDevice(const std::string& path, uint32_t baud) {
  const int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (n <= 0) return nullptr;
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), n);
  const HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  SetupComm(h, 65536, 65536);
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (GetCommState(h, &dcb)) {
    dcb.BaudRate = baud;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    dcb.fRtsControl = RTS_CONTROL_DISABLE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    SetCommState(h, &dcb);  // wine's pseudo-terminals refuse some fields; the line still works
  }
  PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
  return std::make_unique<ComLink>(h);
}

}  // namespace tvlink
