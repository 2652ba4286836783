"""Names, and tagged text built, read and exchanged."""

import pytest

import tolva
from tolva import TaggedText, Unicode


@pytest.mark.parametrize("flags", [(), ("--type", "8", "--version", "2")])
def test_names_round_trip(start_terminal, library, flags):
    sim = start_terminal(*flags)
    with tolva.Terminal.tcp(sim.host, sim.port, library=library) as terminal:
        terminal.enroll(7, 10, 1)
        terminal.set_user_name(7, "Zoë Ab")
        assert terminal.user_name(7) == "Zoë Ab"
        terminal.set_company_name("Northwind")
        assert terminal.company_name() == "Northwind"
        terminal.set_department_name(2, "Stock")
        assert terminal.department_name(2) == "Stock"
        assert terminal.department_name(3) == ""
        with pytest.raises(tolva.TolvaError) as caught:
            terminal.department_name(99)
        assert caught.value.last_error == 4


def test_tagged_text_encodings(library):
    text = TaggedText({"Count": 42, "Neg": -7, "On": True, "Text": "a<b>&c", "Bin": b"\x0a\xff",
                       "Name": Unicode("AB")}, library=library)
    assert str(text) == ("<Count>42</Count>\r\n<Neg>-7</Neg>\r\n<On>1</On>\r\n"
                         "<Text>a&lt;b&gt;&c</Text>\r\n<Bin>0AFF</Bin>\r\n<Name>41004200</Name>\r\n")
    assert (text.get_int("Count"), text.get_int("Neg"), text.get_bool("On")) == (42, -7, True)
    assert text.get_string("Text") == "a<b>&c"
    assert text.get_binary("Bin", 2) == b"\x0a\xff"
    assert text.get_binary("Bin", 1) == b"\x0a"
    assert text.get_binary("Bin", 10) == b"\x0a\xff"
    assert text.get_unicode("Name", 4) == "AB"
    assert "Count" in text and "Missing" not in text


@pytest.mark.parametrize("source, read", [
    ("<Bin>0AF</Bin>\r\n", lambda t: t.get_binary("Bin", 2)),
    ("<Bin>0AF</Bin>\r\n", lambda t: t.get_int("Other")),
    ("", lambda t: t.get_string("Any")),
])
def test_fields_that_cannot_be_delivered(library, source, read):
    with pytest.raises(tolva.TolvaError, match="missing or malformed"):
        read(TaggedText(source, library=library))


def test_a_text_that_would_pass_its_size_is_left_as_it_was(library):
    text = TaggedText({"Big": "x" * 524200}, library=library)
    before = text.text
    with pytest.raises(tolva.TolvaError, match="does not fit"):
        text.add("More", "y" * 200)
    assert text.text == before
    with pytest.raises(ValueError):
        text.add("Wide", 2**31)


def test_general_operation(start_terminal, library):
    sim = start_terminal("--type", "8", "--version", "2")
    with tolva.Terminal.tcp(sim.host, sim.port, library=library) as terminal:
        done = terminal.general_xml({"REQUEST": "SetUserName", "EnrollNumber": 12,
                                     "UserName": Unicode("Ada Byron")})
        assert done.get_string("RESPONSE") == "OK"
        answer = terminal.general_xml(TaggedText({"REQUEST": "GetUserName", "EnrollNumber": 12},
                                                 library=library))
        assert answer.get_int("EnrollNumber") == 12
        assert answer.get_unicode("UserName", 48) == "Ada Byron"
        # The terminal keeps one name for the user, whichever command set it.
        assert terminal.user_name(12) == "Ada Byron"
        refused = terminal.general_xml({"REQUEST": "Levitate"})
        assert refused.get_string("RESPONSE") == "ERROR"
        assert "Levitate" in refused.get_string("ERROR")


def test_general_operation_translates_names_on_the_models_that_need_it(start_terminal, library):
    # Family 3 version 0x312 keeps a name as its ANSI bytes ("UserNameA");
    # the library adds "UserName" as text for the host.
    sim = start_terminal(state={"users": [{"enroll_number": 3, "name": "Zoë"}]})
    with tolva.Terminal.tcp(sim.host, sim.port, library=library) as terminal:
        answer = terminal.general_xml({"REQUEST": "GetUserName", "EnrollNumber": 3})
        assert answer.get_multibyte("UserNameA", 26) == "Zoë"
        assert answer.get_unicode("UserName", 52) == "Zoë"
        with pytest.raises(tolva.TolvaError, match="lacks a field"):
            terminal.general_xml({"EnrollNumber": 3})


def test_general_operation_refused(start_terminal, library):
    sim = start_terminal("--type", "8", "--version", "2",
                         state={"tagged_text": {"faults": {"refuse": True}}})
    with tolva.Terminal.tcp(sim.host, sim.port, library=library) as terminal:
        with pytest.raises(tolva.TolvaError) as caught:
            terminal.general_xml({"REQUEST": "GetUserName", "EnrollNumber": 1})
        assert (caught.value.export, caught.value.last_error) == ("_GeneralOperationXML", 5)
