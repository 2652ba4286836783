/* Tolva: the terminal library's exported interface.
 *
 * Every export is a plain function with the platform's standard 64-bit
 * calling convention. Unless said otherwise an export returns 1 (or a count
 * or value) on success and 0 on failure, and leaves the reason in the
 * machine's last-error code, read with _GetLastError. The codes, their
 * names (TOLVA_SEND_FAILED, ...) and their words (TolvaLastErrorWords) are in
 * tolva_errors.h, which this header includes.
 *
 * Ownership: "BSTR in" is the address of a BSTR variable the caller owns; the
 * library only reads it and never frees it. "BSTR out" is the address of a
 * BSTR variable that receives a new string the caller frees with
 * SysFreeString. A machine number names the connection the host chose when
 * it connected (for relay links, the number _ConnectP2p returned); numbers
 * compare as unsigned 32-bit values.
 *
 * The library never lets a C++ exception or a crash out of an export: an
 * internal failure returns the export's failure value.
 */
#ifndef TOLVA_H
#define TOLVA_H

#include <stdint.h>

#include "tolva_com.h"
#include "tolva_errors.h"

#ifdef _WIN32
#define TOLVA_API
#else
#define TOLVA_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Frame ---------------------------------------------------------------- */

/* Switches raw-memory array arguments to one more level of indirection: after
 * this call each such argument is the address of a pointer to the memory, as
 * .NET marshals it. Never switched off again. VARIANT arguments are not
 * affected. */
TOLVA_API void _DotNET(void);

/* Writes the machine's last-error code. Returns 1; 0 when the machine number
 * has no connection (code then 5) or code is null (nothing written). Never
 * changes the code it reports. */
TOLVA_API int32_t _GetLastError(int32_t machine, int32_t* code);

/* ---- Connections ---------------------------------------------------------- */

/* Installs the transport's packet trace hook (see docs/transport.md). While
 * no link hook is set (TolvaSetLinkHook) the four values are passed to the
 * transport unchanged and its result is returned. While one is, the library
 * holds the transport's hook: it keeps these values, refusing (0) the flags
 * and reserved values the transport refuses, calls the hook for the packets
 * its flags ask for as the transport would, and hands the values back to the
 * transport when the last link hook goes. */
TOLVA_API int32_t _SetTranseiveCallback(intptr_t value1, intptr_t value2, intptr_t value3,
                                        intptr_t value4);

/* Connects machine over serial port `port` (0: the transport's default link)
 * and identifies it. link_value is the terminal's communication key, 0 for
 * none. Returns 1 when connected and identified; 0 otherwise (no connection
 * is left). Refused for a machine number already connected, and for the port
 * that event capture holds. */
TOLVA_API int32_t _ConnectSerial(int32_t machine, int32_t port, int32_t link_value);

/* Connects machine over TCP to the dotted IPv4 address text (BSTR in) and
 * port, then identifies it. Returns the transport's non-zero open result, 0
 * when the link did not open, the address is malformed (a group above 255)
 * or the number is already connected. */
TOLVA_API int32_t _ConnectTcpip(int32_t machine, BSTR* address, int32_t port, int32_t link_value);

/* Connects a terminal through a relay: device_id is the terminal's identifier
 * as hexadecimal text (at most 32 bits; a longer value is refused),
 * relay_address the relay's dotted IPv4 address (both BSTR in). Returns the
 * new machine number (the transport's link number), 0 on failure. link_info,
 * when not null, receives the transport's report on the open, also on
 * failure (see docs/transport.md); an identifier or address refused before
 * the transport is called reports TVLINK_P2P_BAD_ARGUMENT. */
TOLVA_API int32_t _ConnectP2p(BSTR* device_id, BSTR* relay_address, int32_t port,
                              int32_t link_value, int32_t* link_info);

/* Prepares a relay link (see docs/transport.md for the values); returns the
 * transport's result, 0 for an identifier or address _ConnectP2p would
 * refuse, or 0 at once while another preparation or an event capture start
 * or stop runs. */
TOLVA_API int32_t _PrepareP2p(BSTR* device_id, BSTR* relay_address, int32_t port, int64_t value,
                              intptr_t arg1, intptr_t arg2, intptr_t arg3, intptr_t arg4,
                              intptr_t arg5, intptr_t arg6);

/* Closes the machine's link and forgets the machine. Unknown numbers: nothing. */
TOLVA_API void _Disconnect(int32_t machine);

/* Disconnects every machine, lowest number first. */
TOLVA_API void _DisconnectAll(void);

/* Broadcasts power-on through the transport. 1; 0 for an unknown machine. */
TOLVA_API int32_t _PowerOnAllDevice(int32_t machine);

/* Chooses the device line by its word, in any letter case: "Palumo" (line 0)
 * or "Quirten" (line 1; a terminal still unidentified becomes family 1).
 * Returns 1, or 0 with last error 4 for another word or a null pointer. */
TOLVA_API int32_t _SetMachineType(int32_t machine, const TOLVA_WCHAR* line_word);

/* ---- Device administration ---------------------------------------------- */

/* Status values and settings. _GetDeviceStatus reads status kind 1..13,
 * _GetDeviceInfo setting kind 1..24 into *value (written as soon as the
 * terminal's reply arrives, also when it refuses). _SetDeviceInfo writes a
 * setting; each kind takes only its range of values (docs/commands.md),
 * another value fails with last error 4 and nothing is sent. */
