// Tolva for .NET: P/Invoke declarations of every export of the terminal
// library (TOLVA64.dll on Windows, libtolva64.so.0 on Linux through the dllmap
// in Tolva.dll.config), the COM types they exchange, and a small wrapper:
// Terminal (IDisposable) with log records as IEnumerable, EventCapture, and
// TolvaException carrying the machine's last error.
//
// BSTRs, VARIANTs and SAFEARRAYs cross as raw pointers and are made and freed
// with the services of the platform that goes with the library (oleaut32 on
// Windows, the library's own on Linux; Com below): the runtimes' own BSTR
// marshalling on Linux does not use the same allocator everywhere.
//
// Builds with Mono's mcs (C# 6) and any later C# compiler.
using System;
using System.Collections.Generic;
using System.IO;
using System.Net;
using System.Runtime.InteropServices;
using System.Text;
using System.Threading;

namespace Tolva
{
    /// <summary>A COM VARIANT: 24 bytes, the type at offset 0 and the value at offset 8.</summary>
    [StructLayout(LayoutKind.Explicit, Size = 24)]
    public struct Variant
    {
        [FieldOffset(0)] public ushort Type;
        [FieldOffset(8)] public IntPtr Pointer; // bstrVal, parray, byref
        [FieldOffset(8)] public int Int32Value;
        [FieldOffset(8)] public long Int64Value;
    }

    /// <summary>What the running or last event capture counted (TolvaGetEventCounts).</summary>
    [StructLayout(LayoutKind.Sequential)]
    public struct EventCounts
    {
        public ulong Received, Delivered, BadFrame, OtherSender, TooLong, TooShort, Overflow, SkippedBytes;
    }

    /// <summary>The host's event callback: the user value given to _StartEventCapture and the payload's address, valid during the call only.</summary>
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate void EventCallback(long userValue, IntPtr payload);

    /// <summary>A machine's link hook (TolvaSetLinkHook): the context, the machine number, a LinkEvents value and, for a block event, the block bytes of one segment. It runs on the thread whose call does the I/O.</summary>
    [UnmanagedFunctionPointer(CallingConvention.Cdecl)]
    public delegate void LinkHook(IntPtr context, int machine, int linkEvent, uint bytes);

    /// <summary>The TOLVA_LINK_* events a link hook is told.</summary>
    public static class LinkEvents
    {
        public const int Challenged = 1, Refused = 2, Welcomed = 3, Keyless = 4, BlockSent = 5, BlockReceived = 6;
    }

    /// <summary>The TOLVA_ADDRESS_* verdicts of TolvaCheckAddress.</summary>
    public static class AddressVerdicts
    {
        public const int Allowed = 0, Malformed = 1, Outside = 2, BadSetting = 3;
    }

    /// <summary>
    /// Every export of the library, under its exported name, as include/tolva.h declares it:
    /// BSTR* as ref IntPtr (a BSTR the caller owns, see Com), BSTR by value as IntPtr, VARIANT*
    /// as ref Variant, int32_t* outs as out int. Raw memory comes twice: as an array (the
    /// library's default) and as ref IntPtr, the address of a pointer to the memory, which is
    /// what the library takes once _DotNET has been called (for the whole process).
    /// </summary>
    public static class Native
    {
        public const string Library = "TOLVA64";
        const CallingConvention Cdecl = CallingConvention.Cdecl;

        // ---- Frame
        [DllImport(Library, CallingConvention = Cdecl)] public static extern void _DotNET();
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetLastError(int machine, out int code);

        // ---- Connections
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetTranseiveCallback(IntPtr value1, IntPtr value2, IntPtr value3, IntPtr value4);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _ConnectSerial(int machine, int port, int linkValue);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _ConnectTcpip(int machine, ref IntPtr address, int port, int linkValue);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _ConnectP2p(ref IntPtr deviceId, ref IntPtr relayAddress, int port, int linkValue, out int linkInfo);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _PrepareP2p(ref IntPtr deviceId, ref IntPtr relayAddress, int port, long value, IntPtr arg1, IntPtr arg2, IntPtr arg3, IntPtr arg4, IntPtr arg5, IntPtr arg6);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern void _Disconnect(int machine);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern void _DisconnectAll();
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _PowerOnAllDevice(int machine);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetMachineType(int machine, [MarshalAs(UnmanagedType.LPWStr)] string lineWord);

