"""Event capture: the events terminals push over UDP or a serial line.

The library runs one capture per process, on a thread of its own, and calls
back for each event; this module queues the events for an iterator::

    with tolva.events(udp_port=5005) as capture:
        for event in capture:
            print(event.received, event.text)
            if enough:
                capture.stop()

Iteration ends once ``stop()`` has been called (from the loop, another
thread, or on leaving the ``with`` block) and the events queued before it
are handed out, or after ``idle_timeout`` seconds without an event.
"""

from __future__ import annotations

import atexit
import ctypes
import datetime as _dt
import itertools
import queue
import threading
from typing import Dict, Iterator, Optional

from .errors import TolvaError
from .raw import EVENT_CALLBACK, RawLibrary, TolvaEventCounts, load
from .records import Event

UDP = 0
SERIAL = 1
SERIAL_PAYLOAD = 512

_captures: Dict[int, "EventCapture"] = {}
_captures_lock = threading.Lock()
_user_values = itertools.count(1)


def _deliver(user_value: int, payload: Optional[int]) -> None:
    # Runs on the library's capture thread; must never raise.
    try:
        with _captures_lock:
            capture = _captures.get(user_value)
        if capture is None or not payload:
            return
        if capture.mode == SERIAL:
            data = ctypes.string_at(payload, SERIAL_PAYLOAD)
        else:
            data = ctypes.string_at(payload)
        capture._offer(Event(data, _dt.datetime.now()))
    except BaseException:  # noqa: BLE001 - nothing may escape into the library's thread
        pass


# One callback for the life of the process: the library may still be inside
# it for a moment after a stop, so it is never freed. The user value says
# which capture an event belongs to.
_CALLBACK = EVENT_CALLBACK(_deliver)


class EventCapture:
    """A running event capture; see the module's help. Make one with
    ``tolva.events(...)``.

    Attributes:
        mode: ``UDP`` or ``SERIAL``.
        dropped: events lost because the queue (``queue_size``) was full.
    """

    def __init__(
        self,
        library: RawLibrary,
        mode: int,
        address_or_port: int,
        port_or_baud: int,
        idle_timeout: Optional[float],
        queue_size: int,
    ) -> None:
        self._library = library
        self.mode = mode
        self.idle_timeout = idle_timeout
        self.dropped = 0
        self._queue: "queue.Queue[Optional[Event]]" = queue.Queue(queue_size)
        self._stopped = threading.Event()
        self._user_value = next(_user_values)
        with _captures_lock:
            _captures[self._user_value] = self
        started = library._StartEventCapture(
            mode, address_or_port, port_or_baud, _CALLBACK, self._user_value
        )
        if not started:
            with _captures_lock:
                del _captures[self._user_value]
            raise TolvaError(
                "_StartEventCapture",
                words="the capture did not start: another capture runs, or the port cannot be opened",
            )

    def _offer(self, event: Event) -> None:
        if self._stopped.is_set():
            return
        try:
            self._queue.put_nowait(event)
        except queue.Full:
            self.dropped += 1

    @property
    def running(self) -> bool:
        return not self._stopped.is_set()

    def stop(self) -> None:
        """Stops the capture (the library waits up to a second for its
        thread). Events queued before it are still handed out. Idempotent."""
        if self._stopped.is_set():
            return
        self._stopped.set()
        self._library._StopEventCapture()
        with _captures_lock:
            _captures.pop(self._user_value, None)
        try:
            self._queue.put_nowait(None)  # wakes an iterator waiting for an event
        except queue.Full:
            pass

    def get(self, timeout: Optional[float] = None) -> Optional[Event]:
        """The next event, waiting up to ``timeout`` seconds (None: until one
        comes or the capture stops); None when none came or the capture has
        stopped and every queued event was handed out."""
        while True:
            if self._stopped.is_set() and self._queue.empty():
                return None
            try:
                event = self._queue.get(timeout=timeout)
            except queue.Empty:
                return None
            if event is not None:
                return event

    def __iter__(self) -> Iterator[Event]:
        while True:
            event = self.get(self.idle_timeout)
            if event is None:
                return
            yield event

    def counts(self) -> TolvaEventCounts:
        """What the library counted for this capture: received, delivered and
        dropped by reason."""
        counts = TolvaEventCounts()
        if not self._library.TolvaGetEventCounts(ctypes.byref(counts)):
            raise TolvaError("TolvaGetEventCounts", words="a capture start or stop is under way")
        return counts

    def __enter__(self) -> "EventCapture":
        return self

    def __exit__(self, *exc: object) -> None:
        self.stop()


def events(
    *,
    udp_port: Optional[int] = None,
    sender: Optional[str] = None,
    serial_port: Optional[int] = None,
    baud: int = 0,
    idle_timeout: Optional[float] = None,
    queue_size: int = 100000,
    library: Optional[RawLibrary] = None,
) -> EventCapture:
    """Starts capturing the events terminals push, on a local UDP port (from
    any sender, or only from the IPv4 address ``sender``) or on serial port
    ``serial_port`` at ``baud`` (0: 115200). One capture runs per process.
    Raises TolvaError when it cannot start."""
    library = library or load()
    if (udp_port is None) == (serial_port is None):
        raise ValueError("give either udp_port or serial_port")
    if udp_port is not None:
        if not 0 < udp_port < 65536:
            raise ValueError("UDP port %d out of range" % udp_port)
        address = 0
        if sender is not None:
            import ipaddress

            address = int(ipaddress.IPv4Address(sender))
            if address >= 2**31:
                address -= 2**32  # the library takes the address as a signed 32-bit value
        return EventCapture(library, UDP, address, udp_port, idle_timeout, queue_size)
    assert serial_port is not None
    return EventCapture(library, SERIAL, serial_port, baud, idle_timeout, queue_size)


@atexit.register
def _stop_all() -> None:
    # A capture thread must not call into an interpreter that is shutting down.
    with _captures_lock:
        running = list(_captures.values())
    for capture in running:
        capture.stop()