TOLVA_API int32_t _GetDeviceStatus(int32_t machine, int32_t kind, int32_t* value);
TOLVA_API int32_t _GetDeviceInfo(int32_t machine, int32_t kind, int32_t* value);
TOLVA_API int32_t _SetDeviceInfo(int32_t machine, int32_t kind, int32_t value);

/* Enables the terminal (enable not 0) or disables it for local use. Succeeds
 * whenever the terminal answers, whatever its answer. */
TOLVA_API int32_t _EnableDevice(int32_t machine, int32_t enable);

/* Enables or disables one credential (backup number 0..17) of one user, or
 * sets the user's privilege 0..4. The enroll number must be 1..99999999 on
 * families 2, 3, 4, 7, 8, 10 and 11, 1..65535 on the others. The ignored
 * argument is kept for hosts written against older terminals. */
TOLVA_API int32_t _EnableUser(int32_t machine, int32_t enroll_number, int32_t ignored,
                              int32_t backup_number, int32_t enable);
TOLVA_API int32_t _ModifyPrivilege(int32_t machine, int32_t enroll_number, int32_t ignored,
                                   int32_t backup_number, int32_t privilege);

/* Switches the terminal off; its link ends with it. */
TOLVA_API int32_t _PowerOffDevice(int32_t machine);

/* The terminal's serial number or product code as a new BSTR (BSTR out: the
 * caller frees it; the variable's earlier contents are overwritten, not
 * freed). */
TOLVA_API int32_t _GetSerialNumber(int32_t machine, BSTR* serial_number);
TOLVA_API int32_t _GetProductCode(int32_t machine, BSTR* product_code);

/* The terminal's backup number; -1 on any failure and for an unknown
 * machine. */
TOLVA_API int32_t _GetBackupNumber(int32_t machine);

/* Erase, in turn: all keeper data, all enrolled credentials, the general
 * (attendance) log, the super (management) log. The terminal may take up to
 * a minute. _EmptyGeneralLogData leaves last error -5 where the others leave
 * 5 (refused or interrupted). */
TOLVA_API int32_t _ClearKeeperData(int32_t machine);
TOLVA_API int32_t _EmptyEnrollData(int32_t machine);
TOLVA_API int32_t _EmptyGeneralLogData(int32_t machine);
TOLVA_API int32_t _EmptySuperLogData(int32_t machine);

/* The protocol version found when the terminal was identified; no exchange,
 * last error unchanged. 0 for an unknown machine. */
TOLVA_API int32_t _GetInternalFwVer(int32_t machine);

/* The terminal's clock, in the terminal's local time. Terminals keep the
 * year within its century (2000-2099 as they show it) and take every year
 * divisible by 4 as a leap year. _GetDeviceTime writes the full year, month,
 * day, hour, minute, second and day of week (1 = Sunday .. 7 = Saturday);
 * nothing is written unless it returns 1. _SetDeviceTime copies the host's
 * local time; _SetDeviceTime1 the given fields (year taken modulo 100; a
 * field out of range fails with last error 4 and nothing is sent). */
TOLVA_API int32_t _GetDeviceTime(int32_t machine, int32_t* year, int32_t* month, int32_t* day,
                                 int32_t* hour, int32_t* minute, int32_t* second,
                                 int32_t* day_of_week);
TOLVA_API int32_t _SetDeviceTime(int32_t machine);
TOLVA_API int32_t _SetDeviceTime1(int32_t machine, int32_t year, int32_t month, int32_t day,
                                  int32_t hour, int32_t minute, int32_t second);

/* The door the terminal controls. _GetDoorStatus writes the state the
 * terminal reports; a reported state of 0 fails with last error 5.
 * _SetDoorStatus sends the state's low 16 bits; the terminals define what the
 * states mean. */
TOLVA_API int32_t _GetDoorStatus(int32_t machine, int32_t* state);
TOLVA_API int32_t _SetDoorStatus(int32_t machine, int32_t state);

/* The bell schedule. bell_table is raw memory (under _DotNET the address of a
 * pointer to it) holding one byte array per record field, one after the
 * other: N active flags, N hours, N minutes, where N is 12 on most families,
 * 8 on family 1 (which adds a fourth array of 8), 12 on families 4, 5 and 6
 * of line 0 (the last two are not sent and read back as 0), 8 on those of
 * line 1, and 24 on families 8, 10, 11 and family 3 above version 0x105
 * (12 below). _GetBellTime writes the table only when it returns 1; the bell
 * parameter is written when the reply arrives. _SetBellTime checks the
 * parameter's range, every hour (0..23) and minute (0..59) and, on families
 * 3, 8, 10 and 11 (with 12 records or 24 alike), that active bells (flag not
 * 0) lie at least parameter * 800 / 1000 + 1 seconds apart (integer
 * division, times to the minute); a failed check gives last error 4 and
 * nothing is sent. See docs/commands.md. */
TOLVA_API int32_t _GetBellTime(int32_t machine, int32_t* bell_parameter, void* bell_table);
TOLVA_API int32_t _SetBellTime(int32_t machine, int32_t bell_parameter, void* bell_table);

