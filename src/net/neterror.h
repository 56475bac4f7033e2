// How curl's failures are worded: each CURLcode maps onto one of the engine's
// error numbers (12001-12036, see TranslateErrorCode in tvnetget.h).
#pragma once

namespace tv {

// The error number for a curl result code (CURLcode as int); 0 for CURLE_OK.
int NetErrorFromCurlCode(int curlCode);

}  // namespace tv
