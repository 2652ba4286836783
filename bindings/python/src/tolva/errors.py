"""The one exception the package raises for a failed call, and the last-error words."""

from __future__ import annotations

from typing import Dict, Optional

# The library's last-error codes and their sentences, as include/tolva_errors.h
# gives them (TolvaLastErrorWords). The codes are frozen.
OK = 0
SEND_FAILED = 2
RECEIVE_FAILED = 3
INVALID_REQUEST = 4
NOT_DONE = 5
NO_DATA = 6
TEMPLATE_REFUSED = 8
GENERAL_LOG_NOT_ERASED = -5

LAST_ERROR_WORDS: Dict[int, str] = {
    OK: "success",
    SEND_FAILED: "a command or data phase could not be sent",
    RECEIVE_FAILED: "no reply or data phase arrived (failure or time-out), or the terminal "
    "announced more than fits",
    INVALID_REQUEST: "invalid request: an argument out of range, a null pointer or a kind this "
    "terminal does not take",
    NOT_DONE: "not done: the terminal refused, or the exchange stopped",
    NO_DATA: "no data: nothing of the kind asked for, or every record handed out",
    TEMPLATE_REFUSED: "the terminal refused the fingerprint template",
    GENERAL_LOG_NOT_ERASED: "the terminal refused or stopped erasing the general log",
}

# The status a tagged-text reader reports for a field it cannot deliver.
XML_FIELD_FAILURE = 0x84440001


def last_error_words(code: int) -> Optional[str]:
    """The sentence for a last-error code; None for a number that is no such code."""
    return LAST_ERROR_WORDS.get(code)


class TolvaError(Exception):
    """A call into the library failed.

    Attributes:
        export: the library function that failed, e.g. ``"_ReadGeneralLogData"``.
        last_error: the machine's last-error code after the call (see
            ``LAST_ERROR_WORDS``), or None where the failure leaves none (a
            connect that did not succeed forgets its machine; the tagged-text
            helpers and event capture take no machine).
        words: what went wrong, in a sentence.
        machine: the machine number the call addressed, or None.
    """

    def __init__(
        self,
        export: str,
        last_error: Optional[int] = None,
        words: Optional[str] = None,
        machine: Optional[int] = None,
    ) -> None:
        if words is None:
            words = (
                last_error_words(last_error) or "unknown last-error code %d" % last_error
                if last_error is not None
                else "failed"
            )
        self.export = export
        self.last_error = last_error
        self.words = words
        self.machine = machine
        text = "%s: %s" % (export, words)
        if last_error is not None:
            text += " (last error %d)" % last_error
        super().__init__(text)
