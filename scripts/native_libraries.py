"""The libraries a package carries, taken from a build's installed tree.

Shared by scripts/build-wheel.py and scripts/build-nuget.py. ``installed(build,
folder)`` runs ``cmake --install BUILD --strip`` into ``folder``;
``library_files(prefix)`` then names the files to ship:

- Linux: libtolva64.so.N, libtvlink64.so.N and libglyphlib64.so.N, each the
  library itself under its SONAME, the name the others and the loader ask
  for (a zip keeps no symbolic links). Their run path is $ORIGIN, so they
  find each other wherever they lie together.
- Windows: TOLVA64.dll, TVLINK64.dll and GLYPHLIB64.dll, and any MinGW
  runtime DLL one of them imports (the build links the runtime in, so
  today there is none; the check keeps a change there from shipping DLLs
  that cannot load).
"""

from __future__ import annotations

import glob
import os
import re
import shutil
import subprocess
from typing import Dict, List

LINUX_LIBRARIES = ("tolva64", "tvlink64", "glyphlib64")
WINDOWS_LIBRARIES = ("TOLVA64.dll", "TVLINK64.dll", "GLYPHLIB64.dll")
MINGW_PREFIX = "x86_64-w64-mingw32"


def installed(build: str, folder: str) -> str:
    """Installs the build into ``folder`` (debug information stripped); the prefix."""
    result = subprocess.run(
        ["cmake", "--install", build, "--prefix", folder, "--strip"],
        stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if result.returncode != 0:
        raise SystemExit("cmake --install %s failed:\n%s" % (build, result.stdout))
    return folder


def is_windows(prefix: str) -> bool:
    return os.path.isfile(os.path.join(prefix, "bin", WINDOWS_LIBRARIES[0]))


def library_files(prefix: str) -> Dict[str, str]:
    """File name in the package -> the file to copy there."""
    return _windows_files(prefix) if is_windows(prefix) else _linux_files(prefix)


def copy_libraries(prefix: str, destination: str) -> List[str]:
    """Copies the libraries into ``destination``; their names there."""
    os.makedirs(destination, exist_ok=True)
    files = library_files(prefix)
    for name, source in files.items():
        shutil.copyfile(source, os.path.join(destination, name))
        os.chmod(os.path.join(destination, name), 0o755)
    return sorted(files)


def _linux_files(prefix: str) -> Dict[str, str]:
    files = {}
    for library in LINUX_LIBRARIES:
        # lib<name>.so.N alone: not the plain link, not the file's full version.
        matches = [path for path in glob.glob(os.path.join(prefix, "lib*", "lib%s.so.*" % library))
                   if re.search(r"\.so\.\d+$", path)]
        if len(matches) != 1:
            raise SystemExit("lib%s.so.N not found once in %s: %s" % (library, prefix, matches))
        files[os.path.basename(matches[0])] = os.path.realpath(matches[0])
    return files


def _windows_files(prefix: str) -> Dict[str, str]:
    files = {name: os.path.join(prefix, "bin", name) for name in WINDOWS_LIBRARIES}
    waiting = list(files)
    while waiting:
        for dll in _imports(files[waiting.pop()]):
            if dll.lower() in (name.lower() for name in files):
                continue
            runtime = _mingw_runtime(dll)
            if runtime:
                files[dll] = runtime
                waiting.append(dll)
    return files


def _imports(dll: str) -> List[str]:
    dump = subprocess.run([MINGW_PREFIX + "-objdump", "-p", dll], stdout=subprocess.PIPE,
                          text=True, check=True).stdout
    return re.findall(r"DLL Name: (\S+)", dump)


def _mingw_runtime(dll: str) -> str:
    """The MinGW runtime DLL of that name, or "" for a Windows system DLL."""
    for compiler in (MINGW_PREFIX + "-g++-posix", MINGW_PREFIX + "-g++"):
        if shutil.which(compiler):
            found = subprocess.run([compiler, "-print-file-name=" + dll], stdout=subprocess.PIPE,
                                   text=True).stdout.strip()
            if os.path.isabs(found) and os.path.isfile(found):
                return found
    return ""
