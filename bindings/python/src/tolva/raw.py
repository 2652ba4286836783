"""The raw layer: every export of the library, declared for ctypes.

``RawLibrary(path)`` loads ``libtolva64.so`` (Linux) or ``TOLVA64.dll``
(Windows) and gives each export as an attribute with its argument and result
types set, under its exported name: ``raw._ConnectTcpip(1, byref(bstr), 5005, 0)``.
The arguments are as include/tolva.h declares them:

- ``int32_t``, ``int64_t`` and pointer-sized values as Python integers;
- ``int32_t*`` out values as ``ctypes.byref(ctypes.c_int32())``;
- ``BSTR`` by value as a ``BSTR`` (an address, see ``tolva.com``), ``BSTR*``
  (in, out, in/out) as ``ctypes.byref`` of one;
- ``VARIANT*`` as ``ctypes.byref(tolva.com.VARIANT())``;
- raw memory (``void*``) as a ctypes array or ``ctypes.c_void_p``.

The Pythonic layer (``tolva.Terminal``) is built on this and is what most
hosts want. Never call ``_DotNET`` from Python: it changes how every raw-memory
argument is read, for the whole process.

Where to load from: the path given, else the ``TOLVA_LIBRARY`` environment
variable (a file, or a folder holding the library), else the copy a wheel
carries in the package's ``native`` folder, else the system's own search
(``LD_LIBRARY_PATH`` and the loader's folders on Linux, the DLL search order
on Windows).
"""

from __future__ import annotations

import ctypes
import os
import sys
import threading
from ctypes import POINTER, c_int32, c_int64, c_ssize_t, c_uint32, c_uint64, c_void_p
from typing import Any, Dict, List, Optional, Sequence, Tuple

from .com import BSTR, VARIANT, ComServices

WINDOWS = sys.platform == "win32"
# On Linux the name the library is loaded by (its SONAME), which a runtime
# install has without the plain libtolva64.so a linker uses.
LIBRARY_NAME = "TOLVA64.dll" if WINDOWS else "libtolva64.so.0"
LIBRARY_SETTING = "TOLVA_LIBRARY"
# Where a wheel built with the libraries (scripts/build-wheel.py) keeps them,
# the transport and glyph libraries beside the terminal library.
NATIVE_FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "native")

_i32 = c_int32
_pi32 = POINTER(c_int32)
_pbstr = POINTER(BSTR)
_pvariant = POINTER(VARIANT)
_raw = c_void_p  # raw memory: the caller's buffer
_wide = c_void_p  # a NUL-terminated UTF-16 text


class TolvaEventCounts(ctypes.Structure):
    """What the running or last event capture counted (TolvaGetEventCounts)."""

    _fields_ = [
        ("received", c_uint64),
        ("delivered", c_uint64),
        ("bad_frame", c_uint64),
        ("other_sender", c_uint64),
        ("too_long", c_uint64),
        ("too_short", c_uint64),
        ("overflow", c_uint64),
        ("skipped_bytes", c_uint64),
    ]


# The host's event callback: the user value and the payload's address.
EVENT_CALLBACK = ctypes.CFUNCTYPE(None, c_int64, c_void_p)

# A machine's link hook (TolvaSetLinkHook): the context, the machine number,
# the TOLVA_LINK_* event and the block bytes.
LINK_HOOK = ctypes.CFUNCTYPE(None, c_ssize_t, c_int32, c_int32, c_uint32)

_GENERAL_LOG_OUTS = [_pi32] * 10
_SUPER_LOG_OUTS = [_pi32] * 13

