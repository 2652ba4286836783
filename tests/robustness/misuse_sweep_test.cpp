// A careless host: every export called with what it must refuse (null for
// each pointer it needs, integers out of range at both ends and at the
// extremes, VARIANTs of the wrong type, odd BSTRs, unknown and disconnected
// machines). Each case checks the documented result and last-error code and
// that nothing reached the terminal. The same cases run in a second program
// after _DotNET (which is never switched off), where raw-memory arguments are
// the address of a pointer to the memory.
#include <gtest/gtest.h>
#include <tvlink.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "fake_transport/fake_fixture.h"
#include "frame/machine_registry.h"
#include "robustness/export_calls.h"
#include "support/bstr.h"

#ifndef TOLVA_SWEEP_DOT_NET
// The mode is fixed when the program is built. A build that defines it nonzero runs the same cases
// after _DotNET.
#define TOLVA_SWEEP_DOT_NET 0
#endif

namespace {

// The XML request in NameCases with the lower-case tag also names machine 3, so it is refused
// although the machine it mentions is connected.
constexpr int32_t kMachine = 3;
constexpr uint32_t kFamily8 = 0x00083600;  // enroll numbers up to 99999999, 24 bells
constexpr int32_t kInvalid = TOLVA_INVALID_REQUEST;
// Set before each case: no refusal writes it, so finding it after the call
// means the call left the last error alone.
constexpr int32_t kUntouched = TOLVA_TEMPLATE_REFUSED;
// A constant, so Raw and SetUp agree on the mode for the whole program.
constexpr bool kDotNet = TOLVA_SWEEP_DOT_NET != 0;

// A raw-memory argument as the host passes it: the memory itself, or after
// _DotNET the address of a pointer to it.
class Raw {
 public:
  explicit Raw(void* memory) : memory_(memory) {}
  // In the _DotNET mode this is the address of a member, so the Raw must be a named local that
  // outlives the call. Raw(nullptr) would then give a non-null address, which is why the null
  // cases pass nullptr directly.
  void* get() { return kDotNet ? static_cast<void*>(&memory_) : memory_; }