/* The long settings: kind 1..7, data raw memory (under _DotNET the address
 * of a pointer to it) holding 32-bit integers:
 *   1, 2  month, day, hour, minute (4 integers)
 *   3     400 periods of start hour, start minute, end hour, end minute
 *         (1600 integers), plus an extra value 0..15 for each on family 8 and
 *         on families 3 and 4 above version 0x104 (2000 integers; only the
 *         first 80 periods carry it)
 *   4, 5  10 periods of extra value, start hour, start minute, end hour, end
 *         minute (50 integers); extra value 0..4 (kind 4) or 0..5 (kind 5)
 *   6     256 days of month, day, value 0..7 (768 integers); month or day 0
 *         marks an unused entry
 *   7     10 sets of 5 flags (50 integers): any value but 0 sets the flag;
 *         _GetDeviceLongInfo writes 0 or 1
 * _GetDeviceLongInfo writes the array; _SetDeviceLongInfo checks every entry
 * first (docs/commands.md) and sends nothing, with last error 4, when one is
 * out of range. */
TOLVA_API int32_t _GetDeviceLongInfo(int32_t machine, int32_t kind, void* data);
TOLVA_API int32_t _SetDeviceLongInfo(int32_t machine, int32_t kind, void* data);

/* Marks (duress 1) or unmarks (0) fingerprint backup_number 0..9 of the user
 * as the one given under duress. */
TOLVA_API int32_t _ModifyDuressFP(int32_t machine, int32_t enroll_number, int32_t backup_number,
                                  int32_t duress);

/* ---- Logs ------------------------------------------------------------------ */

/* A read transfers a log from the terminal into the machine's record area in
 * one exchange; the matching get then hands out one decoded record per call
 * without talking to the terminal, until it returns 0 with last error 6.
 * The general log, the super log and the user-id list share the record
 * area: a read that brings records empties the other two lists.
 *
 * Reads return 1 with last error 0 when records arrived, 1 with last error 6
 * when the terminal holds none (or none new), and 0 on failure: 2 or 3 for a
 * send or receive failure, 3 also when the terminal announces more records
 * than the area holds (8,000,000 bytes) or blocks that do not add up to the
 * records announced (nothing is then stored), 5 when the terminal refuses. A read that fails after
 * records began to arrive leaves its list empty. */

/* Reads the general log: only the records the terminal has not delivered yet
 * when read_new_only is not 0 (the whole log when the terminal's read
 * position is beyond its total), else every record. */
TOLVA_API int32_t _ReadGeneralLogData(int32_t machine, int32_t read_new_only);

/* Reads every general-log record. */
TOLVA_API int32_t _ReadAllGLogData(int32_t machine);

/* Reads the general-log records that the two position values select; the
 * values go to the terminal unchanged. 1 with last error 0 also when no
 * record is selected; 0 with last error 4 when the terminal refuses the
 * positions. */
TOLVA_API int32_t _ReadGLogWithPos(int32_t machine, int32_t first_position,
                                   int32_t second_position);

/* Hands out the next general-log record: terminal number, enroll number,
 * enroll terminal number, verify mode, then year, month, day, hour, minute
 * and second. Returns 1; 0 with last error 6 past the last record (or when
 * the read found none), 4 for a null pointer or a list read for another
 * machine (so also before this machine's first read). On terminals whose verify mode
 * follows the device line, a line other than 0 or 1 leaves *verify_mode as
 * it was. _GetAllGLogData is the same function. */
TOLVA_API int32_t _GetGeneralLogData(int32_t machine, int32_t* terminal, int32_t* enroll_number,
                                     int32_t* enroll_terminal, int32_t* verify_mode, int32_t* year,
                                     int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                                     int32_t* second);
TOLVA_API int32_t _GetAllGLogData(int32_t machine, int32_t* terminal, int32_t* enroll_number,
                                  int32_t* enroll_terminal, int32_t* verify_mode, int32_t* year,
                                  int32_t* month, int32_t* day, int32_t* hour, int32_t* minute,
                                  int32_t* second);

/* Reads the super log, new records only when read_new_only is not 0. */
TOLVA_API int32_t _ReadSuperLogData(int32_t machine, int32_t read_new_only);

/* Reads every super-log record. */
TOLVA_API int32_t _ReadAllSLogData(int32_t machine);

/* Reads the super-log records that the two position values select, as
 * _ReadGLogWithPos. */
TOLVA_API int32_t _ReadSLogWithPos(int32_t machine, int32_t first_position,
                                   int32_t second_position);

/* Hands out the next super-log record: terminal number, manager enroll
 * number, manager terminal number, target enroll number, target terminal
 * number, manipulation code (255: no meaning), backup number, then year,
 * month, day, hour, minute and second. Results as _GetGeneralLogData.
 * _GetAllSLogData is the same function. */
TOLVA_API int32_t _GetSuperLogData(int32_t machine, int32_t* terminal, int32_t* manager,
                                   int32_t* manager_terminal, int32_t* target,
                                   int32_t* target_terminal, int32_t* manipulation,
                                   int32_t* backup_number, int32_t* year, int32_t* month,
                                   int32_t* day, int32_t* hour, int32_t* minute, int32_t* second);
TOLVA_API int32_t _GetAllSLogData(int32_t machine, int32_t* terminal, int32_t* manager,
                                  int32_t* manager_terminal, int32_t* target,
                                  int32_t* target_terminal, int32_t* manipulation,
                                  int32_t* backup_number, int32_t* year, int32_t* month,
                                  int32_t* day, int32_t* hour, int32_t* minute, int32_t* second);

