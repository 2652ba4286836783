// Every command the library sends to a terminal. No other codes are sent.
#pragma once

#include <cstdint>

namespace tolva {

enum class CommandCode : uint16_t {
  Identify = 0x52,            // reply value = identification code
  ReadEnrollData = 0x101,     // slot sub-code, user address
  WriteEnrollData = 0x102,    // slot sub-code, user address
  DeleteEnrollData = 0x103,   // slot sub-code, user address
  SuperLogCount = 0x104,      // reply value = total, then 4-byte read position
  SuperLogRecords = 0x105,    // records as block(s), acknowledgement, closing reply
  GeneralLogCount = 0x106,    // reply value = total, then 4-byte read position
  GeneralLogRecords = 0x107,  // records as block(s), acknowledgement, closing reply
  ReadStatus = 0x108,         // sub-code kind 1..13
  ReadSetting = 0x109,        // sub-code kind 1..24
  WriteSetting = 0x10A,       // sub-code kind 1..24, parameter value
  DisableDevice = 0x10B,
  EnableDevice = 0x10C,
  EnableUser = 0x10D,  // sub-code enable flag, user address
  ReadClock = 0x10E,   // 4-byte data in, then reply
  SetClock = 0x10F,    // 4-byte data out, then reply
  PowerOff = 0x110,
  ModifyPrivilege = 0x111,   // sub-code privilege, user address
  ListUsers = 0x112,         // sub-code 0 = count, 1 = records
  ReadSerialNumber = 0x113,  // reply, then 32 bytes of text
  ClearKeeperData = 0x114,   // reply within 60 s
  ReadBackupNumber = 0x115,
  ReadProductCode = 0x116,  // reply, then 32 bytes of text
  EmptyEnrollData = 0x117,  // reply within 60 s
  EmptyGeneralLog = 0x118,  // reply within 60 s
  EmptySuperLog = 0x119,    // reply within 60 s
  ReadUserName = 0x11A,
  WriteUserName = 0x11B,
  ReadCompanyName = 0x11C,
  WriteCompanyName = 0x11D,
  ReadDoorState = 0x11E,
  SetDoorState = 0x11F,         // sub-code state
  ReadBellTable = 0x120,        // data in, then reply
  WriteBellTable = 0x121,       // sub-code count; data out, then reply
  ReadLongSetting = 0x122,      // sub-code kind; reply, block
  WriteLongSetting = 0x123,     // sub-code kind; reply, block
  MarkDuress = 0x124,           // sub-code flag, user address
  ReadDepartmentName = 0x125,   // sub-code kind, parameter department index
  WriteDepartmentName = 0x126,  // sub-code kind, parameter department index
  ReadEnrollSlot16 = 0x127,
  WriteEnrollSlot16 = 0x128,
  GeneralLogFromPosition = 0x1F0,   // then the two position values as 8 bytes
  SuperLogFromPosition = 0x1F1,     // then the two position values as 8 bytes
  GeneralXml = 0x200,               // parameter = request length
  ReadLongSettingFamily1 = 0x201,   // 0x122 for family 1
  WriteLongSettingFamily1 = 0x202,  // 0x123 for family 1
  MarkDuressFamily1 = 0x203,        // 0x124 for family 1
};

}  // namespace tolva
