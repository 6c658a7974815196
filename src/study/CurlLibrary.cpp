/*
 * Fills a table of libcurl function pointers at run time and hands it out only when every symbol
 * resolved and the global set-up succeeded.
 */
#include "study/CurlLibrary.h"

#include <QLibrary>

#include <optional>

namespace {

template<typename Function> bool resolve(QLibrary &library, const char *name, Function &function)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    return function != nullptr;
}

std::optional<CurlLibrary> load()
{
    // The soname the development package links against; a QLibrary left alone never unloads it.
    QLibrary library(QStringLiteral("curl"), 4);
    CURLcode (*globalInit)(long) = nullptr;
    CurlLibrary curl;
    // The chain stops at the first failure, so past this check globalInit and the whole table are
    // set.
    if (!library.load() || !resolve(library, "curl_global_init", globalInit)
        || !resolve(library, "curl_easy_init", curl.easyInit) || !resolve(library, "curl_easy_setopt", curl.easySetopt)
        || !resolve(library, "curl_easy_perform", curl.easyPerform)
        || !resolve(library, "curl_easy_cleanup", curl.easyCleanup)
        || !resolve(library, "curl_easy_strerror", curl.easyStrerror)
        || !resolve(library, "curl_slist_append", curl.slistAppend)
        || !resolve(library, "curl_slist_free_all", curl.slistFreeAll)) {
        qWarning("libcurl could not be loaded: %s", qPrintable(library.errorString()));
        return std::nullopt;
    }
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return std::nullopt;
    return curl;
}

} // namespace

const CurlLibrary *CurlLibrary::instance()
{
    // The static local runs load() once, even with concurrent first calls. A failure is kept too:
    // later calls return null without trying again.
    static const std::optional<CurlLibrary> loaded = load();
    return loaded ? &*loaded : nullptr;
}
