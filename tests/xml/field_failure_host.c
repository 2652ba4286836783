/* A plain C host of the shared library, asking for a field that is not in
 * the text.
 *
 * Windows: the reader raises structured exception 0x84440001. The host
 * catches it around the call and reads its code; then it starts itself as a
 * child that makes the same call with nothing to catch it, and checks that
 * the child ended with that code.
 * Linux: the reader returns 0 and TolvaXmlFieldStatus() answers the code. */
#include <stdio.h>
#include <string.h>
#include <tolva.h>

#ifdef _WIN32
#include <structured_catch.h>
#endif

static BSTR NewText(const char* ascii) {
  OLECHAR units[64];
  size_t n = strlen(ascii);
  for (size_t i = 0; i < n; ++i) units[i] = (OLECHAR)ascii[i];
  return SysAllocStringLen(units, (unsigned)n);
}

static BSTR text;
static BSTR tag;

static int32_t ReadMissingField(void* context) {
  (void)context;
  return _XML_ParseInt(&text, tag);
}

#ifdef _WIN32
/* Nothing catches it: Windows ends the process with the exception's code
 * (the filter only keeps a debugger from being offered). */
static LONG WINAPI EndWithTheCode(EXCEPTION_POINTERS* pointers) {
  (void)pointers;
  return EXCEPTION_EXECUTE_HANDLER;
}

static int RunChild(void) {
  char self[MAX_PATH];
  char command[MAX_PATH + 16];
  STARTUPINFOA startup;
  PROCESS_INFORMATION process;
  DWORD code = 0;
  GetModuleFileNameA(NULL, self, MAX_PATH);
  snprintf(command, sizeof command, "\"%s\" child", self);
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  if (!CreateProcessA(NULL, command, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process)) {
    printf("could not start the child\n");
    return 1;
  }
  WaitForSingleObject(process.hProcess, 60000);
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (code != TOLVA_XML_FIELD_FAILURE) {
    printf("the child ended with %#lx, not the field failure\n", (unsigned long)code);
    return 1;
  }
  return 0;
}
#endif

/* The second and third names of the Int/Long and Byte/Word/Long helpers
 * reach the same functions. */
static int AliasesShareTheirEntryPoints(void) {
  BSTR xml = NULL;
  BSTR name = NewText("V");
  uint8_t bytes[2] = {0x12, 0x34};
  uint8_t back[2] = {0, 0};
  int ok = _XML_AddLong(&xml, name, 5) == 1 && _XML_ParseLong(&xml, name) == 5;
  BSTR first = xml;
  BSTR word = NewText("W");
  ok = ok && _XML_AddBinaryWord(&xml, word, bytes, 2) == 1 &&
       _XML_ParseBinaryLong(&xml, word, back, 2) == 1 && back[0] == 0x12 && back[1] == 0x34;
  BSTR second = xml;
  ok = ok && _XML_AddBinaryLong(&xml, word, bytes, 1) == 1 &&
       _XML_ParseBinaryWord(&xml, word, back, 1) == 1;
  if (!ok) printf("an alias of the field helpers failed\n");
  SysFreeString(first);
  SysFreeString(second);
  SysFreeString(xml);
  SysFreeString(word);
  SysFreeString(name);
  return ok;
}

int main(int argc, char** argv) {
  int32_t result = 0;
  uint32_t status = 0;
  text = NewText("<Count>42</Count>\r\n");
  tag = NewText("Missing");
#ifdef _WIN32
  if (argc > 1 && strcmp(argv[1], "child") == 0) {
    SetUnhandledExceptionFilter(EndWithTheCode);
    ReadMissingField(NULL);
    printf("the reader returned without raising\n");
    return 2;
  }
  status = tolva_catch_structured(ReadMissingField, NULL, &result);
  if (status != TOLVA_XML_FIELD_FAILURE || result != -1) {
    printf("caught %#x (result %d), expected the field failure\n", (unsigned)status, (int)result);
    return 1;
  }
  if (RunChild() != 0) return 1;
#else
  (void)argc;
  (void)argv;
  result = ReadMissingField(NULL);
  status = TolvaXmlFieldStatus();
  if (result != 0 || status != TOLVA_XML_FIELD_FAILURE) {
    printf("got %d with status %#x, expected 0 with the field failure\n", (int)result,
           (unsigned)status);
    return 1;
  }
#endif
  /* A field that is there reads as before, and clears the status. */
  SysFreeString(tag);
  tag = NewText("Count");
  if (_XML_ParseInt(&text, tag) != 42) {
    printf("Count should read 42\n");
    return 1;
  }
#ifndef _WIN32
  if (TolvaXmlFieldStatus() != 0) {
    printf("the status should be clear after a successful read\n");
    return 1;
  }
#endif
  if (!AliasesShareTheirEntryPoints()) return 1;
  SysFreeString(tag);
  SysFreeString(text);
  printf("field failure seen as a host sees it\n");
  return 0;
}