        // ---- Device administration
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetDeviceStatus(int machine, int kind, out int value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetDeviceInfo(int machine, int kind, out int value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetDeviceInfo(int machine, int kind, int value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _EnableDevice(int machine, int enable);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _EnableUser(int machine, int enrollNumber, int ignored, int backupNumber, int enable);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _ModifyPrivilege(int machine, int enrollNumber, int ignored, int backupNumber, int privilege);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _PowerOffDevice(int machine);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetSerialNumber(int machine, ref IntPtr serialNumber);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetProductCode(int machine, ref IntPtr productCode);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetBackupNumber(int machine);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _ClearKeeperData(int machine);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _EmptyEnrollData(int machine);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _EmptyGeneralLogData(int machine);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _EmptySuperLogData(int machine);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetInternalFwVer(int machine);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetDeviceTime(int machine, out int year, out int month, out int day, out int hour, out int minute, out int second, out int dayOfWeek);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetDeviceTime(int machine);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetDeviceTime1(int machine, int year, int month, int day, int hour, int minute, int second);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetDoorStatus(int machine, out int state);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetDoorStatus(int machine, int state);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetBellTime(int machine, out int bellParameter, [Out] byte[] bellTable);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetBellTime(int machine, out int bellParameter, ref IntPtr bellTable);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetBellTime(int machine, int bellParameter, [In] byte[] bellTable);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetBellTime(int machine, int bellParameter, ref IntPtr bellTable);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetDeviceLongInfo(int machine, int kind, [Out] int[] data);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetDeviceLongInfo(int machine, int kind, ref IntPtr data);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetDeviceLongInfo(int machine, int kind, [In] int[] data);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetDeviceLongInfo(int machine, int kind, ref IntPtr data);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _ModifyDuressFP(int machine, int enrollNumber, int backupNumber, int duress);

        // ---- Logs
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _ReadGeneralLogData(int machine, int readNewOnly);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _ReadAllGLogData(int machine);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _ReadGLogWithPos(int machine, int firstPosition, int secondPosition);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetGeneralLogData(int machine, out int terminal, out int enrollNumber, out int enrollTerminal, out int verifyMode, out int year, out int month, out int day, out int hour, out int minute, out int second);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetAllGLogData(int machine, out int terminal, out int enrollNumber, out int enrollTerminal, out int verifyMode, out int year, out int month, out int day, out int hour, out int minute, out int second);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _ReadSuperLogData(int machine, int readNewOnly);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _ReadAllSLogData(int machine);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _ReadSLogWithPos(int machine, int firstPosition, int secondPosition);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetSuperLogData(int machine, out int terminal, out int manager, out int managerTerminal, out int target, out int targetTerminal, out int manipulation, out int backupNumber, out int year, out int month, out int day, out int hour, out int minute, out int second);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetAllSLogData(int machine, out int terminal, out int manager, out int managerTerminal, out int target, out int targetTerminal, out int manipulation, out int backupNumber, out int year, out int month, out int day, out int hour, out int minute, out int second);

        // ---- Enrollment
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetEnrollData(int machine, int enrollNumber, int ignored, int backupNumber, out int privilege, ref Variant data, out int value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetEnrollData1(int machine, int enrollNumber, int backupNumber, out int privilege, [Out] int[] data, out int value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetEnrollData1(int machine, int enrollNumber, int backupNumber, out int privilege, ref IntPtr data, out int value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetEnrollData(int machine, int enrollNumber, int ignored, int backupNumber, int privilege, ref Variant data, int value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetEnrollData1(int machine, int enrollNumber, int backupNumber, int privilege, [In] int[] data, int value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetEnrollData1(int machine, int enrollNumber, int backupNumber, int privilege, ref IntPtr data, int value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _DeleteEnrollData(int machine, int enrollNumber, int ignored, int backupNumber);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _ReadAllUserID(int machine);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetAllUserID(int machine, out int enrollNumber, out int number, out int firstAttribute, out int secondAttribute, out int status);

        // ---- Names
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetUserName(int ignored, int machine, int enrollNumber, int ignored2, ref Variant name);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetUserName1(int machine, int enrollNumber, ref IntPtr name);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetUserName(int ignored, int machine, int enrollNumber, int ignored2, ref Variant name);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetUserName1(int machine, int enrollNumber, ref IntPtr name);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetCompanyName(int machine, ref Variant name);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetCompanyName1(int machine, ref IntPtr name);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetCompanyName(int machine, int mode, ref Variant name);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetCompanyName1(int machine, int mode, ref IntPtr name);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetDepartName(int machine, int index, int kind, ref IntPtr name);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _SetDepartName(int machine, int index, int kind, ref IntPtr name);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_AddBinaryNameGlyph(int machine, ref IntPtr xml, ref IntPtr name);

        // ---- Tagged text. On Windows a reader that cannot deliver its field raises a
        // structured exception (SEHException); on Linux it returns 0 and
        // TolvaXmlFieldStatus answers 0x84440001.
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_ParseInt(ref IntPtr xml, IntPtr tag);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_ParseLong(ref IntPtr xml, IntPtr tag);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_ParseBoolean(ref IntPtr xml, IntPtr tag);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_ParseString(ref IntPtr xml, IntPtr tag, ref IntPtr value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_ParseBinaryByte(ref IntPtr xml, IntPtr tag, [Out] byte[] data, int length);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_ParseBinaryByte(ref IntPtr xml, IntPtr tag, ref IntPtr data, int length);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_ParseBinaryWord(ref IntPtr xml, IntPtr tag, [Out] byte[] data, int length);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_ParseBinaryWord(ref IntPtr xml, IntPtr tag, ref IntPtr data, int length);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_ParseBinaryLong(ref IntPtr xml, IntPtr tag, [Out] byte[] data, int length);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_ParseBinaryLong(ref IntPtr xml, IntPtr tag, ref IntPtr data, int length);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_ParseBinaryUnicode(ref IntPtr xml, IntPtr tag, ref IntPtr text, int length);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_ParseMultiUnicode(ref IntPtr xml, IntPtr tag, ref IntPtr text, int length);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_AddInt(ref IntPtr xml, IntPtr tag, int value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_AddLong(ref IntPtr xml, IntPtr tag, int value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_AddBoolean(ref IntPtr xml, IntPtr tag, int value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_AddString(ref IntPtr xml, IntPtr tag, IntPtr value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_AddBinaryByte(ref IntPtr xml, IntPtr tag, [In] byte[] data, int length);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_AddBinaryByte(ref IntPtr xml, IntPtr tag, ref IntPtr data, int length);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_AddBinaryWord(ref IntPtr xml, IntPtr tag, [In] byte[] data, int length);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_AddBinaryWord(ref IntPtr xml, IntPtr tag, ref IntPtr data, int length);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_AddBinaryLong(ref IntPtr xml, IntPtr tag, [In] byte[] data, int length);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_AddBinaryLong(ref IntPtr xml, IntPtr tag, ref IntPtr data, int length);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_AddBinaryUnicode(ref IntPtr xml, IntPtr tag, ref IntPtr value);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GeneralOperationXML(int machine, ref IntPtr xml);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _XML_AddBinaryGlyph(ref IntPtr xml, IntPtr message, int width, int height, IntPtr font);

        // ---- Events and address lookup. Keep the delegate referenced while a capture runs
        // (EventCapture does).
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _StartEventCapture(int mode, int addressOrPort, int portOrBaud, EventCallback callback, long userValue);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern void _StopEventCapture();
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int _GetMachineIP(IntPtr prefix, int machine, ref IntPtr address);

        // ---- Extensions of ours
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int TolvaGetMachineIdentity(int machine, out int family, out int version);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int TolvaGetEventCounts(out EventCounts counts);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int TolvaGetLogAnnouncement(int machine, out uint records, out uint recordSize);
        /// <summary>Keep the delegate referenced until the hook is removed (null delegate).</summary>
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int TolvaSetLinkHook(int machine, LinkHook hook, IntPtr context);
        /// <summary>Static text, never freed: read it with RelayReports.Words.</summary>
        [DllImport(Library, CallingConvention = Cdecl)] public static extern IntPtr TolvaRelayReportWords(int report);
        [DllImport(Library, CallingConvention = Cdecl)] public static extern int TolvaCheckAddress([MarshalAs(UnmanagedType.LPStr)] string address, out int verdict);
        /// <summary>Linux only: the status the last tagged-text reader left on this thread.</summary>
        [DllImport(Library, CallingConvention = Cdecl)] public static extern uint TolvaXmlFieldStatus();
    }

    /// <summary>
    /// BSTR, VARIANT and SAFEARRAY services: oleaut32's on Windows, the library's own on Linux
    /// (include/tolva_com.h). A null BSTR is the empty string. "BSTR in" arguments stay the
    /// caller's; "BSTR out" receive a new string the caller frees; an in/out variable the
    /// library changes receives a new string and the old one stays the caller's.
    /// </summary>
    public static class Com
    {
        public const ushort VT_EMPTY = 0, VT_I4 = 3, VT_BSTR = 8, VT_ARRAY = 0x2000, VT_BYREF = 0x4000;
        public static readonly bool Windows = Path.DirectorySeparatorChar == '\\';

        static class Ole
        {
            const string L = "oleaut32";
            [DllImport(L)] public static extern IntPtr SysAllocStringLen([MarshalAs(UnmanagedType.LPWStr)] string text, uint length);
            [DllImport(L)] public static extern void SysFreeString(IntPtr text);
            [DllImport(L)] public static extern uint SysStringLen(IntPtr text);
            [DllImport(L)] public static extern void VariantInit(ref Variant value);
            [DllImport(L)] public static extern int VariantClear(ref Variant value);
            [DllImport(L)] public static extern IntPtr SafeArrayCreateVector(ushort vt, int lowerBound, uint count);
            [DllImport(L)] public static extern int SafeArrayAccessData(IntPtr array, out IntPtr data);
            [DllImport(L)] public static extern int SafeArrayUnaccessData(IntPtr array);
            [DllImport(L)] public static extern uint SafeArrayGetDim(IntPtr array);
            [DllImport(L)] public static extern int SafeArrayGetLBound(IntPtr array, uint dim, out int bound);
            [DllImport(L)] public static extern int SafeArrayGetUBound(IntPtr array, uint dim, out int bound);
        }

        static class Own
        {
            const string L = Native.Library;
            const CallingConvention C = CallingConvention.Cdecl;
            [DllImport(L, CallingConvention = C)] public static extern IntPtr SysAllocStringLen([MarshalAs(UnmanagedType.LPWStr)] string text, uint length);
            [DllImport(L, CallingConvention = C)] public static extern void SysFreeString(IntPtr text);
            [DllImport(L, CallingConvention = C)] public static extern uint SysStringLen(IntPtr text);
            [DllImport(L, CallingConvention = C)] public static extern void VariantInit(ref Variant value);
            [DllImport(L, CallingConvention = C)] public static extern int VariantClear(ref Variant value);
            [DllImport(L, CallingConvention = C)] public static extern IntPtr SafeArrayCreateVector(ushort vt, int lowerBound, uint count);
            [DllImport(L, CallingConvention = C)] public static extern int SafeArrayAccessData(IntPtr array, out IntPtr data);
            [DllImport(L, CallingConvention = C)] public static extern int SafeArrayUnaccessData(IntPtr array);
            [DllImport(L, CallingConvention = C)] public static extern uint SafeArrayGetDim(IntPtr array);
            [DllImport(L, CallingConvention = C)] public static extern int SafeArrayGetLBound(IntPtr array, uint dim, out int bound);
            [DllImport(L, CallingConvention = C)] public static extern int SafeArrayGetUBound(IntPtr array, uint dim, out int bound);
        }

        /// <summary>A new BSTR holding text (IntPtr.Zero for null); free it with FreeBstr.</summary>
        public static IntPtr AllocBstr(string text)
        {
            if (text == null) return IntPtr.Zero;
            IntPtr bstr = Windows ? Ole.SysAllocStringLen(text, (uint)text.Length)
                                  : Own.SysAllocStringLen(text, (uint)text.Length);
            if (bstr == IntPtr.Zero) throw new OutOfMemoryException("cannot allocate a BSTR");
            return bstr;
        }

        public static void FreeBstr(IntPtr bstr)
        {
            if (bstr == IntPtr.Zero) return;
            if (Windows) Ole.SysFreeString(bstr); else Own.SysFreeString(bstr);
        }

        /// <summary>The text of a BSTR ("" for a null one); the BSTR is left alone.</summary>
        public static string BstrText(IntPtr bstr)
        {
            if (bstr == IntPtr.Zero) return "";
            int length = (int)(Windows ? Ole.SysStringLen(bstr) : Own.SysStringLen(bstr));
            return Marshal.PtrToStringUni(bstr, length);
        }

        public static void Clear(ref Variant value)
        {
            int result = Windows ? Ole.VariantClear(ref value) : Own.VariantClear(ref value);
            if (result != 0) throw new InvalidOperationException(string.Format("VariantClear failed with 0x{0:X8}", result));
        }

        /// <summary>An empty VARIANT, for the library to fill.</summary>
        public static Variant EmptyVariant()
        {
            Variant value = new Variant();
            if (Windows) Ole.VariantInit(ref value); else Own.VariantInit(ref value);
            return value;
        }

        /// <summary>A VARIANT of type VT_BSTR owning a new BSTR; free it with Clear.</summary>
        public static Variant TextVariant(string text)
        {
            Variant value = EmptyVariant();
            value.Pointer = AllocBstr(text ?? "");
            value.Type = VT_BSTR;
            return value;
        }

        public static string VariantText(ref Variant value)
        {
            if (value.Type != VT_BSTR) throw new InvalidCastException(string.Format("VARIANT of type 0x{0:X4} holds no text", value.Type));
            return BstrText(value.Pointer);
        }

        /// <summary>A VARIANT of type VT_ARRAY | VT_I4 owning a new one-dimensional safe array of the values; free it with Clear.</summary>
        public static Variant Int32ArrayVariant(int[] values)
        {
            IntPtr array = Windows ? Ole.SafeArrayCreateVector(VT_I4, 0, (uint)values.Length)
                                   : Own.SafeArrayCreateVector(VT_I4, 0, (uint)values.Length);
            if (array == IntPtr.Zero) throw new OutOfMemoryException("cannot create a safe array");
            Variant value = EmptyVariant();
            value.Pointer = array;
            value.Type = VT_ARRAY | VT_I4;
            IntPtr data;
            if (Access(array, out data) != 0)
            {
                Clear(ref value);
                throw new InvalidOperationException("cannot reach a new safe array's data");
            }
            if (values.Length > 0) Marshal.Copy(values, 0, data, values.Length);
            Unaccess(array);
            return value;
        }

        /// <summary>The elements of a one-dimensional VT_ARRAY | VT_I4 VARIANT.</summary>
        public static int[] VariantInt32s(ref Variant value)
        {
            if (value.Type != (VT_ARRAY | VT_I4) || value.Pointer == IntPtr.Zero)
                throw new InvalidCastException(string.Format("VARIANT of type 0x{0:X4} is no array of 32-bit integers", value.Type));
            IntPtr array = value.Pointer;
            if ((Windows ? Ole.SafeArrayGetDim(array) : Own.SafeArrayGetDim(array)) != 1)
                throw new InvalidCastException("the safe array has more than one dimension");
            int lower, upper;
            if (Windows) { Ole.SafeArrayGetLBound(array, 1, out lower); Ole.SafeArrayGetUBound(array, 1, out upper); }
            else { Own.SafeArrayGetLBound(array, 1, out lower); Own.SafeArrayGetUBound(array, 1, out upper); }
            int[] values = new int[Math.Max(0, upper - lower + 1)];
            IntPtr data;
            if (Access(array, out data) != 0) throw new InvalidOperationException("cannot reach the safe array's data");
            try { if (values.Length > 0) Marshal.Copy(data, values, 0, values.Length); }
            finally { Unaccess(array); }
            return values;
        }

        static int Access(IntPtr array, out IntPtr data)
        {
            return Windows ? Ole.SafeArrayAccessData(array, out data) : Own.SafeArrayAccessData(array, out data);
        }

        static void Unaccess(IntPtr array)
        {
            if (Windows) Ole.SafeArrayUnaccessData(array); else Own.SafeArrayUnaccessData(array);
        }
    }

    /// <summary>
    /// A BSTR variable the host owns, for BSTR in, out and in/out arguments: pass
    /// <c>ref variable.Value</c>. Dispose frees the string it was made with and, when the
    /// library stored another one in it, that one too.
    /// </summary>
    public sealed class BstrVariable : IDisposable
    {
        public IntPtr Value;
        IntPtr original;

        public BstrVariable(string text = null)
        {
            Value = original = Com.AllocBstr(text);
        }

        public string Text { get { return Com.BstrText(Value); } }

        public void Dispose()
        {
            if (Value != original) Com.FreeBstr(Value);
            Com.FreeBstr(original);
            Value = original = IntPtr.Zero;
        }
    }

    /// <summary>The last-error codes and their words, as include/tolva_errors.h gives them.</summary>
    /// <summary>The transport's reports on a relay open (the linkInfo of _ConnectP2p), in words.</summary>
    public static class RelayReports
    {
        /// <summary>The library's words for a report; null for a number that is no report.</summary>
        public static string Words(int report)
        {
            IntPtr words = Native.TolvaRelayReportWords(report);
            return words == IntPtr.Zero ? null : Marshal.PtrToStringAnsi(words);
        }
    }

    public static class LastErrors
    {
        public const int Ok = 0, SendFailed = 2, ReceiveFailed = 3, InvalidRequest = 4, NotDone = 5,
                         NoData = 6, TemplateRefused = 8, GeneralLogNotErased = -5;
        public const uint XmlFieldFailure = 0x84440001;

        /// <summary>The sentence for a last-error code; null for a number that is no such code.</summary>
        public static string Words(int code)
        {
            switch (code)
            {
                case Ok: return "success";
                case SendFailed: return "a command or data phase could not be sent";
                case ReceiveFailed: return "no reply or data phase arrived (failure or time-out), or the terminal announced more than fits";
                case InvalidRequest: return "invalid request: an argument out of range, a null pointer or a kind this terminal does not take";
                case NotDone: return "not done: the terminal refused, or the exchange stopped";
                case NoData: return "no data: nothing of the kind asked for, or every record handed out";
                case TemplateRefused: return "the terminal refused the fingerprint template";
                case GeneralLogNotErased: return "the terminal refused or stopped erasing the general log";
                default: return null;
            }
        }
    }

    /// <summary>A call into the library failed. LastError is the machine's last-error code, or null where the failure leaves none (a failed connect, the tagged-text helpers, event capture).</summary>
    public sealed class TolvaException : Exception
    {
        public string Export { get; private set; }
        public int? LastError { get; private set; }
        public string Words { get; private set; }
        public int? Machine { get; private set; }

        public TolvaException(string export, int? lastError, string words = null, int? machine = null)
            : base(Describe(export, lastError, words))
        {
            Export = export;
            LastError = lastError;
            Words = words ?? (lastError.HasValue ? LastErrors.Words(lastError.Value) : null) ?? "failed";
            Machine = machine;
        }

        static string Describe(string export, int? lastError, string words)
        {
            string said = words ?? (lastError.HasValue ? LastErrors.Words(lastError.Value) ?? "unknown last-error code" : "failed");
            return lastError.HasValue ? string.Format("{0}: {1} (last error {2})", export, said, lastError.Value)
                                      : string.Format("{0}: {1}", export, said);
        }
    }

    /// <summary>One attendance record. Time is the terminal's local time; null when the fields form no date.</summary>
    public sealed class GeneralLogRecord
    {
        public int Terminal, EnrollNumber, EnrollTerminal, VerifyMode;
        public DateTime? Time;
        public override string ToString() { return string.Format("{0} {1} {2} {3} {4:yyyy-MM-dd HH:mm:ss}", Terminal, EnrollNumber, EnrollTerminal, VerifyMode, Time); }
    }

    /// <summary>One management record: Manager did Manipulation (255: no meaning) to Target's credential BackupNumber.</summary>
    public sealed class SuperLogRecord
    {
        public int Terminal, Manager, ManagerTerminal, Target, TargetTerminal, Manipulation, BackupNumber;
        public DateTime? Time;
    }

    /// <summary>One enrolled credential of the user list; Number is the terminal's second number (wide records) or the machine number.</summary>
    public sealed class UserEntry
    {
        public int EnrollNumber, Number, BackupNumber, Privilege, Status;
    }

    /// <summary>One credential: Data for templates (backup numbers 0-9, 1416 bytes) and the large record (17, 27668 bytes), Value for the 32-bit slots.</summary>
    public sealed class Credential
    {
        public int EnrollNumber, BackupNumber, Privilege;
        public byte[] Data;
        public int? Value;
    }

    /// <summary>The library's process-wide switches.</summary>
    public static class Library
    {
        static int dotNetMode;

        /// <summary>Whether EnableDotNetMode has been called: raw-memory arguments then travel as the address of a pointer.</summary>
        public static bool DotNetMode { get { return Volatile.Read(ref dotNetMode) != 0; } }

        /// <summary>Calls _DotNET, for the whole process and for good. The wrapper follows it.</summary>
        public static void EnableDotNetMode()
        {
            Native._DotNET();
            Volatile.Write(ref dotNetMode, 1);
        }

        /// <summary>Runs a raw-memory call in the form the library takes now: with the array's
        /// address, or (DotNetMode) with the address of a pointer to it.</summary>
        internal static int WithMemory<T>(T[] array, Func<T[], int> plain, Func<IntPtr, int> indirect)
        {
            if (!DotNetMode) return plain(array);
            GCHandle pin = GCHandle.Alloc(array, GCHandleType.Pinned);
            try { return indirect(pin.AddrOfPinnedObject()); }
            finally { pin.Free(); }
        }
    }

    /// <summary>
    /// A connected terminal: Terminal.Tcp, Serial or Relay connect and identify it; Dispose
    /// disconnects. Failures throw TolvaException. Calls on one terminal must not overlap.
    /// </summary>
    /// <summary>The ranges of the numbers a credential write carries, as tolvactl and the Python package check them:
    /// enroll numbers 1..99999999 (the widest of the families'; the library then holds a number to the family's own
    /// limit), privileges 0..4, and the 32-bit slots' values, which read back as an Int32.</summary>
    public static class CredentialRanges
    {
        public static readonly long[] EnrollNumber = { 1, 99999999 };
        public static readonly long[] Privilege = { 0, 4 };
        public static readonly long[] Value = { int.MinValue, int.MaxValue };

        /// <summary>value when range holds it; else ArgumentOutOfRangeException naming both.</summary>
        public static long Check(string what, long value, long[] range)
        {
            if (value < range[0] || value > range[1])
                throw new ArgumentOutOfRangeException(what, value, string.Format("{0} {1} is outside {2}..{3}", what, value, range[0], range[1]));
            return value;
        }

        internal static int Check(string what, int value, long[] range) { return (int)Check(what, (long)value, range); }
    }

    public sealed class Terminal : IDisposable
    {
        static readonly object numbersLock = new object();
        static readonly HashSet<int> numbers = new HashSet<int>();

        public int Machine { get; private set; }
        bool connected = true;

        Terminal(int machine) { Machine = machine; }

        /// <summary>Connects over TCP/IP: an IPv4 address or host name, the port, the communication key (0 for none), the machine number (0: the lowest free one).</summary>
        public static Terminal Tcp(string host, int port = 5005, int key = 0, int machine = 0)
        {
            string address = Ipv4(host);
            return Connect(machine, "_ConnectTcpip", number =>
            {
                using (BstrVariable text = new BstrVariable(address))
                    return Native._ConnectTcpip(number, ref text.Value, port, key);
            });
        }

        /// <summary>Connects serial port n (COMn on Windows; on Linux the device TOLVA_SERIAL_PATTERN names).</summary>
        public static Terminal Serial(int port, int key = 0, int machine = 0)
        {
            return Connect(machine, "_ConnectSerial", number => Native._ConnectSerial(number, port, key));
        }

        /// <summary>Connects the terminal registered as deviceId (hexadecimal) on a relay; the transport picks the machine number.</summary>
        public static Terminal Relay(string deviceId, string relayHost, int relayPort, int key = 0)
        {
            int number, info;
            using (BstrVariable device = new BstrVariable(deviceId))
            using (BstrVariable relay = new BstrVariable(Ipv4(relayHost)))
                number = Native._ConnectP2p(ref device.Value, ref relay.Value, relayPort, key, out info);
            if (number == 0)
                throw new TolvaException("_ConnectP2p", null, string.Format("the relay or the terminal could not be reached (transport report {0})", info));
            lock (numbersLock) numbers.Add(number);
            return new Terminal(number);
        }

        static Terminal Connect(int machine, string export, Func<int, int> connect)
        {
            int number;
            lock (numbersLock)
            {
                if (machine == 0)
                {
                    number = 1;
                    int family, version;
                    while (numbers.Contains(number) || Native.TolvaGetMachineIdentity(number, out family, out version) != 0) number++;
                }
                else
                {
                    if (numbers.Contains(machine)) throw new ArgumentException(string.Format("machine number {0} is in use", machine));
                    number = machine;
                }
                numbers.Add(number);
            }
            bool done = false;
            try
            {
                done = connect(number) != 0;
            }
            finally
            {
                if (!done) lock (numbersLock) numbers.Remove(number);
            }
            if (!done)
                throw new TolvaException(export, null, "the terminal could not be reached or identified, or the machine number is in use", number);
            return new Terminal(number);
        }

        static string Ipv4(string host)
        {
            IPAddress parsed;
            if (IPAddress.TryParse(host, out parsed) && parsed.AddressFamily == System.Net.Sockets.AddressFamily.InterNetwork)
                return parsed.ToString();
            foreach (IPAddress address in Dns.GetHostAddresses(host))
                if (address.AddressFamily == System.Net.Sockets.AddressFamily.InterNetwork) return address.ToString();
            throw new ArgumentException("no IPv4 address for " + host);
        }

        public void Dispose()
        {
            if (!connected) return;
            connected = false;
            Native._Disconnect(Machine);
            lock (numbersLock) numbers.Remove(Machine);
        }

        /// <summary>The machine's last-error code.</summary>
        public int LastError
        {
            get { int code; Native._GetLastError(Machine, out code); return code; }
        }

        TolvaException Failure(string export) { return new TolvaException(export, LastError, null, Machine); }

        void Check(string export, int result)
        {
            if (result == 0) throw Failure(export);
        }

        string OutText(string export, Func<IntPtr[], int> call)
        {
            IntPtr[] variable = new IntPtr[1];
            try
            {
                Check(export, call(variable));
                return Com.BstrText(variable[0]);
            }
            finally { Com.FreeBstr(variable[0]); }
        }

        /// <summary>The family (DeviceType) and version identification found; no exchange.</summary>
        public int Family { get { int family, version; Identity(out family, out version); return family; } }
        public int Version { get { int family, version; Identity(out family, out version); return version; } }

        void Identity(out int family, out int version)
        {
            if (Native.TolvaGetMachineIdentity(Machine, out family, out version) == 0)
                throw new TolvaException("TolvaGetMachineIdentity", null, "the machine is not connected", Machine);
        }

        public string SerialNumber() { return OutText("_GetSerialNumber", v => Native._GetSerialNumber(Machine, ref v[0])); }
        public string ProductCode() { return OutText("_GetProductCode", v => Native._GetProductCode(Machine, ref v[0])); }

        public int Status(int kind) { int value; Check("_GetDeviceStatus", Native._GetDeviceStatus(Machine, kind, out value)); return value; }
        public int Setting(int kind) { int value; Check("_GetDeviceInfo", Native._GetDeviceInfo(Machine, kind, out value)); return value; }
        public void SetSetting(int kind, int value) { Check("_SetDeviceInfo", Native._SetDeviceInfo(Machine, kind, value)); }
        public void Enable(bool enabled) { Check("_EnableDevice", Native._EnableDevice(Machine, enabled ? 1 : 0)); }
        public int DoorStatus() { int state; Check("_GetDoorStatus", Native._GetDoorStatus(Machine, out state)); return state; }
        public void SetDoorStatus(int state) { Check("_SetDoorStatus", Native._SetDoorStatus(Machine, state)); }

        public void PowerOff() { Check("_PowerOffDevice", Native._PowerOffDevice(Machine)); }
        public void ClearKeeperData() { Check("_ClearKeeperData", Native._ClearKeeperData(Machine)); }
        public void EmptyEnrollData() { Check("_EmptyEnrollData", Native._EmptyEnrollData(Machine)); }
        /// <summary>Erases the attendance log; a refusal leaves last error -5.</summary>
        public void EmptyGeneralLog() { Check("_EmptyGeneralLogData", Native._EmptyGeneralLogData(Machine)); }
        public void EmptySuperLog() { Check("_EmptySuperLogData", Native._EmptySuperLogData(Machine)); }
        /// <summary>Chooses the device line by its word ("Palumo" or "Quirten").</summary>
        public void SetMachineType(string lineWord) { Check("_SetMachineType", Native._SetMachineType(Machine, lineWord)); }

        public int BackupNumber()
        {
            int number = Native._GetBackupNumber(Machine);
            if (number == -1) throw Failure("_GetBackupNumber");
            return number;
        }

        /// <summary>Long setting kind 1..7 as its 32-bit integers (a buffer of 2000, the largest kind).</summary>
        public int[] LongSetting(int kind)
        {
            int[] data = new int[2000];
            Check("_GetDeviceLongInfo", Library.WithMemory(data, a => Native._GetDeviceLongInfo(Machine, kind, a),
                                                            p => Native._GetDeviceLongInfo(Machine, kind, ref p)));
            return data;
        }

        public void SetLongSetting(int kind, int[] data)
        {
            int[] copy = new int[Math.Max(2000, data.Length)];
            Array.Copy(data, copy, data.Length);
            Check("_SetDeviceLongInfo", Library.WithMemory(copy, a => Native._SetDeviceLongInfo(Machine, kind, a),
                                                            p => Native._SetDeviceLongInfo(Machine, kind, ref p)));
        }

        /// <summary>The terminal's clock, in its local time.</summary>
        public DateTime GetDeviceTime()
        {
            int year, month, day, hour, minute, second, dayOfWeek;
            Check("_GetDeviceTime", Native._GetDeviceTime(Machine, out year, out month, out day, out hour, out minute, out second, out dayOfWeek));
            DateTime? time = Time(year, month, day, hour, minute, second);
            if (!time.HasValue)
                throw new TolvaException("_GetDeviceTime", null, string.Format("the terminal's clock reads {0}-{1}-{2} {3}:{4}:{5}, which is no date", year, month, day, hour, minute, second), Machine);
            return time.Value;
        }

        /// <summary>Sets the terminal's clock (local time; terminals keep the years 2000-2099).</summary>
        public void SetDeviceTime(DateTime when)
        {
            if (when.Kind == DateTimeKind.Utc) when = when.ToLocalTime();
            if (when.Year < 2000 || when.Year > 2099) throw new ArgumentOutOfRangeException("when", "terminals keep the years 2000-2099");
            Check("_SetDeviceTime1", Native._SetDeviceTime1(Machine, when.Year, when.Month, when.Day, when.Hour, when.Minute, when.Second));
        }

        /// <summary>Sets the terminal's clock from the host's.</summary>
        public void SetDeviceTime() { Check("_SetDeviceTime", Native._SetDeviceTime(Machine)); }

        static DateTime? Time(int year, int month, int day, int hour, int minute, int second)
        {
            try { return new DateTime(year, month, day, hour, minute, second, DateTimeKind.Local); }
            catch (ArgumentOutOfRangeException) { return null; }
        }

        bool ReadList(string export, int result)
        {
            Check(export, result);
            return LastError != LastErrors.NoData;
        }

        void EndOfList(string export)
        {
            if (LastError != LastErrors.NoData) throw Failure(export);
        }

        /// <summary>The attendance log. The log is read each time the sequence is enumerated, so every enumeration
        /// hands out the log as it is then (a failed read throws from the first MoveNext). By default every record,
        /// leaving the terminal's read position and its marks of records handed out as they were, as tolvactl does;
        /// newOnly: only the records not delivered before, which the terminal then counts as delivered. The
        /// logs and the user list share one record area: a later read replaces the records an enumeration has not
        /// handed out yet.</summary>
        public IEnumerable<GeneralLogRecord> GeneralLog(bool newOnly = false)
        {
            if (!ReadList(newOnly ? "_ReadGeneralLogData" : "_ReadAllGLogData",
                          newOnly ? Native._ReadGeneralLogData(Machine, 1) : Native._ReadAllGLogData(Machine)))
                yield break;
            int t, e, et, v, y, mo, d, h, mi, s;
            while (Native._GetGeneralLogData(Machine, out t, out e, out et, out v, out y, out mo, out d, out h, out mi, out s) != 0)
                yield return new GeneralLogRecord { Terminal = t, EnrollNumber = e, EnrollTerminal = et, VerifyMode = v, Time = Time(y, mo, d, h, mi, s) };
            EndOfList("_GetGeneralLogData");
        }

        /// <summary>The management log, as GeneralLog: read at each enumeration, every record without marking any by default.</summary>
        public IEnumerable<SuperLogRecord> SuperLog(bool newOnly = false)
        {
            if (!ReadList(newOnly ? "_ReadSuperLogData" : "_ReadAllSLogData",
                          newOnly ? Native._ReadSuperLogData(Machine, 1) : Native._ReadAllSLogData(Machine)))
                yield break;
            int t, m, mt, tg, tt, mp, b, y, mo, d, h, mi, s;
            while (Native._GetSuperLogData(Machine, out t, out m, out mt, out tg, out tt, out mp, out b, out y, out mo, out d, out h, out mi, out s) != 0)
                yield return new SuperLogRecord { Terminal = t, Manager = m, ManagerTerminal = mt, Target = tg, TargetTerminal = tt, Manipulation = mp, BackupNumber = b, Time = Time(y, mo, d, h, mi, s) };
            EndOfList("_GetSuperLogData");
        }

        /// <summary>The list of enrolled credentials, read each time the sequence is enumerated.</summary>
        public IEnumerable<UserEntry> Users()
        {
            if (!ReadList("_ReadAllUserID", Native._ReadAllUserID(Machine))) yield break;
            int e, n, b, p, s;
            while (Native._GetAllUserID(Machine, out e, out n, out b, out p, out s) != 0)
                yield return new UserEntry { EnrollNumber = e, Number = n, BackupNumber = b, Privilege = p, Status = s };
            EndOfList("_GetAllUserID");
        }

        /// <summary>Bytes of data slot backupNumber (0-17; 20-37 name 0-17 for writes), 0 for a 32-bit slot, -1 for none.</summary>
        public static int SlotSize(int backupNumber)
        {
            int slot = backupNumber >= 20 && backupNumber <= 37 ? backupNumber - 20 : backupNumber;
            if (slot >= 0 && slot <= 9) return 1416;
            if (slot == 17) return 27668;
            if (slot == 10 || slot == 11 || slot == 14 || slot == 15 || slot == 16) return 0;
            return -1;
        }

        /// <summary>Reads one credential of one user.</summary>
        public Credential GetEnrollment(int enrollNumber, int backupNumber)
        {
            int size = SlotSize(backupNumber);
            if (size < 0 || backupNumber >= 20) throw new ArgumentOutOfRangeException("backupNumber", "this backup number holds nothing to read");
            int privilege = 0, value = 0;
            int[] data = new int[Math.Max(1, size / 4)];
            Check("_GetEnrollData1", Library.WithMemory(data,
                a => Native._GetEnrollData1(Machine, enrollNumber, backupNumber, out privilege, a, out value),
                p => Native._GetEnrollData1(Machine, enrollNumber, backupNumber, out privilege, ref p, out value)));
            Credential credential = new Credential { EnrollNumber = enrollNumber, BackupNumber = backupNumber, Privilege = privilege };
            if (size > 0)
            {
                credential.Data = new byte[size];
                Buffer.BlockCopy(data, 0, credential.Data, 0, size);
            }
            else credential.Value = value;
            return credential;
        }

        // The privilege the user holds, from the first of its credentials that reads (password and card first);
        // 0 for a user the terminal does not hold.
        int PrivilegeNow(int enrollNumber)
        {
            int[] data = new int[27668 / 4];
            foreach (int backupNumber in new[] { 10, 11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17, 14, 15, 16 })
            {
                int privilege = 0, value = 0;
                if (Library.WithMemory(data,
                        a => Native._GetEnrollData1(Machine, enrollNumber, backupNumber, out privilege, a, out value),
                        p => Native._GetEnrollData1(Machine, enrollNumber, backupNumber, out privilege, ref p, out value)) != 0)
                    return privilege;
            }
            return 0;
        }

        // The numbers of a credential write, checked before anything is sent; without a privilege, the user's own.
        int CheckedPrivilege(int enrollNumber, int? privilege)
        {
            CredentialRanges.Check("enrollNumber", enrollNumber, CredentialRanges.EnrollNumber);
            if (privilege == null) return PrivilegeNow(enrollNumber);
            return CredentialRanges.Check("privilege", privilege.Value, CredentialRanges.Privilege);
        }

        /// <summary>Writes a template (0-9, 1416 bytes) or the large record (17, 27668 bytes), enrolling the user when the
        /// terminal does not hold it. Without a privilege (0..4) the write keeps the one the user has, so adding a
        /// credential to a manager does not demote them; a new user gets 0.</summary>
        public void Enroll(int enrollNumber, int backupNumber, byte[] data, int? privilege = null)
        {
            int size = SlotSize(backupNumber);
            if (size <= 0 || data == null || data.Length != size)
                throw new ArgumentException(string.Format("backup number {0} takes {1}", backupNumber, size > 0 ? size + " bytes" : "no bytes"));
            int kept = CheckedPrivilege(enrollNumber, privilege);
            int[] elements = new int[size / 4];
            Buffer.BlockCopy(data, 0, elements, 0, size);
            Check("_SetEnrollData1", Library.WithMemory(elements,
                a => Native._SetEnrollData1(Machine, enrollNumber, backupNumber, kept, a, 0),
                p => Native._SetEnrollData1(Machine, enrollNumber, backupNumber, kept, ref p, 0)));
        }

        /// <summary>Writes a password (10), card (11) or other 32-bit slot (14, 15, 16), keeping the user's privilege
        /// as the template form does. The slot holds an Int32 as it is.</summary>
        public void Enroll(int enrollNumber, int backupNumber, int value, int? privilege = null)
        {
            if (SlotSize(backupNumber) != 0) throw new ArgumentException(string.Format("backup number {0} takes no 32-bit value", backupNumber));
            int kept = CheckedPrivilege(enrollNumber, privilege);
            int[] unused = new int[1];
            Check("_SetEnrollData1", Library.WithMemory(unused,
                a => Native._SetEnrollData1(Machine, enrollNumber, backupNumber, kept, a, value),
                p => Native._SetEnrollData1(Machine, enrollNumber, backupNumber, kept, ref p, value)));
        }

        /// <summary>A 32-bit slot's value given as a wider number (a card number read as UInt32 or Int64): refused
        /// with the range unless an Int32 holds it, as the slot reads back an Int32.</summary>
        public void Enroll(int enrollNumber, int backupNumber, long value, int? privilege = null)
        {
            Enroll(enrollNumber, backupNumber, (int)CredentialRanges.Check("value", value, CredentialRanges.Value), privilege);
        }

        public void DeleteEnrollment(int enrollNumber, int backupNumber) { Check("_DeleteEnrollData", Native._DeleteEnrollData(Machine, enrollNumber, 0, backupNumber)); }
        public void EnableUser(int enrollNumber, int backupNumber, bool enabled) { Check("_EnableUser", Native._EnableUser(Machine, enrollNumber, 0, backupNumber, enabled ? 1 : 0)); }
        public void SetPrivilege(int enrollNumber, int backupNumber, int privilege) { Check("_ModifyPrivilege", Native._ModifyPrivilege(Machine, enrollNumber, 0, backupNumber, privilege)); }

        /// <summary>Marks (or unmarks) fingerprint backupNumber 0..9 as the one given under duress.</summary>
        public void SetDuress(int enrollNumber, int backupNumber, bool duress) { Check("_ModifyDuressFP", Native._ModifyDuressFP(Machine, enrollNumber, backupNumber, duress ? 1 : 0)); }

        public string GetUserName(int enrollNumber) { return OutText("_GetUserName1", v => Native._GetUserName1(Machine, enrollNumber, ref v[0])); }

        public void SetUserName(int enrollNumber, string name)
        {
            using (BstrVariable text = new BstrVariable(name))
                Check("_SetUserName1", Native._SetUserName1(Machine, enrollNumber, ref text.Value));
        }

        public string GetCompanyName() { return OutText("_GetCompanyName1", v => Native._GetCompanyName1(Machine, ref v[0])); }

        public void SetCompanyName(string name, int mode = 1)
        {
            using (BstrVariable text = new BstrVariable(name))
                Check("_SetCompanyName1", Native._SetCompanyName1(Machine, mode, ref text.Value));
        }

        public string GetDepartmentName(int index, int kind = 0) { return OutText("_GetDepartName", v => Native._GetDepartName(Machine, index, kind, ref v[0])); }

        public void SetDepartmentName(int index, string name, int kind = 0)
        {
            using (BstrVariable text = new BstrVariable(name))
                Check("_SetDepartName", Native._SetDepartName(Machine, index, kind, ref text.Value));
        }

        /// <summary>Sends a tagged-text request through the general operation and returns the response text. A request without "MachineID" gets this terminal's machine number.</summary>
        public string GeneralXml(string request)
        {
            if (!TaggedText.Has(request, "MachineID")) request = TaggedText.AddInt(request, "MachineID", Machine);
            using (BstrVariable xml = new BstrVariable(request))
            {
                int done = Native._GeneralOperationXML(Machine, ref xml.Value);
                if (done == 0)
                {
                    if (!Com.Windows && Native.TolvaXmlFieldStatus() == LastErrors.XmlFieldFailure)
                        throw new TolvaException("_GeneralOperationXML", null, "the request lacks a field this terminal needs (REQUEST, or UserName)", Machine);
                    throw Failure("_GeneralOperationXML");
                }
                return xml.Text;
            }
        }
    }

    /// <summary>The library's tagged-text field helpers over .NET strings. A field that is missing or malformed throws TolvaException.</summary>
    public static class TaggedText
    {
        delegate int Add(ref IntPtr xml, IntPtr tag);
        delegate int Read(ref IntPtr xml, IntPtr tag);

        static string Append(string text, string tag, string export, Add add)
        {
            using (BstrVariable xml = new BstrVariable(text ?? ""))
            using (BstrVariable name = new BstrVariable(tag))
            {
                if (add(ref xml.Value, name.Value) == 0)
                    throw new TolvaException(export, null, string.Format("the element <{0}> does not fit the tagged text's 524288 bytes", tag));
                return xml.Text;
            }
        }

        static int Parse(string text, string tag, string export, Read read)
        {
            using (BstrVariable xml = new BstrVariable(text ?? ""))
            using (BstrVariable name = new BstrVariable(tag))
            {
                int result;
                try { result = read(ref xml.Value, name.Value); }
                catch (SEHException) { throw Missing(export, tag); } // Windows: the readers' structured exception
                if (!Com.Windows && Native.TolvaXmlFieldStatus() == LastErrors.XmlFieldFailure) throw Missing(export, tag);
                return result;
            }
        }

        static TolvaException Missing(string export, string tag)
        {
            return new TolvaException(export, null, string.Format("field <{0}> is missing or malformed", tag));
        }

        public static string AddInt(string text, string tag, int value) { return Append(text, tag, "_XML_AddInt", (ref IntPtr x, IntPtr t) => Native._XML_AddInt(ref x, t, value)); }
        public static string AddBoolean(string text, string tag, bool value) { return Append(text, tag, "_XML_AddBoolean", (ref IntPtr x, IntPtr t) => Native._XML_AddBoolean(ref x, t, value ? 1 : 0)); }

        public static string AddString(string text, string tag, string value)
        {
            using (BstrVariable v = new BstrVariable(value))
                return Append(text, tag, "_XML_AddString", (ref IntPtr x, IntPtr t) => Native._XML_AddString(ref x, t, v.Value));
        }

        public static string AddBinary(string text, string tag, byte[] data)
        {
            byte[] copy = data.Length == 0 ? new byte[1] : data;
            GCHandle pin = GCHandle.Alloc(copy, GCHandleType.Pinned);
            try
            {
                IntPtr address = pin.AddrOfPinnedObject();
                return Append(text, tag, "_XML_AddBinaryByte", (ref IntPtr x, IntPtr t) => Library.DotNetMode
                    ? Native._XML_AddBinaryByte(ref x, t, ref address, data.Length)
                    : Native._XML_AddBinaryByte(ref x, t, copy, data.Length));
            }
            finally { pin.Free(); }
        }

        public static string AddUnicode(string text, string tag, string value)
        {
            using (BstrVariable v = new BstrVariable(value))
                return Append(text, tag, "_XML_AddBinaryUnicode", (ref IntPtr x, IntPtr t) => Native._XML_AddBinaryUnicode(ref x, t, ref v.Value));
        }

        public static int GetInt(string text, string tag) { return Parse(text, tag, "_XML_ParseInt", (ref IntPtr x, IntPtr t) => Native._XML_ParseInt(ref x, t)); }
        public static bool GetBoolean(string text, string tag) { return Parse(text, tag, "_XML_ParseBoolean", (ref IntPtr x, IntPtr t) => Native._XML_ParseBoolean(ref x, t)) != 0; }

        public static string GetString(string text, string tag)
        {
            IntPtr[] value = new IntPtr[1];
            try
            {
                Parse(text, tag, "_XML_ParseString", (ref IntPtr x, IntPtr t) => Native._XML_ParseString(ref x, t, ref value[0]));
                return Com.BstrText(value[0]);
            }
            finally { Com.FreeBstr(value[0]); }
        }

        public static string GetUnicode(string text, string tag, int length)
        {
            IntPtr[] value = new IntPtr[1];
            try
            {
                Parse(text, tag, "_XML_ParseBinaryUnicode", (ref IntPtr x, IntPtr t) => Native._XML_ParseBinaryUnicode(ref x, t, ref value[0], length));
                return Com.BstrText(value[0]);
            }
            finally { Com.FreeBstr(value[0]); }
        }

        /// <summary>The ANSI byte string in the first length bytes of a binary field, up to its first NUL, as text.</summary>
        public static string GetMultibyte(string text, string tag, int length)
        {
            IntPtr[] value = new IntPtr[1];
            try
            {
                Parse(text, tag, "_XML_ParseMultiUnicode", (ref IntPtr x, IntPtr t) => Native._XML_ParseMultiUnicode(ref x, t, ref value[0], length));
                return Com.BstrText(value[0]);
            }
            finally { Com.FreeBstr(value[0]); }
        }

        /// <summary>Up to length bytes of a binary field (fewer when it holds fewer).</summary>
        public static byte[] GetBinary(string text, string tag, int length)
        {
            byte[] zeros = new byte[Math.Max(1, length)], ones = new byte[Math.Max(1, length)];
            for (int i = 0; i < ones.Length; i++) ones[i] = 0xFF;
            // The reader leaves the bytes beyond those it decodes as they were: decoding over
            // two different fillings shows where it stopped.
            foreach (byte[] buffer in new[] { zeros, ones })
            {
                byte[] target = buffer;
                GCHandle pin = GCHandle.Alloc(target, GCHandleType.Pinned);
                try
                {
                    IntPtr address = pin.AddrOfPinnedObject();
                    Parse(text, tag, "_XML_ParseBinaryByte", (ref IntPtr x, IntPtr t) => Library.DotNetMode
                        ? Native._XML_ParseBinaryByte(ref x, t, ref address, length)
                        : Native._XML_ParseBinaryByte(ref x, t, target, length));
                }
                finally { pin.Free(); }
            }
            int decoded = 0;
            while (decoded < length && zeros[decoded] == ones[decoded]) decoded++;
            byte[] result = new byte[decoded];
            Array.Copy(zeros, result, decoded);
            return result;
        }

        /// <summary>Whether the text has an element of that name.</summary>
        public static bool Has(string text, string tag)
        {
            try { GetString(text, tag); return true; }
            catch (TolvaException) { return false; }
        }
    }

    /// <summary>
    /// The process's one event capture. The library calls back on its own thread; the events
    /// go to the handler there (keep it short, synchronise with your threads). The delegate
    /// the library holds is a static one that lives as long as the process, so it can never
    /// be collected while the library may still call it.
    /// </summary>
    public sealed class EventCapture : IDisposable
    {
        public const int Udp = 0, Serial = 1;
        const int SerialPayload = 512;

        static readonly EventCallback callback = Deliver; // never collected
        static readonly object currentLock = new object();
        static EventCapture current;
        static long nextUserValue;

        readonly Action<byte[]> handler;
        readonly int mode;
        readonly long userValue;
        int stopped;

        EventCapture(int mode, int addressOrPort, int portOrBaud, Action<byte[]> handler)
        {
            this.mode = mode;
            this.handler = handler;
            userValue = Interlocked.Increment(ref nextUserValue);
            lock (currentLock)
            {
                if (current != null) throw new TolvaException("_StartEventCapture", null, "another capture runs");
                current = this;
            }
            bool started = false;
            try
            {
                started = Native._StartEventCapture(mode, addressOrPort, portOrBaud, callback, userValue) != 0;
            }
            finally
            {
                if (!started) lock (currentLock) current = null;
            }
            if (!started)
                throw new TolvaException("_StartEventCapture", null, "the capture did not start: another capture runs, or the port cannot be opened");
        }

        /// <summary>Captures the events pushed to a local UDP port, from any sender or from the IPv4 address sender only. The handler gets each payload up to its first zero byte (the library passes no length).</summary>
        public static EventCapture StartUdp(int port, Action<byte[]> handler, string sender = null)
        {
            int address = 0;
            if (sender != null)
            {
                byte[] b = IPAddress.Parse(sender).GetAddressBytes();
                address = (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
            }
            return new EventCapture(Udp, address, port, handler);
        }

        /// <summary>Captures the frames pushed on serial port n at baud (0: 115200); the handler gets all 512 payload bytes.</summary>
        public static EventCapture StartSerial(int port, Action<byte[]> handler, int baud = 0)
        {
            return new EventCapture(Serial, port, baud, handler);
        }

        static void Deliver(long userValue, IntPtr payload)
        {
            try
            {
                EventCapture capture;
                lock (currentLock) capture = current;
                if (capture == null || capture.userValue != userValue || payload == IntPtr.Zero || Volatile.Read(ref capture.stopped) != 0) return;
                int length = SerialPayload;
                if (capture.mode == Udp)
                {
                    length = 0;
                    while (length < SerialPayload && Marshal.ReadByte(payload, length) != 0) length++;
                }
                byte[] data = new byte[length];
                Marshal.Copy(payload, data, 0, length);
                capture.handler(data);
            }
            catch (Exception)
            {
                // Nothing may leave into the library's thread.
            }
        }

        /// <summary>What the library counted for this capture.</summary>
        public EventCounts Counts()
        {
            EventCounts counts;
            if (Native.TolvaGetEventCounts(out counts) == 0) throw new TolvaException("TolvaGetEventCounts", null, "a capture start or stop is under way");
            return counts;
        }

        /// <summary>Stops the capture (the library waits up to a second for its thread). Idempotent.</summary>
        public void Stop()
        {
            if (Interlocked.Exchange(ref stopped, 1) != 0) return;
            Native._StopEventCapture();
            lock (currentLock) if (current == this) current = null;
        }

        public void Dispose() { Stop(); }
    }
}