 private:
  void* memory_;
};

// One call that must be refused, with its expected outcome. The machine is a parameter because the
// same cases run against a connected machine and again after it was disconnected.
struct Misuse {
  std::string name;
  std::function<int32_t(int32_t machine)> run;
  int32_t result = 0;
  int32_t last_error = kInvalid;
};

// Integers each range check must refuse: just outside the range, and the
// extremes a host may pass by mistake.
std::vector<int32_t> Outside(int32_t low, int32_t high) {
  // Outside(1, 13) gives INT32_MIN, -1, INT32_MAX, 0 and 14. The range must not contain -1 or
  // either extreme, since those are always added. With low = 0 the -1 appears twice, which only
  // repeats a case.
  std::vector<int32_t> values{INT32_MIN, -1, INT32_MAX};
  // The two guards avoid signed overflow when a range reaches the end of int32_t.
  if (low > INT32_MIN) values.push_back(low - 1);
  if (high < INT32_MAX) values.push_back(high + 1);
  return values;
}

void Add(std::vector<Misuse>& cases, const std::string& name, std::function<int32_t(int32_t)> run,
         int32_t result = 0, int32_t last_error = kInvalid) {
  cases.push_back({name, std::move(run), result, last_error});
}

// Expects result 0 and kInvalid for all the values; a case with another outcome has to go through
// Add.
void AddEach(std::vector<Misuse>& cases, const std::string& name, const std::vector<int32_t>& bad,
             const std::function<int32_t(int32_t machine, int32_t value)>& run) {
  for (const int32_t value : bad) {
    cases.push_back({name + " " + std::to_string(value),
                     [run, value](int32_t m) { return run(m, value); }, 0, kInvalid});
  }
}

// Calls fn once for each way of passing n out pointers with one of them null.
template <size_t N, typename Fn>
void AddEachNull(std::vector<Misuse>& cases, const std::string& name, Fn fn) {
  // N must equal the number of out pointers of the export. For N = 7 this makes seven cases, each
  // with a single null, so a missing check on one pointer shows up under its index.
  for (size_t k = 0; k < N; ++k) {
    Add(cases, name + " null out " + std::to_string(k), [fn, k](int32_t m) {
      // The variables live inside the lambda, so the valid pointers point to memory that exists
      // for the duration of the call.
      int32_t values[N] = {};
      int32_t* outs[N];
      for (size_t i = 0; i < N; ++i) outs[i] = i == k ? nullptr : &values[i];
      return fn(m, outs);
    });
  }
}

// A VARIANT for one call, released at the end of its case if it owns a string or an array.
struct Variant {
  VARIANT value;
  Variant() { VariantInit(&value); }
  // Delegates to the default constructor so that VariantInit runs before the type is set. Whoever
  // passes an array type must set parray before the destructor runs, because it will release that
  // pointer.
  explicit Variant(VARTYPE type, int32_t number = 0) : Variant() {
    value.vt = type;
    value.lVal = number;
  }
  ~Variant() {
    // Only strings and arrays own memory here. The other types, by-reference ones included, are
    // left alone, as there is nothing to free.
    if (value.vt == VT_BSTR || (value.vt & VT_ARRAY) != 0) VariantClear(&value);
  }
};

std::vector<Misuse> AdministrationCases() {
  std::vector<Misuse> c;
  Add(c, "_SetMachineType null word", [](int32_t m) { return _SetMachineType(m, nullptr); });
  Add(c, "_SetMachineType other word", [](int32_t m) {
    const TOLVA_WCHAR word[] = {'P', 'a', 'l', 'u', 'm', 'o', 's', 0};
    return _SetMachineType(m, word);
  });
  Add(
      c, "_GetLastError null", [](int32_t m) { return _GetLastError(m, nullptr); }, 0, kUntouched);
  Add(
      c, "TolvaGetMachineIdentity null",
      [](int32_t m) { return TolvaGetMachineIdentity(m, nullptr, nullptr); }, 0, kUntouched);
  Add(
      c, "TolvaGetLogAnnouncement null",
      [](int32_t m) { return TolvaGetLogAnnouncement(m, nullptr, nullptr); }, 0, kUntouched);
  Add(
      c, "TolvaCheckAddress null", [](int32_t) { return TolvaCheckAddress(nullptr, nullptr); }, 0,
      kUntouched);

  AddEach(c, "_GetDeviceStatus kind", Outside(1, 13), [](int32_t m, int32_t kind) {
    int32_t v = 0;
    return _GetDeviceStatus(m, kind, &v);
  });
  Add(c, "_GetDeviceStatus null", [](int32_t m) { return _GetDeviceStatus(m, 1, nullptr); });
  AddEach(c, "_GetDeviceInfo kind", Outside(1, 24), [](int32_t m, int32_t kind) {
    int32_t v = 0;
    return _GetDeviceInfo(m, kind, &v);
  });
  Add(c, "_GetDeviceInfo null", [](int32_t m) { return _GetDeviceInfo(m, 1, nullptr); });
  AddEach(c, "_SetDeviceInfo kind", Outside(1, 24),
          [](int32_t m, int32_t kind) { return _SetDeviceInfo(m, kind, 0); });
  AddEach(c, "_SetDeviceInfo kind 1 value", Outside(1, 10),
          [](int32_t m, int32_t value) { return _SetDeviceInfo(m, 1, value); });
  AddEach(c, "_SetDeviceInfo kind 9 value", Outside(3, 7),
          [](int32_t m, int32_t value) { return _SetDeviceInfo(m, 9, value); });

  AddEach(c, "_EnableUser enroll", Outside(1, 99999999),
          [](int32_t m, int32_t enroll) { return _EnableUser(m, enroll, 0, 0, 1); });
  AddEach(c, "_EnableUser backup", Outside(0, 17),
          [](int32_t m, int32_t backup) { return _EnableUser(m, 1, 0, backup, 1); });
  AddEach(c, "_ModifyPrivilege privilege", Outside(0, 4),
          [](int32_t m, int32_t privilege) { return _ModifyPrivilege(m, 1, 0, 0, privilege); });
  AddEach(c, "_ModifyPrivilege enroll", Outside(1, 99999999),
          [](int32_t m, int32_t enroll) { return _ModifyPrivilege(m, enroll, 0, 0, 0); });
  Add(c, "_GetSerialNumber null", [](int32_t m) { return _GetSerialNumber(m, nullptr); });
  Add(c, "_GetProductCode null", [](int32_t m) { return _GetProductCode(m, nullptr); });

  AddEachNull<7>(c, "_GetDeviceTime", [](int32_t m, int32_t* const* o) {
    return _GetDeviceTime(m, o[0], o[1], o[2], o[3], o[4], o[5], o[6]);
  });
  AddEach(c, "_SetDeviceTime1 month", Outside(1, 12),
          [](int32_t m, int32_t v) { return _SetDeviceTime1(m, 2024, v, 1, 0, 0, 0); });
  AddEach(c, "_SetDeviceTime1 day", Outside(1, 31),
          [](int32_t m, int32_t v) { return _SetDeviceTime1(m, 2024, 1, v, 0, 0, 0); });
  AddEach(c, "_SetDeviceTime1 hour", Outside(0, 23),
          [](int32_t m, int32_t v) { return _SetDeviceTime1(m, 2024, 1, 1, v, 0, 0); });
  AddEach(c, "_SetDeviceTime1 minute", Outside(0, 59),
          [](int32_t m, int32_t v) { return _SetDeviceTime1(m, 2024, 1, 1, 0, v, 0); });
  AddEach(c, "_SetDeviceTime1 second", Outside(0, 59),
          [](int32_t m, int32_t v) { return _SetDeviceTime1(m, 2024, 1, 1, 0, 0, v); });
  AddEach(c, "_SetDeviceTime1 year", {INT32_MIN + 1, -1, -2099},
          [](int32_t m, int32_t v) { return _SetDeviceTime1(m, v, 1, 1, 0, 0, 0); });
  Add(c, "_SetDeviceTime1 February 30",
      [](int32_t m) { return _SetDeviceTime1(m, 2024, 2, 30, 0, 0, 0); });
  Add(c, "_SetDeviceTime1 February 29 of 2023",
      [](int32_t m) { return _SetDeviceTime1(m, 2023, 2, 29, 0, 0, 0); });

  Add(c, "_GetDoorStatus null", [](int32_t m) { return _GetDoorStatus(m, nullptr); });
  return c;
}

// Bell tables, long settings and the duress flag. Apart from the null cases, tables are passed
// through Raw, so the same code serves both ways of passing memory.
std::vector<Misuse> TableCases() {
  std::vector<Misuse> c;
  // Family 8 keeps 24 bells: flags, hours, minutes, 24 bytes each.
  Add(c, "_GetBellTime null parameter", [](int32_t m) {
    uint8_t table[72] = {};
    Raw raw(table);
    return _GetBellTime(m, nullptr, raw.get());
  });
  Add(c, "_GetBellTime null table", [](int32_t m) {
    int32_t parameter = 0;
    return _GetBellTime(m, &parameter, nullptr);
  });
  Add(c, "_SetBellTime null table", [](int32_t m) { return _SetBellTime(m, 0, nullptr); });
  // The parameter must fit in one byte: -1 and 256 are the nearest values outside 0 to 255.
  AddEach(c, "_SetBellTime parameter", {-1, 256, INT32_MIN, INT32_MAX}, [](int32_t m, int32_t p) {
    uint8_t table[72] = {};
    Raw raw(table);
    return _SetBellTime(m, p, raw.get());
  });
  Add(c, "_SetBellTime hour 24", [](int32_t m) {
    uint8_t table[72] = {};
    // Hours start at byte 24, so this is the hour of the bell with index 5, one past the last
    // valid hour 23. Its flag in byte 5 stays 0, so the hour is checked even where the flag is
    // zero.
    table[24 + 5] = 24;
    Raw raw(table);
    return _SetBellTime(m, 0, raw.get());
  });
  Add(c, "_SetBellTime two bells in one minute", [](int32_t m) {
    uint8_t table[72] = {};
    // The bells with index 0 and 1 both get flag 1, hour 8 and minute 0, so they fall on 08:00
    // together. Each would be acceptable alone.
    table[0] = table[1] = 1;
    table[24] = table[25] = 8;
    Raw raw(table);
    return _SetBellTime(m, 0, raw.get());
  });

  AddEach(c, "_GetDeviceLongInfo kind", Outside(1, 7), [](int32_t m, int32_t kind) {
    // Room for 2000 integers, as many as the largest kind takes, so that the buffer is not too
    // small for whichever kind is tried.
    int32_t data[2000] = {};
    Raw raw(data);
    return _GetDeviceLongInfo(m, kind, raw.get());
  });
  AddEach(c, "_SetDeviceLongInfo kind", Outside(1, 7), [](int32_t m, int32_t kind) {
    int32_t data[2000] = {};
    Raw raw(data);
    return _SetDeviceLongInfo(m, kind, raw.get());
  });
  for (const int32_t kind : {1, 3, 6, 7}) {
    Add(c, "_GetDeviceLongInfo null kind " + std::to_string(kind),
        [kind](int32_t m) { return _GetDeviceLongInfo(m, kind, nullptr); });
    Add(c, "_SetDeviceLongInfo null kind " + std::to_string(kind),
        [kind](int32_t m) { return _SetDeviceLongInfo(m, kind, nullptr); });
  }
  AddEach(c, "_SetDeviceLongInfo kind 1 month", Outside(1, 12), [](int32_t m, int32_t month) {
    // Only the month is bad; day 1 at zero time exists in all months.
    int32_t data[4] = {month, 1, 0, 0};
    Raw raw(data);
    return _SetDeviceLongInfo(m, 1, raw.get());
  });
  AddEach(c, "_SetDeviceLongInfo kind 3 hour", Outside(0, 23), [](int32_t m, int32_t hour) {
    int32_t data[2000] = {};
    data[0] = hour;
    Raw raw(data);
    return _SetDeviceLongInfo(m, 3, raw.get());
  });
  AddEach(c, "_SetDeviceLongInfo kind 6 value", Outside(0, 7), [](int32_t m, int32_t value) {
    // The third integer carries the bad value and the two before it are 1. The remaining 765 are
    // zero.
    int32_t data[768] = {1, 1, value};
    Raw raw(data);
    return _SetDeviceLongInfo(m, 6, raw.get());
  });

  AddEach(c, "_ModifyDuressFP backup", Outside(0, 9),
          [](int32_t m, int32_t backup) { return _ModifyDuressFP(m, 1, backup, 1); });
  AddEach(c, "_ModifyDuressFP flag", Outside(0, 1),
          [](int32_t m, int32_t flag) { return _ModifyDuressFP(m, 1, 0, flag); });
  // The bounds differ from the other enroll cases: the value tried above the range is 0x10000000
  // (268435456), not 100000000, and 0 is left out because no refusal is claimed for it.
  AddEach(c, "_ModifyDuressFP enroll", {-1, 0x10000000, INT32_MAX, INT32_MIN},
          [](int32_t m, int32_t enroll) { return _ModifyDuressFP(m, enroll, 0, 1); });
  return c;
}

// The gets of the log and user lists. The cases share one connection and none may start a read,
// otherwise the ones at the end would no longer find the list unread.
std::vector<Misuse> ListCases() {
  std::vector<Misuse> c;
  AddEachNull<10>(c, "_GetGeneralLogData", [](int32_t m, int32_t* const* o) {
    return _GetGeneralLogData(m, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9]);
  });
  AddEachNull<13>(c, "_GetSuperLogData", [](int32_t m, int32_t* const* o) {
    return _GetSuperLogData(m, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9], o[10],
                            o[11], o[12]);
  });
  AddEachNull<5>(c, "_GetAllUserID", [](int32_t m, int32_t* const* o) {
    return _GetAllUserID(m, o[0], o[1], o[2], o[3], o[4]);
  });
  // Nothing was read on this machine: the list held is nobody's.
  for (const robustness::ExportCall& get : robustness::LocalCalls()) {
    const std::string name = get.name;
    // Selects the list gets from LocalCalls by name, so a log get added there joins these cases if
    // its name contains LogData.
    if (name.find("LogData") != std::string::npos || name == "_GetAllUserID") {
      // Uses the default outcome of Add, 0 with kInvalid; the failure value stored in the
      // ExportCall is not consulted.
      Add(c, name + " before any read", get.run);
    }
  }
  return c;
}

