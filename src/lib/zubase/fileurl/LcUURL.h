#pragma once
// LcUURL: URL references taken apart, canonicalised and combined after RFC
// 3986. Used by the file URL layer to classify names, to find the host and
// path of a remote file and to re-base relative references.
//
// Texts are 8-bit (UTF-8). A "\" counts as "/" in the hierarchical part of a
// URL, so names stored with backslashes still resolve. Every function is a
// pure computation on its arguments; a text that is not a URL reference gives
// 0, never an exception or a crash.
#include <cstddef>
#include <string>

class LcUURL
{
public:
    // The five components of a URI reference; the flags tell an empty
    // component from an absent one.
    struct Parts
    {
        std::string m_scheme;    // lower-cased; empty when absent
        std::string m_authority; // userinfo@host:port
        std::string m_host;      // lower-cased, without userinfo, port or IPv6 brackets
        std::string m_port;      // digits only
        std::string m_path;
        std::string m_query;
        std::string m_fragment;
        int m_has_scheme = 0;
        int m_has_authority = 0;
        int m_has_query = 0;
        int m_has_fragment = 0;
    };

    // Splits a reference; 0 when it holds a control character or space, a
    // malformed percent escape, an invalid scheme or port, or an empty host
    // after "//" for http and https.
    static int Split(const std::string &text, Parts *out);
    // Puts the parts together again (RFC 3986 section 5.3).
    static std::string Compose(const Parts &parts);
    // The canonical form of an absolute URL: scheme and host lower-cased,
    // percent escapes in upper case, unreserved characters unescaped, spaces and
    // other unsafe characters escaped, dot segments removed, the default port
    // dropped, an empty http path made "/". 0 when the text is not an absolute
    // URL or the result would be longer than maxLength.
    static int Canonicalize(const std::string &text, std::string *out, size_t maxLength = 4096);
    // The reference rel resolved against the absolute base (RFC 3986 section
    // 5.2, strict). 0 when base has no scheme, either does not split, or the
    // result would be longer than maxLength or would not split again.
    static int Combine(const std::string &base, const std::string &rel, std::string *out,
                       size_t maxLength = 4096);
    // RFC 3986 section 5.2.4.
    static std::string RemoveDotSegments(const std::string &path);
    // 1 when text begins with a valid scheme followed by ":".
    static int HasScheme(const std::string &text);
};
