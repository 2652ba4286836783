// A host compiled against the NuGet package's Tolva.dll alone: talks to a
// simulated terminal and checks that the libraries it loaded are the
// package's own, from its runtimes folder.
//   mono NugetHost.exe HOST PORT NATIVE_FOLDER
using System;
using System.IO;
using System.Linq;
using Tolva;

static class NugetHost
{
    static int Main(string[] arguments)
    {
        string native = Path.GetFullPath(arguments[2]);
        int records;
        using (Terminal terminal = Terminal.Tcp(arguments[0], int.Parse(arguments[1])))
        {
            if (terminal.Family != 3) return Fail("family " + terminal.Family);
            // A family that takes names as bitmaps: the glyph library draws them.
            terminal.Enroll(7, 10, 1);
            terminal.SetUserName(7, "Ada Byron");
            if (terminal.GetUserName(7) != "Ada Byron") return Fail("name read back: " + terminal.GetUserName(7));
            records = terminal.GeneralLog().Count();
        }
        string[] maps = File.ReadAllLines("/proc/self/maps");
        foreach (string library in new[] { "libtolva64.so", "libtvlink64.so", "libglyphlib64.so" })
        {
            string[] files = maps.Where(line => line.Contains(library))
                                 .Select(line => line.Substring(line.IndexOf('/'))).Distinct().ToArray();
            if (files.Length != 1 || Path.GetDirectoryName(files[0]) != native)
                return Fail(library + " loaded from: " + string.Join(", ", files));
        }
        Console.WriteLine("nuget host: {0} records, names drawn, every library from {1}", records, native);
        return 0;
    }

    static int Fail(string what)
    {
        Console.WriteLine("FAIL: " + what);
        return 1;
    }
}
