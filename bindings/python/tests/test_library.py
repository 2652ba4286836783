"""The raw layer against the library's export table and error words."""

import os
import pathlib
import re
import subprocess
import sys

import pytest

import tolva
from tolva import raw

from conftest import BIN, REPO


def _def_names():
    text = (REPO / "src" / "frame" / "TOLVA64.def").read_text()
    return re.findall(r"^\s+(\w+)(?:=\w+)?\s+@\d+", text, re.MULTILINE)


def test_every_export_of_the_table_is_declared_and_loads(library):
    names = _def_names()
    assert len(names) >= 86 - 2, "the export table could not be read"
    assert [name for name in names if name not in raw.EXPORTS] == []
    # What the table exports, this build has; only exports still to come may be missing.
    assert [name for name in library.missing if name in names] == []


def test_last_error_words_match_the_header():
    header = (REPO / "include" / "tolva_errors.h").read_text()
    codes = dict(re.findall(r"(TOLVA_\w+) = (-?\d+)", header))
    words = re.findall(r"case (TOLVA_\w+):\s*return ((?:\s*\"[^\"]*\")+);", header)
    assert len(words) == len(tolva.LAST_ERROR_WORDS)
    for name, literal in words:
        sentence = "".join(re.findall(r"\"([^\"]*)\"", literal))
        assert tolva.last_error_words(int(codes[name])) == sentence, name
    assert tolva.last_error_words(7) is None


def test_library_path_setting(monkeypatch, tmp_path):
    monkeypatch.setenv("TOLVA_LIBRARY", str(tmp_path))
    assert raw.library_path() == str(tmp_path / raw.LIBRARY_NAME)
    assert raw.library_path("/opt/x/libtolva64.so") == "/opt/x/libtolva64.so"
    monkeypatch.delenv("TOLVA_LIBRARY")
    assert raw.library_path() == raw.LIBRARY_NAME
    with pytest.raises(OSError, match="TOLVA_LIBRARY"):
        raw.RawLibrary(str(tmp_path))


def test_the_name_looked_for_is_the_libraries_soname():
    # A runtime install has the SONAME, not always the plain libtolva64.so.
    if raw.WINDOWS:
        pytest.skip("Windows DLL names carry no version")
    folder = pathlib.Path(os.environ.get("TOLVA_LIBRARY") or BIN)
    folder = folder if folder.is_dir() else folder.parent
    dynamic = subprocess.run(["readelf", "-d", str(folder / "libtolva64.so")], capture_output=True,
                             text=True, check=True).stdout
    assert re.search(r"SONAME.*\[(.*)\]", dynamic).group(1) == raw.LIBRARY_NAME


def test_load_follows_the_system_search(tmp_path):
    # No path and no TOLVA_LIBRARY: the loader finds the library along
    # LD_LIBRARY_PATH, whatever the current folder is.
    folder = pathlib.Path(os.environ.get("TOLVA_LIBRARY") or BIN)
    folder = folder if folder.is_dir() else folder.parent
    environment = dict(os.environ, LD_LIBRARY_PATH=str(folder), PYTHONPATH=str(REPO / "bindings/python/src"))
    environment.pop("TOLVA_LIBRARY", None)
    loaded = subprocess.run(
        [sys.executable, "-c", "import tolva; print(tolva.load().path)"],
        cwd=tmp_path, env=environment, capture_output=True, text=True, timeout=60,
    )
    assert (loaded.returncode, loaded.stdout.strip()) == (0, raw.LIBRARY_NAME), loaded.stderr


def test_unknown_machine_raises_with_words(library):
    terminal = tolva.Terminal(library, 4242)
    with pytest.raises(tolva.TolvaError) as caught:
        terminal.device_time()
    error = caught.value
    assert (error.export, error.last_error, error.machine) == ("_GetDeviceTime", 5, 4242)
    assert error.words == tolva.LAST_ERROR_WORDS[5]
    assert "last error 5" in str(error)
