/*
 * Runs a COM port through synchronous Win32 calls. Open takes the device and sets its modem lines,
 * Configure sets the line format and time-outs, and Read then blocks within those time-outs.
 * Configure belongs before the first Read, because Open changes neither the rate nor the time-outs
 * already in force.
 */
#include <windows.h>

#include <cstdio>

#include "platform/serial_port.h"

namespace tolva::platform {
namespace {

HANDLE Handle(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

std::string SerialDevicePath(int32_t number) { return "\\\\.\\COM" + std::to_string(number); }

std::unique_ptr<SerialPort> SerialPort::Open(int32_t number) {
  wchar_t name[32];
  // The device prefix is needed for COM10 and above, which do not open by their bare names.
  std::swprintf(name, sizeof name / sizeof name[0], L"\\\\.\\COM%d", number);
  // Share mode 0 refuses a second opener; without the overlapped flag, ReadFile blocks until it
  // has a result.
  const HANDLE handle =
      CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  // Modem-line changes fail on lines without them (wine's pseudo-terminals);
  // the line still carries data.
  SetCommMask(handle, EV_TXEMPTY);
  // Discards bytes queued before this open, so the first Read does not return stale data.
  PurgeComm(handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
  EscapeCommFunction(handle, SETRTS);
  EscapeCommFunction(handle, CLRDTR);
  return std::unique_ptr<SerialPort>(new SerialPort(reinterpret_cast<intptr_t>(handle)));
}

SerialPort::~SerialPort() {
  EscapeCommFunction(Handle(handle_), CLRRTS);
  CloseHandle(Handle(handle_));
}

bool SerialPort::Configure(uint32_t baud) {
  DCB line{};
  line.DCBlength = sizeof line;
  // Starting from the current state keeps the driver's values in the fields not set below.
  if (!GetCommState(Handle(handle_), &line)) return false;
  line.BaudRate = baud;
  line.ByteSize = 8;
  line.Parity = NOPARITY;
  line.StopBits = ONESTOPBIT;
  line.fBinary = TRUE;
  line.fParity = FALSE;
  line.fOutxCtsFlow = FALSE;
  line.fOutxDsrFlow = FALSE;
  line.fDtrControl = DTR_CONTROL_DISABLE;
  line.fDsrSensitivity = FALSE;
  line.fTXContinueOnXoff = FALSE;
  line.fOutX = FALSE;
  line.fInX = FALSE;
  line.fErrorChar = FALSE;
  line.fNull = FALSE;
  line.fRtsControl = RTS_CONTROL_ENABLE;
  line.fAbortOnError = TRUE;
  line.XonLim = 0;
  line.XoffLim = 0;
  line.XonChar = 0x00;
  line.XoffChar = 0x01;
  line.ErrorChar = 0x00;
  if (!SetCommState(Handle(handle_), &line)) return false;
  COMMTIMEOUTS timeouts{};
  // A zero interval turns off the check on gaps between bytes, leaving only the total: a read of
  // 100 bytes waits at most 10 + 2 × 100 = 210 ms.
  timeouts.ReadIntervalTimeout = 0;
  timeouts.ReadTotalTimeoutMultiplier = 2;
  timeouts.ReadTotalTimeoutConstant = 10;
  timeouts.WriteTotalTimeoutMultiplier = 2;
  timeouts.WriteTotalTimeoutConstant = 10;
  return SetCommTimeouts(Handle(handle_), &timeouts) != 0;
}

int64_t SerialPort::Read(std::span<uint8_t> buffer) {
  DWORD got = 0;
  // A time-out is no failure here: ReadFile succeeds with got at 0 or at the bytes that came.
  if (!ReadFile(Handle(handle_), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
    // With abort-on-error set, a line error stops reads until it is cleared.
    DWORD errors = 0;
    ClearCommError(Handle(handle_), &errors, nullptr);
    return -1;
  }
  return static_cast<int64_t>(got);
}

}  // namespace tolva::platform