# Every export: name -> (result type, argument types). Names that share one
# entry point in the library are listed each on its own.
EXPORTS: Dict[str, Tuple[Any, Sequence[Any]]] = {
    # Frame
    "_DotNET": (None, []),
    "_GetLastError": (_i32, [_i32, _pi32]),
    # Connections
    "_SetTranseiveCallback": (_i32, [c_ssize_t] * 4),
    "_ConnectSerial": (_i32, [_i32, _i32, _i32]),
    "_ConnectTcpip": (_i32, [_i32, _pbstr, _i32, _i32]),
    "_ConnectP2p": (_i32, [_pbstr, _pbstr, _i32, _i32, _pi32]),
    "_PrepareP2p": (_i32, [_pbstr, _pbstr, _i32, c_int64] + [c_ssize_t] * 6),
    "_Disconnect": (None, [_i32]),
    "_DisconnectAll": (None, []),
    "_PowerOnAllDevice": (_i32, [_i32]),
    "_SetMachineType": (_i32, [_i32, _wide]),
    # Device administration
    "_GetDeviceStatus": (_i32, [_i32, _i32, _pi32]),
    "_GetDeviceInfo": (_i32, [_i32, _i32, _pi32]),
    "_SetDeviceInfo": (_i32, [_i32, _i32, _i32]),
    "_EnableDevice": (_i32, [_i32, _i32]),
    "_EnableUser": (_i32, [_i32, _i32, _i32, _i32, _i32]),
    "_ModifyPrivilege": (_i32, [_i32, _i32, _i32, _i32, _i32]),
    "_PowerOffDevice": (_i32, [_i32]),
    "_GetSerialNumber": (_i32, [_i32, _pbstr]),
    "_GetProductCode": (_i32, [_i32, _pbstr]),
    "_GetBackupNumber": (_i32, [_i32]),
    "_ClearKeeperData": (_i32, [_i32]),
    "_EmptyEnrollData": (_i32, [_i32]),
    "_EmptyGeneralLogData": (_i32, [_i32]),
    "_EmptySuperLogData": (_i32, [_i32]),
    "_GetInternalFwVer": (_i32, [_i32]),
    "_GetDeviceTime": (_i32, [_i32] + [_pi32] * 7),
    "_SetDeviceTime": (_i32, [_i32]),
    "_SetDeviceTime1": (_i32, [_i32] * 7),
    "_GetDoorStatus": (_i32, [_i32, _pi32]),
    "_SetDoorStatus": (_i32, [_i32, _i32]),
    "_GetBellTime": (_i32, [_i32, _pi32, _raw]),
    "_SetBellTime": (_i32, [_i32, _i32, _raw]),
    "_GetDeviceLongInfo": (_i32, [_i32, _i32, _raw]),
    "_SetDeviceLongInfo": (_i32, [_i32, _i32, _raw]),
    "_ModifyDuressFP": (_i32, [_i32, _i32, _i32, _i32]),
    # Logs
    "_ReadGeneralLogData": (_i32, [_i32, _i32]),
    "_ReadAllGLogData": (_i32, [_i32]),
    "_ReadGLogWithPos": (_i32, [_i32, _i32, _i32]),
    "_GetGeneralLogData": (_i32, [_i32] + _GENERAL_LOG_OUTS),
    "_GetAllGLogData": (_i32, [_i32] + _GENERAL_LOG_OUTS),
    "_ReadSuperLogData": (_i32, [_i32, _i32]),
    "_ReadAllSLogData": (_i32, [_i32]),
    "_ReadSLogWithPos": (_i32, [_i32, _i32, _i32]),
    "_GetSuperLogData": (_i32, [_i32] + _SUPER_LOG_OUTS),
    "_GetAllSLogData": (_i32, [_i32] + _SUPER_LOG_OUTS),
    # Enrollment
    "_GetEnrollData": (_i32, [_i32, _i32, _i32, _i32, _pi32, _pvariant, _pi32]),
    "_GetEnrollData1": (_i32, [_i32, _i32, _i32, _pi32, _raw, _pi32]),
    "_SetEnrollData": (_i32, [_i32, _i32, _i32, _i32, _i32, _pvariant, _i32]),
    "_SetEnrollData1": (_i32, [_i32, _i32, _i32, _i32, _raw, _i32]),
    "_DeleteEnrollData": (_i32, [_i32, _i32, _i32, _i32]),
    "_ReadAllUserID": (_i32, [_i32]),
    "_GetAllUserID": (_i32, [_i32] + [_pi32] * 5),
    # Names
    "_GetUserName": (_i32, [_i32, _i32, _i32, _i32, _pvariant]),
    "_GetUserName1": (_i32, [_i32, _i32, _pbstr]),
    "_SetUserName": (_i32, [_i32, _i32, _i32, _i32, _pvariant]),
    "_SetUserName1": (_i32, [_i32, _i32, _pbstr]),
    "_GetCompanyName": (_i32, [_i32, _pvariant]),
    "_GetCompanyName1": (_i32, [_i32, _pbstr]),
    "_SetCompanyName": (_i32, [_i32, _i32, _pvariant]),
    "_SetCompanyName1": (_i32, [_i32, _i32, _pbstr]),
    "_GetDepartName": (_i32, [_i32, _i32, _i32, _pbstr]),
    "_SetDepartName": (_i32, [_i32, _i32, _i32, _pbstr]),
    "_XML_AddBinaryNameGlyph": (_i32, [_i32, _pbstr, _pbstr]),
    # Tagged text
    "_XML_ParseInt": (_i32, [_pbstr, BSTR]),
    "_XML_ParseLong": (_i32, [_pbstr, BSTR]),
    "_XML_ParseBoolean": (_i32, [_pbstr, BSTR]),
    "_XML_ParseString": (_i32, [_pbstr, BSTR, _pbstr]),
    "_XML_ParseBinaryByte": (_i32, [_pbstr, BSTR, _raw, _i32]),
    "_XML_ParseBinaryWord": (_i32, [_pbstr, BSTR, _raw, _i32]),
    "_XML_ParseBinaryLong": (_i32, [_pbstr, BSTR, _raw, _i32]),
    "_XML_ParseBinaryUnicode": (_i32, [_pbstr, BSTR, _pbstr, _i32]),
    "_XML_ParseMultiUnicode": (_i32, [_pbstr, BSTR, _pbstr, _i32]),
    "_XML_AddInt": (_i32, [_pbstr, BSTR, _i32]),
    "_XML_AddLong": (_i32, [_pbstr, BSTR, _i32]),
    "_XML_AddBoolean": (_i32, [_pbstr, BSTR, _i32]),
    "_XML_AddString": (_i32, [_pbstr, BSTR, BSTR]),
    "_XML_AddBinaryByte": (_i32, [_pbstr, BSTR, _raw, _i32]),
    "_XML_AddBinaryWord": (_i32, [_pbstr, BSTR, _raw, _i32]),
    "_XML_AddBinaryLong": (_i32, [_pbstr, BSTR, _raw, _i32]),
    "_XML_AddBinaryUnicode": (_i32, [_pbstr, BSTR, _pbstr]),
    "_GeneralOperationXML": (_i32, [_i32, _pbstr]),
    "_XML_AddBinaryGlyph": (_i32, [_pbstr, BSTR, _i32, _i32, BSTR]),
    # Events and address lookup
    "_StartEventCapture": (_i32, [_i32, _i32, _i32, EVENT_CALLBACK, c_int64]),
    "_StopEventCapture": (None, []),
    "_GetMachineIP": (_i32, [BSTR, _i32, _pbstr]),
    # Extensions of ours
    "TolvaGetMachineIdentity": (_i32, [_i32, _pi32, _pi32]),
    "TolvaGetEventCounts": (_i32, [POINTER(TolvaEventCounts)]),
    "TolvaGetLogAnnouncement": (_i32, [_i32, POINTER(c_uint32), POINTER(c_uint32)]),
    "TolvaSetLinkHook": (_i32, [_i32, LINK_HOOK, c_ssize_t]),
    "TolvaRelayReportWords": (ctypes.c_char_p, [_i32]),
    "TolvaCheckAddress": (_i32, [ctypes.c_char_p, _pi32]),
}

