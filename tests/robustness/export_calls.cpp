#include "robustness/export_calls.h"

#include <tolva.h>

#include <array>
#include <cstdio>
#include <string>

namespace robustness {
namespace {

// Room for the largest slot (backup number 17: 29,084 bytes) and the
// largest long setting (2000 integers).
constexpr size_t kBufferBytes = 32 * 1024;

// Starts zeroed, so that setters which read from it send defined bytes. The alignment suits
// callers that treat the memory as integers or larger fields.
struct Buffer {
  alignas(8) uint8_t bytes[kBufferBytes] = {};
  void* get() { return bytes; }
};

// A BSTR the call owns; null until an export stores one.
struct OutText {
  BSTR text = nullptr;
  ~OutText() {
    if (text != nullptr) SysFreeString(text);
  }
};

// Owns the string for the length of one call. Setters take the address of text, so the object must
// outlive the call.
struct InText {
  explicit InText(const std::u16string& value)
      : text(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(value.data()),
                               static_cast<uint32_t>(value.size()))) {}
  ~InText() { SysFreeString(text); }
  BSTR text;
};

// VariantInit has to run before an export sees the value, and VariantClear releases whatever the
// type then says it holds: a string, an array or nothing.
struct OutVariant {
  VARIANT value;
  OutVariant() { VariantInit(&value); }
  ~OutVariant() { VariantClear(&value); }
};

// The base constructor has already initialised the value, and the base destructor frees the
// string, so no destructor is needed here.
struct TextVariant : OutVariant {
  explicit TextVariant(const std::u16string& text) {
    value.vt = VT_BSTR;
    value.bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(text.data()),
                                      static_cast<uint32_t>(text.size()));
  }
};

// A vector of 32,768 / 4 = 8,192 integers with lower bound 0, as large in bytes as Buffer.
// VariantClear in the base destroys the array along with the variant.
struct ArrayVariant : OutVariant {
  ArrayVariant() {
    value.vt = VT_ARRAY | VT_I4;
    value.parray = SafeArrayCreateVector(VT_I4, 0, kBufferBytes / 4);
  }
};

// A general operation's request naming the machine, built without the
// heap: the torture tests count what a call allocates as the library's.
struct RequestText {
  explicit RequestText(int32_t machine) {
    std::array<char, 96> bytes{};
    const int length = std::snprintf(bytes.data(), bytes.size(),
                                     "<REQUEST>GetDeviceInfo</REQUEST>\r\n"
                                     "<MachineID>%d</MachineID>\r\n",
                                     machine);
    std::array<OLECHAR, 96> wide{};
    const auto count = static_cast<size_t>(length);
    for (size_t i = 0; i < count; ++i) wide[i] = static_cast<OLECHAR>(bytes[i]);
    text = SysAllocStringLen(wide.data(), static_cast<uint32_t>(count));
  }
  ~RequestText() { SysFreeString(text); }
  RequestText(const RequestText&) = delete;
  RequestText& operator=(const RequestText&) = delete;
  BSTR text;
};

