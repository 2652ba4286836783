#!/usr/bin/env python3
"""Builds the NuGet package Tolva.V.nupkg of the .NET wrapper and both
platforms' libraries.

    scripts/build-nuget.py build/windows build/linux    # into build/windows/packages

Inside (a NuGet package is a zip with a .nuspec at its root):

    Tolva.nuspec, LICENSE.txt, [Content_Types].xml, _rels/.rels
    lib/net45/Tolva.dll            bindings/dotnet/Tolva.cs, compiled with mcs
    lib/net45/Tolva.dll.config     Mono's map of TOLVA64 to libtolva64.so.N
    runtimes/win-x64/native/       TOLVA64.dll, TVLINK64.dll, GLYPHLIB64.dll
    runtimes/linux-x64/native/     libtolva64.so.N, libtvlink64.so.N, libglyphlib64.so.N

The libraries come from each build's installed tree
(scripts/native_libraries.py), the version from the Windows build. Nothing
is fetched: Mono's mcs (mono-mcs) and Python's zipfile are all it needs.
"""

from __future__ import annotations

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import zipfile
from xml.sax.saxutils import escape

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import native_libraries  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DOTNET = os.path.join(ROOT, "bindings", "dotnet")
PACKAGE_ID = "Tolva"
DESCRIPTION = ("Tolva for .NET: connect fingerprint, card and password terminals, read their "
               "attendance and management logs, manage users, credentials and names, set their "
               "clocks and receive the events they push. The P/Invoke declarations and wrapper "
               "with the native libraries for Windows x64 and Linux x64.")
NUSPEC = """<?xml version="1.0" encoding="utf-8"?>
<package xmlns="http://schemas.microsoft.com/packaging/2013/05/nuspec.xsd">
  <metadata>
    <id>{id}</id>
    <version>{version}</version>
    <authors>Tolva developers</authors>
    <license type="file">LICENSE.txt</license>
    <requireLicenseAcceptance>false</requireLicenseAcceptance>
    <description>{description}</description>
    <tags>time-attendance access-control terminal fingerprint</tags>
    <frameworkAssemblies>
      <frameworkAssembly assemblyName="System.Core" targetFramework=".NETFramework4.5" />
    </frameworkAssemblies>
  </metadata>
</package>
"""
RELATIONSHIPS = """<?xml version="1.0" encoding="utf-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
  <Relationship Type="http://schemas.microsoft.com/packaging/2010/07/manifest" Target="/{id}.nuspec" Id="R0" />
</Relationships>
"""


def project_version(build: str) -> str:
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        found = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(\S+)$", cache.read(), re.MULTILINE)
    if not found:
        raise SystemExit("%s is not a configured build" % build)
    return found.group(1)


def compile_wrapper(folder: str) -> None:
    mcs = shutil.which("mcs")
    if not mcs:
        raise SystemExit("mcs not found: run scripts/install-deps.sh (mono-mcs)")
    subprocess.run([mcs, "-nologo", "-warn:4", "-warnaserror", "-optimize+", "-target:library",
                    "-out:" + os.path.join(folder, "Tolva.dll"), os.path.join(DOTNET, "Tolva.cs")],
                   check=True)
    shutil.copyfile(os.path.join(DOTNET, "Tolva.dll.config"), os.path.join(folder, "Tolva.dll.config"))


def content_types(names) -> str:
    # Every file's extension needs a type; .so.N makes "N" one of them.
    extensions = sorted({name.rsplit(".", 1)[1] for name in names if "." in name.rsplit("/", 1)[-1]}
                        | {"rels", "nuspec"})
    lines = ['<?xml version="1.0" encoding="utf-8"?>',
             '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">']
    for extension in extensions:
        kind = ("application/vnd.openxmlformats-package.relationships+xml" if extension == "rels"
                else "application/octet-stream")
        lines.append('  <Default Extension="%s" ContentType="%s" />' % (escape(extension), kind))
    lines.append("</Types>")
    return "\n".join(lines) + "\n"


def build_nuget(windows_build: str, linux_build: str, out: str) -> str:
    version = project_version(windows_build)
    with tempfile.TemporaryDirectory(prefix="tolva-nuget-") as work:
        tree = os.path.join(work, "package")
        windows = native_libraries.installed(windows_build, os.path.join(work, "windows"))
        linux = native_libraries.installed(linux_build, os.path.join(work, "linux"))
        if not native_libraries.is_windows(windows) or native_libraries.is_windows(linux):
            raise SystemExit("give the Windows build first, then the Linux build")
        native_libraries.copy_libraries(windows, os.path.join(tree, "runtimes", "win-x64", "native"))
        native_libraries.copy_libraries(linux, os.path.join(tree, "runtimes", "linux-x64", "native"))
        os.makedirs(os.path.join(tree, "lib", "net45"))
        compile_wrapper(os.path.join(tree, "lib", "net45"))
        shutil.copyfile(os.path.join(ROOT, "LICENSE"), os.path.join(tree, "LICENSE.txt"))
        with open(os.path.join(tree, PACKAGE_ID + ".nuspec"), "w") as nuspec:
            nuspec.write(NUSPEC.format(id=PACKAGE_ID, version=version, description=escape(DESCRIPTION)))
        files = sorted(os.path.relpath(os.path.join(folder, name), tree).replace(os.sep, "/")
                       for folder, _, names in os.walk(tree) for name in names)
        os.makedirs(out, exist_ok=True)
        target = os.path.join(out, "%s.%s.nupkg" % (PACKAGE_ID, version))
        with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as archive:
            archive.writestr("[Content_Types].xml", content_types(files))
            archive.writestr("_rels/.rels", RELATIONSHIPS.format(id=PACKAGE_ID))
            for name in files:
                archive.write(os.path.join(tree, name), name)
        return target


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("windows_build", help="the built windows preset (build/windows)")
    parser.add_argument("linux_build", help="the built linux preset (build/linux)")
    parser.add_argument("--out", help="where to put the package (WINDOWS_BUILD/packages)")
    arguments = parser.parse_args()
    out = arguments.out or os.path.join(arguments.windows_build, "packages")
    print(build_nuget(arguments.windows_build, arguments.linux_build, out))


if __name__ == "__main__":
    main()
