"""What the library tells of links: a machine's link hook as the link opens
and its blocks arrive, the words of relay reports, the address policy."""

import ctypes

import pytest

import tolva

LOG = {"general_log": {"generate": {"count": 3000, "seed": 4}}}


@pytest.mark.parametrize(
    "terminal_key, host_key, events",
    [
        ("7", 7, [tolva.links.LINK_CHALLENGED, tolva.links.LINK_WELCOMED]),
        ("7", 8, [tolva.links.LINK_CHALLENGED, tolva.links.LINK_REFUSED]),
        ("0", 7, [tolva.links.LINK_KEYLESS]),
        ("0", 0, [tolva.links.LINK_WELCOMED]),
    ],
)
def test_the_hook_sees_the_link_open(start_terminal, library, terminal_key, host_key, events):
    sim = start_terminal("--key", terminal_key)
    seen = []
    with tolva.LinkHook(5, lambda machine, event, size: seen.append((machine, event)), library):
        try:
            tolva.Terminal.tcp(sim.host, sim.port, key=host_key, machine=5, library=library).close()
        except tolva.TolvaError:
            pass
    assert [event for _, event in seen if event < tolva.links.LINK_BLOCK_SENT] == events
    assert {machine for machine, _ in seen} == {5}


def test_the_hook_counts_a_logs_blocks(start_terminal, library):
    sim = start_terminal(state=LOG)
    received = []
    with tolva.Terminal.tcp(sim.host, sim.port, library=library) as terminal:
        with tolva.LinkHook(terminal.machine, lambda _m, event, size: received.append(size)
                            if event == tolva.links.LINK_BLOCK_RECEIVED else None, library):
            records = list(terminal.general_log(new_only=False))
        count, size = ctypes.c_uint32(), ctypes.c_uint32()
        library.TolvaGetLogAnnouncement(terminal.machine, ctypes.byref(count), ctypes.byref(size))
    assert len(records) == count.value == 3000
    assert sum(received) == count.value * size.value


@pytest.mark.parametrize(
    "report, words",
    [(0, "opened"), (2, "no terminal is registered under that device id"), (6,
     "the relay or terminal broke the protocol"), (7, None), (-1, None)],
)
def test_relay_report_words(library, report, words):
    assert tolva.relay_report_words(report, library) == words


@pytest.mark.parametrize(
    "setting, address, verdict",
    [
        ("loopback", "127.0.0.9", tolva.links.ADDRESS_ALLOWED),
        ("loopback", "10.1.2.3", tolva.links.ADDRESS_OUTSIDE),
        ("10.1.0.0/16, loopback", "10.1.2.3", tolva.links.ADDRESS_ALLOWED),
        ("10.1.0.0/33", "10.1.2.3", tolva.links.ADDRESS_BAD_SETTING),
        ("", "192.168.1.300", tolva.links.ADDRESS_MALFORMED),
    ],
)
def test_check_address(library, monkeypatch, setting, address, verdict):
    monkeypatch.setenv("TVLINK_ALLOWED_NETWORKS", setting)
    assert tolva.check_address(address, library) == verdict


def test_null_arguments_are_refused(library):
    verdict = ctypes.c_int32(-1)
    assert library.TolvaCheckAddress(None, ctypes.byref(verdict)) == 0
    assert library.TolvaCheckAddress(b"127.0.0.1", None) == 0
    assert verdict.value == -1
