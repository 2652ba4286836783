"""Simulated terminals for the tests: tolva-sim (and tolva-relay) as child
processes on loopback, each waited for by its ready line."""

from __future__ import annotations

import ipaddress
import json
import os
import pathlib
import selectors
import subprocess
import time
from typing import Iterator, List, Optional, Sequence

import pytest

import tolva

REPO = pathlib.Path(__file__).resolve().parents[3]
BIN = pathlib.Path(os.environ.get("TOLVA_BIN", REPO / "build" / "linux" / "bin"))
READY_WAIT_S = 15.0
# The transport refuses every address outside loopback (docs/transport.md),
# whatever address text a test makes; read at each connect.
os.environ["TVLINK_ALLOWED_NETWORKS"] = "loopback"
LIFETIME_S = "300"  # a child whose test run vanished ends by itself


def _program(name: str) -> str:
    path = BIN / name
    if not path.exists():
        raise RuntimeError("%s not found in %s: build the linux preset first" % (name, BIN))
    return str(path)


def _read_line(process: subprocess.Popen, what: str) -> str:
    """The child's next output line, waited for at most READY_WAIT_S."""
    assert process.stdout is not None
    selector = selectors.DefaultSelector()
    selector.register(process.stdout, selectors.EVENT_READ)
    deadline = time.monotonic() + READY_WAIT_S
    line = b""
    while not line.endswith(b"\n"):
        left = deadline - time.monotonic()
        if left <= 0 or not selector.select(left):
            process.kill()
            raise RuntimeError("%s did not become ready" % what)
        chunk = os.read(process.stdout.fileno(), 1)
        if not chunk:
            raise RuntimeError("%s ended before it was ready (status %s)" % (what, process.wait()))
        line += chunk
    return line.decode().strip()


def _loopback(host: str) -> str:
    if not ipaddress.IPv4Address(host).is_loopback:
        raise RuntimeError("%s is not a loopback address" % host)
    return host


class SimTerminal:
    """One tolva-sim process serving one terminal."""

    def __init__(self, directory: pathlib.Path, flags: Sequence[str], state: Optional[dict]) -> None:
        self.directory = directory
        self.state_file = directory / "state.json"
        self.save_request = directory / "save-request"
        self.load_request = directory / "load-request"
        state = dict(state or {})
        if "identity" not in state and "--type" not in flags and "--code" not in flags:
            state["identity"] = {"family": 3, "version": "0x312"}
        self.state_file.write_text(json.dumps(state))
        arguments = [
            _program("tolva-sim"),
            "--state",
            str(self.state_file),
            "--save-request",
            str(self.save_request),
            "--load-request",
            str(self.load_request),
            "--lifetime",
            LIFETIME_S,
            *flags,
        ]
        self.process = subprocess.Popen(arguments, stdout=subprocess.PIPE)
        ready = _read_line(self.process, "tolva-sim").split()
        # "ready tcp 127.0.0.1:40123", "ready relay 127.0.0.1:7000 device 1a2b"
        # or "ready pty /dev/pts/7"
        self.kind = ready[1]
        self.path = ready[2] if self.kind == "pty" else None
        self.host, self.port = "", 0
        if self.kind != "pty":
            host, _, port = ready[2].rpartition(":")
            self.host = _loopback(host)
            self.port = int(port)

    def state(self) -> dict:
        """The terminal's state now, as its state file holds it."""
        return self._request(self.save_request, lambda: json.loads(self.state_file.read_text()))

    def set_state(self, state: dict) -> None:
        """Replaces the terminal's state between exchanges."""
        self.state_file.write_text(json.dumps(state))
        self._request(self.load_request, lambda: None)

    def _request(self, request: pathlib.Path, then):  # type: ignore[no-untyped-def]
        request.touch()
        deadline = time.monotonic() + READY_WAIT_S
        while request.exists():
            if time.monotonic() > deadline:
                raise RuntimeError("tolva-sim did not answer %s" % request.name)
            time.sleep(0.01)
        return then()

    def stop(self) -> int:
        if self.process.poll() is None:
            self.process.terminate()
        status = self.process.wait(timeout=READY_WAIT_S)
        if self.process.stdout:
            self.process.stdout.close()
        return status


class Relay:
    """tolva-relay on a free loopback port."""

    def __init__(self) -> None:
        self.process = subprocess.Popen(
            [_program("tolva-relay"), "--address", "127.0.0.1", "--port", "0"], stdout=subprocess.PIPE
        )
        line = _read_line(self.process, "tolva-relay")  # "tolva-relay listening on 127.0.0.1:PORT"
        host, _, port = line.split()[-1].rpartition(":")
        self.host = _loopback(host)
        self.port = int(port)

    def stop(self) -> None:
        self.process.terminate()
        self.process.wait(timeout=READY_WAIT_S)
        if self.process.stdout:
            self.process.stdout.close()


@pytest.fixture(scope="session")
def library() -> tolva.RawLibrary:
    """The library of this build (TOLVA_LIBRARY, else the linux preset's)."""
    return tolva.load(os.environ.get("TOLVA_LIBRARY") or str(BIN))


@pytest.fixture
def start_terminal(tmp_path: pathlib.Path) -> Iterator:
    """start_terminal(*flags, state=None): a running tolva-sim; each is
    stopped after the test, which fails when one ended badly."""
    started: List[SimTerminal] = []

    def start(*flags: str, state: Optional[dict] = None) -> SimTerminal:
        directory = tmp_path / ("terminal%d" % len(started))
        directory.mkdir()
        terminal = SimTerminal(directory, flags, state)
        started.append(terminal)
        return terminal

    yield start
    statuses = [terminal.stop() for terminal in started]
    assert statuses == [0] * len(started), "tolva-sim exit statuses %s" % statuses


@pytest.fixture
def sim(start_terminal) -> SimTerminal:  # type: ignore[no-untyped-def]
    """A family 3, version 0x312 terminal on loopback TCP."""
    return start_terminal()


@pytest.fixture
def terminal(sim: SimTerminal, library: tolva.RawLibrary) -> Iterator[tolva.Terminal]:
    """The ``sim`` terminal, connected."""
    with tolva.Terminal.tcp(sim.host, sim.port, library=library) as connected:
        yield connected


@pytest.fixture
def relay() -> Iterator[Relay]:
    started = Relay()
    yield started
    started.stop()
