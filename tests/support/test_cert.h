// A self-signed certificate and its key, made for a test's loopback TLS
// server: for an IP address, valid from an hour ago for two hours unless the
// test wants it out of date.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>

namespace tv::test {

struct TestCert {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    // ip: the address it is made for; validFrom and validTo: seconds from now.
    explicit TestCert(const std::string& ip = "127.0.0.1", long validFrom = -3600,
                      long validTo = 3600) {
        key = EVP_EC_gen("P-256");
        cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), validFrom);
        X509_gmtime_adj(X509_getm_notAfter(cert), validTo);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(ip.c_str()), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        const std::string san = "IP:" + ip;
        for (const char* ext : {san.c_str(), "critical,CA:TRUE"}) {
            int nid = ext[0] == 'I' ? NID_subject_alt_name : NID_basic_constraints;
            X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, ext);
            X509_add_ext(cert, e, -1);
            X509_EXTENSION_free(e);
        }
        X509_sign(cert, key, EVP_sha256());
    }
    ~TestCert() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    TestCert(const TestCert&) = delete;
    TestCert& operator=(const TestCert&) = delete;
    void writePem(const std::string& path) const {
        FILE* f = std::fopen(path.c_str(), "w");
        PEM_write_X509(f, cert);
        std::fclose(f);
    }
};

}  // namespace tv::test