/* ---- Enrollment ----------------------------------------------------------- */

/* One credential of one user, named by the enroll number (1 up to 65535, or
 * 99999999 on families 2, 3, 4, 7, 8, 10 and 11) and the backup number:
 *
 *   0..9    fingerprint templates, 1416 bytes (354 32-bit elements)
 *   10, 11  password and card, one 32-bit value each
 *   12, 13  hold no data: only deleted
 *   14..16  one 32-bit value each
 *   17      the large record, 27668 bytes (6917 32-bit elements)
 *
 * Templates and the large record travel through `data`, the 32-bit slots
 * through `value`; an argument the slot does not use is not touched (and may
 * be null). The reads hand the terminal's answer for the user's privilege
 * back in *privilege.
 *
 * VARIANT forms: a read delivers into the VARIANT as follows. VT_BYREF |
 * VT_I4 (a reference to the caller's first array element): the bytes are
 * copied where it points, which must hold them. A VT_ARRAY | VT_I4 array of
 * one dimension: reused when it has the slot's element count, else
 * re-dimensioned to it keeping its lower bound. Anything else: cleared
 * (VariantClear) and replaced by a new VT_ARRAY | VT_I4 array with lower
 * bound 0, which the caller owns and frees with VariantClear. A write takes
 * the bytes from a one-dimensional VT_ARRAY | VT_I4 or VT_ARRAY | VT_UI1
 * array (what a .NET byte[] becomes) of at least the slot's size; anything
 * else is refused with last error 4 before anything is sent.
 *
 * Raw forms (ending in 1): data is the caller's memory of the slot's size
 * (after _DotNET, the address of a pointer to it).
 *
 * Last error: 4 for an argument out of range, a null pointer the slot needs,
 * or a VARIANT a write cannot take; 2 and 3 for send and receive failures; 5
 * when the terminal refuses, or when a safe-array service fails; 8 when the
 * terminal has no room for a template; 0 on success. */

/* Reads one credential. `ignored` is not used. */
TOLVA_API int32_t _GetEnrollData(int32_t machine, int32_t enroll_number, int32_t ignored,
                                 int32_t backup_number, int32_t* privilege, VARIANT* data,
                                 int32_t* value);
TOLVA_API int32_t _GetEnrollData1(int32_t machine, int32_t enroll_number, int32_t backup_number,
                                  int32_t* privilege, void* data, int32_t* value);

/* Writes one credential with the user's privilege 0..4; a user the terminal
 * does not hold yet is enrolled. Backup numbers 20..37 name slots 0..17 (for
 * templates: a write with bit 0 of the slot's sub-code cleared). The first
 * block of a slot-17 write begins with the 1416 bytes the machine's template
 * buffer last held: zeros on a machine no template has passed through yet. */
TOLVA_API int32_t _SetEnrollData(int32_t machine, int32_t enroll_number, int32_t ignored,
                                 int32_t backup_number, int32_t privilege, VARIANT* data,
                                 int32_t value);
TOLVA_API int32_t _SetEnrollData1(int32_t machine, int32_t enroll_number, int32_t backup_number,
                                  int32_t privilege, void* data, int32_t value);

/* Deletes one credential, backup number 0..17. Slots 14 and 16 are not
 * deleted on the terminal: the call succeeds without an exchange. Slot 15 is
 * deleted with its own sub-code, 7, as it is read and written. */
TOLVA_API int32_t _DeleteEnrollData(int32_t machine, int32_t enroll_number, int32_t ignored,
                                    int32_t backup_number);

/* Reads the list of enrolled credentials into the machine's bulk record
 * area (shared with the logs: reading one empties the others). 1 with last
 * error 0, or 6 when the terminal holds none; 0 on failure, with 3 also when
 * the terminal announces more than the area holds (1,000,000 narrow or
 * 666,666 wide records); a read that fails after records began to arrive
 * leaves the list empty. */
TOLVA_API int32_t _ReadAllUserID(int32_t machine);

/* Hands out the next entry: enroll number, a second number (on terminals
 * with 12-byte records the record's own, else the machine number), two
 * attribute bytes, and the status (status byte with bit 4 set: its low four
 * bits + 257, else the byte + 1). Returns 1; 0 with last error 6 past the
 * last entry, 4 for a null pointer or a list read for another machine. */
TOLVA_API int32_t _GetAllUserID(int32_t machine, int32_t* enroll_number, int32_t* number,
                                int32_t* first_attribute, int32_t* second_attribute,
                                int32_t* status);

/* ---- Names ---------------------------------------------------------------- */

/* User, company and department names. Terminal families keep them as text
 * (in the system ANSI code page or UTF-16) or as bitmaps the glyph library
 * GLYPHLIB64 renders; the library picks the form by family and version, and
 * a name written as a bitmap reads back as text. Names written as text are
 * cut to the field's size (12 to 32 units), never inside a surrogate pair,
 * and end at their first NUL; a null, empty or all-space name
 * is sent as an empty record. Without the glyph library, writing a name to a
 * family that takes bitmaps fails with last error 5 and sends nothing; every
 * other export works as before.
 *
 * "VARIANT out" receives type VT_BSTR and a new string the caller frees
 * (VariantClear); what it held before is cleared first (VariantClear), and
 * when that fails (a locked array) the call returns 0 with last error 5. A VARIANT
 * name argument must be of type VT_BSTR: any other type returns 0 with
 * nothing sent and the last error left as it was. A null BSTR or VARIANT
 * pointer fails with last error 4. */

