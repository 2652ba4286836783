#!/usr/bin/env python3
"""Builds the Python wheel of tolva with a build's libraries inside.

    scripts/build-wheel.py build/linux      # tolva-V-py3-none-linux_x86_64.whl
    scripts/build-wheel.py build/windows    # tolva-V-py3-none-win_amd64.whl

The wheel goes to BUILD/packages (or --out). It is built offline, with the
interpreter's own setuptools and wheel (Debian: python3-setuptools,
python3-wheel): the package folder bindings/python is copied aside, the
libraries of the build's installed tree (scripts/native_libraries.py) are
put in its tolva/native folder, and pip builds that without an index or
build isolation. The package loads the library from tolva/native when no
path and no TOLVA_LIBRARY say otherwise, so an installed wheel needs
nothing else from the tree. Run it with the interpreter that has
setuptools and wheel (Debian's /usr/bin/python3).
"""

from __future__ import annotations

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import native_libraries  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PACKAGE = os.path.join(ROOT, "bindings", "python")
LEFT_OUT = ("tests", "__pycache__", "build", "*.egg-info", "CMakeLists.txt", "native")


def build_wheel(build: str, out: str) -> str:
    with tempfile.TemporaryDirectory(prefix="tolva-wheel-") as work:
        prefix = native_libraries.installed(build, os.path.join(work, "prefix"))
        platform = "win_amd64" if native_libraries.is_windows(prefix) else "linux_x86_64"
        source = os.path.join(work, "tolva")
        shutil.copytree(PACKAGE, source, ignore=shutil.ignore_patterns(*LEFT_OUT))
        # setuptools puts a LICENSE beside pyproject.toml into the wheel's metadata.
        shutil.copyfile(os.path.join(ROOT, "LICENSE"), os.path.join(source, "LICENSE"))
        native_libraries.copy_libraries(prefix, os.path.join(source, "src", "tolva", "native"))
        dist = os.path.join(work, "dist")
        result = subprocess.run(
            [sys.executable, "-m", "pip", "wheel", "--no-build-isolation", "--no-deps", "--no-index",
             "--no-cache-dir", "-q", "-w", dist,
             # Tagged py3-none-<platform>: any Python 3, no extension module, this platform's libraries.
             "--config-settings=--build-option=--plat-name=" + platform, source],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if result.returncode != 0:
            raise SystemExit("pip wheel failed:\n" + result.stdout)
        (wheel,) = os.listdir(dist)
        os.makedirs(out, exist_ok=True)
        target = os.path.join(out, wheel)
        shutil.copyfile(os.path.join(dist, wheel), target)
        return target


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", help="a configured and built build folder (build/linux, build/windows)")
    parser.add_argument("--out", help="where to put the wheel (BUILD/packages)")
    arguments = parser.parse_args()
    print(build_wheel(arguments.build, arguments.out or os.path.join(arguments.build, "packages")))


if __name__ == "__main__":
    main()
