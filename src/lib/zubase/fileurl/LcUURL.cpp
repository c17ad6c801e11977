// URL references after RFC 3986: splitting, composing, canonicalising and
// resolving relative references.
#include "fileurl/LcUURL.h"

#include <cstdint>
#include <cstring>

namespace
{

// The character tests take unsigned char and compare ASCII ranges, so bytes of a UTF-8 sequence
// (0x80 and up) fail them all whatever the locale.
int IsAlpha(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
int IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
int IsHex(unsigned char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Call it after IsHex has accepted the character: anything else falls through to the last branch
// and gives a meaningless number.
int HexValue(unsigned char c)
{
    return IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : c - 'A' + 10;
}
int IsUnreserved(unsigned char c)
{
    return IsAlpha(c) || IsDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
// Characters allowed unescaped in a path, query or fragment of the canonical form.
int IsPathChar(unsigned char c)
{
    if (IsUnreserved(c))
        return 1;
    switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
    case '/':
    case '?':
        return 1;
    default:
        return 0;
    }
}
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
std::string LowerText(const std::string &s)
{
    std::string r = s;
    for (char &c : r)
        c = Lower(c);
    return r;
}

// Escapes of the text are well formed.
int EscapesValid(const std::string &s)
{
    // An escape needs two more characters, so "%4" at the end of the text fails on length before
    // s[i + 2] is looked at.
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '%' &&
            (i + 2 >= s.size() + 0 || !IsHex((unsigned char)s[i + 1]) || !IsHex((unsigned char)s[i + 2])))
            return 0;
    return 1;
}

// Normalises escapes and escapes unsafe characters of a path, query or fragment.
std::string NormaliseComponent(const std::string &s)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string r;
    r.reserve(s.size());
    // One pass, without rescanning what was produced: "%2541" keeps its "%25" and stays "%2541"
    // instead of collapsing to "A". A "%" that starts no valid escape is not a path character and
    // comes out as "%25".
    for (size_t i = 0; i < s.size(); ++i) {
        unsigned char c = (unsigned char)s[i];
        if (c == '%' && i + 2 < s.size() + 0 && IsHex((unsigned char)s[i + 1]) &&
            IsHex((unsigned char)s[i + 2])) {
            unsigned char v =
                (unsigned char)(HexValue((unsigned char)s[i + 1]) * 16 + HexValue((unsigned char)s[i + 2]));
            // Decoding is limited to unreserved characters because the others may be delimiters.
            // "%7e" is 7 * 16 + 14 = 126 and becomes "~", while "%3f" becomes "%3F": as a bare "?"
            // it would start a query when the text is split again.
            if (IsUnreserved(v))
                r += char(v);
            else {
                r += '%';
                r += kHex[v >> 4];
                r += kHex[v & 15];
            }
            // Skips the two hex digits; the loop's own increment passes the "%".
            i += 2;
        } else if (IsPathChar(c))
            r += char(c);
        else {
            r += '%';
            r += kHex[c >> 4];
            r += kHex[c & 15];
        }
    }
    return r;
}

} // namespace

// A test of syntax, not of known schemes: "C:\dir" passes too, and Split then yields scheme "c"
// and path "/dir".
int LcUURL::HasScheme(const std::string &text)
{
    if (text.empty() || !IsAlpha((unsigned char)text[0]))
        return 0;
    for (size_t i = 1; i < text.size(); ++i) {
        unsigned char c = (unsigned char)text[i];
        if (c == ':')
            return 1;
        if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.')
            return 0;
    }
    return 0;
}