/* The name of user enroll_number (1 up to 65535, or 99999999 on families 2,
 * 3, 4, 7, 8, 10 and 11). _GetUserName: VARIANT out; _GetUserName1: BSTR
 * out. The two ignored arguments are kept for existing callers. */
TOLVA_API int32_t _GetUserName(int32_t ignored, int32_t machine, int32_t enroll_number,
                               int32_t ignored2, VARIANT* name);
TOLVA_API int32_t _GetUserName1(int32_t machine, int32_t enroll_number, BSTR* name);

/* Writes the name of user enroll_number. _SetUserName: VARIANT of type
 * VT_BSTR; _SetUserName1: BSTR in. On the families whose form asks the glyph
 * library to prepare the name first (family 3 or 4 from version 0x112,
 * family 6, family 10 from version 0x800, family 11), fails with last error
 * 5 and nothing sent when it cannot prepare it (no installed face covers
 * some character); the other forms are rendered without that check. */
TOLVA_API int32_t _SetUserName(int32_t ignored, int32_t machine, int32_t enroll_number,
                               int32_t ignored2, VARIANT* name);
TOLVA_API int32_t _SetUserName1(int32_t machine, int32_t enroll_number, BSTR* name);

/* The company name the terminal shows. _GetCompanyName: VARIANT out;
 * _GetCompanyName1: BSTR out. */
TOLVA_API int32_t _GetCompanyName(int32_t machine, VARIANT* name);
TOLVA_API int32_t _GetCompanyName1(int32_t machine, BSTR* name);

/* Writes the company name. mode 1 sends the name; mode 0 clears it on the
 * families that take a bitmap (the name is not sent) and is the same as
 * mode 1 on the families that take text; any other mode fails with 4, and
 * so does mode 1 with an empty name on a bitmap family. */
TOLVA_API int32_t _SetCompanyName(int32_t machine, int32_t mode, VARIANT* name);
TOLVA_API int32_t _SetCompanyName1(int32_t machine, int32_t mode, BSTR* name);

/* The name of department index of kind 0 or 1 (BSTR out), and writing it
 * (BSTR in). Families 8 and 3 (version 0x221) take kind 0 indexes 0-20 and
 * kind 1 indexes 1-20; the others 0-29 and 1-7; any other fails with 4. A
 * department never named reads as an empty string, with success. */
TOLVA_API int32_t _GetDepartName(int32_t machine, int32_t index, int32_t kind, BSTR* name);
TOLVA_API int32_t _SetDepartName(int32_t machine, int32_t index, int32_t kind, BSTR* name);

/* ---- Tagged text ---------------------------------------------------------- */

/* A tagged text is a flat list of elements <Tag>value</Tag>, each followed by
 * CR LF, held in a BSTR variable; `xml` is the variable's address (BSTR
 * in/out), `tag` a BSTR by value. The helpers work on the text converted to
 * the calling thread's ANSI code page (to its first NUL) and take no machine
 * number. Reading finds the first element of that name anywhere in the text
 * (names are case-sensitive; "<Tag  >" with trailing blanks counts).
 *
 * A field that is missing, or binary that is not an even number of
 * hexadecimal digits, cannot be delivered; the reader then reports status
 * TOLVA_XML_FIELD_FAILURE:
 *   Windows: as a structured exception with that code, raised out of the
 *            export (catch it with __try/__except; .NET sees an
 *            SEHException, Python ctypes an OSError). Nothing else ever
 *            leaves an export.
 *   Linux:   the export returns 0 and TolvaXmlFieldStatus() (tolva_com.h)
 *            answers the status on the calling thread until its next
 *            reader or _GeneralOperationXML call; with
 *            TOLVA_XML_FIELD_FAILURE=throw in the environment a
 *            tolva::XmlFieldError is thrown instead.
 * docs/xml.md has the details. TOLVA_XML_FIELD_FAILURE is in tolva_errors.h. */

/* The integer value of the field ("%d" text; leading white space, a sign,
 * digits up to the first other byte; only the first 19 bytes count). 0 when
 * xml is null. _XML_ParseLong is the same function. */
TOLVA_API int32_t _XML_ParseInt(BSTR* xml, BSTR tag);
TOLVA_API int32_t _XML_ParseLong(BSTR* xml, BSTR tag);

/* 1 when the field's integer value is not 0, else 0 ("true" reads 0). */
TOLVA_API int32_t _XML_ParseBoolean(BSTR* xml, BSTR tag);

/* The field as text, "&lt;" and "&gt;" decoded, at most 16384 bytes of it,
 * into *value (BSTR out). 1 on success; 0 when xml or value is null. */
TOLVA_API int32_t _XML_ParseString(BSTR* xml, BSTR tag, BSTR* value);

/* Decodes the field's hexadecimal pairs into data, at most length bytes;
 * bytes of data beyond those decoded are left as they were. data is raw
 * memory (after _DotNET, the address of a pointer to it). 1 on success; 0
 * when xml or data is null. _XML_ParseBinaryWord and _XML_ParseBinaryLong
 * are the same function: length counts bytes for all three. */
