"""Log records, named and with datetimes, as the library decodes them."""

import datetime as dt

import pytest

import tolva

FAMILY_EIGHT_LOGS = {
    "general_log": {
        "records": [
            {"time": "2024-02-29 13:45:30", "enroll": 1234, "verify": 1, "status": 5,
             "extension": 2, "extension2": 21},
            {"time": "2024-02-29 13:46:00", "enroll": 99, "verify": 30, "terminal": 7},
        ]
    },
    "super_log": {
        "records": [
            {"time": "2024-03-01 08:00:00", "manager": 1, "target": 2, "manipulation": 14,
             "backup": 14}
        ]
    },
}


@pytest.fixture
def family_eight(start_terminal, library):
    sim = start_terminal("--type", "8", "--version", "2", state=FAMILY_EIGHT_LOGS)
    with tolva.Terminal.tcp(sim.host, sim.port, library=library) as terminal:
        yield terminal


def test_general_log_records_by_name(family_eight):
    machine = family_eight.machine
    records = list(family_eight.general_log())
    # Worked out by hand from family 8's 12-byte layout: the verify mode
    # carries the status and both extensions; no terminal recorded is -1.
    assert records == [
        tolva.GeneralLogRecord(-1, 1234, machine, 5637527, dt.datetime(2024, 2, 29, 13, 45, 30),
                               (2024, 2, 29, 13, 45, 30)),
        tolva.GeneralLogRecord(7, 99, machine, 30, dt.datetime(2024, 2, 29, 13, 46, 0),
                               (2024, 2, 29, 13, 46, 0)),
    ]
    # Reading everything (the default) marks nothing: the records are still
    # new; reading the new ones marks them, and everything is still there.
    assert [r.enroll_number for r in family_eight.general_log(new_only=True)] == [1234, 99]
    assert list(family_eight.general_log(new_only=True)) == []
    assert [r.enroll_number for r in family_eight.general_log()] == [1234, 99]


def test_super_log_by_default_marks_nothing(family_eight):
    assert len(list(family_eight.super_log())) == 1
    assert len(list(family_eight.super_log(new_only=True))) == 1
    assert list(family_eight.super_log(new_only=True)) == []


def test_super_log_records_by_name(family_eight):
    machine = family_eight.machine
    (record,) = family_eight.super_log(new_only=False)
    assert record == tolva.SuperLogRecord(machine, 1, machine, 2, machine, 14, 14,
                                          dt.datetime(2024, 3, 1, 8, 0, 0), (2024, 3, 1, 8, 0, 0))


def test_empty_log_is_an_empty_iterator(terminal):
    assert list(terminal.general_log()) == []
    assert list(terminal.super_log(new_only=False)) == []


def test_a_later_read_replaces_the_records_not_handed_out(family_eight):
    records = family_eight.general_log(new_only=False)
    next(records)
    list(family_eight.super_log(new_only=False))
    assert list(records) == []  # the super-log read emptied the general-log list


def test_a_large_log_streams(start_terminal, library):
    sim = start_terminal(state={"general_log": {"generate": {"count": 20000, "seed": 7}}})
    with tolva.Terminal.tcp(sim.host, sim.port, library=library) as terminal:
        records = list(terminal.general_log())
    assert len(records) == 20000
    assert all(record.time is not None for record in records)


def test_a_failed_read_raises(start_terminal, library):
    sim = start_terminal("--close-after", "64",
                         state={"general_log": {"generate": {"count": 5000, "seed": 3}}})
    with tolva.Terminal.tcp(sim.host, sim.port, library=library) as terminal:
        with pytest.raises(tolva.TolvaError) as caught:
            list(terminal.general_log())
        assert caught.value.export == "_ReadAllGLogData"
        assert caught.value.last_error in (2, 3)