# Linux only: the status a tagged-text reader leaves on the calling thread
# (on Windows the reader raises a structured exception instead).
_LINUX_EXTRAS: Dict[str, Tuple[Any, Sequence[Any]]] = {
    "TolvaXmlFieldStatus": (c_uint32, []),
}


def library_path(path: Optional[str] = None) -> str:
    """The file to load: ``path``, else ``TOLVA_LIBRARY``, else the package's
    own copy (``NATIVE_FOLDER``), else the bare name.

    A folder (given or set) means the library of this platform in it. A bare
    file name stays bare, so that the system's own search finds it
    (``LD_LIBRARY_PATH`` and the loader's folders, the DLL search order):
    made absolute it would name a file in the current folder.
    """
    chosen = path if path else os.environ.get(LIBRARY_SETTING) or ""
    if not chosen:
        bundled = os.path.join(NATIVE_FOLDER, LIBRARY_NAME)
        return bundled if os.path.isfile(bundled) else LIBRARY_NAME
    if os.path.isdir(chosen):
        chosen = os.path.join(chosen, LIBRARY_NAME)
    if not os.path.dirname(chosen):
        return chosen
    return os.path.abspath(chosen)


class _Missing:
    """Stands for an export this build of the library lacks."""

    def __init__(self, name: str) -> None:
        self.__name__ = name

    def __call__(self, *args: object) -> int:
        raise AttributeError("this build of the library has no export %s" % self.__name__)


class RawLibrary:
    """The library loaded, with every export declared (see the module's help).

    Attributes:
        path: what was loaded.
        com: the BSTR, VARIANT and SAFEARRAY services that go with it
            (the library's own on Linux, oleaut32 on Windows).
        missing: names of exports this build of the library lacks; calling
            one raises AttributeError.
    """

    def __init__(self, path: Optional[str] = None) -> None:
        self.path = library_path(path)
        if WINDOWS and os.path.dirname(self.path):
            # The transport and glyph libraries lie beside TOLVA64.dll.
            os.add_dll_directory(os.path.dirname(self.path))  # type: ignore[attr-defined]
        try:
            self.dll = ctypes.CDLL(self.path)
        except OSError as error:
            raise OSError(
                "cannot load the Tolva library %s (give its path, or set %s): %s"
                % (self.path, LIBRARY_SETTING, error)
            ) from error
        missing: List[str] = []
        table = dict(EXPORTS)
        if not WINDOWS:
            table.update(_LINUX_EXTRAS)
        for name, (result, arguments) in table.items():
            try:
                function = self.dll[name]
            except AttributeError:
                missing.append(name)
                setattr(self, name, _Missing(name))
                continue
            function.restype = result
            function.argtypes = list(arguments)
            setattr(self, name, function)
        self.missing = tuple(missing)
        self.com = ComServices(None if WINDOWS else self.dll)

    def xml_field_status(self) -> int:
        """The status the last tagged-text reader on this thread left (Linux); 0 on Windows."""
        if WINDOWS:
            return 0
        return int(self.TolvaXmlFieldStatus())

    def __getattr__(self, name: str) -> Any:  # for type checkers: exports are dynamic
        raise AttributeError(name)


_loaded: Dict[str, RawLibrary] = {}
_lock = threading.Lock()


def load(path: Optional[str] = None) -> RawLibrary:
    """The library at ``path`` (see ``library_path``), loaded once per process and file."""
    resolved = library_path(path)
    with _lock:
        library = _loaded.get(resolved)
        if library is None:
            library = RawLibrary(resolved)
            _loaded[resolved] = library
        return library
