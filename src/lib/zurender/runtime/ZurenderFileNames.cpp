// The text rules of the module's file names.
#include "runtime/ZurenderFileNames.h"

#include <cctype>
#include <vector>

namespace
{

// The scheme part of a URL: letters first, then letters, digits, "+", "-"
// and "."; its length, 0 when the name has none.
size_t SchemeLength(const std::string &name)
{
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
        return 0;
    size_t i = 1;
    while (i < name.size()) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == ':')
            return i >= 2 ? i : 0;
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return 0;
        ++i;
    }
    return 0;
}

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

std::string ZurenderFileNames::Normalise(const std::string &name)
{
    if (IsURL(name))
        return name;
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i] == '\\' ? '/' : name[i];
        // From the second character on, a separator after a separator is
        // dropped: a leading pair (a network share) is kept.
        if (c == '/' && i >= 2 && !out.empty() && out.back() == '/')
            continue;
        out += c;
    }
    return out;
}

int ZurenderFileNames::IsURL(const std::string &name)
{
    return SchemeLength(name) != 0;
}

int ZurenderFileNames::IsWebURL(const std::string &name)
{
    const size_t length = SchemeLength(name);
    // Only "http" and "https" can pass, so other lengths leave early. The "://" is required as
    // well: "http:/h" is a URL but not a web URL.
    if (length != 4 && length != 5)
        return 0;
    std::string scheme;
    for (size_t i = 0; i < length; ++i)
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    return (scheme == "http" || scheme == "https") && name.compare(length, 3, "://") == 0;
}

int ZurenderFileNames::HasDotDotSegment(const std::string &name)
{
    std::string segment;
    // Decodes only "%2e" and "%2E", so "%2E." reads as ".." while "..." and other escapes do not
    // match.
    auto isDotDot = [](const std::string &s) {
        std::string plain;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%' && i + 2 < s.size() && s[i + 1] == '2' && (s[i + 2] == 'e' || s[i + 2] == 'E')) {
                plain += '.';
                i += 2;
            } else {
                plain += s[i];
            }
        }
        return plain == "..";
    };
    // Segments are tested as each boundary is met. The scan ends at the first "?" or "#", so
    // "/a?x=../b" gives 0: dots in a query or fragment are not path segments.
    for (char c : name) {
        if (IsSeparator(c) || c == '?' || c == '#') {
            if (isDotDot(segment))
                return 1;
            segment.clear();
            if (c == '?' || c == '#')
                return 0;
        } else {
            segment += c;
        }
    }
    // The last segment has no separator after it and needs its own test, as in "/a/..".
    return isDotDot(segment) ? 1 : 0;
}

int ZurenderFileNames::IsFetchable(const std::string &url)
{
    if (!IsWebURL(url) || HasDotDotSegment(url))
        return 0;
    // The cast matters where char is signed: without it, UTF-8 bytes above 0x7F would be negative
    // and be rejected as control characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return 0;
    return 1;
}

std::string ZurenderFileNames::Folder(const std::string &path)
{
    const size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos)
        return std::string();
    // The root's separator is its whole name, so "/a" gives "/" and not an empty string.
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string ZurenderFileNames::BaseName(const std::string &path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ZurenderFileNames::WithoutExtension(const std::string &path)
{
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    // A dot before the last separator belongs to a folder: "/a.b/c" is returned whole, while
    // "/a/c.d.e" loses only ".e".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return path;
    return path.substr(0, dot);
}

std::string ZurenderFileNames::MapsFolder(const std::string &document)
{
    return WithoutExtension(document) + "_Vistrel_Maps";
}

std::string ZurenderFileNames::Lexical(const std::string &path)
{
    if (!IsAbsolute(path))
        return std::string();
    std::vector<std::string> segments;
    std::string segment;
    // Closes one segment: ".." pops the previous one or fails at the root, empty and "." segments
    // vanish. "/a/./b/../c" becomes "/a/c", and "/../a" gives an empty string.
    auto take = [&]() -> bool {
        if (segment == "..") {
            if (segments.empty())
                return false;
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        segment.clear();
        return true;
    };
    for (char c : path) {
        if (c == '/') {
            if (!take())
                return std::string();
        } else {
            segment += c;
        }
    }
    // The path's last segment is not followed by a separator, so it is taken here.
    if (!take())
        return std::string();
    std::string out;
    for (const std::string &s : segments)
        out += "/" + s;
    return out.empty() ? "/" : out;
}

std::string ZurenderFileNames::JoinBelow(const std::string &folder, const std::string &relative)
{
    if (folder.empty() || relative.empty() || IsAbsolute(relative) || IsURL(relative))
        return std::string();
    // With folder "/m", "a/../b" gives "/m/b", but "../n" resolves to "/n" and is refused. A
    // folder that is not absolute has no lexical form, so it yields an empty string too.
    const std::string joined = folder + "/" + relative;
    return IsBelow(folder, joined) ? Lexical(joined) : std::string();
}

int ZurenderFileNames::IsBelow(const std::string &folder, const std::string &path)
{
    const std::string root = Lexical(folder), full = Lexical(path);
    if (root.empty() || full.empty())
        return 0;
    // Every absolute path is below the root, which the test for a separator after the prefix could
    // not show.
    if (root == "/")
        return 1;
    // The separator test keeps siblings apart: "/maps2/a" begins with "/maps", but the character
    // after the prefix is "2".
    return full == root ||
           (full.size() > root.size() && full.compare(0, root.size(), root) == 0 && full[root.size()] == '/');
}

std::string ZurenderFileNames::RelativeBelow(const std::string &folder, const std::string &path)
{
    if (!IsBelow(folder, path))
        return std::string();
    const std::string root = Lexical(folder), full = Lexical(path);
    if (full.size() <= root.size())
        return std::string();
    // The extra 1 skips the separator: "/m" and "/m/a/b" give "a/b". The root already ends in its
    // separator, so only one character is cut there.
    return root == "/" ? full.substr(1) : full.substr(root.size() + 1);
}
