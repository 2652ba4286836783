"""Tolva for Python: connect fingerprint, card and password terminals, read
their attendance and management logs, manage users, credentials and names,
set their clocks, speak tagged text with them and receive the events they
push, through the Tolva library (libtolva64.so on Linux, TOLVA64.dll on
Windows), with ctypes and nothing to compile.

    import tolva

    with tolva.Terminal.tcp("192.168.1.201", 5005) as terminal:
        print(terminal.device_time())
        for record in terminal.general_log(new_only=True):
            print(record.enroll_number, record.verify_mode, record.time)

The library is found at the path given to ``tolva.load(path)`` (or to a
connect's ``library=``), else at ``TOLVA_LIBRARY``, else in the package's
own ``native`` folder (a wheel built with the libraries), else by the
system's search. Failures raise ``tolva.TolvaError``. ``tolva.raw`` declares every
export for hosts that want the library's own calls.
"""

from .errors import LAST_ERROR_WORDS, TolvaError, last_error_words
from .events import EventCapture, events
from . import links
from .links import LinkHook, check_address, relay_report_words
from .raw import RawLibrary, load
from .records import (
    Credential,
    Event,
    GeneralLogRecord,
    Identity,
    SuperLogRecord,
    UserEntry,
)
from .tagged_text import TaggedText, Unicode
from .terminal import Terminal

__version__ = "0.1.0"

__all__ = [
    "Credential",
    "Event",
    "EventCapture",
    "GeneralLogRecord",
    "Identity",
    "LAST_ERROR_WORDS",
    "LinkHook",
    "RawLibrary",
    "SuperLogRecord",
    "TaggedText",
    "Terminal",
    "TolvaError",
    "Unicode",
    "UserEntry",
    "check_address",
    "events",
    "last_error_words",
    "links",
    "load",
    "relay_report_words",
]
