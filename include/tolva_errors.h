/* Tolva: the last-error codes an export leaves for its machine (read with
 * _GetLastError), with their words. Header-only and C-compatible: hosts
 * include it to name the codes and to show them to people.
 *
 * The codes are frozen: hosts compare against these numbers, and no code
 * ever changes its meaning.
 */
#ifndef TOLVA_ERRORS_H
#define TOLVA_ERRORS_H

#include <stddef.h>
#include <stdint.h>

enum TolvaLastError {
  TOLVA_OK = 0,
  /* a command or data phase could not be sent */
  TOLVA_SEND_FAILED = 2,
  /* a reply or data phase did not arrive (failure or time-out), or the
   * terminal announced more than fits */
  TOLVA_RECEIVE_FAILED = 3,
  /* an argument out of range, a null pointer, a kind the terminal family
   * does not take; nothing was sent */
  TOLVA_INVALID_REQUEST = 4,
  /* the terminal refused (result word 0), or the exchange stopped without
   * another code; also what _GetLastError reports for a machine number that
   * has no connection */
  TOLVA_NOT_DONE = 5,
  /* nothing (more) of the kind asked for */
  TOLVA_NO_DATA = 6,
  /* the terminal refused a fingerprint template */
  TOLVA_TEMPLATE_REFUSED = 8,
  /* _EmptyGeneralLogData refused or stopped */
  TOLVA_GENERAL_LOG_NOT_ERASED = -5
};

/* Not a last-error code: the status with which a tagged-text field reader
 * reports a field it cannot deliver (missing, or malformed binary), raised
 * as a structured exception on Windows and kept for TolvaXmlFieldStatus()
 * on Linux (tolva.h, docs/xml.md). */
#define TOLVA_XML_FIELD_FAILURE 0x84440001u

/* A sentence for a last-error code, in English; null for a number that is
 * no last-error code. The text is static: never free it. */
static inline const char* TolvaLastErrorWords(int32_t code) {
  switch (code) {
    case TOLVA_OK:
      return "success";
    case TOLVA_SEND_FAILED:
      return "a command or data phase could not be sent";
    case TOLVA_RECEIVE_FAILED:
      return "no reply or data phase arrived (failure or time-out), or the terminal announced "
             "more than fits";
    case TOLVA_INVALID_REQUEST:
      return "invalid request: an argument out of range, a null pointer or a kind this terminal "
             "does not take";
    case TOLVA_NOT_DONE:
      return "not done: the terminal refused, or the exchange stopped";
    case TOLVA_NO_DATA:
      return "no data: nothing of the kind asked for, or every record handed out";
    case TOLVA_TEMPLATE_REFUSED:
      return "the terminal refused the fingerprint template";
    case TOLVA_GENERAL_LOG_NOT_ERASED:
      return "the terminal refused or stopped erasing the general log";
    default:
      return NULL;
  }
}

#endif /* TOLVA_ERRORS_H */
