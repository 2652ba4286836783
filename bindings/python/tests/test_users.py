"""Credentials and the user list."""

import re

import pytest

import tolva

TEMPLATE = bytes((i * 7 + 3) % 256 for i in range(1416))
LARGE = bytes((i * 13) % 251 for i in range(27668))


def test_enroll_read_back_and_list(sim, terminal):
    terminal.enroll(12, 0, TEMPLATE, privilege=3)
    terminal.enroll(12, 10, 4321, privilege=3)
    terminal.enroll(40000, 17, LARGE)
    assert terminal.enrollment(12, 0) == tolva.Credential(12, 0, 3, data=TEMPLATE)
    assert terminal.enrollment(12, 10) == tolva.Credential(12, 10, 3, value=4321)
    assert terminal.enrollment(40000, 17).data == LARGE
    users = list(terminal.users())
    # Family 3 version 0x312 sends wide records: the second number is setting 1.
    assert [(u.enroll_number, u.backup_number, u.privilege, u.status) for u in users] == [
        (12, 0, 3, 1), (12, 10, 3, 1), (40000, 17, 0, 1)]
    stored = {user["enroll_number"]: user for user in sim.state()["users"]}
    assert stored[12]["privilege"] == 3


def test_switches_and_deleting(terminal):
    terminal.enroll(5, 1, TEMPLATE)
    terminal.enable_user(5, 1, False)
    terminal.set_privilege(5, 1, 2)
    (entry,) = terminal.users()
    assert (entry.privilege, entry.status) == (2, 257)
    terminal.delete_enrollment(5, 1)
    with pytest.raises(tolva.TolvaError) as caught:
        terminal.enrollment(5, 1)
    assert (caught.value.export, caught.value.last_error) == ("_GetEnrollData1", 5)


def test_no_users_is_an_empty_list(terminal):
    assert list(terminal.users()) == []


@pytest.mark.parametrize(
    "backup_number, data",
    [(0, TEMPLATE[:-1]), (17, TEMPLATE), (10, b"1234"), (0, 5), (12, 0), (18, 0)],
)
def test_wrong_data_for_the_slot(terminal, backup_number, data):
    with pytest.raises(ValueError):
        terminal.enroll(1, backup_number, data)


def test_out_of_range_enroll_number_is_refused_by_the_library(start_terminal, library):
    sim = start_terminal("--type", "5")  # enroll numbers up to 65535
    with tolva.Terminal.tcp(sim.host, sim.port, library=library) as terminal:
        with pytest.raises(tolva.TolvaError) as caught:
            terminal.enroll(70000, 10, 1)
        assert caught.value.last_error == 4


def test_a_write_without_privilege_keeps_the_users(terminal):
    terminal.enroll(12, 10, 4321, privilege=4)
    terminal.enroll(12, 11, 98765)  # a card for the manager
    assert terminal.enrollment(12, 11).privilege == 4
    assert terminal.enrollment(12, 10).privilege == 4
    terminal.enroll(13, 11, 5)  # a new user
    assert terminal.enrollment(13, 11).privilege == 0


@pytest.mark.parametrize("value", [-(2**31), 2**31 - 1, 0, -1])
def test_the_edges_of_a_value_slot_read_back(terminal, value):
    terminal.enroll(40, 11, value, privilege=0)
    assert terminal.enrollment(40, 11).value == value


# Refused before anything is sent, naming the number and the range (ctypes
# would cut it to 32 bits: 99999999999 stored as 1215752191).
@pytest.mark.parametrize(
    "arguments, words",
    [
        ((3, 10, 99999999999), "99999999999 is outside -2147483648..2147483647"),
        ((3, 11, 2**32 - 1), "4294967295 is outside -2147483648..2147483647"),
        ((3, 14, -(2**31) - 1), "-2147483649 is outside"),
        ((3, 10, True), "takes a 32-bit value"),
        ((2**32 + 1, 10, 5), "enroll number 4294967297 is outside 1..99999999"),
        ((0, 10, 5), "enroll number 0 is outside 1..99999999"),
    ],
)
def test_numbers_outside_their_ranges_are_refused(terminal, arguments, words):
    with pytest.raises(ValueError, match=re.escape(words)):
        terminal.enroll(*arguments)
    assert list(terminal.users()) == []


def test_a_privilege_outside_its_range_is_refused(terminal):
    with pytest.raises(ValueError, match=re.escape("privilege 5 is outside 0..4")):
        terminal.enroll(3, 10, 1, privilege=5)


def test_any_export_argument_beyond_32_bits_is_refused(terminal):
    with pytest.raises(ValueError, match=re.escape("_SetDeviceInfo argument 3: 99999999999 is outside")):
        terminal.set_setting(1, 99999999999)
