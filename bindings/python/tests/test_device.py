"""The clock and the device administration methods."""

import datetime as dt

import pytest

import tolva


def test_clock_round_trip(terminal):
    leap_day = dt.datetime(2024, 2, 29, 13, 45, 30)
    terminal.set_device_time(leap_day)
    shown = terminal.device_time()
    assert leap_day <= shown <= leap_day + dt.timedelta(seconds=2)


def test_clock_from_aware_time_and_host_clock(terminal):
    aware = dt.datetime(2030, 6, 1, 12, 0, 0, tzinfo=dt.timezone.utc)
    terminal.set_device_time(aware)
    local = aware.astimezone().replace(tzinfo=None)
    assert abs(terminal.device_time() - local) <= dt.timedelta(seconds=2)
    terminal.set_device_time()
    assert abs(terminal.device_time() - dt.datetime.now()) <= dt.timedelta(seconds=3)


@pytest.mark.parametrize("year", [1999, 2100])
def test_clock_years_terminals_cannot_keep(terminal, year):
    with pytest.raises(ValueError):
        terminal.set_device_time(dt.datetime(year, 1, 1))


def test_device_values(start_terminal, library):
    sim = start_terminal(state={"device": {"door": 3, "serial_number": "SN-42", "backup_number": 11}})
    with tolva.Terminal.tcp(sim.host, sim.port, library=library) as terminal:
        assert (terminal.serial_number(), terminal.product_code()) == ("SN-42", "TOLVA-SIM")
        assert terminal.door_status() == 3
        assert terminal.backup_number() == 11
        terminal.set_setting(3, 12)
        assert terminal.setting(3) == 12
        with pytest.raises(tolva.TolvaError) as caught:
            terminal.setting(25)
        assert caught.value.last_error == 4
        terminal.enable(False)
        assert sim.state()["device"]["enabled"] is False
        terminal.enable()
        assert sim.state()["device"]["enabled"] is True


def test_long_settings(terminal):
    flags = [1 if i % 3 == 0 else 0 for i in range(50)]
    terminal.set_long_setting(7, flags)
    assert terminal.long_setting(7) == flags
    terminal.set_long_setting(7, [2] * 50)  # any value not 0 sets a flag
    assert terminal.long_setting(7) == [1] * 50
    with pytest.raises(tolva.TolvaError) as caught:
        terminal.set_long_setting(4, [5, 8, 0, 9, 0] + [0] * 45)  # extra values of kind 4 end at 4
    assert caught.value.last_error == 4
    with pytest.raises(ValueError):
        terminal.long_setting(8)
