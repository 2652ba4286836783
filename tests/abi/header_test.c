/* The public headers used from C: they compile, link and answer. */
#include <stdio.h>
#include <string.h>
#include <tolva.h>
#include <tolva_errors.h>

/* Every last-error code has its name, its number and its words. */
static int CheckErrorWords(void) {
  /* The numbers are written out beside the names, so a renumbered constant fails here although
     every use by name would still compile. The words are compared as a prefix, which leaves the
     rest of each sentence free to change. */
  static const struct {
    int32_t code;
    int32_t number;
    const char* starts;
  } kCodes[] = {
      {TOLVA_OK, 0, "success"},
      {TOLVA_SEND_FAILED, 2, "a command or data phase could not be sent"},
      {TOLVA_RECEIVE_FAILED, 3, "no reply or data phase arrived"},
      {TOLVA_INVALID_REQUEST, 4, "invalid request"},
      {TOLVA_NOT_DONE, 5, "not done"},
      {TOLVA_NO_DATA, 6, "no data"},
      {TOLVA_TEMPLATE_REFUSED, 8, "the terminal refused the fingerprint template"},
      {TOLVA_GENERAL_LOG_NOT_ERASED, -5, "the terminal refused or stopped erasing"},
  };
  /* Values in the gaps between the codes (1, 7, -1, -4), just outside them (9, -6) and far away
     (1000). */
  static const int32_t kNoCodes[] = {1, 7, 9, -1, -4, -6, 1000};
  size_t i;
  for (i = 0; i < sizeof kCodes / sizeof kCodes[0]; ++i) {
    const char* words = TolvaLastErrorWords(kCodes[i].code);
    if (kCodes[i].code != kCodes[i].number || words == NULL ||
        strncmp(words, kCodes[i].starts, strlen(kCodes[i].starts)) != 0) {
      printf("code %d: wrong number or words\n", (int)kCodes[i].number);
      return 1;
    }
  }
  for (i = 0; i < sizeof kNoCodes / sizeof kNoCodes[0]; ++i) {
    if (TolvaLastErrorWords(kNoCodes[i]) != NULL) {
      printf("%d is no last-error code but has words\n", (int)kNoCodes[i]);
      return 1;
    }
  }
  return 0;
}

int main(void) {
  int32_t code = 0;
  int32_t family = -1;
  int32_t version = -1;
  if (_GetLastError(12345, &code) != 0 || code != TOLVA_NOT_DONE) {
    printf("an unknown machine should report 5, got %d\n", (int)code);
    return 1;
  }
  if (TolvaGetMachineIdentity(12345, &family, &version) != 0 || family != -1 || version != -1) {
    printf("an unknown machine has no identity and nothing is written\n");
    return 1;
  }
  {
    uint32_t records = 7, size = 7;
    if (TolvaGetLogAnnouncement(12345, &records, &size) != 0 || records != 7 || size != 7 ||
        TOLVA_BULK_AREA_BYTES != 8000000) {
      printf("an unknown machine has no log announcement and nothing is written\n");
      return 1;
    }
  }
  if (CheckErrorWords() != 0) return 1;
  {
    /* The link extensions from C: a hook removed from a number that never
     * had one, the words of a relay report, a refused null pointer. */
    TolvaLinkHook hook = NULL;
    int32_t verdict = -1;
    const char* words = TolvaRelayReportWords(TOLVA_RELAY_NOT_REGISTERED);
    if (TolvaSetLinkHook(12345, hook, 0) != 1 || words == NULL ||
        strcmp(words, "no terminal is registered under that device id") != 0 ||
        TolvaRelayReportWords(TOLVA_RELAY_PROTOCOL + 1) != NULL ||
        TolvaCheckAddress(NULL, &verdict) != 0 || verdict != -1 ||
        TolvaCheckAddress("300.1.1.1", &verdict) != 1 || verdict != TOLVA_ADDRESS_MALFORMED) {
      printf("link extensions from C\n");
      return 1;
    }
  }
  {
    /* Event capture from C: a mode no capture has is refused; a stop with
     * none running does nothing; the counts start empty. */
    TolvaEventCallback callback = NULL;
    TolvaEventCounts counts;
    memset(&counts, 0xFF, sizeof counts);
    if (_StartEventCapture(2, 0, 0, callback, 0) != 0 || TolvaGetEventCounts(&counts) != 1 ||
        counts.received != 0 || TolvaGetEventCounts(NULL) != 0 ||
        _GetMachineIP(NULL, 1, NULL) != 0) {
      printf("event capture and lookup from C\n");
      return 1;
    }
    _StopEventCapture();
  }
  _DisconnectAll();
  return 0;
}