std::vector<Misuse> EnrollCases() {
  std::vector<Misuse> c;
  AddEach(c, "_GetEnrollData1 enroll", Outside(1, 99999999), [](int32_t m, int32_t enroll) {
    int32_t privilege = 0, value = 0;
    uint8_t data[1416];
    Raw raw(data);
    return _GetEnrollData1(m, enroll, 0, &privilege, raw.get(), &value);
  });
  AddEach(c, "_GetEnrollData1 backup", Outside(0, 17), [](int32_t m, int32_t backup) {
    int32_t privilege = 0, value = 0;
    uint8_t data[29084];
    Raw raw(data);
    return _GetEnrollData1(m, 1, backup, &privilege, raw.get(), &value);
  });
  for (const int32_t backup : {0, 17}) {
    Add(c, "_GetEnrollData1 null data backup " + std::to_string(backup), [backup](int32_t m) {
      int32_t privilege = 0, value = 0;
      return _GetEnrollData1(m, 1, backup, &privilege, nullptr, &value);
    });
    Add(c, "_SetEnrollData1 null data backup " + std::to_string(backup),
        [backup](int32_t m) { return _SetEnrollData1(m, 1, backup, 0, nullptr, 0); });
    Add(c, "_GetEnrollData null VARIANT backup " + std::to_string(backup), [backup](int32_t m) {
      int32_t privilege = 0, value = 0;
      return _GetEnrollData(m, 1, 0, backup, &privilege, nullptr, &value);
    });
    Add(c, "_SetEnrollData null VARIANT backup " + std::to_string(backup),
        [backup](int32_t m) { return _SetEnrollData(m, 1, 0, backup, 0, nullptr, 0); });
  }
  Add(c, "_GetEnrollData1 null value backup 10", [](int32_t m) {
    int32_t privilege = 0;
    return _GetEnrollData1(m, 1, 10, &privilege, nullptr, nullptr);
  });
  Add(c, "_GetEnrollData1 null privilege", [](int32_t m) {
    int32_t value = 0;
    return _GetEnrollData1(m, 1, 10, nullptr, nullptr, &value);
  });
  AddEach(c, "_SetEnrollData1 privilege", Outside(0, 4), [](int32_t m, int32_t privilege) {
    int32_t value = 1234;
    return _SetEnrollData1(m, 1, 10, privilege, nullptr, value);
  });
  AddEach(c, "_SetEnrollData1 backup", {-1, 18, 19, 38, INT32_MIN, INT32_MAX},
          [](int32_t m, int32_t backup) { return _SetEnrollData1(m, 1, backup, 0, nullptr, 1); });
  // A template write takes only a one-dimensional VT_ARRAY | VT_I4 or
  // VT_ARRAY | VT_UI1 array of at least the slot's size.
  for (const VARTYPE type : {VARTYPE(VT_EMPTY), VARTYPE(VT_NULL), VARTYPE(VT_I4), VARTYPE(VT_BSTR),
                             VARTYPE(VT_ARRAY | VT_UI1), VARTYPE(VT_BYREF | VT_I4)}) {
    Add(c, "_SetEnrollData VARIANT type " + std::to_string(type), [type](int32_t m) {
      Variant data(type == VT_BSTR ? VARTYPE(VT_EMPTY) : type);
      if (type == VT_BSTR) {
        data.value.vt = VT_BSTR;
        data.value.bstrVal = SysAllocString(reinterpret_cast<const OLECHAR*>(u"not an array"));
      } else if (type == (VT_ARRAY | VT_UI1)) {
        // Bytes are taken from 1416 on: one short of a template is refused.
        data.value.parray = SafeArrayCreateVector(VT_UI1, 0, 1415);
      }
      return _SetEnrollData(m, 1, 0, 0, 0, &data.value, 0);
    });
  }
  Add(c, "_SetEnrollData array one element short", [](int32_t m) {
    Variant data(VT_ARRAY | VT_I4);
    data.value.parray = SafeArrayCreateVector(VT_I4, 0, 1416 / 4 - 1);
    return _SetEnrollData(m, 1, 0, 0, 0, &data.value, 0);
  });
  AddEach(c, "_DeleteEnrollData backup", Outside(0, 17),
          [](int32_t m, int32_t backup) { return _DeleteEnrollData(m, 1, 0, backup); });
  AddEach(c, "_DeleteEnrollData enroll", Outside(1, 99999999),
          [](int32_t m, int32_t enroll) { return _DeleteEnrollData(m, enroll, 0, 0); });
  return c;
}

