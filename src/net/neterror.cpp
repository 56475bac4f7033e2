// The error texts of the engine, the wording of a failed write, and the
// mapping of curl's result codes onto the error numbers.
#include "net/neterror.h"

#include <curl/curl.h>

#include <cstring>
#include <string>

namespace tv {

// Puts failures into numbers and words for the rest of the engine. NetErrorFromCurlCode reduces
// curl's many result codes to the few numbers of NetErrorNumber, and TranslateErrorCode turns such
// a number into an English sentence, so a refused TLS certificate becomes 12029 and then "The
// attempt to connect to the server failed." WriteErrorText stands apart: it takes an errno value,
// which must not be passed to the other two, as the same number means something else there. None
// of them keeps any state of its own.
std::string WriteErrorText(int err) {
    return std::string(std::strerror(err)) + " (" + std::to_string(err) + ")";
}

std::string TranslateErrorCode(int number) {
    switch (number) {
        case 2:
            return "Execution/Object Error (TvNetGet/2) [pellam:Win2k/Nview]";
        case 6:
            return "The Url is not valid (TvNetGet/6)";
        case 12001:
            return "No more handles could be generated at this time";
        case 12002:
            return "The request has timed out.";
        case 12003:
            return "An extended error was returned from the server.";
        case 12004:
            return "An internal error has occurred.";
        case 12005:
            return "The URL is invalid.";
        case 12006:
            return "The URL scheme could not be recognized, or is not supported.";
        case 12007:
            return "The server name could not be resolved.";
        case 12008:
            return "The requested protocol could not be located.";
        case 12009:
            return "A request to InternetQueryOption or InternetSetOption specified an invalid "
                   "option value.";
        case 12010:
            return "The length of an option supplied to InternetQueryOption or InternetSetOption "
                   "is incorrect for the type of option specified.";
        case 12011:
            return "The request option can not be set, only queried. ";
        case 12012:
            return "The Win32 Internet support is being shutdown or unloaded.";
        case 12013:
            return "The request to connect and login to an FTP server could not be completed "
                   "because the supplied user name is incorrect.";
        case 12014:
            return "The request to connect and login to an FTP server could not be completed "
                   "because the supplied password is incorrect. ";
        case 12015:
            return "The request to connect to and login to an FTP server failed.";
        case 12016:
            return "The requested operation is invalid. ";
        case 12017:
            return "The operation was canceled, usually because the handle on which the request "
                   "was operating was closed before the operation completed.";
        case 12018:
            return "The type of handle supplied is incorrect for this operation.";
        case 12019:
            return "The requested operation can not be carried out because the handle supplied "
                   "is not in the correct state.";
        case 12020:
            return "The request can not be made via a proxy.";
        case 12021:
            return "A required registry value could not be located. ";
        case 12022:
            return "A required registry value was located but is an incorrect type or has an "
                   "invalid value.";
        case 12023:
            return "Direct network access cannot be made at this time. ";
        case 12024:
            return "An asynchronous request could not be made because a zero context value was "
                   "supplied.";
        case 12025:
            return "An asynchronous request could not be made because a callback function has "
                   "not been set.";
        case 12026:
            return "The required operation could not be completed because one or more requests "
                   "are pending.";
        case 12027:
            return "The format of the request is invalid.";
        case 12028:
            return "The requested item could not be located.";
        case 12029:
            return "The attempt to connect to the server failed.";
        case 12030:
            return "The connection with the server has been terminated.";
        case 12031:
            return "The connection with the server has been reset.";
        case 12036:
            return "The request failed because the handle already exists.";
        case 12045:
            return "The certificate authority is invalid or incorrect";
        default:
            return "Error details not available (" + std::to_string(number) + ").";
    }
}

int NetErrorFromCurlCode(int curlCode) {
    switch (static_cast<CURLcode>(curlCode)) {
        case CURLE_OK:
            return 0;
        case CURLE_OPERATION_TIMEDOUT:
            return kNetErrTimeout;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_FTP_CANT_GET_HOST:
            return kNetErrNameNotResolved;
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
            return kNetErrCannotConnect;
        // The server's certificate did not pass: not trusted, not for this
        // host, out of date, revoked. A closed port is another matter.
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return kNetErrInvalidCa;
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return kNetErrConnectionAborted;
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_HTTP2_STREAM:
            return kNetErrConnectionReset;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return kNetErrUnrecognizedScheme;
        case CURLE_URL_MALFORMAT:
            return kNetErrInvalidUrl;
        case CURLE_NOT_BUILT_IN:
            return kNetErrProtocolNotFound;
        case CURLE_FAILED_INIT:
            return kNetErrOutOfHandles;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_FTP_WEIRD_PASV_REPLY:
        case CURLE_FTP_WEIRD_227_FORMAT:
        case CURLE_TOO_MANY_REDIRECTS:
#if LIBCURL_VERSION_NUM >= 0x080600
        case CURLE_TOO_LARGE:  // newer curl's word for a response head over its limits
#endif
            return kNetErrExtended;
        case CURLE_LOGIN_DENIED:
        case CURLE_REMOTE_ACCESS_DENIED:
            return kNetErrLoginFailure;
        case CURLE_REMOTE_FILE_NOT_FOUND:
        case CURLE_FTP_COULDNT_RETR_FILE:
            return kNetErrItemNotFound;
        case CURLE_ABORTED_BY_CALLBACK:
            return kNetErrCancelled;
        case CURLE_PROXY:
            return kNetErrProxy;
        default:
            return kNetErrInternal;
    }
}

}  // namespace tv
