"""What the library tells of links: the events of a machine's link (its
opening, its blocks), the words of a relay report, and whether the
transport's address policy lets a link reach an address.

    with tolva.LinkHook(1, lambda machine, event, size: print(event, size)):
        terminal = tolva.Terminal.tcp("192.168.1.201", 5005, machine=1)
"""

from __future__ import annotations

import ctypes
from typing import Callable, Optional, Union

from .raw import LINK_HOOK, RawLibrary, load

# TOLVA_LINK_*: the events a link hook is told.
LINK_CHALLENGED = 1
LINK_REFUSED = 2
LINK_WELCOMED = 3
LINK_KEYLESS = 4
LINK_BLOCK_SENT = 5
LINK_BLOCK_RECEIVED = 6

# TOLVA_ADDRESS_*: TolvaCheckAddress's verdicts.
ADDRESS_ALLOWED = 0
ADDRESS_MALFORMED = 1
ADDRESS_OUTSIDE = 2
ADDRESS_BAD_SETTING = 3

LinkEvent = Callable[[int, int, int], None]
LibraryArg = Union[RawLibrary, str, None]


def _library(library: LibraryArg) -> RawLibrary:
    return library if isinstance(library, RawLibrary) else load(library)


class LinkHook:
    """A machine number's link hook for as long as the ``with`` block runs
    (or until ``remove()``): ``callback(machine, event, size)`` for every
    event, on the thread whose call does the I/O. The hook belongs to the
    number, so it may be set before the machine connects, to see its link
    open. Exceptions the callback raises are printed by ctypes, not raised.
    """

    def __init__(self, machine: int, callback: LinkEvent, library: LibraryArg = None) -> None:
        self.machine = machine
        self.library = _library(library)
        # Kept referenced: the library calls it until it is removed.
        self._hook = LINK_HOOK(lambda _context, number, event, size: callback(number, event, size))
        if not self.library.TolvaSetLinkHook(machine, self._hook, 0):
            raise MemoryError("the link hook of machine %d could not be set" % machine)
        self._set = True

    def remove(self) -> None:
        """Removes the hook; once this returns it is not called again."""
        if self._set:
            self.library.TolvaSetLinkHook(self.machine, LINK_HOOK(0), 0)
            self._set = False

    def __enter__(self) -> "LinkHook":
        return self

    def __exit__(self, *_: object) -> None:
        self.remove()


def relay_report_words(report: int, library: LibraryArg = None) -> Optional[str]:
    """The words of a relay report (the ``link_info`` of ``_ConnectP2p``);
    None for a number that is no report."""
    words = _library(library).TolvaRelayReportWords(report)
    return words.decode() if words is not None else None


def check_address(address: str, library: LibraryArg = None) -> int:
    """Whether the transport's address policy (``TVLINK_ALLOWED_NETWORKS``)
    lets a link reach the dotted IPv4 ``address``: an ``ADDRESS_*`` value."""
    verdict = ctypes.c_int32()
    if not _library(library).TolvaCheckAddress(address.encode(), ctypes.byref(verdict)):
        raise ValueError("the address could not be checked")
    return verdict.value
