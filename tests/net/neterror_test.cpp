// The error texts, byte for byte, and the wording of curl's failures.
#include <curl/curl.h>

#include <gtest/gtest.h>

#include "net/neterror.h"
#include "net/tvnetget.h"

namespace tv {
namespace {

TEST(NetErrorText, TableEntriesAndFallback) {
    struct Case {
        int number;
        const char* text;
    };
    const Case cases[] = {
        {2, "Execution/Object Error (TvNetGet/2) [pellam:Win2k/Nview]"},
        {6, "The Url is not valid (TvNetGet/6)"},
        {12001, "No more handles could be generated at this time"},
        {12002, "The request has timed out."},
        {12011, "The request option can not be set, only queried. "},
        {12014,
         "The request to connect and login to an FTP server could not be completed because the "
         "supplied password is incorrect. "},
        {12016, "The requested operation is invalid. "},
        {12021, "A required registry value could not be located. "},
        {12023, "Direct network access cannot be made at this time. "},
        {12031, "The connection with the server has been reset."},
        {12036, "The request failed because the handle already exists."},
        {12045, "The certificate authority is invalid or incorrect"},
        {12044, "Error details not available (12044)."},
        {12035, "Error details not available (12035)."},
        {12032, "Error details not available (12032)."},
        {0, "Error details not available (0)."},
        {-7, "Error details not available (-7)."},
    };
    TvNetGet net;
    for (const Case& c : cases) {
        EXPECT_EQ(TranslateErrorCode(c.number), c.text) << c.number;
        EXPECT_EQ(net.TranslateErrorCode(c.number), c.text) << c.number;
    }
    for (int n = 12001; n <= 12036; ++n) {
        bool listed = n < 12032 || n > 12035;
        EXPECT_EQ(TranslateErrorCode(n).rfind("Error details not available", 0) != 0, listed) << n;
    }
}

TEST(NetErrorText, CurlFailuresMapOntoTheTable) {
    struct Case {
        CURLcode code;
        int number;
    };
    const Case cases[] = {
        {CURLE_OK, 0},
        {CURLE_OPERATION_TIMEDOUT, 12002},
        {CURLE_COULDNT_RESOLVE_HOST, 12007},
        {CURLE_COULDNT_RESOLVE_PROXY, 12007},
        {CURLE_COULDNT_CONNECT, 12029},
        {CURLE_PEER_FAILED_VERIFICATION, 12045},
        {CURLE_SSL_ISSUER_ERROR, 12045},
        {CURLE_SSL_INVALIDCERTSTATUS, 12045},
        {CURLE_SSL_CONNECT_ERROR, 12029},
        {CURLE_GOT_NOTHING, 12030},
        {CURLE_PARTIAL_FILE, 12030},
        {CURLE_RECV_ERROR, 12031},
        {CURLE_SEND_ERROR, 12031},
        {CURLE_UNSUPPORTED_PROTOCOL, 12006},
        {CURLE_URL_MALFORMAT, 12005},
        {CURLE_NOT_BUILT_IN, 12008},
        {CURLE_TOO_MANY_REDIRECTS, 12003},
        {CURLE_LOGIN_DENIED, 12015},
        {CURLE_REMOTE_FILE_NOT_FOUND, 12028},
        {CURLE_ABORTED_BY_CALLBACK, 12017},
        {CURLE_PROXY, 12020},
        {CURLE_WRITE_ERROR, 12004},
        {CURLE_OUT_OF_MEMORY, 12004},
    };
    for (const Case& c : cases) EXPECT_EQ(NetErrorFromCurlCode(c.code), c.number) << c.code;
    // Every failure gets a number with a text of its own.
    for (int code = 1; code < CURL_LAST; ++code) {
        int n = NetErrorFromCurlCode(code);
        EXPECT_TRUE((n >= 12001 && n <= 12031) || n == 12045) << code;
    }
}

TEST(NetHeaderSafe, RemovesLineBreaks) {
    // Each CR or LF is removed on its own and nothing replaces it.
    EXPECT_EQ(HeaderSafe("a\r\nb\rc\nd"), "abcd");
    EXPECT_EQ(HeaderSafe("plain agent/1.0"), "plain agent/1.0");
}

}  // namespace
}  // namespace tv
