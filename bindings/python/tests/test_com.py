"""BSTRs, VARIANTs and safe arrays across the exports that take them, and
that the Pythonic layer leaks none of them."""

import ctypes
import sys
from ctypes import byref, c_int32

import pytest

import tolva
from tolva.com import VT_BSTR, VT_EMPTY, BstrVariable

TEMPLATE = bytes(range(256)) * 5 + bytes(136)


def test_variant_forms(terminal):
    lib, com, machine = terminal.library, terminal.library.com, terminal.machine
    # Write a template from a safe array, read it back into a new one.
    elements = list(ctypes.cast(ctypes.create_string_buffer(TEMPLATE, 1416),
                                ctypes.POINTER(c_int32 * 354)).contents)
    source = com.int32_array_variant(elements)
    try:
        assert lib._SetEnrollData(machine, 9, 0, 3, 1, byref(source), 0) == 1
    finally:
        com.clear(source)
    assert source.vt == VT_EMPTY
    privilege, value, target = c_int32(), c_int32(), tolva.com.VARIANT()
    assert lib._GetEnrollData(machine, 9, 0, 3, byref(privilege), byref(target), byref(value)) == 1
    try:
        assert com.variant_int32s(target) == elements
        assert privilege.value == 1
    finally:
        com.clear(target)
    # A write from anything but an array of 32-bit integers is refused.
    text = com.text_variant("Ana")
    try:
        assert lib._SetEnrollData(machine, 9, 0, 3, 1, byref(text), 0) == 0
        assert terminal.last_error == 4
        # The name exports take the VARIANT of a BSTR, and hand one out.
        assert lib._SetUserName(0, machine, 9, 0, byref(text)) == 1
    finally:
        com.clear(text)
    name = tolva.com.VARIANT()
    assert lib._GetUserName(0, machine, 9, 0, byref(name)) == 1
    try:
        assert name.vt == VT_BSTR and com.variant_text(name) == "Ana"
    finally:
        com.clear(name)


def test_bstr_variable_frees_what_the_library_stored(library):
    com = library.com
    with BstrVariable(com, "") as xml, BstrVariable(com, "Tag") as tag:
        original = xml.value
        assert library._XML_AddInt(xml.ref, tag.value, 5) == 1
        assert xml.value != original and xml.text() == "<Tag>5</Tag>\r\n"
    assert xml.value is None


def _heap_in_use():
    class MallInfo2(ctypes.Structure):
        _fields_ = [(name, ctypes.c_size_t) for name in
                    ("arena", "ordblks", "smblks", "hblks", "hblkhd", "usmblks", "fsmblks",
                     "uordblks", "fordblks", "keepcost")]
    libc = ctypes.CDLL(None)
    libc.mallinfo2.restype = MallInfo2
    info = libc.mallinfo2()
    return info.uordblks + info.hblkhd


@pytest.mark.skipif(not sys.platform.startswith("linux"), reason="glibc's heap counters")
def test_no_leak_over_many_calls(terminal):
    terminal.enroll(3, 10, 1)
    terminal.set_user_name(3, "Ana Lima")
    text = tolva.TaggedText({"Name": tolva.Unicode("Ana"), "Count": 3}, library=terminal.library)

    def work():
        for _ in range(400):
            assert terminal.user_name(3) == "Ana Lima"
            assert terminal.serial_number()
            assert text.get_unicode("Name", 6) == "Ana"
            assert text.get_string("Count") == "3"
            tolva.TaggedText({"A": "b" * 64, "C": b"\x01" * 32}, library=terminal.library)

    work()  # warm up: the allocator and the interpreter settle
    before = _heap_in_use()
    work()
    grown = _heap_in_use() - before
    # A BSTR left behind per call would be well over 100 kB here.
    assert grown < 48 * 1024, "the heap grew by %d bytes" % grown
