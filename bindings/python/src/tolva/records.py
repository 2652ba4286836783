"""The records the Pythonic layer hands out."""

from __future__ import annotations

import datetime as _dt
from dataclasses import dataclass
from typing import Optional, Tuple


def device_datetime(
    year: int, month: int, day: int, hour: int, minute: int, second: int
) -> Optional[_dt.datetime]:
    """The terminal's clock fields as a naive datetime in the terminal's local
    time; None when they form no date (a damaged record)."""
    try:
        return _dt.datetime(year, month, day, hour, minute, second)
    except ValueError:
        return None


@dataclass(frozen=True)
class GeneralLogRecord:
    """One attendance record of the general log.

    ``time`` is the terminal's local time, naive; None when the record's
    fields form no date, which ``time_fields`` (year, month, day, hour,
    minute, second) then still shows. ``terminal`` and ``enroll_terminal``
    are the terminal numbers the family records (tolvactl's ``logs`` shows
    what they hold).
    """

    terminal: int
    enroll_number: int
    enroll_terminal: int
    verify_mode: int
    time: Optional[_dt.datetime]
    time_fields: Tuple[int, int, int, int, int, int]


@dataclass(frozen=True)
class SuperLogRecord:
    """One management record of the super log: who (``manager``) did what
    (``manipulation``, 255 for a code without meaning) to whom (``target``)
    and to which credential (``backup_number``). ``time`` as in
    ``GeneralLogRecord``."""

    terminal: int
    manager: int
    manager_terminal: int
    target: int
    target_terminal: int
    manipulation: int
    backup_number: int
    time: Optional[_dt.datetime]
    time_fields: Tuple[int, int, int, int, int, int]


@dataclass(frozen=True)
class UserEntry:
    """One enrolled credential of the terminal's user list.

    ``number`` is the terminal's second number on families with wide records,
    else the machine number; ``backup_number`` and ``privilege`` are the two
    attribute bytes, which the terminals fill with those; ``status`` is 1 for
    an enabled credential, 257 for a disabled one (the status byte + 1, or
    its low four bits + 257 when bit 4 is set).
    """

    enroll_number: int
    number: int
    backup_number: int
    privilege: int
    status: int


@dataclass(frozen=True)
class Credential:
    """One credential as the terminal holds it: a template (backup numbers
    0-9, 1416 bytes) or the large record (17, 27668 bytes) in ``data``, or
    the 32-bit value of slots 10 (password), 11 (card), 14, 15 and 16 in
    ``value``. ``privilege`` is the user's, as the terminal answered."""

    enroll_number: int
    backup_number: int
    privilege: int
    data: Optional[bytes] = None
    value: Optional[int] = None


@dataclass(frozen=True)
class Identity:
    """What identification found: the family (``DeviceType``, 0 for a
    terminal it did not recognise, 1 to 11 otherwise) and the protocol
    version (``DeviceVersion``)."""

    family: int
    version: int


@dataclass(frozen=True)
class Event:
    """One event a terminal pushed.

    ``payload`` is what followed the frame's header: on a serial line all 512
    bytes; over UDP the bytes up to the first zero byte (the library passes
    no length, and marks the payload's end with a zero byte).
    ``received`` is the host's clock when the event arrived.
    """

    payload: bytes
    received: _dt.datetime

    @property
    def text(self) -> str:
        """The payload as text, up to its first zero byte (Latin-1, which
        keeps every byte)."""
        return self.payload.split(b"\0", 1)[0].decode("latin-1")


# What each backup number holds: the size in bytes of a data slot, 0 for a
# 32-bit value, None for a slot without data; and the ranges of the numbers a
# credential write carries (tolvactl checks the same, docs/tolvactl.md).
TEMPLATE_SIZE = 1416
LARGE_RECORD_SIZE = 27668
_VALUE_SLOTS = (10, 11, 14, 15, 16)
# A value slot keeps four bytes, read back as the exports' int32_t.
VALUE_RANGE = (-(2**31), 2**31 - 1)
# The widest of the families' ranges; the library refuses a number beyond
# the connected family's own limit.
ENROLL_NUMBER_RANGE = (1, 99999999)
PRIVILEGE_RANGE = (0, 4)
INT32_RANGE = VALUE_RANGE


def check_range(what: str, value: int, allowed: Tuple[int, int]) -> int:
    """``value`` when ``allowed`` holds it; else ValueError naming both."""
    low, high = allowed
    if isinstance(value, bool) or not isinstance(value, int):
        raise ValueError("%s takes a whole number, not %r" % (what, value))
    if not low <= value <= high:
        raise ValueError("%s %d is outside %d..%d" % (what, value, low, high))
    return value


def slot_size(backup_number: int) -> Optional[int]:
    """Bytes of data slot ``backup_number`` (0-17; 20-37 name 0-17 for a
    write), 0 for a 32-bit value slot, None for a slot without data."""
    slot = backup_number - 20 if 20 <= backup_number <= 37 else backup_number
    if 0 <= slot <= 9:
        return TEMPLATE_SIZE
    if slot == 17:
        return LARGE_RECORD_SIZE
    if slot in _VALUE_SLOTS:
        return 0
    return None
