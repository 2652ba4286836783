"""Connecting over TCP, through a relay and with keys; what a connect that
fails reports; machine numbers."""

import ctypes

import pytest

import tolva


def _known(library, machine):
    family, version = ctypes.c_int32(), ctypes.c_int32()
    return bool(library.TolvaGetMachineIdentity(machine, ctypes.byref(family), ctypes.byref(version)))


@pytest.mark.parametrize(
    "flags, identity",
    [
        ((), (3, 0x312)),
        (("--type", "8", "--version", "2"), (8, 2)),
        (("--type", "5"), (5, 0)),
        (("--type", "0"), (0, 0)),
    ],
)
def test_tcp_identifies_and_disconnects(start_terminal, library, flags, identity):
    sim = start_terminal(*flags)
    with tolva.Terminal.tcp(sim.host, sim.port, library=library) as terminal:
        assert (terminal.identity.family, terminal.identity.version) == identity
        assert _known(library, terminal.machine)
        machine = terminal.machine
    assert not _known(library, machine)


def test_machine_numbers_are_the_lowest_free(start_terminal, library):
    first, second = start_terminal(), start_terminal("--type", "2", "--version", "0x12")
    with tolva.Terminal.tcp(first.host, first.port, library=library) as one:
        with tolva.Terminal.tcp(second.host, second.port, library=library) as two:
            assert (one.machine, two.machine) == (1, 2)
            assert two.identity == tolva.Identity(2, 0x12)
            with pytest.raises(ValueError):
                tolva.Terminal.tcp(second.host, second.port, machine=2, library=library)
        with tolva.Terminal.tcp(second.host, second.port, machine=7, library=library) as seven:
            assert seven.machine == 7


@pytest.mark.parametrize("host_key, ok", [(7, True), (8, False), (0, False)])
def test_keyed_link(start_terminal, library, host_key, ok):
    sim = start_terminal("--key", "7")
    if ok:
        with tolva.Terminal.tcp(sim.host, sim.port, key=host_key, library=library) as terminal:
            assert terminal.serial_number()
    else:
        with pytest.raises(tolva.TolvaError) as caught:
            tolva.Terminal.tcp(sim.host, sim.port, key=host_key, library=library)
        assert caught.value.export == "_ConnectTcpip"
        assert not _known(library, 1)


def test_nobody_listening(start_terminal, library):
    sim = start_terminal()
    sim.stop()
    with pytest.raises(tolva.TolvaError) as caught:
        tolva.Terminal.tcp(sim.host, sim.port, library=library)
    assert caught.value.export == "_ConnectTcpip"
    # The number is free again.
    other = start_terminal()
    with tolva.Terminal.tcp(other.host, other.port, library=library) as terminal:
        assert terminal.machine == 1


def test_relay(start_terminal, relay, library):
    start_terminal("--type", "8", "--version", "1", "--relay", "%s:%d" % (relay.host, relay.port),
                   "--device-id", "1a2b")
    with tolva.Terminal.relay(0x1A2B, relay.host, relay.port, library=library) as terminal:
        assert terminal.machine != 0
        assert terminal.identity == tolva.Identity(8, 1)
    with pytest.raises(tolva.TolvaError) as caught:
        tolva.Terminal.relay("ffff", relay.host, relay.port, library=library)
    assert caught.value.export == "_ConnectP2p"


def test_a_link_that_drops_fails_the_next_call(start_terminal, library):
    # The terminal answers identification, then sends nothing more.
    sim = start_terminal("--silent-after", "1")
    with tolva.Terminal.tcp(sim.host, sim.port, library=library) as terminal:
        with pytest.raises(tolva.TolvaError) as caught:
            terminal.serial_number()
        assert caught.value.last_error == 3
        assert caught.value.export == "_GetSerialNumber"


def test_serial(start_terminal, library, tmp_path, monkeypatch):
    # Host serial port 4 is the simulator's pseudo-terminal, through the
    # transport's port pattern.
    monkeypatch.setenv("TOLVA_SERIAL_PATTERN", str(tmp_path / "port{n}"))
    start_terminal("--type", "8", "--version", "2", "--pty", "--pty-link", str(tmp_path / "port4"))
    with tolva.Terminal.serial(4, library=library) as terminal:
        assert terminal.identity == tolva.Identity(8, 2)
        assert terminal.product_code() == "TOLVA-SIM"
    with pytest.raises(tolva.TolvaError) as caught:
        tolva.Terminal.serial(5, library=library)
    assert caught.value.export == "_ConnectSerial"