TOLVA_API int32_t _XML_ParseBinaryByte(BSTR* xml, BSTR tag, void* data, int32_t length);
TOLVA_API int32_t _XML_ParseBinaryWord(BSTR* xml, BSTR tag, void* data, int32_t length);
TOLVA_API int32_t _XML_ParseBinaryLong(BSTR* xml, BSTR tag, void* data, int32_t length);

/* The UTF-16 text (low byte first) in the first length bytes of a binary
 * field, up to its first NUL, into *text (BSTR out). 1 on success; 0 when xml
 * or text is null. */
TOLVA_API int32_t _XML_ParseBinaryUnicode(BSTR* xml, BSTR tag, BSTR* text, int32_t length);

/* The byte string in the first length bytes of a binary field, up to its
 * first NUL, converted from the thread's ANSI code page into *text (BSTR
 * out). 1 on success; 0 when xml or text is null. */
TOLVA_API int32_t _XML_ParseMultiUnicode(BSTR* xml, BSTR tag, BSTR* text, int32_t length);

/* The Add helpers append <tag>value</tag> CR LF to the text and store the
 * result in *xml as a new BSTR; the string *xml held before is not freed
 * (it stays the caller's). The text never grows past 524288 bytes: an
 * element that does not fit is written as far as it fits, the text is
 * still stored, and the helper returns 0. 1 when the whole element was
 * written; 0 and nothing changed when xml is null. */

/* "%d" of value. _XML_AddLong is the same function. */
TOLVA_API int32_t _XML_AddInt(BSTR* xml, BSTR tag, int32_t value);
TOLVA_API int32_t _XML_AddLong(BSTR* xml, BSTR tag, int32_t value);

/* 1 for any non-zero value, else 0. */
TOLVA_API int32_t _XML_AddBoolean(BSTR* xml, BSTR tag, int32_t value);

/* value (BSTR in by value, null: empty) with '<' and '>' written as "&lt;"
 * and "&gt;". */
TOLVA_API int32_t _XML_AddString(BSTR* xml, BSTR tag, BSTR value);

/* length bytes of data as upper-case hexadecimal pairs. data is raw memory
 * (after _DotNET, the address of a pointer to it); a null data with a
 * non-zero length, or a negative length, returns 0 with nothing changed.
 * _XML_AddBinaryWord and _XML_AddBinaryLong are the same function. */
TOLVA_API int32_t _XML_AddBinaryByte(BSTR* xml, BSTR tag, void* data, int32_t length);
TOLVA_API int32_t _XML_AddBinaryWord(BSTR* xml, BSTR tag, void* data, int32_t length);
TOLVA_API int32_t _XML_AddBinaryLong(BSTR* xml, BSTR tag, void* data, int32_t length);

/* The UTF-16 units of *value (address of a BSTR; null or a null BSTR:
 * empty) up to its first NUL, low byte first, as hexadecimal: "AB" becomes
 * 41004200. */
TOLVA_API int32_t _XML_AddBinaryUnicode(BSTR* xml, BSTR tag, BSTR* value);

/* Sends the tagged-text request in *xml (BSTR in/out) to a terminal and
 * stores its tagged-text response in *xml as a new BSTR (the request string
 * stays the caller's). The request's "MachineID" field names the connection
 * the request travels on; `machine` names the context whose family and last
 * error are used. 1 when a response was received. 0 when machine has no
 * connection (nothing else happens), when xml is null (last error 4), when
 * the request has no "MachineID" (last error 5, nothing sent), or the
 * exchange failed (2, 3 or 5; *xml keeps the request). On the two
 * name-translating models (family 3 version 0x312, family 2 version 0x12) a
 * "SetUserName" request gains a "NameInfo" field rendered from its
 * "UserName", and a "GetUserName" response gains a "UserName" field decoded
 * from the terminal's "UserNameA"; there a request without "REQUEST", or a
 * SetUserName without "UserName", reports TOLVA_XML_FIELD_FAILURE as the
 * readers do. A NameInfo that would take the text past its 524,288-byte
 * capacity returns 0 with last error 5 and nothing sent. Once the NameInfo
 * is added, a failed exchange leaves in *xml a new BSTR, the request with
 * its NameInfo, which the caller owns and frees as well as its own request
 * string. */
TOLVA_API int32_t _GeneralOperationXML(int32_t machine, BSTR* xml);

/* Appends the user's name in *name (address of a BSTR; null or a null BSTR:
 * no name) to the text in *xml as the binary field "NameInfo": the 668-byte
 * record the family of machine takes (docs/xml.md), its name units or the
 * glyph library's rendering of it; an empty or all-space name is a record of
 * zeros. Nothing is sent: machine only names the family. *xml is replaced as
 * the Add helpers replace it. 1 when the field was added (last error 0); 0
 * for an unknown machine, a null xml (last error 4), a family that needs the
 * glyph library when it is missing, a form with the preparation check
 * (Metrics-24, and MetricsAlt-30 of family 6; docs/xml.md) when the glyph
 * library cannot prepare the name, or a full text (last error 5). */
TOLVA_API int32_t _XML_AddBinaryNameGlyph(int32_t machine, BSTR* xml, BSTR* name);