// User, company and department names, and the XML request. Cases that are not about the text pass
// a short valid one.
std::vector<Misuse> NameCases() {
  std::vector<Misuse> c;
  AddEach(c, "_GetUserName1 enroll", Outside(1, 99999999), [](int32_t m, int32_t enroll) {
    BSTR name = nullptr;
    return _GetUserName1(m, enroll, &name);
  });
  AddEach(c, "_SetUserName1 enroll", Outside(1, 99999999), [](int32_t m, int32_t enroll) {
    testing_support::Bstr name(u"Ann");
    return _SetUserName1(m, enroll, name.get());
  });
  Add(c, "_GetUserName1 null", [](int32_t m) { return _GetUserName1(m, 1, nullptr); });
  Add(c, "_SetUserName1 null", [](int32_t m) { return _SetUserName1(m, 1, nullptr); });
  // This pair takes the machine as its second argument, after a leading 0, unlike the neighbouring
  // name exports.
  Add(c, "_GetUserName null", [](int32_t m) { return _GetUserName(0, m, 1, 0, nullptr); });
  Add(c, "_SetUserName null", [](int32_t m) { return _SetUserName(0, m, 1, 0, nullptr); });
  Add(c, "_GetCompanyName null", [](int32_t m) { return _GetCompanyName(m, nullptr); });
  Add(c, "_GetCompanyName1 null", [](int32_t m) { return _GetCompanyName1(m, nullptr); });
  Add(c, "_SetCompanyName1 null", [](int32_t m) { return _SetCompanyName1(m, 1, nullptr); });
  Add(c, "_SetCompanyName null", [](int32_t m) { return _SetCompanyName(m, 1, nullptr); });
  AddEach(c, "_SetCompanyName1 mode", Outside(0, 1), [](int32_t m, int32_t mode) {
    testing_support::Bstr name(u"Tolva");
    return _SetCompanyName1(m, mode, name.get());
  });
  // A name VARIANT of another type than VT_BSTR is no name: refused before
  // anything, the last error left alone.
  for (const VARTYPE type :
       {VARTYPE(VT_EMPTY), VARTYPE(VT_NULL), VARTYPE(VT_I4), VARTYPE(VT_I2), VARTYPE(VT_BOOL),
        VARTYPE(VT_UI1), VARTYPE(VT_BYREF | VT_BSTR), VARTYPE(VT_ARRAY | VT_I4)}) {
    Add(
        c, "_SetUserName VARIANT type " + std::to_string(type),
        [type](int32_t m) {
          Variant name(type & VT_ARRAY ? VARTYPE(VT_EMPTY) : type);
          return _SetUserName(0, m, 1, 0, &name.value);
        },
        0, kUntouched);
    Add(
        c, "_SetCompanyName VARIANT type " + std::to_string(type),
        [type](int32_t m) {
          Variant name(type & VT_ARRAY ? VARTYPE(VT_EMPTY) : type);
          return _SetCompanyName(m, 1, &name.value);
        },
        0, kUntouched);
  }
  // Family 8 takes kind 0 indexes 0-20 and kind 1 indexes 1-20.
  AddEach(c, "_GetDepartName kind 0 index", Outside(0, 20), [](int32_t m, int32_t index) {
    BSTR name = nullptr;
    return _GetDepartName(m, index, 0, &name);
  });
  // Index 0 is refused for kind 1 though kind 0 accepts it, so the lower end has to be checked per
  // kind.
  AddEach(c, "_SetDepartName kind 1 index", Outside(1, 20), [](int32_t m, int32_t index) {
    testing_support::Bstr name(u"Shop");
    return _SetDepartName(m, index, 1, name.get());
  });
  AddEach(c, "_GetDepartName kind", Outside(0, 1), [](int32_t m, int32_t kind) {
    BSTR name = nullptr;
    return _GetDepartName(m, 1, kind, &name);
  });
  Add(c, "_GetDepartName null", [](int32_t m) { return _GetDepartName(m, 1, 0, nullptr); });
  Add(c, "_SetDepartName null", [](int32_t m) { return _SetDepartName(m, 1, 0, nullptr); });

  Add(c, "_GeneralOperationXML null", [](int32_t m) { return _GeneralOperationXML(m, nullptr); });
  // No tag at all, a request without the tag, an opening tag with nothing after it, and a
  // lower-case tag. The last one shows that tag names are matched by case.
  for (const char16_t* request : {u"", u"<REQUEST>GetDeviceInfo</REQUEST>\r\n", u"<MachineID>",
                                  u"<machineid>3</machineid>"}) {
    Add(
        c, "_GeneralOperationXML without MachineID",
        [request](int32_t m) {
          // The request pointer refers to a string literal, so capturing it is enough. The BSTR is
          // made anew in each run, because the cases are run by two tests.
          testing_support::Bstr xml(request);
          return _GeneralOperationXML(m, xml.get());
        },
        0, TOLVA_NOT_DONE);
  }
  return c;
}