std::vector<ExportCall> MakeExchangeCalls() {
  return {
      {"_GetDeviceStatus", 0,
       [](int32_t m) {
         int32_t v = 0;
         return _GetDeviceStatus(m, 1, &v);
       }},
      {"_GetDeviceInfo", 0,
       [](int32_t m) {
         int32_t v = 0;
         return _GetDeviceInfo(m, 1, &v);
       }},
      {"_SetDeviceInfo", 0, [](int32_t m) { return _SetDeviceInfo(m, 1, 1); }},
      {"_EnableDevice", 0, [](int32_t m) { return _EnableDevice(m, 1); }},
      {"_EnableUser", 0, [](int32_t m) { return _EnableUser(m, 1, 0, 0, 1); }},
      {"_ModifyPrivilege", 0, [](int32_t m) { return _ModifyPrivilege(m, 1, 0, 0, 0); }},
      {"_PowerOffDevice", 0, [](int32_t m) { return _PowerOffDevice(m); }},
      {"_GetSerialNumber", 0,
       [](int32_t m) {
         OutText t;
         return _GetSerialNumber(m, &t.text);
       }},
      {"_GetProductCode", 0,
       [](int32_t m) {
         OutText t;
         return _GetProductCode(m, &t.text);
       }},
      {"_GetBackupNumber", -1, [](int32_t m) { return _GetBackupNumber(m); }},
      {"_ClearKeeperData", 0, [](int32_t m) { return _ClearKeeperData(m); }},
      {"_EmptyEnrollData", 0, [](int32_t m) { return _EmptyEnrollData(m); }},
      {"_EmptyGeneralLogData", 0, [](int32_t m) { return _EmptyGeneralLogData(m); }},
      {"_EmptySuperLogData", 0, [](int32_t m) { return _EmptySuperLogData(m); }},
      {"_GetDeviceTime", 0,
       [](int32_t m) {
         int32_t v[7] = {};
         return _GetDeviceTime(m, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
       }},
      {"_SetDeviceTime", 0, [](int32_t m) { return _SetDeviceTime(m); }},
      {"_SetDeviceTime1", 0, [](int32_t m) { return _SetDeviceTime1(m, 2024, 2, 29, 23, 59, 59); }},
      {"_GetDoorStatus", 0,
       [](int32_t m) {
         int32_t v = 0;
         return _GetDoorStatus(m, &v);
       }},
      {"_SetDoorStatus", 0, [](int32_t m) { return _SetDoorStatus(m, 1); }},
      {"_GetBellTime", 0,
       [](int32_t m) {
         Buffer table;
         int32_t parameter = 0;
         return _GetBellTime(m, &parameter, table.get());
       }},
      {"_SetBellTime", 0,
       [](int32_t m) {
         Buffer table;
         return _SetBellTime(m, 0, table.get());
       }},
      {"_GetDeviceLongInfo", 0,
       [](int32_t m) {
         Buffer data;
         return _GetDeviceLongInfo(m, 3, data.get());
       }},
      {"_SetDeviceLongInfo", 0,
       [](int32_t m) {
         Buffer data;
         return _SetDeviceLongInfo(m, 7, data.get());
       }},
      {"_ModifyDuressFP", 0, [](int32_t m) { return _ModifyDuressFP(m, 1, 0, 1); }},
      {"_ReadGeneralLogData", 0, [](int32_t m) { return _ReadGeneralLogData(m, 1); }},
      {"_ReadAllGLogData", 0, [](int32_t m) { return _ReadAllGLogData(m); }},
      {"_ReadGLogWithPos", 0, [](int32_t m) { return _ReadGLogWithPos(m, 0, 0); }},
      {"_ReadSuperLogData", 0, [](int32_t m) { return _ReadSuperLogData(m, 0); }},
      {"_ReadAllSLogData", 0, [](int32_t m) { return _ReadAllSLogData(m); }},
      {"_ReadSLogWithPos", 0, [](int32_t m) { return _ReadSLogWithPos(m, 0, 0); }},
      {"_GetEnrollData", 0,
       [](int32_t m) {
         OutVariant data;
         int32_t privilege = 0, value = 0;
         return _GetEnrollData(m, 1, 0, 0, &privilege, &data.value, &value);
       }},
      {"_GetEnrollData1", 0,
       [](int32_t m) {
         Buffer data;
         int32_t privilege = 0, value = 0;
         return _GetEnrollData1(m, 1, 17, &privilege, data.get(), &value);
       }},
      {"_SetEnrollData", 0,
       [](int32_t m) {
         ArrayVariant data;
         return _SetEnrollData(m, 1, 0, 0, 0, &data.value, 0);
       }},
      {"_SetEnrollData1", 0,
       [](int32_t m) {
         Buffer data;
         return _SetEnrollData1(m, 1, 10, 0, data.get(), 1234);
       }},
      {"_DeleteEnrollData", 0, [](int32_t m) { return _DeleteEnrollData(m, 1, 0, 0); }},
      {"_ReadAllUserID", 0, [](int32_t m) { return _ReadAllUserID(m); }},
      {"_GetUserName", 0,
       [](int32_t m) {
         OutVariant name;
         return _GetUserName(0, m, 1, 0, &name.value);
       }},
      {"_GetUserName1", 0,
       [](int32_t m) {
         OutText t;
         return _GetUserName1(m, 1, &t.text);
       }},
      {"_GetCompanyName", 0,
       [](int32_t m) {
         OutVariant name;
         return _GetCompanyName(m, &name.value);
       }},
      {"_GetCompanyName1", 0,
       [](int32_t m) {
         OutText t;
         return _GetCompanyName1(m, &t.text);
       }},
      {"_SetUserName", 0,
       [](int32_t m) {
         TextVariant name(u"Ann");
         return _SetUserName(0, m, 1, 0, &name.value);
       }},
      {"_SetUserName1", 0,
       [](int32_t m) {
         InText name(u"Ann");
         return _SetUserName1(m, 1, &name.text);
       }},
      {"_SetCompanyName", 0,
       [](int32_t m) {
         TextVariant name(u"Tolva");
         return _SetCompanyName(m, 1, &name.value);
       }},
      {"_SetCompanyName1", 0,
       [](int32_t m) {
         InText name(u"Tolva");
         return _SetCompanyName1(m, 1, &name.text);
       }},
      {"_SetDepartName", 0,
       [](int32_t m) {
         InText name(u"Shop");
         return _SetDepartName(m, 1, 0, &name.text);
       }},
      {"_GetDepartName", 0,
       [](int32_t m) {
         OutText t;
         return _GetDepartName(m, 1, 0, &t.text);
       }},
      {"_GeneralOperationXML", 0,
       [](int32_t m) {
         const RequestText request(m);
         BSTR xml = request.text;
         const int32_t result = _GeneralOperationXML(m, &xml);
         if (xml != request.text) SysFreeString(xml);
         return result;
       }},
  };
}

std::vector<ExportCall> MakeLocalCalls() {
  return {
      {"_GetLastError", 0,
       [](int32_t m) {
         int32_t c = 0;
         return _GetLastError(m, &c);
       }},
      {"_PowerOnAllDevice", 0, [](int32_t m) { return _PowerOnAllDevice(m); }},
      {"_SetMachineType", 0,
       [](int32_t m) {
         const TOLVA_WCHAR word[] = {'P', 'a', 'l', 'u', 'm', 'o', 0};
         return _SetMachineType(m, word);
       }},
      {"_GetInternalFwVer", 0, [](int32_t m) { return _GetInternalFwVer(m); }},
      {"_GetGeneralLogData", 0,
       [](int32_t m) {
         int32_t v[10] = {};
         return _GetGeneralLogData(m, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8],
                                   &v[9]);
       }},
      {"_GetSuperLogData", 0,
       [](int32_t m) {
         int32_t v[13] = {};
         return _GetSuperLogData(m, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8],
                                 &v[9], &v[10], &v[11], &v[12]);
       }},
      {"_GetAllUserID", 0,
       [](int32_t m) {
         int32_t v[5] = {};
         return _GetAllUserID(m, &v[0], &v[1], &v[2], &v[3], &v[4]);
       }},
      {"TolvaGetMachineIdentity", 0,
       [](int32_t m) {
         int32_t family = 0, version = 0;
         return TolvaGetMachineIdentity(m, &family, &version);
       }},
      {"TolvaGetLogAnnouncement", 0,
       [](int32_t m) {
         uint32_t records = 0, size = 0;
         return TolvaGetLogAnnouncement(m, &records, &size);
       }},
  };
}

}  // namespace

// Built on the first call and kept until the program ends, so references to its entries stay
// valid. The language makes this first construction safe even when several threads arrive
// together.
const std::vector<ExportCall>& ExchangeCalls() {
  static const std::vector<ExportCall> calls = MakeExchangeCalls();
  return calls;
}

// Built separately from the other table, on its own first use.
const std::vector<ExportCall>& LocalCalls() {
  static const std::vector<ExportCall> calls = MakeLocalCalls();
  return calls;
}

}  // namespace robustness
