// The .NET declarations tested as a real host: this program, run under Mono,
// drives the library through Tolva.dll against tolva-sim over loopback.
// Environment: TOLVA_BIN (the folder with tolva-sim), TOLVA_SOURCE (the
// source tree, for the export table). Exit status 0 when every case passed.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Net;
using System.Net.Sockets;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text;
using System.Text.RegularExpressions;
using System.Threading;
using Tolva;

static class Check
{
    public static void Equal<T>(T expected, T actual, string what)
    {
        if (!EqualityComparer<T>.Default.Equals(expected, actual))
            throw new Exception(string.Format("{0}: expected {1}, got {2}", what, expected, actual));
    }

    public static void True(bool condition, string what)
    {
        if (!condition) throw new Exception(what);
    }

    public static TolvaException Fails(Action action, string what)
    {
        try { action(); }
        catch (TolvaException error) { return error; }
        throw new Exception(what + ": no TolvaException");
    }
}

// One tolva-sim process, waited for by its ready line.
sealed class Sim : IDisposable
{
    readonly Process process;
    readonly string directory;
    public string Host;
    public int Port;

    public Sim(string state, params string[] flags)
    {
        directory = Path.Combine(Path.GetTempPath(), "tolva-dotnet-" + Guid.NewGuid().ToString("N"));
        Directory.CreateDirectory(directory);
        string stateFile = Path.Combine(directory, "state.json");
        File.WriteAllText(stateFile, state ?? "{\"identity\": {\"family\": 3, \"version\": \"0x312\"}}");
        List<string> arguments = new List<string> { "--state", stateFile, "--lifetime", "300" };
        arguments.AddRange(flags);
        ProcessStartInfo start = new ProcessStartInfo(Path.Combine(Tests.Bin, "tolva-sim"),
            string.Join(" ", arguments.Select(a => "\"" + a + "\"")))
        {
            UseShellExecute = false,
            RedirectStandardOutput = true,
        };
        process = Process.Start(start);
        string line = null;
        Thread reader = new Thread(() => { line = process.StandardOutput.ReadLine(); });
        reader.Start();
        if (!reader.Join(15000) || line == null)
        {
            process.Kill();
            throw new Exception("tolva-sim did not become ready");
        }
        // "ready tcp 127.0.0.1:40123" or "ready relay 127.0.0.1:7000 device 1a2b"
        string[] words = line.Split(' ');
        string[] where = words[2].Split(':');
        Host = where[0];
        if (!IPAddress.IsLoopback(IPAddress.Parse(Host))) throw new Exception(Host + " is not loopback");
        Port = int.Parse(where[1]);
    }

    public void Dispose()
    {
        if (!process.HasExited)
        {
            // SIGTERM: tolva-sim ends its links and exits with 0.
            Process.Start("kill", "-TERM " + process.Id).WaitForExit();
        }
        process.WaitForExit(15000);
        int status = process.ExitCode;
        process.Dispose();
        try { Directory.Delete(directory, true); } catch (IOException) { }
        Check.Equal(0, status, "tolva-sim exit status");
    }
}


// tolva-relay on a free loopback port.
sealed class RelayProcess : IDisposable
{
    readonly Process process;
    public string Host;
    public int Port;

    public RelayProcess()
    {
        ProcessStartInfo start = new ProcessStartInfo(Path.Combine(Tests.Bin, "tolva-relay"), "--address 127.0.0.1 --port 0")
        {
            UseShellExecute = false,
            RedirectStandardOutput = true,
        };
        process = Process.Start(start);
        string line = null;
        Thread reader = new Thread(() => { line = process.StandardOutput.ReadLine(); });
        reader.Start();
        if (!reader.Join(15000) || line == null)
        {
            process.Kill();
            throw new Exception("tolva-relay did not become ready");
        }
        // "tolva-relay listening on 127.0.0.1:PORT"
        string[] where = line.Split(' ').Last().Split(':');
        Host = where[0];
        if (!IPAddress.IsLoopback(IPAddress.Parse(Host))) throw new Exception(Host + " is not loopback");
        Port = int.Parse(where[1]);
    }

