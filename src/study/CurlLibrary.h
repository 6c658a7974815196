#pragma once

#include <curl/curl.h>

// libcurl, loaded when the first mail goes out instead of with the program: it brings some twenty
// libraries of its own (two TLS stacks, SSH, LDAP, Kerberos, ...) that every start would otherwise
// map and relocate, for a way of pushing that most people never choose. Holds the functions a
// mail needs, resolved from the loaded library.
class CurlLibrary
{
public:
    // The library with its global set-up done, loaded on the first call (which should come from
    // the thread that makes the mails); null when it cannot be loaded. Never unloaded.
    static const CurlLibrary *instance();

    CURL *(*easyInit)() = nullptr;
    CURLcode (*easySetopt)(CURL *, CURLoption, ...) = nullptr;
    CURLcode (*easyPerform)(CURL *) = nullptr;
    void (*easyCleanup)(CURL *) = nullptr;
    const char *(*easyStrerror)(CURLcode) = nullptr;
    curl_slist *(*slistAppend)(curl_slist *, const char *) = nullptr;
    void (*slistFreeAll)(curl_slist *) = nullptr;
};
