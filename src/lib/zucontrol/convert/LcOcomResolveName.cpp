// Resolution of the control's document name against the page that holds
// the control.
//
// A web page: the name joins the page's folder on its server and its dot
// segments are removed as a URL's are, so ".." stops at the server's root and
// can never reach into the host part. A file page (a file: URL, or a drive
// or network path after the "//"): the name becomes a plain path beside the
// page. Backslashes in a relative name are separators.
#include <string>

#include "convert/LcOcomValueConvert.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "string/LcUWideString.h"

namespace
{
bool IsAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A URL: a scheme of two or more characters and a colon.
bool IsUrl(const std::string &s)
{
    std::size_t i = 0;
    if (s.empty() || !IsAlpha(s[0]))
        return false;
    while (i < s.size() &&
           (IsAlpha(s[i]) || (s[i] >= '0' && s[i] <= '9') || s[i] == '+' || s[i] == '-' || s[i] == '.'))
        ++i;
    return i >= 2 && i < s.size() && s[i] == ':';
}

bool IsDrivePath(const std::string &s)
{
    return s.size() >= 3 && IsAlpha(s[0]) && s[1] == ':' && (s[2] == '\\' || s[2] == '/');
}
bool IsNetworkPath(const std::string &s)
{
    return s.size() >= 2 && s[0] == '\\' && s[1] == '\\';
}
bool IsAbsolutePath(const std::string &s)
{
    return !s.empty() && (s[0] == '/' || s[0] == '\\' || IsDrivePath(s));
}

bool HasControl(const std::string &s)
{
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F)
            return true;
    return false;
}

bool SameNoCase(const std::string &a, const char *b)
{
    std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i])
            return false;
    return true;
}

// RFC 3986's remove_dot_segments over a path that starts with '/': ".."
// above the root is dropped, and a path ending in "." or ".." keeps its
// final '/'.
std::string RemoveDotSegments(std::string in)
{
    std::string out;
    while (!in.empty()) {
        if (in.compare(0, 3, "../") == 0)
            in.erase(0, 3);
        else if (in.compare(0, 2, "./") == 0)
            in.erase(0, 2);
        else if (in.compare(0, 3, "/./") == 0)
            in.erase(0, 2);
        else if (in == "/.")
            in = "/";
        else if (in.compare(0, 4, "/../") == 0 || in == "/..") {
            in = in.size() == 3 ? std::string("/") : in.substr(3);
            std::size_t cut = out.rfind('/');
            out.erase(cut == std::string::npos ? 0 : cut);
        } else if (in == "." || in == "..")
            in.clear();
        else {
            std::size_t next = in.find('/', 1);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

// The folder of a path (up to and including its last separator).
std::string Folder(const std::string &path, char separator)
{
    std::size_t cut = path.rfind(separator);
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// "%XX" escapes of a file URL's path; false for a bad escape or a NUL.
bool Unescape(const std::string &in, std::string *out)
{
    out->clear();
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out->push_back(in[i]);
            continue;
        }
        auto hex = [](char c) {
            return c >= '0' && c <= '9'   ? c - '0'
                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                          : -1;
        };
        if (i + 2 >= in.size() + 0 || hex(in[i + 1]) < 0 || hex(in[i + 2]) < 0)
            return false;
        char c = char(hex(in[i + 1]) * 16 + hex(in[i + 2]));
        if (c == 0)
            return false;
        out->push_back(c);
        i += 2;
    }
    return true;
}

// A relative name beside a file page whose path (drive, network or POSIX
// form) is `page`.
std::string ResolveFile(const std::string &page, std::string name)
{
    const bool windows = IsDrivePath(page) || IsNetworkPath(page);
    const char sep = windows ? '\\' : '/', other = windows ? '/' : '\\';
    for (char &c : name)
        if (c == other)
            c = sep;
    std::string folder = page;
    if (windows)
        for (char &c : folder)
            if (c == '/')
                c = '\\';
    folder = Folder(folder, sep);
    // The prefix dot segments cannot remove: the root, a drive or a share.
    std::string root, below;
    if (IsNetworkPath(folder)) {
        std::size_t share = folder.find('\\', 2);
        share = share == std::string::npos ? folder.size() : folder.find('\\', share + 1);
        root = folder.substr(0, share == std::string::npos ? folder.size() : share);
        below = share == std::string::npos ? std::string() : folder.substr(share);
    } else if (IsDrivePath(folder)) {
        root = folder.substr(0, 2);
        below = folder.substr(2);
    } else {
        below = folder;
    }
    std::string path = below + name;
    if (windows)
        for (char &c : path)
            if (c == '\\')
                c = '/';
    if (path.empty() || path[0] != '/')
        path.insert(0, "/");
    path = RemoveDotSegments(path);
    if (windows)
        for (char &c : path)
            if (c == '/')
                c = '\\';
    return root + path;
}
} // namespace

bool ResolveRelativeName(const unsigned short *container, const unsigned short *name, LcUWideString *out,
                         int absoluteName)
{
    if (!container || !name || !out)
        return false;
    const std::string page = LcAuNarrow(container, std::size_t(LcUWideString::GetLength(container)));
    const std::string n = LcAuNarrow(name, std::size_t(LcUWideString::GetLength(name)));
    const std::size_t slashes = page.find("//");
    if (slashes == std::string::npos || HasControl(page) || HasControl(n))
        return false;
    // A name with no path (empty, only a query or a fragment) names no
    // document.
    if (n.empty() || n[0] == '?' || n[0] == '#')
        return false;
    const std::string head = page.substr(0, slashes + 2), rest = page.substr(slashes + 2);
    const bool relative = !IsAbsolutePath(n) && !IsUrl(n);
    std::string result;

    std::string filePage;
    bool fileBranch = IsDrivePath(rest) || IsNetworkPath(rest);
    if (fileBranch) {
        filePage = rest;
    } else if (SameNoCase(head, "file://")) {
        // file:///path and file://localhost/path; another host is no file here.
        std::string path = rest;
        if (path.compare(0, 10, "localhost/") == 0)
            path.erase(0, 9);
        if (path.empty() || (path[0] != '/' && !IsDrivePath(path)))
            return false;
        std::size_t end = path.find_first_of("?#");
        if (!Unescape(path.substr(0, end), &filePage))
            return false;
        if (filePage.size() >= 4 && filePage[0] == '/' && IsDrivePath(filePage.substr(1)))
            filePage.erase(0, 1); // file:///C:/dir/page.htm
        fileBranch = true;
    }

    if (fileBranch) {
        result = relative ? ResolveFile(filePage, n) : n;
    } else if (relative) {
        std::string r = rest;
        for (char &c : r)
            if (c == '\\')
                c = '/';
        std::size_t pathAt = r.find_first_of("/?#");
        std::string host = r.substr(0, pathAt), path;
        if (pathAt != std::string::npos && r[pathAt] == '/')
            path = r.substr(pathAt, r.find_first_of("?#", pathAt) - pathAt);
        std::string name2 = n;
        std::size_t tail = name2.find_first_of("?#");
        std::string suffix = tail == std::string::npos ? std::string() : name2.substr(tail);
        name2.erase(tail == std::string::npos ? name2.size() : tail);
        for (char &c : name2)
            if (c == '\\')
                c = '/';
        std::string folder = path.empty() ? std::string("/") : Folder(path, '/');
        result = head + host + RemoveDotSegments(folder + name2) + suffix;
    } else if (IsAbsolutePath(n) && !absoluteName) {
        return false;
    } else {
        result = n;
    }
    LcAuWideText wide = LcAuWiden(result.c_str());
    out->SetString(wide.c_str());
    return true;
}