// The parts are cut off in a fixed order: scheme, fragment, query, authority, and what is left is
// the path. On 0 the output may already hold some parts, so callers must not use it.
int LcUURL::Split(const std::string &text, Parts *out)
{
    if (!out)
        return 0;
    *out = Parts();
    // Refusing NUL here also matters for the host check below, where strchr would find a zero byte
    // as the terminator of its set.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F)
            return 0;
    if (!EscapesValid(text))
        return 0;
    std::string rest = text;
    if (HasScheme(rest)) {
        size_t colon = rest.find(':');
        out->m_scheme = LowerText(rest.substr(0, colon));
        out->m_has_scheme = 1;
        rest = rest.substr(colon + 1);
    }
    // A backslash separates like a slash before the query.
    size_t stop = rest.find_first_of("?#");
    for (size_t i = 0; i < rest.size() && i < stop; ++i)
        if (rest[i] == '\\')
            rest[i] = '/';
    // The fragment goes before the query because it may itself contain "?": "a#b?c" has the
    // fragment "b?c" and no query.
    size_t hash = rest.find('#');
    if (hash != std::string::npos) {
        out->m_fragment = rest.substr(hash + 1);
        out->m_has_fragment = 1;
        rest.resize(hash);
    }
    size_t query = rest.find('?');
    if (query != std::string::npos) {
        out->m_query = rest.substr(query + 1);
        out->m_has_query = 1;
        rest.resize(query);
    }
    // From here on rest holds no "?" or "#", so the authority ends at the next "/" or at the end
    // of the text. In "//u@Host:81/x" the authority is "u@Host:81", the host "host", the port "81"
    // and the path "/x".
    if (rest.compare(0, 2, "//") == 0) {
        size_t end = rest.find('/', 2);
        if (end == std::string::npos)
            end = rest.size();
        out->m_authority = rest.substr(2, end - 2);
        out->m_has_authority = 1;
        rest = rest.substr(end);
        std::string hostport = out->m_authority;
        size_t at = hostport.rfind('@');
        if (at != std::string::npos)
            hostport = hostport.substr(at + 1);
        // A bracketed IPv6 address has colons of its own, so the port is looked for after the "]",
        // where nothing but ":" may follow.
        if (!hostport.empty() && hostport[0] == '[') {
            size_t close = hostport.find(']');
            if (close == std::string::npos)
                return 0;
            out->m_host = LowerText(hostport.substr(1, close - 1));
            hostport = hostport.substr(close + 1);
            if (!hostport.empty() && hostport[0] != ':')
                return 0;
            if (!hostport.empty())
                out->m_port = hostport.substr(1);
        } else {
            size_t colon = hostport.rfind(':');
            if (colon != std::string::npos) {
                out->m_port = hostport.substr(colon + 1);
                hostport.resize(colon);
            }
            out->m_host = LowerText(hostport);
        }
        // Host names of letters, digits and "-._~!$&'()*+,;=" (and ":" inside
        // IPv6 brackets); escaped host names are refused.
        for (unsigned char c : out->m_host)
            if (!IsUnreserved(c) && !strchr("!$&'()*+,;=:", c))
                return 0;
        // The order of the port checks keeps std::stoul from throwing: at most five characters,
        // all digits, and an empty port (as in "host:") is not converted at all.
        if (out->m_port.size() > 5)
            return 0;
        for (unsigned char c : out->m_port)
            if (!IsDigit(c))
                return 0;
        if (!out->m_port.empty() && std::stoul(out->m_port) > 65535)
            return 0;
        if ((out->m_scheme == "http" || out->m_scheme == "https") && out->m_host.empty())
            return 0;
    } else if (!out->m_has_scheme) {
        // A relative-path reference may not have a ":" in its first segment.
        size_t slash = rest.find('/');
        size_t colon = rest.find(':');
        // "1:x" is refused here, since a scheme cannot start with a digit; "./1:x" passes because
        // its colon comes after a slash.
        if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
            return 0;
    }
    out->m_path = rest;
    return 1;
}

// The authority is written as it stands; m_host and m_port are ignored. Whoever changes those must
// rebuild m_authority, as Canonicalize does.
std::string LcUURL::Compose(const Parts &parts)
{
    std::string r;
    if (parts.m_has_scheme)
        r += parts.m_scheme + ":";
    if (parts.m_has_authority)
        r += "//" + parts.m_authority;
    else if (parts.m_path.compare(0, 2, "//") == 0)
        // Without an authority a path may not begin with "//", or it would read
        // back as one: "/." keeps it a path and goes again with the dot segments.
        r += "/.";
    r += parts.m_path;
    if (parts.m_has_query)
        r += "?" + parts.m_query;
    if (parts.m_has_fragment)
        r += "#" + parts.m_fragment;
    return r;
}

// Walks the path by index and moves whole segments, each with its leading slash, to the output.
// For "/a/b/../c" the output grows to "/a/b", the ".." cuts it back to "/a", and "/c" follows:
// "/a/c".
std::string LcUURL::RemoveDotSegments(const std::string &path)
{
    std::string in = path, out;
    size_t i = 0;
    while (i < in.size()) {
        std::string_view v(in.data() + i, in.size() - i);
        if (v.substr(0, 3) == "../")
            i += 3;
        else if (v.substr(0, 2) == "./")
            i += 2;
        else if (v.substr(0, 3) == "/./")
            i += 2;
        else if (v == "/.") {
            // A final "/." becomes "/", which the next round copies, so "/a/." gives "/a/" and
            // still names a directory.
            in.replace(i, 2, "/");
        } else if (v.substr(0, 4) == "/../" || v == "/..") {
            if (v == "/..")
                in.replace(i, 3, "/");
            else
                i += 3;
            // Drops the last segment copied together with its slash. With the output already empty
            // nothing happens, so "/../x" gives "/x" and cannot climb above the root.
            size_t last = out.rfind('/');
            out.resize(last == std::string::npos ? 0 : last);
        } else if (v == "." || v == "..")
            i = in.size();
        else {
            size_t next = in.find('/', i + 1);
            if (next == std::string::npos)
                next = in.size();
            out.append(in, i, next - i);
            i = next;
        }
    }
    return out;
}

