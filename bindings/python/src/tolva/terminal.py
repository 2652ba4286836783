"""``Terminal``: one connected terminal, with methods named for what they do."""

from __future__ import annotations

import ctypes
import datetime as _dt
import ipaddress
import socket
import threading
from ctypes import byref, c_int32
from typing import Callable, Iterator, List, Mapping, Optional, Set, Union

from .com import BstrVariable
from .errors import NO_DATA, TolvaError
from .events import EventCapture, events
from .raw import RawLibrary, load
from .records import (
    ENROLL_NUMBER_RANGE,
    INT32_RANGE,
    PRIVILEGE_RANGE,
    VALUE_RANGE,
    LARGE_RECORD_SIZE,
    Credential,
    GeneralLogRecord,
    Identity,
    SuperLogRecord,
    UserEntry,
    check_range,
    device_datetime,
    slot_size,
)
from .tagged_text import FieldValue, TaggedText

LibraryArg = Union[RawLibrary, str, None]

_taken: Set[int] = set()
_taken_lock = threading.Lock()


def _library(library: LibraryArg) -> RawLibrary:
    return library if isinstance(library, RawLibrary) else load(library)


def _ipv4(host: str) -> str:
    """The dotted IPv4 address of a host name or address text."""
    try:
        return str(ipaddress.IPv4Address(host))
    except ValueError:
        return socket.gethostbyname(host)