/* Renders message (BSTR by value) through the glyph library into width
 * columns of height pixels, four bits a pixel, in the font that the tagged
 * text font describes (BSTR by value: FaceName, Height and Width in points,
 * Weight, Italic, Underline, StrikeOut, DebugOut; docs/xml.md), and appends
 * "GLYPH_RealWidth", "GLYPH_Message" (the message's UTF-16 units) and
 * "GLYPH_RawData" (width * ceil(height / 2) bytes, column by column) to *xml
 * (BSTR in/out), in that order, as the Add helpers do. With DebugOut the
 * glyph library also writes the picture to that file. 1 when all three
 * fields were added; 0 when xml is null, width or height is below 1, the
 * bitmap could never fit a text, the glyph library is missing (all four
 * with *xml unchanged), or the text filled up (the fields added before stay
 * in it). */
TOLVA_API int32_t _XML_AddBinaryGlyph(BSTR* xml, BSTR message, int32_t width, int32_t height,
                                      BSTR font);

/* ---- Events and address lookup ----------------------------------------- */

/* The host's event callback: the user value given to _StartEventCapture,
 * and the event's payload. The byte behind the payload is 0, so a text
 * payload reads as a C string; over UDP the payload is the datagram's length
 * less 6 bytes, on a serial line 512 bytes. The pointer is valid during the
 * call only. It runs on the capture thread, one call at a time: the host
 * synchronises with its own threads. */
typedef void (*TolvaEventCallback)(int64_t user_value, const uint8_t* payload);

/* Starts the one event capture of the process, on its own thread.
 *   mode 0, UDP:    address_or_port is the IPv4 address (host byte order,
 *                   192.168.1.20 = 0xC0A80114) of the only sender to take,
 *                   0 for any; port_or_baud the local UDP port (low 16 bits).
 *   mode 1, serial: address_or_port is serial port n (COMn on Windows; on
 *                   Linux the path TOLVA_SERIAL_PATTERN names);
 *                   port_or_baud the rate, 0 for 115200.
 * Frames that fail their check, come from another sender or do not fit are
 * dropped and counted (TolvaGetEventCounts). Returns 1 once the socket or
 * port is open; 0 for another mode, while a capture runs, while the thread
 * of a capture stopped earlier is still inside the callback (so that two
 * captures' callbacks never run at once), when the socket or port cannot be
 * opened, or at once while a relay preparation or another start or stop
 * runs. The last-error codes are not touched. */
TOLVA_API int32_t _StartEventCapture(int32_t mode, int32_t address_or_port, int32_t port_or_baud,
                                     TolvaEventCallback callback, int64_t user_value);

/* Stops the capture: waits up to 1000 ms for its thread. A thread still in
 * the callback then finishes that call, calls no more and releases its
 * socket or port. A relay preparation, a start or another stop under way is
 * waited for first: once the call returns, the callback is not called
 * again. Does nothing when no capture runs. */
TOLVA_API void _StopEventCapture(void);

/* Finds a terminal's IPv4 address by its host name, the prefix (BSTR by
 * value, in the thread's ANSI code page), "_" and the machine number in at
 * least 8 digits: "TERM" and 12 give TERM_00000012. On success returns 1 and
 * stores a new BSTR such as "192.168.001.020" through address (BSTR out: the
 * caller frees it). Returns 0 and leaves *address as it was when address is
 * null, the name would pass 23 characters, the name does not resolve or
 * resolves to 0.0.0.0. */
TOLVA_API int32_t _GetMachineIP(BSTR prefix, int32_t machine, BSTR* address);

/* ---- Extensions ------------------------------------------------------------ */

/* Exports of ours beyond the terminal interface above, named with a Tolva
 * prefix so that they never meet a name of that interface. */

/* Writes the family code (DeviceType: 0 for a terminal identification did
 * not recognise, 1 to 11 otherwise) and the firmware version
 * (DeviceVersion) that identification, or _SetMachineType, gave the
 * connected machine. Returns 1; 0 when the machine number has no connection
 * or either pointer is null (nothing is written then). Sends nothing and
 * leaves the last-error code as it was. */
TOLVA_API int32_t TolvaGetMachineIdentity(int32_t machine, int32_t* family, int32_t* version);

/* The bytes of the bulk record area a log read fills. */
#define TOLVA_BULK_AREA_BYTES 8000000

/* What the terminal announced for the machine's running or last log read:
 * *records receives the number of records it said would follow (0 until it
 * said so, and when the read ended before that), *record_size the bytes each
 * takes in that read. A read whose records would not fit the bulk area
 * (records x record_size above TOLVA_BULK_AREA_BYTES) fails with last error
 * 3 before any arrive; this tells the host why, and how many there were.
 * During a read it may be called from the machine's link hook
 * (TolvaSetLinkHook), which runs on the reading thread: records done are the
 * block bytes so far divided by record_size. Returns 1; 0 when the machine
 * number has no connection or either pointer is null (nothing is written
 * then). Sends nothing and leaves the last-error code as it was. */
TOLVA_API int32_t TolvaGetLogAnnouncement(int32_t machine, uint32_t* records,
                                          uint32_t* record_size);

/* What the running or last capture counted; received = delivered plus every
 * kind dropped. */
