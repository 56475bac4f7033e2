// The engine's error numbers and their English texts, the wording of a failed
// write, and how curl's failures map onto the numbers.
#pragma once

#include <string>

namespace tv {

// Error numbers the engine reports (the texts come from TranslateErrorCode).
enum NetErrorNumber : int {
    kNetErrInvalidHandle = 6,
    kNetErrOutOfHandles = 12001,
    kNetErrTimeout = 12002,
    kNetErrExtended = 12003,
    kNetErrInternal = 12004,
    kNetErrInvalidUrl = 12005,
    kNetErrUnrecognizedScheme = 12006,
    kNetErrNameNotResolved = 12007,
    kNetErrProtocolNotFound = 12008,
    kNetErrLoginFailure = 12015,
    kNetErrCancelled = 12017,
    kNetErrProxy = 12020,
    kNetErrItemNotFound = 12028,
    kNetErrCannotConnect = 12029,
    kNetErrConnectionAborted = 12030,
    kNetErrConnectionReset = 12031,
    kNetErrInvalidCa = 12045,
};

// The English text of an error number; no side effects.
std::string TranslateErrorCode(int number);

// The description and number of a failed write (an errno value), as the
// write-error question and NetError give it: "No space left on device (28)".
std::string WriteErrorText(int err);

// The error number for a curl result code (CURLcode as int); 0 for CURLE_OK.
int NetErrorFromCurlCode(int curlCode);

}  // namespace tv