// The output is assigned at the very end, so it is untouched on failure and may be the same string
// as the text.
int LcUURL::Canonicalize(const std::string &text, std::string *out, size_t maxLength)
{
    if (!out)
        return 0;
    // Spaces are escaped rather than refused, as names typed by users hold them.
    std::string escaped;
    for (char c : text)
        escaped += c == ' ' ? std::string("%20") : std::string(1, c);
    Parts p;
    if (!Split(escaped, &p) || !p.m_has_scheme)
        return 0;
    if (p.m_has_authority) {
        if ((p.m_scheme == "http" && p.m_port == "80") || (p.m_scheme == "https" && p.m_port == "443"))
            p.m_port.clear();
        std::string userinfo;
        size_t at = p.m_authority.rfind('@');
        if (at != std::string::npos)
            userinfo = p.m_authority.substr(0, at + 1);
        // Split took the brackets off an IPv6 host; without them its colons could not be told from
        // the one before the port.
        int v6 = p.m_host.find(':') != std::string::npos;
        p.m_authority =
            userinfo + (v6 ? "[" + p.m_host + "]" : p.m_host) + (p.m_port.empty() ? "" : ":" + p.m_port);
        if (p.m_path.empty() && (p.m_scheme == "http" || p.m_scheme == "https"))
            p.m_path = "/";
    }
    // Escapes are normalised first, so that escaped dots count as dot segments too: "/a/%2E%2E/b"
    // becomes "/a/../b" and then "/b".
    p.m_path = RemoveDotSegments(NormaliseComponent(p.m_path));
    if (p.m_has_query)
        p.m_query = NormaliseComponent(p.m_query);
    if (p.m_has_fragment)
        p.m_fragment = NormaliseComponent(p.m_fragment);
    std::string r = Compose(p);
    if (r.size() > maxLength)
        return 0;
    *out = r;
    return 1;
}

// Neither text is canonicalised, so a space in either is refused by Split.
int LcUURL::Combine(const std::string &base, const std::string &rel, std::string *out, size_t maxLength)
{
    if (!out)
        return 0;
    Parts b, r, t;
    if (!Split(base, &b) || !b.m_has_scheme || !Split(rel, &r))
        return 0;
    if (r.m_has_scheme) {
        t = r;
        t.m_path = RemoveDotSegments(r.m_path);
    } else {
        if (r.m_has_authority) {
            t = r;
            t.m_path = RemoveDotSegments(r.m_path);
        } else {
            if (r.m_path.empty()) {
                t.m_path = b.m_path;
                t.m_has_query = r.m_has_query ? 1 : b.m_has_query;
                t.m_query = r.m_has_query ? r.m_query : b.m_query;
            } else {
                if (r.m_path[0] == '/')
                    t.m_path = RemoveDotSegments(r.m_path);
                else {
                    std::string merged;
                    if (b.m_has_authority && b.m_path.empty())
                        merged = "/" + r.m_path;
                    else {
                        // Everything after the base's last slash is replaced: "/a/b" with "c"
                        // gives "/a/c".
                        size_t last = b.m_path.rfind('/');
                        merged = (last == std::string::npos ? std::string() : b.m_path.substr(0, last + 1)) +
                                 r.m_path;
                    }
                    t.m_path = RemoveDotSegments(merged);
                }
                t.m_has_query = r.m_has_query;
                t.m_query = r.m_query;
            }
            t.m_authority = b.m_authority;
            t.m_has_authority = b.m_has_authority;
            t.m_host = b.m_host;
            t.m_port = b.m_port;
        }
        t.m_scheme = b.m_scheme;
        t.m_has_scheme = 1;
    }
    // The base's fragment is never inherited, not even by an empty reference.
    t.m_fragment = r.m_fragment;
    t.m_has_fragment = r.m_has_fragment;
    std::string s = Compose(t);
    // The result must be usable as a URL in its own right: a reference of
    // "//" and an empty host against an http base, say, gives "http:///...",
    // which names no server.
    Parts check;
    if (s.size() > maxLength || !Split(s, &check))
        return 0;
    *out = s;
    return 1;
}