// A new group of cases must be listed here, or neither of the sweeps will run it.
std::vector<Misuse> AllCases() {
  std::vector<Misuse> all;
  for (auto part : {AdministrationCases, TableCases, ListCases, EnrollCases, NameCases}) {
    // The temporary vector from part() lives until the loop ends, so its elements can be moved
    // out.
    for (Misuse& m : part()) all.push_back(std::move(m));
  }
  return all;
}

// Runs the cases on the recording fake. Sent shows what a call tried to send, and the last error
// is read from the registry's machine.
class MisuseSweepTest : public FakeTransportTest {
 protected:
  void SetUp() override {
    FakeTransportTest::SetUp();
    // Done after the base setup and repeated for each test. As the mode cannot be switched off
    // again, both modes cannot share one program.
    if (kDotNet) _DotNET();
  }

  // What the terminal got: any call but selecting the machine.
  static std::vector<std::string> Sent() {
    std::vector<std::string> sent;
    for (const std::string& line : fake::Trace()) {
      // rfind with position 0 matches only at the start of the line. Selecting is left out because
      // an export may select the machine before it refuses an argument.
      if (line.rfind("select(", 0) != 0) sent.push_back(line);
    }
    return sent;
  }
};

// All cases share one connection, so a refusal that damaged or closed it would also show up in the
// cases after it.
TEST_F(MisuseSweepTest, RefusedArgumentsGiveTheDocumentedOutcomeAndSendNothing) {
  ConnectIdentified(kMachine, kFamily8);
  const std::vector<Misuse> cases = AllCases();
  for (const Misuse& c : cases) {
    // Clears the record so that Sent reports this case only.
    fake::Reset();
    // The marker differs from kInvalid, so a refusal that sets the error can be told from one that
    // leaves it alone.
    tolva::Registry().Lookup(kMachine)->LastError = kUntouched;
    EXPECT_EQ(c.run(kMachine), c.result) << c.name;
    EXPECT_EQ(LastError(kMachine), c.last_error) << c.name;
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << c.name;
  }
  // The machine still works afterwards.
  fake::Reset();
  EXPECT_EQ(robustness::ExchangeCalls().front().run(kMachine), 1);
}