    public void Dispose()
    {
        if (!process.HasExited) Process.Start("kill", "-TERM " + process.Id).WaitForExit();
        process.WaitForExit(15000);
        process.Dispose();
    }
}

static class Tests
{
    public static readonly string Bin = Environment.GetEnvironmentVariable("TOLVA_BIN") ?? ".";
    static readonly string Source = Environment.GetEnvironmentVariable("TOLVA_SOURCE") ?? "../../..";

    static readonly byte[] Template = Enumerable.Range(0, 1416).Select(i => (byte)((i * 7 + 3) % 256)).ToArray();

    const string FamilyEightLogs = @"{""identity"": {""family"": 8, ""version"": 2},
      ""general_log"": {""records"": [
        {""time"": ""2024-02-29 13:45:30"", ""enroll"": 1234, ""verify"": 1, ""status"": 5, ""extension"": 2, ""extension2"": 21},
        {""time"": ""2024-02-29 13:46:00"", ""enroll"": 99, ""verify"": 30, ""terminal"": 7}]},
      ""super_log"": {""records"": [
        {""time"": ""2024-03-01 08:00:00"", ""manager"": 1, ""target"": 2, ""manipulation"": 14, ""backup"": 14}]}}";

    static void EveryExportIsDeclared()
    {
        string table = File.ReadAllText(Path.Combine(Source, "src", "frame", "TOLVA64.def"));
        List<string> exports = Regex.Matches(table, @"^\s+(\w+)(?:=\w+)?\s+@\d+", RegexOptions.Multiline)
            .Cast<Match>().Select(m => m.Groups[1].Value).ToList();
        Check.True(exports.Count >= 84, "the export table could not be read");
        HashSet<string> declared = new HashSet<string>(typeof(Native).GetMethods(BindingFlags.Public | BindingFlags.Static)
            .Where(m => (m.Attributes & MethodAttributes.PinvokeImpl) != 0).Select(m => m.Name));
        List<string> missing = exports.Where(e => !declared.Contains(e)).ToList();
        Check.Equal("", string.Join(", ", missing), "exports without a declaration");
    }

    static void ConnectIdentifyDispose()
    {
        using (Sim sim = new Sim(null))
        {
            int machine;
            using (Terminal terminal = Terminal.Tcp(sim.Host, sim.Port))
            {
                machine = terminal.Machine;
                Check.Equal(1, machine, "first free machine number");
                Check.Equal(3, terminal.Family, "family");
                Check.Equal(0x312, terminal.Version, "version");
                Check.Equal("TOLVA-SIM", terminal.ProductCode(), "product code");
                Check.Equal(10, terminal.BackupNumber(), "backup number");
                terminal.SetMachineType("Quirten");
                Check.Equal(4, Check.Fails(() => terminal.SetMachineType("Nope"), "unknown line").LastError, "unknown line word");
            }
            int family, version;
            Check.Equal(0, Native.TolvaGetMachineIdentity(machine, out family, out version), "known after Dispose");
        }
    }

    static void FailuresCarryTheLastError()
    {
        using (Sim sim = new Sim(null, "--key", "7"))
        {
            TolvaException refused = Check.Fails(() => Terminal.Tcp(sim.Host, sim.Port, key: 8), "wrong key");
            Check.Equal("_ConnectTcpip", refused.Export, "export");
            Check.Equal(null, refused.LastError, "last error of a failed connect");
            using (Terminal terminal = Terminal.Tcp(sim.Host, sim.Port, key: 7))
            {
                TolvaException error = Check.Fails(() => terminal.Setting(25), "setting 25");
                Check.Equal(4, error.LastError, "last error");
                Check.Equal(LastErrors.Words(4), error.Words, "words");
                Check.Equal(terminal.Machine, error.Machine, "machine");
            }
        }
    }

    static void Relay()
    {
        using (RelayProcess relay = new RelayProcess())
        using (new Sim(@"{""identity"": {""family"": 8, ""version"": 1}}", "--relay", relay.Host + ":" + relay.Port, "--device-id", "1a2b"))
        {
            using (Terminal terminal = Terminal.Relay("1a2b", relay.Host, relay.Port))
            {
                Check.True(terminal.Machine != 0, "relay machine number");
                Check.Equal(8, terminal.Family, "family through the relay");
                Check.Equal("TOLVA-SIM", terminal.ProductCode(), "product code through the relay");
            }
            Check.Equal("_ConnectP2p", Check.Fails(() => Terminal.Relay("ffff", relay.Host, relay.Port), "unknown device").Export, "export");
        }
    }

    static void Clock()
    {
        using (Sim sim = new Sim(null))
        using (Terminal terminal = Terminal.Tcp(sim.Host, sim.Port))
        {
            DateTime leapDay = new DateTime(2024, 2, 29, 13, 45, 30);
            terminal.SetDeviceTime(leapDay);
            TimeSpan off = terminal.GetDeviceTime() - leapDay;
            Check.True(off >= TimeSpan.Zero && off <= TimeSpan.FromSeconds(2), "clock read back " + off);
            bool refused = false;
            try { terminal.SetDeviceTime(new DateTime(1999, 1, 1)); }
            catch (ArgumentOutOfRangeException) { refused = true; }
            Check.True(refused, "1999 refused");
        }
    }

    static void LogsAsEnumerables()
    {
        using (Sim sim = new Sim(FamilyEightLogs))
        using (Terminal terminal = Terminal.Tcp(sim.Host, sim.Port))
        {
            int m = terminal.Machine;
            List<GeneralLogRecord> records = terminal.GeneralLog().ToList();
            Check.Equal(2, records.Count, "general records");
            // Worked out by hand from family 8's layout (see the e2e logs test).
            Check.Equal("-1 1234 " + m + " 5637527 2024-02-29 13:45:30", records[0].ToString(), "first record");
            Check.Equal("7 99 " + m + " 30 2024-02-29 13:46:00", records[1].ToString(), "second record");
            // Reading everything (the default) marked nothing: both are still new.
            Check.Equal(2, terminal.GeneralLog(newOnly: true).Count(), "still new");
            Check.Equal(0, terminal.GeneralLog(newOnly: true).Count(), "nothing new");
            Check.Equal(2, terminal.GeneralLog(newOnly: false).Count(), "the whole log");
            terminal.EmptyGeneralLog();
            Check.Equal(0, terminal.GeneralLog(newOnly: false).Count(), "erased");
            Check.Equal(0, terminal.Status(6), "general-log records counted");
            SuperLogRecord super = terminal.SuperLog(newOnly: false).Single();
            Check.Equal("1 2 14 14", string.Join(" ", super.Manager, super.Target, super.Manipulation, super.BackupNumber), "super record");
            Check.Equal(new DateTime(2024, 3, 1, 8, 0, 0), super.Time.Value, "super time");
        }
    }

    // Each enumeration reads the log again: a second one hands out what the first did.
    static void EveryEnumerationReadsAgain()
    {
        using (Sim sim = new Sim(@"{""identity"": {""family"": 3, ""version"": ""0x312""}, ""general_log"": {""generate"": {""count"": 5000, ""seed"": 3}}}"))
        using (Terminal terminal = Terminal.Tcp(sim.Host, sim.Port))
        {
            IEnumerable<GeneralLogRecord> log = terminal.GeneralLog();
            Check.Equal(5000, log.Count(), "first enumeration");
            Check.Equal(5000, log.Count(), "second enumeration");
            IEnumerable<SuperLogRecord> super = terminal.SuperLog();
            Check.Equal(super.Count(), super.Count(), "super log enumerated twice");
            terminal.Enroll(3, 10, 1);
            IEnumerable<UserEntry> users = terminal.Users();
            Check.Equal(1, users.Count(), "users");
            Check.Equal(1, users.Count(), "users again");
        }
    }

    // A write without a privilege keeps the user's; numbers outside their ranges are refused, naming both.
    static void CredentialNumbersChecked()
    {
        using (Sim sim = new Sim(null))
        using (Terminal terminal = Terminal.Tcp(sim.Host, sim.Port))
        {
            terminal.Enroll(12, 10, 4321, privilege: 4);
            terminal.Enroll(12, 11, 98765);
            Check.Equal(4, terminal.GetEnrollment(12, 11).Privilege, "the manager's card keeps privilege 4");
            Check.Equal(4, terminal.GetEnrollment(12, 10).Privilege, "and so does the password");
            terminal.Enroll(13, 0, Template);
            Check.Equal(0, terminal.GetEnrollment(13, 0).Privilege, "a new user gets 0");
            foreach (long edge in new long[] { int.MinValue, int.MaxValue })
            {
                terminal.Enroll(40, 11, edge, privilege: 0);
                Check.Equal((int)edge, terminal.GetEnrollment(40, 11).Value.Value, "edge " + edge + " read back");
            }
            KeyValuePair<Action, string>[] refused = {
                new KeyValuePair<Action, string>(() => terminal.Enroll(3, 10, 99999999999L), "value 99999999999 is outside -2147483648..2147483647"),
                new KeyValuePair<Action, string>(() => terminal.Enroll(3, 11, 4294967295), "value 4294967295 is outside -2147483648..2147483647"),
                new KeyValuePair<Action, string>(() => terminal.Enroll(0, 10, 5), "enrollNumber 0 is outside 1..99999999"),
                new KeyValuePair<Action, string>(() => terminal.Enroll(100000000, 0, Template), "enrollNumber 100000000 is outside 1..99999999"),
                new KeyValuePair<Action, string>(() => terminal.Enroll(3, 10, 5, privilege: 5), "privilege 5 is outside 0..4"),
            };
            foreach (KeyValuePair<Action, string> attempt in refused)
            {
                try
                {
                    attempt.Key();
                    throw new Exception("not refused: " + attempt.Value);
                }
                catch (ArgumentOutOfRangeException error)
                {
                    Check.True(error.Message.StartsWith(attempt.Value), "words: " + error.Message);
                }
            }
            Check.Equal(0, terminal.Users().Count(e => e.EnrollNumber == 3 || e.EnrollNumber == 0), "nothing of the refused writes sent");
        }
    }

    static void CredentialsRawAndVariant()
    {
        using (Sim sim = new Sim(null))
        using (Terminal terminal = Terminal.Tcp(sim.Host, sim.Port))
        {
            Check.Equal(0, terminal.Users().Count(), "no users yet");
            terminal.Enroll(12, 0, Template, privilege: 3);
            terminal.Enroll(12, 10, 4321, privilege: 3);
            Credential template = terminal.GetEnrollment(12, 0);
            Check.True(template.Data.SequenceEqual(Template), "template read back");
            Check.Equal(3, template.Privilege, "privilege");
            Check.Equal(4321, terminal.GetEnrollment(12, 10).Value.Value, "password");
            List<UserEntry> users = terminal.Users().ToList();
            Check.Equal("12/0/3/1 12/10/3/1", string.Join(" ", users.Select(u => u.EnrollNumber + "/" + u.BackupNumber + "/" + u.Privilege + "/" + u.Status)), "user list");

            // The VARIANT forms: a safe array of Int32 in, a new one out.
            int[] elements = new int[354];
            Buffer.BlockCopy(Template, 0, elements, 0, 1416);
            Array.Reverse(elements);
            Variant source = Com.Int32ArrayVariant(elements);
            try { Check.Equal(1, Native._SetEnrollData(terminal.Machine, 12, 0, 1, 3, ref source, 0), "VARIANT write"); }
            finally { Com.Clear(ref source); }
            Variant target = Com.EmptyVariant();
            int privilege, value;
            Check.Equal(1, Native._GetEnrollData(terminal.Machine, 12, 0, 1, out privilege, ref target, out value), "VARIANT read");
            try { Check.True(Com.VariantInt32s(ref target).SequenceEqual(elements), "VARIANT read back"); }
            finally { Com.Clear(ref target); }
            Variant text = Com.TextVariant("no array");
            try
            {
                Check.Equal(0, Native._SetEnrollData(terminal.Machine, 12, 0, 1, 3, ref text, 0), "VARIANT of text refused");
                Check.Equal(4, terminal.LastError, "last error of a refused VARIANT");
            }
            finally { Com.Clear(ref text); }

            terminal.DeleteEnrollment(12, 1);
            Check.Equal(5, Check.Fails(() => terminal.GetEnrollment(12, 1), "deleted").LastError, "deleted credential");
        }
    }

    static void Names()
    {
        using (Sim sim = new Sim(@"{""identity"": {""family"": 8, ""version"": 2}}"))
        using (Terminal terminal = Terminal.Tcp(sim.Host, sim.Port))
        {
            terminal.Enroll(7, 10, 1);
            terminal.SetUserName(7, "Zoë Ab");
            Check.Equal("Zoë Ab", terminal.GetUserName(7), "user name");
            terminal.SetCompanyName("Northwind");
            Check.Equal("Northwind", terminal.GetCompanyName(), "company");
            terminal.SetDepartmentName(2, "Stock");
            Check.Equal("Stock", terminal.GetDepartmentName(2), "department");
            Variant name = Com.EmptyVariant();
            Check.Equal(1, Native._GetUserName(0, terminal.Machine, 7, 0, ref name), "VARIANT name");
            try { Check.Equal("Zoë Ab", Com.VariantText(ref name), "VARIANT name text"); }
            finally { Com.Clear(ref name); }
            Variant company = Com.TextVariant("Contoso");
            try { Check.Equal(1, Native._SetCompanyName(terminal.Machine, 1, ref company), "VARIANT company"); }
            finally { Com.Clear(ref company); }
            Check.Equal("Contoso", terminal.GetCompanyName(), "company from a VARIANT");
        }
    }

    static void TaggedTextAndGeneralOperation()
    {
        string text = TaggedText.AddInt("", "Count", 42);
        text = TaggedText.AddString(text, "Text", "a<b>&c");
        text = TaggedText.AddBinary(text, "Bin", new byte[] { 0x0A, 0xFF });
        text = TaggedText.AddUnicode(text, "Name", "AB");
        Check.Equal("<Count>42</Count>\r\n<Text>a&lt;b&gt;&c</Text>\r\n<Bin>0AFF</Bin>\r\n<Name>41004200</Name>\r\n", text, "built text");
        Check.Equal(42, TaggedText.GetInt(text, "Count"), "int");
        Check.Equal("a<b>&c", TaggedText.GetString(text, "Text"), "string");
        Check.True(TaggedText.GetBinary(text, "Bin", 8).SequenceEqual(new byte[] { 0x0A, 0xFF }), "binary");
        Check.Equal("AB", TaggedText.GetUnicode(text, "Name", 4), "unicode");
        Check.Fails(() => TaggedText.GetInt(text, "Missing"), "missing field");
        Check.Fails(() => TaggedText.GetBinary("<Bin>0AF</Bin>", "Bin", 2), "odd binary");

        using (Sim sim = new Sim(@"{""identity"": {""family"": 8, ""version"": 2}}"))
        using (Terminal terminal = Terminal.Tcp(sim.Host, sim.Port))
        {
            string request = TaggedText.AddString("", "REQUEST", "SetUserName");
            request = TaggedText.AddInt(request, "EnrollNumber", 12);
            request = TaggedText.AddUnicode(request, "UserName", "Ada Byron");
            Check.Equal("OK", TaggedText.GetString(terminal.GeneralXml(request), "RESPONSE"), "SetUserName");
            string ask = TaggedText.AddInt(TaggedText.AddString("", "REQUEST", "GetUserName"), "EnrollNumber", 12);
            Check.Equal("Ada Byron", TaggedText.GetUnicode(terminal.GeneralXml(ask), "UserName", 48), "GetUserName");
            Check.Equal("Ada Byron", terminal.GetUserName(12), "the same name through the name export");
        }
        using (Sim sim = new Sim(@"{""identity"": {""family"": 3, ""version"": ""0x312""}, ""users"": [{""enroll_number"": 3, ""name"": ""Zoë""}]}"))
        using (Terminal terminal = Terminal.Tcp(sim.Host, sim.Port))
        {
            string ask = TaggedText.AddInt(TaggedText.AddString("", "REQUEST", "GetUserName"), "EnrollNumber", 3);
            string answer = terminal.GeneralXml(ask);
            Check.Equal("Zoë", TaggedText.GetMultibyte(answer, "UserNameA", 26), "the terminal's ANSI name");
            Check.Equal("Zoë", TaggedText.GetUnicode(answer, "UserName", 52), "the name translated");
            Check.Fails(() => terminal.GeneralXml(TaggedText.AddInt("", "EnrollNumber", 3)), "a request without REQUEST");
        }
    }

    static int FreeUdpPort()
    {
        using (UdpClient probe = new UdpClient(new IPEndPoint(IPAddress.Loopback, 0)))
            return ((IPEndPoint)probe.Client.LocalEndPoint).Port;
    }

    static void EventsWithTheDelegateKeptAlive()
    {
        int port = FreeUdpPort();
        List<string> received = new List<string>();
        object gate = new object();
        using (EventCapture capture = EventCapture.StartUdp(port, payload =>
        {
            lock (gate) { received.Add(Encoding.ASCII.GetString(payload)); Monitor.PulseAll(gate); }
        }, sender: "127.0.0.1"))
        {
            Check.Fails(() => EventCapture.StartUdp(FreeUdpPort(), p => { }), "second capture");
            using (new Sim(null, "--push-udp", "127.0.0.1:" + port, "--push-rate", "20", "--push-count", "6"))
            {
                DateTime deadline = DateTime.UtcNow.AddSeconds(10);
                lock (gate)
                {
                    while (received.Count < 6 && DateTime.UtcNow < deadline)
                    {
                        // Collections while the capture runs must not take the callback away.
                        GC.Collect();
                        GC.WaitForPendingFinalizers();
                        Monitor.Wait(gate, 100);
                    }
                }
            }
            Check.Equal(6UL, capture.Counts().Delivered, "delivered");
        }
        Check.Equal(6, received.Count, "events");
        Check.True(received.All(e => e.Contains(" enroll ") && e.Contains(" verify ")), "event text: " + received[0]);
        using (EventCapture again = EventCapture.StartUdp(port, p => { })) { }
    }

    // Last: _DotNET switches the whole process to raw memory behind one more pointer.
    static void DotNetMode()
    {
        Library.EnableDotNetMode();
        using (Sim sim = new Sim(null))
        using (Terminal terminal = Terminal.Tcp(sim.Host, sim.Port))
        {
            terminal.Enroll(3, 0, Template);
            Check.True(terminal.GetEnrollment(3, 0).Data.SequenceEqual(Template), "template through a pointer");
            int[] flags = new int[50];
            for (int i = 0; i < 50; i += 3) flags[i] = 1;
            terminal.SetLongSetting(7, flags);
            Check.True(terminal.LongSetting(7).Take(50).SequenceEqual(flags), "long setting 7 through a pointer");
            string text = TaggedText.AddBinary("", "Bin", new byte[] { 1, 2, 3 });
            Check.Equal("<Bin>010203</Bin>\r\n", text, "binary add through a pointer");
            Check.True(TaggedText.GetBinary(text, "Bin", 3).SequenceEqual(new byte[] { 1, 2, 3 }), "binary read through a pointer");
        }
    }

    // A machine's link hook sees its link open and its blocks arrive; the relay
    // reports have words and the address policy answers, refusing a null pointer.
    static void LinkFacts()
    {
        using (Sim sim = new Sim(@"{""general_log"": {""generate"": {""count"": 2000, ""seed"": 4}}}", "--key", "7"))
        {
            List<int> opening = new List<int>();
            long received = 0;
            LinkHook hook = (context, machine, linkEvent, bytes) =>
            {
                if (linkEvent == LinkEvents.BlockReceived) received += bytes;
                else if (linkEvent != LinkEvents.BlockSent) opening.Add(linkEvent);
            };
            Check.Equal(1, Native.TolvaSetLinkHook(9, hook, IntPtr.Zero), "hook set before the connect");
            try
            {
                using (Terminal terminal = Terminal.Tcp(sim.Host, sim.Port, key: 7, machine: 9))
                {
                    Check.Equal(2000, terminal.GeneralLog(newOnly: false).Count(), "records");
                    uint records, size;
                    Check.Equal(1, Native.TolvaGetLogAnnouncement(9, out records, out size), "announcement");
                    Check.Equal((long)records * size, received, "block bytes received");
                }
            }
            finally { Native.TolvaSetLinkHook(9, null, IntPtr.Zero); }
            GC.KeepAlive(hook);
            Check.Equal("1 3", string.Join(" ", opening), "challenged, then welcomed");
        }
        foreach (KeyValuePair<int, string> report in new Dictionary<int, string> {
            { 0, "opened" }, { 3, "the terminal refused the key" }, { 7, null } })
            Check.Equal(report.Value, RelayReports.Words(report.Key), "words of report " + report.Key);
        foreach (KeyValuePair<string, int> address in new Dictionary<string, int> {
            { "127.0.0.1", AddressVerdicts.Allowed }, { "10.0.0.1", AddressVerdicts.Outside }, { "1.2.3.256", AddressVerdicts.Malformed } })
        {
            int verdict;
            Check.Equal(1, Native.TolvaCheckAddress(address.Key, out verdict), "checked " + address.Key);
            Check.Equal(address.Value, verdict, "verdict on " + address.Key);
        }
        int untouched = -1;
        Check.Equal(0, Native.TolvaCheckAddress(null, out untouched), "null address");
    }

    static int Main()
    {
        // The transport refuses every address outside loopback, whatever
        // address text a case makes (docs/transport.md).
        Environment.SetEnvironmentVariable("TVLINK_ALLOWED_NETWORKS", "loopback");
        List<KeyValuePair<string, Action>> cases = new List<KeyValuePair<string, Action>>
        {
            new KeyValuePair<string, Action>("every export is declared", EveryExportIsDeclared),
            new KeyValuePair<string, Action>("connect, identify, dispose", ConnectIdentifyDispose),
            new KeyValuePair<string, Action>("failures carry the last error", FailuresCarryTheLastError),
            new KeyValuePair<string, Action>("relay", Relay),
            new KeyValuePair<string, Action>("clock", Clock),
            new KeyValuePair<string, Action>("logs as enumerables", LogsAsEnumerables),
            new KeyValuePair<string, Action>("credentials, raw and VARIANT", CredentialsRawAndVariant),
            new KeyValuePair<string, Action>("every enumeration reads again", EveryEnumerationReadsAgain),
            new KeyValuePair<string, Action>("credential numbers checked, privilege kept", CredentialNumbersChecked),
            new KeyValuePair<string, Action>("names, BSTR and VARIANT", Names),
            new KeyValuePair<string, Action>("tagged text and the general operation", TaggedTextAndGeneralOperation),
            new KeyValuePair<string, Action>("events with the delegate kept alive", EventsWithTheDelegateKeptAlive),
            new KeyValuePair<string, Action>("DotNET mode", DotNetMode),
            new KeyValuePair<string, Action>("link hook, relay words, address policy", LinkFacts),
        };
        int failed = 0;
        foreach (KeyValuePair<string, Action> test in cases)
        {
            try
            {
                test.Value();
                Console.WriteLine("ok    " + test.Key);
            }
            catch (Exception error)
            {
                failed++;
                Console.WriteLine("FAIL  " + test.Key + ": " + error);
            }
        }
        Console.WriteLine("{0} of {1} passed", cases.Count - failed, cases.Count);
        return failed == 0 ? 0 : 1;
    }
}
