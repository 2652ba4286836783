"""BSTR, VARIANT and SAFEARRAY for a ctypes host.

On Windows these are oleaut32's; on Linux the Tolva library carries its own,
with the same names and layouts (include/tolva_com.h), and this module calls
those. A BSTR is handled as its address (``BSTR``, a ``c_void_p``); a null
BSTR is the empty string.

Ownership, as include/tolva.h states it: a "BSTR in" stays the caller's; a
"BSTR out" receives a new string the caller frees; an in/out variable that the
library changes receives a new string and the one it held stays the caller's.
``BstrVariable`` keeps to these rules so that nothing leaks.
"""

from __future__ import annotations

import ctypes
from ctypes import POINTER, byref, c_int32, c_int64, c_uint16, c_uint32, c_void_p
from typing import Any, List, Optional, Sequence

BSTR = c_void_p

VT_EMPTY = 0
VT_I4 = 3
VT_BSTR = 8
VT_ARRAY = 0x2000
VT_BYREF = 0x4000


class _VariantValue(ctypes.Union):
    _fields_ = [
        ("llVal", c_int64),
        ("lVal", c_int32),
        ("bstrVal", c_void_p),
        ("parray", c_void_p),
        ("byref", c_void_p),
        ("record", c_void_p * 2),
    ]


class VARIANT(ctypes.Structure):
    """A COM VARIANT: 24 bytes, the type at offset 0 and the value at offset 8."""

    _fields_ = [
        ("vt", c_uint16),
        ("wReserved1", c_uint16),
        ("wReserved2", c_uint16),
        ("wReserved3", c_uint16),
        ("value", _VariantValue),
    ]


assert ctypes.sizeof(VARIANT) == 24