TEST_F(MisuseSweepTest, UnknownAndDisconnectedMachinesAreRefusedWithoutATrace) {
  ConnectIdentified(kMachine, kFamily8);
  _Disconnect(kMachine);
  // A copy, because the local calls are appended and the shared table is const.
  std::vector<robustness::ExportCall> calls = robustness::ExchangeCalls();
  for (const robustness::ExportCall& local : robustness::LocalCalls()) calls.push_back(local);
  // kMachine was connected and closed again; the others were never connected. They include zero, a
  // negative number and both extremes.
  for (const int32_t machine : {kMachine, 0, 1, -1, INT32_MIN, INT32_MAX}) {
    for (const robustness::ExportCall& call : calls) {
      fake::Reset();
      // Failure values differ between exports, so each is compared with its own instead of with 0.
      EXPECT_EQ(call.run(machine), call.failure) << call.name << " on " << machine;
      EXPECT_TRUE(fake::Trace().empty()) << call.name << " on " << machine;
      EXPECT_EQ(LastError(machine), TOLVA_NOT_DONE) << call.name << " on " << machine;
    }
  }
  // A misuse case on an unknown machine: refused as unknown, not as invalid.
  fake::Reset();
  // Nothing is reset between these cases, so the single check of the trace after the loop covers
  // them all.
  for (const Misuse& c : AllCases()) {
    EXPECT_EQ(c.run(kMachine), c.name.rfind("_GetBackupNumber", 0) == 0 ? -1 : 0) << c.name;
  }
  EXPECT_TRUE(fake::Trace().empty());
}

