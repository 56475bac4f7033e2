// libcurl for tarvik-grab, loaded on the first call instead of at start-up.
// libcurl pulls in some thirty libraries (TLS, Kerberos, LDAP, ...) whose
// loading and relocation cost more than scanning a 20 MB page from disk, and
// most runs (a page file, a list file, a site map) never touch the network.
// The program links these definitions instead of libcurl itself; each one
// opens libcurl.so.4 once and forwards to the real function. A libcurl that
// cannot be loaded ends the program with a message, as a missing library at
// start-up would.
// The definitions below are the functions themselves, not the checking
// macros the header puts over some of them.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

void* curlLibrary() {
    static void* const lib = [] {
        void* h = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_GLOBAL);
        if (h == nullptr) {
            std::fprintf(stderr, "tarvik-grab: cannot load libcurl: %s\n", ::dlerror());
            std::exit(2);
        }
        return h;
    }();
    return lib;
}

template <typename Fn>
Fn resolve(const char* name) {
    void* sym = ::dlsym(curlLibrary(), name);
    if (sym == nullptr) {
        std::fprintf(stderr, "tarvik-grab: libcurl has no %s\n", name);
        std::exit(2);
    }
    return reinterpret_cast<Fn>(sym);
}

// The real function of the same name and type, looked up once.
#define TV_CURL_REAL(name) static const auto real = resolve<decltype(&::name)>(#name)

using Fun = void (*)();

}  // namespace

// The variadic two take their last named argument as an enum, as libcurl's
// own definitions do; CURLoption and CURLINFO are int-sized, which clang
// cannot see from va_start alone.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif

extern "C" {

CURLcode curl_global_init(long flags) {
    TV_CURL_REAL(curl_global_init);
    return real(flags);
}

void curl_global_cleanup(void) {
    TV_CURL_REAL(curl_global_cleanup);
    real();
}

CURL* curl_easy_init(void) {
    TV_CURL_REAL(curl_easy_init);
    return real();
}

void curl_easy_cleanup(CURL* curl) {
    TV_CURL_REAL(curl_easy_cleanup);
    real(curl);
}

// The option's number says the type of its one argument: a long, an object
// pointer, a function pointer, a curl_off_t or a blob pointer.
CURLcode curl_easy_setopt(CURL* curl, CURLoption option, ...) {
    TV_CURL_REAL(curl_easy_setopt);
    va_list ap;
    va_start(ap, option);
    CURLcode rc;
    // NOLINTNEXTLINE(bugprone-branch-clone): object and blob pointers are two kinds
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        rc = real(curl, option, va_arg(ap, long));
    } else if (option < CURLOPTTYPE_FUNCTIONPOINT) {
        rc = real(curl, option, va_arg(ap, void*));
    } else if (option < CURLOPTTYPE_OFF_T) {
        rc = real(curl, option, va_arg(ap, Fun));
    } else if (option < CURLOPTTYPE_BLOB) {
        rc = real(curl, option, va_arg(ap, curl_off_t));
    } else {  // a blob pointer, a kind of its own
        rc = real(curl, option, va_arg(ap, void*));
    }
    va_end(ap);
    return rc;
}

// Every kind of information is answered through a pointer.
CURLcode curl_easy_getinfo(CURL* curl, CURLINFO info, ...) {
    TV_CURL_REAL(curl_easy_getinfo);
    va_list ap;
    va_start(ap, info);
    void* out = va_arg(ap, void*);
    va_end(ap);
    return real(curl, info, out);
}

CURLcode curl_easy_pause(CURL* handle, int bitmask) {
    TV_CURL_REAL(curl_easy_pause);
    return real(handle, bitmask);
}

const char* curl_easy_strerror(CURLcode code) {
    TV_CURL_REAL(curl_easy_strerror);
    return real(code);
}

CURLM* curl_multi_init(void) {
    TV_CURL_REAL(curl_multi_init);
    return real();
}

CURLMcode curl_multi_cleanup(CURLM* multi) {
    TV_CURL_REAL(curl_multi_cleanup);
    return real(multi);
}

CURLMcode curl_multi_add_handle(CURLM* multi, CURL* easy) {
    TV_CURL_REAL(curl_multi_add_handle);
    return real(multi, easy);
}

CURLMcode curl_multi_remove_handle(CURLM* multi, CURL* easy) {
    TV_CURL_REAL(curl_multi_remove_handle);
    return real(multi, easy);
}

CURLMcode curl_multi_perform(CURLM* multi, int* running) {
    TV_CURL_REAL(curl_multi_perform);
    return real(multi, running);
}

CURLMcode curl_multi_poll(CURLM* multi, struct curl_waitfd extra[], unsigned int count,
                          int timeoutMs, int* ready) {
    TV_CURL_REAL(curl_multi_poll);
    return real(multi, extra, count, timeoutMs, ready);
}

CURLMcode curl_multi_fdset(CURLM* multi, fd_set* read, fd_set* write, fd_set* except, int* maxFd) {
    TV_CURL_REAL(curl_multi_fdset);
    return real(multi, read, write, except, maxFd);
}

CURLMsg* curl_multi_info_read(CURLM* multi, int* queued) {
    TV_CURL_REAL(curl_multi_info_read);
    return real(multi, queued);
}

struct curl_slist* curl_slist_append(struct curl_slist* list, const char* text) {
    TV_CURL_REAL(curl_slist_append);
    return real(list, text);
}

void curl_slist_free_all(struct curl_slist* list) {
    TV_CURL_REAL(curl_slist_free_all);
    real(list);
}

CURLSH* curl_share_init(void) {
    TV_CURL_REAL(curl_share_init);
    return real();
}

CURLSHcode curl_share_cleanup(CURLSH* share) {
    TV_CURL_REAL(curl_share_cleanup);
    return real(share);
}

// What to share is an int (a curl_lock_data), the lock functions are
// function pointers and the user data an object pointer, as libcurl reads them.
CURLSHcode curl_share_setopt(CURLSH* share, CURLSHoption option, ...) {
    TV_CURL_REAL(curl_share_setopt);
    va_list ap;
    va_start(ap, option);
    CURLSHcode rc;
    // Each branch reads another type.
    if (option == CURLSHOPT_SHARE || option == CURLSHOPT_UNSHARE)
        rc = real(share, option, va_arg(ap, int));  // NOLINT(bugprone-branch-clone)
    else if (option == CURLSHOPT_LOCKFUNC || option == CURLSHOPT_UNLOCKFUNC)
        rc = real(share, option, va_arg(ap, Fun));
    else
        rc = real(share, option, va_arg(ap, void*));
    va_end(ap);
    return rc;
}

}  // extern "C"