class Terminal:
    """A connected terminal. Make one with ``Terminal.tcp``, ``Terminal.serial``
    or ``Terminal.relay``; use it as a context manager, which disconnects::

        with tolva.Terminal.tcp("192.168.1.201", 5005) as terminal:
            for record in terminal.general_log():
                print(record.enroll_number, record.time)

    Every method that talks to the terminal raises ``TolvaError`` when the
    library reports a failure; its ``last_error`` and ``words`` say why.
    Calls on one terminal must not overlap (use one thread at a time).

    Attributes:
        machine: the machine number the library knows this connection by.
        library: the loaded library (``tolva.raw.RawLibrary``).
    """

    def __init__(self, library: RawLibrary, machine: int) -> None:
        """Wraps a machine already connected through ``library``; most hosts
        use the class methods instead."""
        self.library = library
        self.machine = machine
        self._connected = True

    # ---- connecting --------------------------------------------------------

    @classmethod
    def _connect(
        cls,
        library: LibraryArg,
        machine: Optional[int],
        export: str,
        connect: Callable[[RawLibrary, int], int],
    ) -> "Terminal":
        lib = _library(library)
        number = cls._claim(lib, machine)
        try:
            if not connect(lib, number):
                raise TolvaError(
                    export,
                    words="the terminal could not be reached or identified, or the machine number is in use",
                    machine=number,
                )
        except BaseException:
            with _taken_lock:
                _taken.discard(number)
            raise
        return cls(lib, number)

    @staticmethod
    def _claim(lib: RawLibrary, machine: Optional[int]) -> int:
        with _taken_lock:
            if machine is None:
                machine = 1
                while machine in _taken or Terminal._known(lib, machine):
                    machine += 1
            elif machine in _taken:
                raise ValueError("machine number %d is in use" % machine)
            _taken.add(machine)
            return machine

    @staticmethod
    def _known(lib: RawLibrary, machine: int) -> bool:
        family, version = c_int32(), c_int32()
        return bool(lib.TolvaGetMachineIdentity(machine, byref(family), byref(version)))

    @classmethod
    def tcp(
        cls,
        host: str,
        port: int = 5005,
        *,
        key: int = 0,
        machine: Optional[int] = None,
        library: LibraryArg = None,
    ) -> "Terminal":
        """Connects a terminal over TCP/IP and identifies it.

        ``host`` is an IPv4 address or a host name (resolved here), ``key``
        the terminal's communication key (0 for none), ``machine`` the
        machine number to use (default: the lowest free one), ``library`` a
        loaded library or its path (default: ``TOLVA_LIBRARY`` or the
        system's search)."""
        address = _ipv4(host)

        def connect(lib: RawLibrary, number: int) -> int:
            with BstrVariable(lib.com, address) as text:
                return int(lib._ConnectTcpip(number, text.ref, port, key))

        return cls._connect(library, machine, "_ConnectTcpip", connect)

    @classmethod
    def serial(
        cls, port: int, *, key: int = 0, machine: Optional[int] = None, library: LibraryArg = None
    ) -> "Terminal":
        """Connects a terminal on serial port ``port`` (COMn on Windows; on
        Linux the device TOLVA_SERIAL_PATTERN names, /dev/ttyS{n-1} by
        default) and identifies it."""
        return cls._connect(
            library, machine, "_ConnectSerial", lambda lib, number: int(lib._ConnectSerial(number, port, key))
        )

    @classmethod
    def relay(
        cls,
        device_id: Union[int, str],
        relay_host: str,
        relay_port: int,
        *,
        key: int = 0,
        library: LibraryArg = None,
    ) -> "Terminal":
        """Connects the terminal registered as ``device_id`` (a number, or
        hexadecimal text) on the relay at ``relay_host``:``relay_port``; the
        transport assigns the machine number."""
        lib = _library(library)
        identifier = "%x" % device_id if isinstance(device_id, int) else device_id
        address = _ipv4(relay_host)
        info = c_int32()
        with BstrVariable(lib.com, identifier) as device, BstrVariable(lib.com, address) as relay:
            number = int(lib._ConnectP2p(device.ref, relay.ref, relay_port, key, byref(info)))
        if number == 0:
            raise TolvaError(
                "_ConnectP2p",
                words="the relay or the terminal could not be reached (transport report %d)" % info.value,
            )
        with _taken_lock:
            _taken.add(number)
        return cls(lib, number)

    def close(self) -> None:
        """Disconnects (idempotent)."""
        if self._connected:
            self._connected = False
            self.library._Disconnect(self.machine)
            with _taken_lock:
                _taken.discard(self.machine)

    disconnect = close

    def __enter__(self) -> "Terminal":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

    def __repr__(self) -> str:
        state = "connected" if self._connected else "closed"
        return "<tolva.Terminal machine %d, %s>" % (self.machine, state)

    # ---- outcome -----------------------------------------------------------

    @property
    def last_error(self) -> int:
        """The machine's last-error code (``tolva.LAST_ERROR_WORDS`` names them)."""
        code = c_int32()
        self.library._GetLastError(self.machine, byref(code))
        return code.value

    def _error(self, export: str) -> TolvaError:
        return TolvaError(export, self.last_error, machine=self.machine)

    def _call(self, export: str, *arguments: object) -> int:
        """Calls an export with the machine number first; raises on 0.

        ctypes cuts an integer to the 32 bits of an ``int32_t`` argument
        without a word: one that does not fit raises ValueError instead."""
        function = getattr(self.library, export)
        for position, (argument, kind) in enumerate(zip(arguments, (getattr(function, "argtypes", None) or [])[1:]), 2):
            if kind is c_int32 and isinstance(argument, int):
                check_range("%s argument %d:" % (export, position), argument, INT32_RANGE)
        result = int(function(self.machine, *arguments))
        if result == 0:
            raise self._error(export)
        return result

    def _out_text(self, export: str, *arguments: object) -> str:
        with BstrVariable(self.library.com) as out:
            self._call(export, *arguments, out.ref)
            return out.text()

    def _in_text(self, export: str, *arguments: object) -> None:
        *leading, text = arguments
        with BstrVariable(self.library.com, str(text)) as value:
            self._call(export, *leading, value.ref)

    # ---- identity and device -------------------------------------------------

    @property
    def identity(self) -> Identity:
        """The family and version identification found (no exchange)."""
        family, version = c_int32(), c_int32()
        if not self.library.TolvaGetMachineIdentity(self.machine, byref(family), byref(version)):
            raise TolvaError("TolvaGetMachineIdentity", words="the machine is not connected", machine=self.machine)
        return Identity(family.value, version.value)

    def set_machine_type(self, line: str) -> None:
        """Chooses the device line by its word ("Palumo" or "Quirten")."""
        units = line.encode("utf-16-le") + b"\0\0"
        self._call("_SetMachineType", ctypes.create_string_buffer(units, len(units)))

    def serial_number(self) -> str:
        """The terminal's serial number."""
        return self._out_text("_GetSerialNumber")

    def product_code(self) -> str:
        """The terminal's product code."""
        return self._out_text("_GetProductCode")

    def backup_number(self) -> int:
        """The terminal's backup number."""
        number = int(self.library._GetBackupNumber(self.machine))
        if number == -1:
            raise self._error("_GetBackupNumber")
        return number

    def status(self, kind: int) -> int:
        """Status value ``kind`` 1..13 (counts of users, fingerprints, records, ...)."""
        value = c_int32()
        self._call("_GetDeviceStatus", kind, byref(value))
        return value.value

    def setting(self, kind: int) -> int:
        """Setting ``kind`` 1..24."""
        value = c_int32()
        self._call("_GetDeviceInfo", kind, byref(value))
        return value.value

    def set_setting(self, kind: int, value: int) -> None:
        """Writes setting ``kind`` 1..24; each kind takes only its range of values (docs/commands.md)."""
        self._call("_SetDeviceInfo", kind, value)

    def enable(self, enabled: bool = True) -> None:
        """Enables the terminal for local use, or (False) disables it."""
        self._call("_EnableDevice", int(enabled))

    def door_status(self) -> int:
        """The door state the terminal reports (the terminals define the states)."""
        state = c_int32()
        self._call("_GetDoorStatus", byref(state))
        return state.value

    def set_door_status(self, state: int) -> None:
        """Sets the door state (its low 16 bits are sent)."""
        self._call("_SetDoorStatus", state)

    def power_off(self) -> None:
        """Switches the terminal off; its link ends with it (close afterwards)."""
        self._call("_PowerOffDevice")

    def clear_keeper_data(self) -> None:
        """Erases all keeper data: users, credentials and both logs (up to a minute)."""
        self._call("_ClearKeeperData")

    def empty_enroll_data(self) -> None:
        """Erases every user and credential."""
        self._call("_EmptyEnrollData")

    def empty_general_log(self) -> None:
        """Erases the attendance log (a refusal leaves last error -5)."""
        self._call("_EmptyGeneralLogData")

    def empty_super_log(self) -> None:
        """Erases the management log."""
        self._call("_EmptySuperLogData")

    # Integers each long-setting kind holds (kind 3: 1600, or 2000 on the
    # families that add an extra value to each period).
    _LONG_SETTING_SIZES = {1: 4, 2: 4, 3: 2000, 4: 50, 5: 50, 6: 768, 7: 50}

    def long_setting(self, kind: int) -> List[int]:
        """Long setting ``kind`` 1..7 as its 32-bit integers (include/tolva.h
        gives each kind's layout)."""
        size = self._LONG_SETTING_SIZES.get(kind)
        if size is None:
            raise ValueError("long setting kind %d does not exist" % kind)
        data = (c_int32 * 2000)()
        self._call("_GetDeviceLongInfo", kind, data)
        return list(data[:size])

    def set_long_setting(self, kind: int, values: List[int]) -> None:
        """Writes long setting ``kind``; the library checks every entry first."""
        size = self._LONG_SETTING_SIZES.get(kind)
        if size is None or len(values) > size:
            raise ValueError("long setting kind %d takes at most %s integers" % (kind, size))
        data = (c_int32 * 2000)(*values)
        self._call("_SetDeviceLongInfo", kind, data)

    # ---- clock ----------------------------------------------------------------

    def device_time(self) -> _dt.datetime:
        """The terminal's clock, as a naive datetime in its local time."""
        fields = [c_int32() for _ in range(7)]
        self._call("_GetDeviceTime", *(byref(field) for field in fields))
        year, month, day, hour, minute, second = (field.value for field in fields[:6])
        when = device_datetime(year, month, day, hour, minute, second)
        if when is None:
            raise TolvaError(
                "_GetDeviceTime",
                words="the terminal's clock reads %04d-%02d-%02d %02d:%02d:%02d, which is no date"
                % (year, month, day, hour, minute, second),
                machine=self.machine,
            )
        return when

    def set_device_time(self, when: Optional[_dt.datetime] = None) -> None:
        """Sets the terminal's clock to ``when`` (a naive datetime is the
        terminal's local time; an aware one is converted to the host's local
        time), or to the host's clock when None. Terminals keep years
        2000-2099; another year raises ValueError."""
        if when is None:
            self._call("_SetDeviceTime")
            return
        if when.tzinfo is not None:
            when = when.astimezone().replace(tzinfo=None)
        if not 2000 <= when.year <= 2099:
            raise ValueError("terminals keep the years 2000-2099, not %d" % when.year)
        self._call("_SetDeviceTime1", when.year, when.month, when.day, when.hour, when.minute, when.second)

    # ---- logs -------------------------------------------------------------------

    def _read_list(self, export: str, *arguments: object) -> bool:
        """Runs a list read; False when the terminal holds nothing (to hand out)."""
        self._call(export, *arguments)
        return self.last_error != NO_DATA

    def _records(self, export: str, count: int) -> Iterator[List[int]]:
        outs = [c_int32() for _ in range(count)]
        references = [byref(out) for out in outs]
        function = getattr(self.library, export)
        while function(self.machine, *references):
            yield [out.value for out in outs]
        if self.last_error != NO_DATA:
            raise self._error(export)

    def general_log(self, new_only: bool = False) -> Iterator[GeneralLogRecord]:
        """Reads the attendance log and hands its records out one by one.

        By default every record, leaving the terminal's read position and
        its marks of records handed out as they were (as ``tolvactl logs``
        does), so other software that relies on them still finds its new
        records. ``new_only=True`` reads only the records not delivered
        before, and the terminal then counts them as delivered. The read
        happens at once; a later log or user read replaces the records not
        yet handed out."""
        read = self._read_list("_ReadGeneralLogData", 1) if new_only else self._read_list("_ReadAllGLogData")
        if not read:
            return iter(())
        return self._general_records()

    def _general_records(self) -> Iterator[GeneralLogRecord]:
        for values in self._records("_GetGeneralLogData", 10):
            year, month, day, hour, minute, second = values[4:10]
            time_fields = (year, month, day, hour, minute, second)
            yield GeneralLogRecord(
                values[0], values[1], values[2], values[3], device_datetime(*time_fields), time_fields
            )

    def super_log(self, new_only: bool = False) -> Iterator[SuperLogRecord]:
        """Reads the management log, as ``general_log``: every record without
        marking any by default."""
        read = self._read_list("_ReadSuperLogData", 1) if new_only else self._read_list("_ReadAllSLogData")
        if not read:
            return iter(())
        return self._super_records()

    def _super_records(self) -> Iterator[SuperLogRecord]:
        for values in self._records("_GetSuperLogData", 13):
            terminal, manager, manager_terminal, target, target_terminal, manipulation, backup = values[:7]
            year, month, day, hour, minute, second = values[7:13]
            time_fields = (year, month, day, hour, minute, second)
            yield SuperLogRecord(
                terminal,
                manager,
                manager_terminal,
                target,
                target_terminal,
                manipulation,
                backup,
                device_datetime(*time_fields),
                time_fields,
            )

    # ---- users and credentials ---------------------------------------------------

    def users(self) -> Iterator[UserEntry]:
        """Reads the list of enrolled credentials (one entry per user and
        backup number) and hands it out; shares the record area with the logs."""
        if not self._read_list("_ReadAllUserID"):
            return iter(())
        return (UserEntry(*values) for values in self._records("_GetAllUserID", 5))

    def enrollment(self, enroll_number: int, backup_number: int) -> Credential:
        """Reads one credential of one user (see ``Credential``)."""
        size = slot_size(backup_number)
        if size is None or backup_number >= 20:
            raise ValueError("backup number %d holds nothing to read" % backup_number)
        privilege, value = c_int32(), c_int32()
        buffer = ctypes.create_string_buffer(size) if size else None
        self._call("_GetEnrollData1", enroll_number, backup_number, byref(privilege), buffer, byref(value))
        if buffer is not None:
            return Credential(enroll_number, backup_number, privilege.value, data=buffer.raw)
        return Credential(enroll_number, backup_number, privilege.value, value=value.value)

    def _privilege_now(self, enroll_number: int) -> int:
        """The privilege the user holds, from the first of its credentials
        that reads (password and card first); 0 for a user the terminal does
        not hold."""
        privilege, value = c_int32(), c_int32()
        buffer = ctypes.create_string_buffer(LARGE_RECORD_SIZE)
        for backup_number in (10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 14, 15, 16):
            if self.library._GetEnrollData1(
                self.machine, enroll_number, backup_number, byref(privilege), buffer, byref(value)
            ):
                return privilege.value
        return 0

    def enroll(
        self,
        enroll_number: int,
        backup_number: int,
        data: Union[bytes, bytearray, int],
        *,
        privilege: Optional[int] = None,
    ) -> None:
        """Writes one credential, enrolling the user when the terminal does
        not hold it: a template (backup numbers 0-9, exactly 1416 bytes) or
        the large record (17, 27668 bytes) as bytes, a password, card or
        other 32-bit slot as an int -2147483648..2147483647. Backup numbers
        20-37 name slots 0-17 (for templates: the write with the sub-code's
        bit 0 cleared).

        ``privilege`` (0..4) is the user's; without it the write keeps the
        privilege the user has (read from its credentials first), so adding
        a card to a manager does not demote them; a new user gets 0.
        Numbers outside their ranges raise ValueError before anything is sent."""
        check_range("enroll number", enroll_number, ENROLL_NUMBER_RANGE)
        if privilege is not None:
            check_range("privilege", privilege, PRIVILEGE_RANGE)
        size = slot_size(backup_number)
        if size is None:
            raise ValueError("backup number %d holds no data" % backup_number)
        if size:
            if isinstance(data, int) or len(data) != size:
                raise ValueError("backup number %d takes exactly %d bytes" % (backup_number, size))
        elif isinstance(data, bool) or not isinstance(data, int):
            raise ValueError("backup number %d takes a 32-bit value" % backup_number)
        else:
            check_range("the value for backup number %d:" % backup_number, data, VALUE_RANGE)
        if privilege is None:
            privilege = self._privilege_now(enroll_number)
        if size:
            buffer = ctypes.create_string_buffer(bytes(data), size)
            self._call("_SetEnrollData1", enroll_number, backup_number, privilege, buffer, 0)
        else:
            self._call("_SetEnrollData1", enroll_number, backup_number, privilege, None, data)

    def delete_enrollment(self, enroll_number: int, backup_number: int) -> None:
        """Deletes one credential of one user (backup number 0..17)."""
        self._call("_DeleteEnrollData", enroll_number, 0, backup_number)

    def enable_user(self, enroll_number: int, backup_number: int, enabled: bool = True) -> None:
        """Enables or disables one credential (backup number 0..17) of one user."""
        self._call("_EnableUser", enroll_number, 0, backup_number, int(enabled))

    def set_privilege(self, enroll_number: int, backup_number: int, privilege: int) -> None:
        """Sets the user's privilege 0..4 (through one of its credentials)."""
        self._call("_ModifyPrivilege", enroll_number, 0, backup_number, privilege)

    def set_duress(self, enroll_number: int, backup_number: int, duress: bool = True) -> None:
        """Marks fingerprint ``backup_number`` 0..9 as the one given under duress (or not)."""
        self._call("_ModifyDuressFP", enroll_number, backup_number, int(duress))

    # ---- names --------------------------------------------------------------------

    def user_name(self, enroll_number: int) -> str:
        """The name of user ``enroll_number`` (a name kept as a bitmap reads back as text)."""
        return self._out_text("_GetUserName1", enroll_number)

    def set_user_name(self, enroll_number: int, name: str) -> None:
        """Writes the name of user ``enroll_number``, as text or as the bitmap
        the family takes; text is cut to the field's size."""
        self._in_text("_SetUserName1", enroll_number, name)

    def company_name(self) -> str:
        """The company name the terminal shows."""
        return self._out_text("_GetCompanyName1")

    def set_company_name(self, name: str, *, mode: int = 1) -> None:
        """Writes the company name; mode 0 clears it on families that keep a bitmap."""
        self._in_text("_SetCompanyName1", mode, name)

    def department_name(self, index: int, kind: int = 0) -> str:
        """The name of department ``index`` of ``kind`` 0 or 1 ("" for one never named)."""
        return self._out_text("_GetDepartName", index, kind)

    def set_department_name(self, index: int, name: str, kind: int = 0) -> None:
        """Writes the name of department ``index`` of ``kind`` 0 or 1."""
        self._in_text("_SetDepartName", index, kind, name)

    # ---- tagged text -------------------------------------------------------------

    def general_xml(self, request: Union[TaggedText, Mapping[str, FieldValue], str]) -> TaggedText:
        """Sends a tagged-text request through the general operation and
        returns the terminal's response. A request without "MachineID" gets
        this terminal's machine number."""
        text = TaggedText(request, library=self.library)
        if "MachineID" not in text:
            text.add("MachineID", self.machine)
        with BstrVariable(self.library.com, text.text) as xml:
            try:
                done = int(self.library._GeneralOperationXML(self.machine, xml.ref))
            except OSError as error:  # Windows: a field failure on the name-translating models
                raise TolvaError("_GeneralOperationXML", words=str(error), machine=self.machine) from None
            response = xml.text()
        if not done:
            if self.library.xml_field_status():
                raise TolvaError(
                    "_GeneralOperationXML",
                    words="the request lacks a field this terminal needs (REQUEST, or UserName)",
                    machine=self.machine,
                )
            raise self._error("_GeneralOperationXML")
        return TaggedText(response, library=self.library)

    # ---- events --------------------------------------------------------------------

    events = staticmethod(events)


__all__ = ["Terminal", "EventCapture"]