// Address texts no host should pass reach the transport only as what they
// parse to, or not at all (a group above 255). The recording fake stands in
// for the transport, so nothing here can leave the machine.
TEST_F(MisuseSweepTest, OddAddressTextsOpenOnlyWhatTheyParseTo) {
  struct Case {
    // A string with its own length, because one of the texts contains a zero character that a
    // plain pointer would end at.
    std::u16string text;
    const char* opened;  // the open_tcp line, or null when refused
  };
  // Groups fill the address from the top byte. In the first text 127, 1, 2 and 3 make 0x7f010203
  // and the rest is ignored. In the last one the leading blank ends an empty group, so the groups
  // are 0, 127, 0, 0, giving 0x7f0000. The zero character ends its text early, so the final 1 is
  // not seen.
  const Case cases[] = {
      {u"127.1.2.3.4.5", "open_tcp(0x7f010203, 5005, 0, 1, 0)"},
      {u"127.0.0.999999999999", nullptr},
      {std::u16string(70000, u'7'), nullptr},
      {std::u16string(u"127.0\0.0.1", 10), "open_tcp(0x7f000000, 5005, 0, 1, 0)"},
      {u"\xD800\xDC00\xFFFF", "open_tcp(0, 5005, 0, 1, 0)"},
      {u"-127.-1.-1.-1", "open_tcp(0x7f0001, 5005, 0, 1, 0)"},  // a sign ends a group
      {u" 127 . 0 . 0 . 1 ", "open_tcp(0x7f0000, 5005, 0, 1, 0)"},
  };
  for (const Case& c : cases) {
    testing_support::Bstr address(c.text);
    const int32_t result = _ConnectTcpip(20, address.get(), 5005, 0);
    // Taken before the peer-to-peer call below, which would add its own lines.
    const std::vector<std::string> trace = fake::Trace();
    if (c.opened == nullptr) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(trace.empty()) << trace.size();
    } else {
      // An assertion that stops the test, since the next line reads the third entry.
      ASSERT_GE(trace.size(), 3u);
      EXPECT_EQ(trace[2], c.opened);
    }
    // Starts at -1 so that the expected code can only come from the call.
    int32_t info = -1;
    const int32_t relay = _ConnectP2p(address.get(), address.get(), 7000, 0, &info);
    if (c.opened == nullptr) {
      EXPECT_EQ(relay, 0);
      EXPECT_EQ(info, TVLINK_P2P_BAD_ARGUMENT);
    }
    // The connections that were opened are closed before the reset, so that the next text starts
    // with an empty trace.
    _DisconnectAll();
    fake::Reset();
  }
}

