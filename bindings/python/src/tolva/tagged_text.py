"""Tagged text: the flat ``<Tag>value</Tag>`` lists that the general
operation (``Terminal.general_xml``) sends and receives, built and read with
the library's own field helpers, so that every value is encoded exactly as
terminals expect."""

from __future__ import annotations

import ctypes
from typing import Any, Callable, Mapping, Optional, Union

from .com import BstrVariable
from .errors import XML_FIELD_FAILURE, TolvaError
from .raw import RawLibrary, load

_INT32_MIN, _INT32_MAX = -(2**31), 2**31 - 1


class Unicode(str):
    """A text to add as a binary unicode field (UTF-16 code units as
    hexadecimal, as "UserName" travels): ``{"UserName": Unicode("Ada")}``."""


FieldValue = Union[bool, int, str, bytes, bytearray, memoryview, Unicode]


def _field_failure(error: BaseException) -> bool:
    """Whether a Windows ctypes call failed with the readers' structured exception."""
    code = getattr(error, "winerror", None)
    return code is not None and (code & 0xFFFFFFFF) == XML_FIELD_FAILURE


class TaggedText:
    """A tagged text, as a Python string, with typed field access.

    ``TaggedText({"REQUEST": "GetUserName", "EnrollNumber": 12})`` builds one
    field by field (``bool`` as a boolean field, ``int`` as an integer,
    ``str`` as a string with ``<`` and ``>`` escaped, ``bytes`` as binary,
    ``Unicode`` as binary unicode); ``add`` appends more. The readers
    (``get_int``, ``get_string``, ...) find the first element of the name;
    a missing or malformed field raises ``TolvaError``. ``str(text)`` is the
    text itself.
    """

    def __init__(
        self,
        text: Union[str, Mapping[str, FieldValue], "TaggedText"] = "",
        *,
        library: Optional[RawLibrary] = None,
    ) -> None:
        self._library = library or getattr(text, "_library", None) or load()
        self.text = ""
        if isinstance(text, TaggedText):
            self.text = text.text
        elif isinstance(text, str):
            self.text = text
        else:
            for tag, value in text.items():
                self.add(tag, value)

    def __str__(self) -> str:
        return self.text

    def __repr__(self) -> str:
        return "TaggedText(%r)" % self.text

    def __eq__(self, other: object) -> bool:
        if isinstance(other, TaggedText):
            return self.text == other.text
        return NotImplemented

    def __contains__(self, tag: str) -> bool:
        """Whether the text has an element of that name."""
        try:
            self.get_string(tag)
        except TolvaError:
            return False
        return True

    # ---- writing -----------------------------------------------------------

    def add(self, tag: str, value: FieldValue) -> "TaggedText":
        """Appends one element; returns the text, for chaining. TolvaError
        when the text would pass the helpers' 524288 bytes (the text is then
        left as it was)."""
        lib = self._library
        if isinstance(value, Unicode):
            with BstrVariable(lib.com, str(value)) as text:
                return self._add(
                    "_XML_AddBinaryUnicode", tag, lambda xml, t: lib._XML_AddBinaryUnicode(xml, t, text.ref)
                )
        if isinstance(value, bool):
            return self._add("_XML_AddBoolean", tag, lambda xml, t: lib._XML_AddBoolean(xml, t, int(value)))
        if isinstance(value, int):
            if not _INT32_MIN <= value <= _INT32_MAX:
                raise ValueError("%s: %d does not fit a 32-bit integer field" % (tag, value))
            return self._add("_XML_AddInt", tag, lambda xml, t: lib._XML_AddInt(xml, t, value))
        if isinstance(value, str):
            with BstrVariable(lib.com, value) as text:
                return self._add("_XML_AddString", tag, lambda xml, t: lib._XML_AddString(xml, t, text.value))
        if isinstance(value, (bytes, bytearray, memoryview)):
            data = bytes(value)
            buffer = ctypes.create_string_buffer(data, max(len(data), 1))
            return self._add(
                "_XML_AddBinaryByte", tag, lambda xml, t: lib._XML_AddBinaryByte(xml, t, buffer, len(data))
            )
        raise TypeError("%s: no tagged-text encoding for %s" % (tag, type(value).__name__))

    def _add(self, export: str, tag: str, call: Callable[[Any, Any], Any]) -> "TaggedText":
        com = self._library.com
        with BstrVariable(com, self.text) as xml, BstrVariable(com, tag) as tag_text:
            added = call(xml.ref, tag_text.value)
            result = xml.text()
        if not added:
            raise TolvaError(export, words="the element <%s> does not fit the tagged text's 524288 bytes" % tag)
        self.text = result
        return self

    # ---- reading -----------------------------------------------------------

    def _read(self, export: str, tag: str, call: Callable[[Any, Any], Any]) -> int:
        com = self._library.com
        with BstrVariable(com, self.text) as xml, BstrVariable(com, tag) as tag_text:
            try:
                result = call(xml.ref, tag_text.value)
            except OSError as error:  # Windows: the readers raise a structured exception
                if _field_failure(error):
                    raise TolvaError(export, words="field <%s> is missing or malformed" % tag) from None
                raise
        if self._library.xml_field_status() == XML_FIELD_FAILURE:
            raise TolvaError(export, words="field <%s> is missing or malformed" % tag)
        return int(result)

    def get_int(self, tag: str) -> int:
        """The field's integer value."""
        lib = self._library
        return self._read("_XML_ParseInt", tag, lambda xml, t: lib._XML_ParseInt(xml, t))

    def get_bool(self, tag: str) -> bool:
        """Whether the field's integer value is not 0."""
        lib = self._library
        return bool(self._read("_XML_ParseBoolean", tag, lambda xml, t: lib._XML_ParseBoolean(xml, t)))

    def _read_text(self, export: str, tag: str, length: Optional[int]) -> str:
        lib = self._library
        with BstrVariable(lib.com) as out:
            function = getattr(lib, export)
            if length is None:
                self._read(export, tag, lambda xml, t: function(xml, t, out.ref))
            else:
                self._read(export, tag, lambda xml, t: function(xml, t, out.ref, length))
            return out.text()

    def get_string(self, tag: str) -> str:
        """The field as text, ``&lt;`` and ``&gt;`` decoded."""
        return self._read_text("_XML_ParseString", tag, None)

    def get_unicode(self, tag: str, length: int) -> str:
        """The UTF-16 text in the first ``length`` bytes of a binary field, up to its first NUL."""
        return self._read_text("_XML_ParseBinaryUnicode", tag, _length(length))

    def get_multibyte(self, tag: str, length: int) -> str:
        """The ANSI byte string in the first ``length`` bytes of a binary
        field, up to its first NUL, as text."""
        return self._read_text("_XML_ParseMultiUnicode", tag, _length(length))

    def get_binary(self, tag: str, length: int) -> bytes:
        """Up to ``length`` bytes of a binary field; fewer when it holds fewer."""
        lib = self._library
        size = _length(length)
        # The reader leaves the buffer's bytes beyond those it decodes as they
        # were: decoding over two different fillings shows where it stopped.
        zeros = ctypes.create_string_buffer(max(size, 1))
        ones = ctypes.create_string_buffer(b"\xff" * max(size, 1), max(size, 1))
        for buffer in (zeros, ones):
            self._read(
                "_XML_ParseBinaryByte",
                tag,
                lambda xml, t: lib._XML_ParseBinaryByte(xml, t, buffer, size),
            )
        first, second = zeros.raw[:size], ones.raw[:size]
        decoded = next((i for i in range(size) if first[i] != second[i]), size)
        return first[:decoded]


def _length(length: int) -> int:
    if not 0 <= length <= _INT32_MAX:
        raise ValueError("length %d out of range" % length)
    return length

