"""The Windows wheel, checked by its contents (no Windows Python runs here):
built from the Windows build's installed tree (scripts/build-wheel.py), it
is tagged for 64-bit Windows, carries the three DLLs (64-bit, importing
nothing but Windows system DLLs and each other, the terminal library with
its exports by name), and its package, installed as pip installs it for
Windows, loads TOLVA64.dll from its own folder when nothing says otherwise.

    python python_wheel_windows.py BUILD
"""

import importlib
import os
import re
import subprocess
import sys
import tempfile
import zipfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DLLS = {"TOLVA64.dll", "TVLINK64.dll", "GLYPHLIB64.dll"}
# What a Windows installation has in its system folder.
SYSTEM_DLL = re.compile(r"^(kernel32|msvcrt|ws2_32|bcrypt|oleaut32|ole32|user32|gdi32|usp10|advapi32|shell32"
                        r"|api-ms-win-[a-z0-9-]+)\.dll$", re.IGNORECASE)


def objdump(path):
    return subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], stdout=subprocess.PIPE,
                          text=True, check=True).stdout


def check_contents(wheel, unpacked):
    assert os.path.basename(wheel).endswith("-py3-none-win_amd64.whl"), wheel
    with zipfile.ZipFile(wheel) as archive:
        names = set(archive.namelist())
        archive.extractall(unpacked)
    native = {name.split("/")[-1] for name in names if name.startswith("tolva/native/")}
    assert native == DLLS, native
    modules = {"tolva/" + name for name in os.listdir(os.path.join(ROOT, "bindings/python/src/tolva"))
               if name.endswith(".py")}
    assert modules | {"tolva/py.typed"} <= names, modules - names
    wheel_file = [name for name in names if name.endswith(".dist-info/WHEEL")][0]
    with open(os.path.join(unpacked, wheel_file)) as text:
        assert "Tag: py3-none-win_amd64" in text.read()
    for dll in DLLS:
        dump = objdump(os.path.join(unpacked, "tolva/native", dll))
        assert "file format pei-x86-64" in dump, dll
        for imported in re.findall(r"DLL Name: (\S+)", dump):
            assert imported in DLLS or SYSTEM_DLL.match(imported), "%s imports %s" % (dll, imported)
        if dll == "TOLVA64.dll":
            for export in ("_ConnectTcpip", "_GetGeneralLogData", "_GetAllGLogData", "_XML_ParseInt"):
                assert re.search(r"\] %s\n" % export, dump), "TOLVA64.dll does not export " + export


def check_loading_from_the_package(wheel, target):
    # pip installs the wheel for Windows into a folder; the package, imported
    # as on Windows, names the DLL in its own native folder.
    subprocess.run([sys.executable, "-m", "pip", "install", "-q", "--no-index", "--no-deps",
                    "--root-user-action=ignore", "--platform", "win_amd64", "--only-binary=:all:",
                    "--target", target, wheel],
                   check=True)
    assert os.path.isfile(os.path.join(target, "tolva", "native", "TOLVA64.dll"))
    os.environ.pop("TOLVA_LIBRARY", None)
    sys.path.insert(0, target)
    platform, sys.platform = sys.platform, "win32"
    try:
        raw = importlib.import_module("tolva.raw")
    finally:
        sys.platform = platform
    chosen = raw.library_path()
    assert chosen == os.path.join(target, "tolva", "native", "TOLVA64.dll"), chosen


def main():
    build = sys.argv[1]
    with tempfile.TemporaryDirectory(prefix="tolva-wheel-test-") as work:
        built = subprocess.run([sys.executable, os.path.join(ROOT, "scripts/build-wheel.py"), build,
                                "--out", os.path.join(work, "dist")],
                               stdout=subprocess.PIPE, text=True, check=True)
        wheel = built.stdout.strip()
        check_contents(wheel, os.path.join(work, "unpacked"))
        check_loading_from_the_package(wheel, os.path.join(work, "site"))
    print("windows wheel: tagged, three DLLs needing only Windows, loaded from the package")


main()