typedef struct TolvaEventCounts {
  uint64_t received;      /* datagrams read; serial: frames collected, whole or cut short */
  uint64_t delivered;     /* handed to the callback */
  uint64_t bad_frame;     /* wrong magic or checksum */
  uint64_t other_sender;  /* UDP: from an address the filter does not take */
  uint64_t too_long;      /* UDP: longer than 512 bytes */
  uint64_t too_short;     /* UDP: shorter than 6 bytes; serial: cut short by 300 ms of silence */
  uint64_t overflow;      /* UDP: lost in a full receive queue, where the system reports it
                             (Linux, with the next datagram it queues); not part of
                             received */
  uint64_t skipped_bytes; /* serial: bytes outside any frame */
} TolvaEventCounts;

/* Fills counts and returns 1; 0 when counts is null. It never waits for, nor
 * holds up, a start, a stop or a relay preparation. */
TOLVA_API int32_t TolvaGetEventCounts(TolvaEventCounts* counts);

/* What the link hook of a machine number is told (the event argument):
 *   CHALLENGED      the terminal asked the host to prove the key;
 *   REFUSED         the terminal refused the link: a wrong key, or a protocol
 *                   version it does not speak;
 *   WELCOMED        the terminal made the link;
 *   KEYLESS         a terminal without a key made the link, which the
 *                   transport fails for a host with a key unless
 *                   TVLINK_ALLOW_KEYLESS is 1;
 *   BLOCK_SENT      bytes: the block bytes of one segment sent;
 *   BLOCK_RECEIVED  bytes: the block bytes of one segment received. */
#define TOLVA_LINK_CHALLENGED 1
#define TOLVA_LINK_REFUSED 2
#define TOLVA_LINK_WELCOMED 3
#define TOLVA_LINK_KEYLESS 4
#define TOLVA_LINK_BLOCK_SENT 5
#define TOLVA_LINK_BLOCK_RECEIVED 6

/* A machine's link hook: the context given to TolvaSetLinkHook, the machine
 * number, a TOLVA_LINK_* event, and for the block events the bytes (the
 * segments of a block add up to its length; 0 for the other events). It
 * runs on the thread that called the export doing the I/O, before that
 * export returns, one call at a time per machine number. It may call the
 * library's exports that send nothing (TolvaGetLogAnnouncement, say, for
 * records done) and TolvaSetLinkHook; it should return quickly. */
typedef void (*TolvaLinkHook)(intptr_t context, int32_t machine, int32_t event, uint32_t bytes);

/* Sets the link hook of machine number `machine`, replacing the one it had;
 * a null hook removes it. The hook belongs to the number, connected or not:
 * set before a _ConnectTcpip or _ConnectSerial of that number, it sees the
 * link open (TOLVA_LINK_CHALLENGED, _REFUSED, _WELCOMED, _KEYLESS), and
 * later the blocks of the machine's exchanges. It stays across connects and
 * disconnects until it is replaced or removed. When the call returns, the
 * old hook is not running on another thread and is not called again.
 * Returns 1; 0 when it cannot be set (memory ran out, or the transport
 * refused its trace hook): the old hook stays. While any link hook is set,
 * the library holds the transport's trace hook and hands the host's own
 * (_SetTranseiveCallback) the packets it asked for.
 * Sends nothing and leaves the last-error code as it was. */
TOLVA_API int32_t TolvaSetLinkHook(int32_t machine, TolvaLinkHook hook, intptr_t context);

/* The transport's report on a relay open, as _ConnectP2p writes it to
 * link_info (docs/transport.md). */
#define TOLVA_RELAY_OK 0
#define TOLVA_RELAY_UNREACHABLE 1
#define TOLVA_RELAY_NOT_REGISTERED 2
#define TOLVA_RELAY_KEY_REFUSED 3
#define TOLVA_RELAY_NO_ANSWER 4
#define TOLVA_RELAY_BAD_ARGUMENT 5
#define TOLVA_RELAY_PROTOCOL 6

/* A few words, in English, for a relay report: "opened", "the relay is
 * unreachable", ...; null for a number that is no report. The text is
 * static: never free it. */
TOLVA_API const char* TolvaRelayReportWords(int32_t report);

/* TolvaCheckAddress verdicts:
 *   ALLOWED      a link may connect to the address;
 *   MALFORMED    not a dotted IPv4 address the connects take;
 *   OUTSIDE      outside the networks TVLINK_ALLOWED_NETWORKS lists;
 *   BAD_SETTING  TVLINK_ALLOWED_NETWORKS does not parse, and so allows no
 *                address. */
#define TOLVA_ADDRESS_ALLOWED 0
#define TOLVA_ADDRESS_MALFORMED 1
#define TOLVA_ADDRESS_OUTSIDE 2
#define TOLVA_ADDRESS_BAD_SETTING 3

/* Whether the transport's address policy lets a link connect to the dotted
 * IPv4 address text (as _ConnectTcpip and _ConnectP2p take it), and why
 * not: *verdict receives a TOLVA_ADDRESS_* value. The policy is the setting
 * TVLINK_ALLOWED_NETWORKS as the process has it at the call; unset, every
 * address is allowed. Returns 1; 0 when either pointer is null (nothing is
 * written then). Sends nothing. */
TOLVA_API int32_t TolvaCheckAddress(const char* address, int32_t* verdict);

#ifdef __cplusplus
}
#endif

#endif /* TOLVA_H */