TEST_F(MisuseSweepTest, HelpersWithoutAMachineRefuseNullAndOddTexts) {
  const std::u16string long_text(70000, u'7');
  // Lookups and tagged-text helpers with null and odd texts.
  BSTR out = nullptr;
  EXPECT_EQ(_GetMachineIP(nullptr, 1, nullptr), 0);
  testing_support::Bstr long_prefix(long_text);
  // The prefix is taken as the string itself, while the other exports here take what get()
  // returns, hence the dereference.
  EXPECT_EQ(_GetMachineIP(*long_prefix.get(), 1, &out), 0);
  // The refused lookup must leave the out variable alone, so there is no string to free.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(_XML_ParseInt(nullptr, nullptr), 0);
  EXPECT_EQ(_XML_ParseString(nullptr, nullptr, &out), 0);
  testing_support::Bstr xml(u"<A>1</A>\r\n");
  EXPECT_EQ(_XML_ParseString(xml.get(), nullptr, nullptr), 0);
  EXPECT_EQ(_XML_ParseBinaryByte(xml.get(), nullptr, nullptr, 4), 0);
  EXPECT_EQ(_XML_ParseBinaryUnicode(xml.get(), nullptr, nullptr, 4), 0);
  EXPECT_EQ(_XML_ParseMultiUnicode(xml.get(), nullptr, nullptr, 4), 0);
  EXPECT_EQ(_XML_AddInt(nullptr, nullptr, 1), 0);
  EXPECT_EQ(_XML_AddBinaryByte(xml.get(), nullptr, nullptr, 1), 0);
  uint8_t byte = 0;
  Raw raw(&byte);
  // The memory is valid, so only the negative length can be the reason. Taken as unsigned, -1
  // would mean reading far beyond this single byte.
  EXPECT_EQ(_XML_AddBinaryByte(xml.get(), nullptr, raw.get(), -1), 0);
  EXPECT_EQ(_XML_AddBinaryByte(xml.get(), nullptr, raw.get(), INT32_MIN), 0);
  EXPECT_EQ(_StartEventCapture(2, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(_StartEventCapture(-1, 0, 0, nullptr, 0), 0);
  // These helpers work without a connected machine, so even the refused event captures must not
  // have touched the transport.
  EXPECT_TRUE(fake::Trace().empty());
}

}  // namespace
