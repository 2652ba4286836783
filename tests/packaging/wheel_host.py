"""A host run from an installed wheel: the libraries it loads are the wheel's
own, and they talk to a simulated terminal.

    python wheel_host.py HOST PORT
"""

import sys

import tolva


def loaded_files(name):
    with open("/proc/self/maps") as maps:
        return {line.split()[-1] for line in maps if name in line}


def main():
    host, port = sys.argv[1], int(sys.argv[2])
    library = tolva.load()
    package = tolva.__file__.rsplit("/", 1)[0]
    assert library.path == package + "/native/libtolva64.so.0", library.path
    with tolva.Terminal.tcp(host, port) as terminal:
        assert terminal.identity.family == 3, terminal.identity
        # A family that takes names as bitmaps: the glyph library draws them.
        terminal.enroll(7, 10, 1)
        terminal.set_user_name(7, "Ada Byron")
        assert terminal.user_name(7) == "Ada Byron"
        records = list(terminal.general_log())
    for name in ("libtolva64", "libtvlink64", "libglyphlib64"):
        files = loaded_files(name)
        assert files == {package + "/native/%s.so.0" % name}, (name, files)
    print("wheel host: %d records, names drawn, every library from %s" % (len(records), package))


main()
