"""The folder is a package pip can build: every module and py.typed in the wheel."""

import shutil
import subprocess
import sys
import zipfile

from conftest import REPO

PACKAGE = REPO / "bindings" / "python"


def test_the_folder_builds_a_wheel_with_every_module(tmp_path):
    source = tmp_path / "tolva"
    shutil.copytree(PACKAGE, source, ignore=shutil.ignore_patterns(
        "tests", "__pycache__", "build", "*.egg-info", "CMakeLists.txt"))
    built = subprocess.run(
        [sys.executable, "-m", "pip", "wheel", "--no-build-isolation", "--no-deps", "--no-index",
         "--no-cache-dir", "-q", "-w", str(tmp_path / "dist"), str(source)],
        capture_output=True, text=True)
    assert built.returncode == 0, built.stderr
    (wheel,) = (tmp_path / "dist").glob("tolva-*.whl")
    names = set(zipfile.ZipFile(wheel).namelist())
    modules = {"tolva/" + path.name for path in (PACKAGE / "src" / "tolva").glob("*.py")}
    assert len(modules) >= 7
    assert modules | {"tolva/py.typed"} <= names