class ComServices:
    """The COM services: ``ComServices(dll)`` uses the Tolva library's own
    (Linux); ``ComServices(None)`` oleaut32's (Windows)."""

    def __init__(self, dll: Optional[ctypes.CDLL]) -> None:
        if dll is None:
            dll = ctypes.WinDLL("oleaut32")  # type: ignore[attr-defined]
        self.dll = dll
        declare = [
            ("SysAllocStringLen", BSTR, [c_void_p, c_uint32]),
            ("SysFreeString", None, [BSTR]),
            ("SysStringLen", c_uint32, [BSTR]),
            ("VariantInit", None, [POINTER(VARIANT)]),
            ("VariantClear", c_int32, [POINTER(VARIANT)]),
            ("SafeArrayCreateVector", c_void_p, [c_uint16, c_int32, c_uint32]),
            ("SafeArrayDestroy", c_int32, [c_void_p]),
            ("SafeArrayGetDim", c_uint32, [c_void_p]),
            ("SafeArrayGetLBound", c_int32, [c_void_p, c_uint32, POINTER(c_int32)]),
            ("SafeArrayGetUBound", c_int32, [c_void_p, c_uint32, POINTER(c_int32)]),
            ("SafeArrayAccessData", c_int32, [c_void_p, POINTER(c_void_p)]),
            ("SafeArrayUnaccessData", c_int32, [c_void_p]),
        ]
        for name, result, arguments in declare:
            function = dll[name]
            function.restype = result
            function.argtypes = arguments
            setattr(self, name, function)

    def __getattr__(self, name: str) -> Any:  # for type checkers: the services are set above
        raise AttributeError(name)

    # ---- BSTR --------------------------------------------------------------

    def new_bstr(self, text: Optional[str]) -> Optional[int]:
        """A new BSTR holding text (the caller frees it); None for None."""
        if text is None:
            return None
        units = text.encode("utf-16-le", "surrogatepass")
        count = len(units) // 2
        buffer = ctypes.create_string_buffer(units, len(units) + 2)
        bstr = self.SysAllocStringLen(buffer, count)
        if not bstr:
            raise MemoryError("cannot allocate a BSTR of %d characters" % count)
        return int(bstr)

    def text(self, bstr: Optional[int]) -> str:
        """The text a BSTR holds ("" for a null one); the BSTR is left alone."""
        if not bstr:
            return ""
        count = int(self.SysStringLen(bstr))
        return ctypes.string_at(bstr, count * 2).decode("utf-16-le", "surrogatepass")

    def free_bstr(self, bstr: Optional[int]) -> None:
        if bstr:
            self.SysFreeString(bstr)

    def take_text(self, bstr: Optional[int]) -> str:
        """The text of a BSTR the library handed out, which is then freed."""
        try:
            return self.text(bstr)
        finally:
            self.free_bstr(bstr)

    # ---- VARIANT -----------------------------------------------------------

    def clear(self, variant: VARIANT) -> None:
        """Releases what the VARIANT holds (VariantClear) and leaves it empty."""
        result = self.VariantClear(byref(variant))
        if result != 0:
            raise OSError("VariantClear failed with 0x%08X" % (result & 0xFFFFFFFF))

    def text_variant(self, text: str) -> VARIANT:
        """A VARIANT of type VT_BSTR owning a new BSTR; free it with ``clear``."""
        variant = VARIANT()
        self.VariantInit(byref(variant))
        variant.value.bstrVal = self.new_bstr(text)
        variant.vt = VT_BSTR
        return variant

    def variant_text(self, variant: VARIANT) -> str:
        """The text of a VT_BSTR VARIANT; TypeError for another type."""
        if variant.vt != VT_BSTR:
            raise TypeError("VARIANT of type 0x%04X holds no text" % variant.vt)
        return self.text(variant.value.bstrVal)

    # ---- SAFEARRAY of 32-bit integers ---------------------------------------

    def int32_array_variant(self, values: Sequence[int]) -> VARIANT:
        """A VARIANT of type VT_ARRAY | VT_I4 owning a new one-dimensional
        array of the values, lower bound 0; free it with ``clear``."""
        array = self.SafeArrayCreateVector(VT_I4, 0, len(values))
        if not array:
            raise MemoryError("cannot create a safe array of %d elements" % len(values))
        data = c_void_p()
        if self.SafeArrayAccessData(array, byref(data)) != 0:
            self.SafeArrayDestroy(array)
            raise OSError("cannot reach a new safe array's data")
        if values and data.value:
            ctypes.memmove(data.value, (c_int32 * len(values))(*values), 4 * len(values))
        self.SafeArrayUnaccessData(array)
        variant = VARIANT()
        self.VariantInit(byref(variant))
        variant.value.parray = array
        variant.vt = VT_ARRAY | VT_I4
        return variant

    def variant_int32s(self, variant: VARIANT) -> List[int]:
        """The elements of a one-dimensional VT_ARRAY | VT_I4 VARIANT."""
        if variant.vt != VT_ARRAY | VT_I4 or not variant.value.parray:
            raise TypeError("VARIANT of type 0x%04X is no array of 32-bit integers" % variant.vt)
        array = variant.value.parray
        if self.SafeArrayGetDim(array) != 1:
            raise TypeError("the safe array has more than one dimension")
        lower, upper = c_int32(), c_int32()
        self.SafeArrayGetLBound(array, 1, byref(lower))
        self.SafeArrayGetUBound(array, 1, byref(upper))
        count = upper.value - lower.value + 1
        data = c_void_p()
        if self.SafeArrayAccessData(array, byref(data)) != 0:
            raise OSError("cannot reach the safe array's data")
        try:
            if count <= 0 or not data.value:
                return []
            return list((c_int32 * count).from_address(data.value))
        finally:
            self.SafeArrayUnaccessData(array)


class BstrVariable:
    """A BSTR variable the host owns, for the library's BSTR in, out and
    in/out arguments: ``ref`` is its address. Closing it frees the string it
    was made with and, when the library stored another one in it, that one
    too. Use it as a context manager.
    """

    def __init__(self, com: ComServices, text: Optional[str] = None) -> None:
        self.com = com
        self.variable = BSTR(com.new_bstr(text))
        self._original = self.variable.value

    @property
    def ref(self) -> Any:
        return byref(self.variable)

    @property
    def value(self) -> Optional[int]:
        """The BSTR the variable holds now (for a BSTR-by-value argument)."""
        return self.variable.value

    def text(self) -> str:
        return self.com.text(self.variable.value)

    def close(self) -> None:
        current = self.variable.value
        if current and current != self._original:
            self.com.free_bstr(current)
        self.com.free_bstr(self._original)
        self.variable.value = None
        self._original = None

    def __enter__(self) -> "BstrVariable":
        return self

    def __exit__(self, *exc: object) -> None:
        self.close()

