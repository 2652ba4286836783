"""Event capture: events a simulated terminal pushes over loopback UDP."""

import socket
import threading

import pytest

import tolva


def _free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def test_events_arrive_in_order_until_stopped(start_terminal, library):
    port = _free_udp_port()
    with tolva.events(udp_port=port, sender="127.0.0.1", idle_timeout=10, library=library) as capture:
        start_terminal("--push-udp", "127.0.0.1:%d" % port, "--push-burst", "5")
        received = []
        for event in capture:
            received.append(event)
            if len(received) == 5:
                capture.stop()
        assert not capture.running
        counts = capture.counts()
    assert len(received) == 5
    # "2024-02-29 13:45:30 enroll 1234 verify 1 status 0": one punch per event.
    assert all(" enroll " in event.text and " verify " in event.text for event in received)
    assert counts.delivered == 5 and counts.bad_frame == 0


def test_damaged_events_are_dropped_and_one_capture_runs_at_a_time(start_terminal, library):
    port = _free_udp_port()
    with tolva.events(udp_port=port, idle_timeout=3, library=library) as capture:
        with pytest.raises(tolva.TolvaError) as caught:
            tolva.events(udp_port=_free_udp_port(), library=library)
        assert caught.value.export == "_StartEventCapture"
        start_terminal("--push-udp", "127.0.0.1:%d" % port, "--push-burst", "4",
                       "--push-fault", "bad-checksum:1", "--push-fault", "short:2")
        received = list(capture)
        assert len(received) == 2
        counts = capture.counts()
        assert (counts.bad_frame, counts.too_short) == (1, 1)
    # Stopped on leaving the block: another capture can start.
    with tolva.events(udp_port=port, idle_timeout=0.2, library=library) as again:
        assert list(again) == []


def test_stop_from_another_thread_ends_the_iteration(library):
    with tolva.events(udp_port=_free_udp_port(), library=library) as capture:
        threading.Timer(0.3, capture.stop).start()
        assert list(capture) == []


def test_event_arguments(library):
    with pytest.raises(ValueError):
        tolva.events(library=library)
    with pytest.raises(ValueError):
        tolva.events(udp_port=70000, library=library)


def test_serial_events_carry_the_whole_payload(start_terminal, library, tmp_path, monkeypatch):
    monkeypatch.setenv("TOLVA_SERIAL_PATTERN", str(tmp_path / "port{n}"))
    start_terminal("--push-pty", "--push-pty-link", str(tmp_path / "port3"), "--push-burst", "2")
    with tolva.events(serial_port=3, idle_timeout=5, library=library) as capture:
        received = list(capture)
    assert len(received) == 2
    assert all(len(event.payload) == 512 and " enroll " in event.text for event in received)
