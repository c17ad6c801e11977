// URL combining against the examples of RFC 3986 section 5.4, splitting and
// canonicalising, and the classification of file names.
#include <gtest/gtest.h>

#include "fileurl/LcUFileURL.h"
#include "fileurl/LcUURL.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

struct CombineCase
{
    const char *rel;
    const char *expected;
};

// For "../g" the base path "/b/c/d;p" first loses its last segment, leaving "/b/c/", and ".." then
// drops "c", which gives "/b/g". Dots after "?" or "#" are not path segments, so "g?y/../x" keeps
// them. "http:g" stays whole because a reference with a scheme of its own counts as absolute, even
// when that scheme is the base's.
const CombineCase kRfcCases[] = {
    // Normal examples.
    {"g:h", "g:h"},
    {"g", "http://a/b/c/g"},
    {"./g", "http://a/b/c/g"},
    {"g/", "http://a/b/c/g/"},
    {"/g", "http://a/g"},
    {"//g", "http://g"},
    {"?y", "http://a/b/c/d;p?y"},
    {"g?y", "http://a/b/c/g?y"},
    {"#s", "http://a/b/c/d;p?q#s"},
    {"g#s", "http://a/b/c/g#s"},
    {"g?y#s", "http://a/b/c/g?y#s"},
    {";x", "http://a/b/c/;x"},
    {"g;x", "http://a/b/c/g;x"},
    {"g;x?y#s", "http://a/b/c/g;x?y#s"},
    {"", "http://a/b/c/d;p?q"},
    {".", "http://a/b/c/"},
    {"./", "http://a/b/c/"},
    {"..", "http://a/b/"},
    {"../", "http://a/b/"},
    {"../g", "http://a/b/g"},
    {"../..", "http://a/"},
    {"../../", "http://a/"},
    {"../../g", "http://a/g"},
    // Abnormal examples.
    {"../../../g", "http://a/g"},
    {"../../../../g", "http://a/g"},
    {"/./g", "http://a/g"},
    {"/../g", "http://a/g"},
    {"g.", "http://a/b/c/g."},
    {".g", "http://a/b/c/.g"},
    {"g..", "http://a/b/c/g.."},
    {"..g", "http://a/b/c/..g"},
    {"./../g", "http://a/b/g"},
    {"./g/.", "http://a/b/c/g/"},
    {"g/./h", "http://a/b/c/g/h"},
    {"g/../h", "http://a/b/c/h"},
    {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
    {"g;x=1/../y", "http://a/b/c/y"},
    {"g?y/./x", "http://a/b/c/g?y/./x"},
    {"g?y/../x", "http://a/b/c/g?y/../x"},
    {"g#s/./x", "http://a/b/c/g#s/./x"},
    {"g#s/../x", "http://a/b/c/g#s/../x"},
    {"http:g", "http:g"},
};

// Widens byte by byte without decoding UTF-8, so it suits ASCII names. The cast through unsigned
// char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9. The argument must not be null.
std::basic_string<unsigned short> W(const char *s)
{
    std::basic_string<unsigned short> r;
    for (; *s; ++s)
        r += (unsigned short)(unsigned char)*s;
    return r;
}

} // namespace

TEST(FileURLNames, CombinePassesRfc3986Examples)
{
    for (const CombineCase &c : kRfcCases) {
        std::string out;
        // A refused combination ends the test here, while a wrong result below is only recorded
        // and the remaining rows still run.
        ASSERT_TRUE(LcUURL::Combine("http://a/b/c/d;p?q", c.rel, &out)) << c.rel;
        EXPECT_EQ(out, c.expected) << "reference \"" << c.rel << "\"";
    }
}

TEST(FileURLNames, CombinedURLsSplitAgain)
{
    std::string out;
    // An empty authority against an http base names no server: refused.
    EXPECT_FALSE(LcUURL::Combine("http:x]", "///-/,", &out));
    EXPECT_FALSE(LcUURL::Combine("http://a/b", "///c", &out));
    // A path that dot segments leave starting with "//" stays a path.
    ASSERT_TRUE(LcUURL::Combine("s:a/b", "..//c", &out));
    // The merged path "a/..//c" reduces to "//c". Written straight after "s:" that would read as
    // host "c", so "/." goes in front to keep it a path.
    EXPECT_EQ(out, "s:/.//c");
    LcUURL::Parts parts;
    ASSERT_TRUE(LcUURL::Split(out, &parts));
    EXPECT_FALSE(parts.m_has_authority);
    EXPECT_EQ(LcUURL::RemoveDotSegments(parts.m_path), "//c");
}

TEST(FileURLNames, CanonicalizeAndRefuse)
{
    // The first row covers several rules: scheme and host go to lower case, the default port 80 is
    // dropped, "/a/./b/../c" shrinks to "/a/c", and "%7e" is decoded to "~". "%2f" stays escaped,
    // with upper-case digits, since a bare slash would split the segment.
    struct
    {
        const char *in;
        const char *out; // null: refused
    } cases[] = {
        {"HTTP://Example.COM:80/a/./b/../c%7e%2f", "http://example.com/a/c~%2F"},
        {"https://h:443", "https://h/"},
        {"http://h:8080/x y", "http://h:8080/x%20y"},
        {"http://h\\dir\\file.tkd", "http://h/dir/file.tkd"},
        {"http://[::1]:81/a", "http://[::1]:81/a"},
        // A path left starting with "//" by its dot segments stays a path.
        {"p:a/..//x:y", "p:/.//x:y"},
        {"http:///nohost", nullptr},
        {"http://h:99999/", nullptr},
        {"http://h/%zz", nullptr},
        {"http://h/\x01", nullptr},
        {"1abc:/x", nullptr},
        {"noscheme/x", nullptr},
    };
    for (auto &c : cases) {
        std::string out;
        int ok = LcUURL::Canonicalize(c.in, &out);
        if (!c.out)
            EXPECT_FALSE(ok) << c.in;
        else {
            EXPECT_TRUE(ok) << c.in;
            EXPECT_EQ(out, c.out) << c.in;
            // A canonical form must be a fixed point: running it through again may change nothing.
            std::string again;
            EXPECT_TRUE(LcUURL::Canonicalize(out, &again)) << c.in;
            EXPECT_EQ(again, out) << c.in;
        }
    }
    // The URL is 9 + 300 = 309 characters long, over the limit of 256 passed as the third
    // argument.
    std::string longUrl = "http://h/" + std::string(300, 'a'), out;
    EXPECT_FALSE(LcUURL::Canonicalize(longUrl, &out, 256));
}

TEST(FileURLNames, CrackClassifiesNames)
{
    LcUFileURL::Initialise();
    // Kind 0 is a local name or file URL, 1 is http or https, 2 is anything else. A single letter
    // before the colon, as in "C:", is not taken for a scheme, nor is a colon after a slash. Plain
    // file names report scheme "file" with an empty path; only a real file URL fills the path in.
    // The host comes back in lower case and without its port.
    struct
    {
        const char *name;
        int kind;
        const char *scheme, *host, *path;
    } cases[] = {
        {"/home/u/model.tkd", 0, "file", "", ""},
        {"relative/model.tkd", 0, "file", "", ""},
        {"/home/u/a:b/model.tkd", 0, "file", "", ""},
        {"C:\\models\\a.tkd", 0, "file", "", ""},
        {"file:///home/u/model.tkd", 0, "file", "", "/home/u/model.tkd"},
        {"http://Server/doc.tkd", 1, "http", "server", "/doc.tkd"},
        {"https://server:8443/a/b.tkd", 1, "https", "server", "/a/b.tkd"},
        {"ftp://server/doc.tkd", 2, "ftp", "server", "/doc.tkd"},
        {"mailto:x@y", 2, "mailto", "", "x@y"},
        {"http:// bad", 2, "file", "", ""},
    };
    for (auto &c : cases) {
        LcUStringBuffer scheme, host, path;
        EXPECT_EQ(LcUFileURL::CrackURL(W(c.name).c_str(), &scheme, &host, &path), c.kind) << c.name;
        EXPECT_STREQ(scheme.GetString(), c.scheme) << c.name;
        // Host and path may come back as null or as an empty string; the scheme must be set for
        // every row.
        EXPECT_STREQ(host.GetString() ? host.GetString() : "", c.host) << c.name;
        EXPECT_STREQ(path.GetString() ? path.GetString() : "", c.path) << c.name;
    }
    // With remote access off, an http name that would otherwise be kind 1 is classed as eOTHER and
    // cannot be opened.
    LcUFileURL::SetRemoteEnabled(0);
    EXPECT_EQ(LcUFileURL::CrackURL(W("http://server/doc.tkd").c_str()), LcUFileURL::eOTHER);
    EXPECT_EQ(LcUFileURL::CheckURLCanOpen(W("http://server/doc.tkd").c_str()), 0);
    // The switch is set by a static call, not on an object of this test, so it is turned on again
    // by hand. The checks above are EXPECTs, so a failure there still reaches this line.
    LcUFileURL::SetRemoteEnabled(1);
    LcUFileURL::Terminate();
}

// The arguments are the old document, the name to rebase, the new document and the result.
TEST(FileURLNames, CalculateURLNameRebases)
{
    LcUFileURL::Initialise();
    LcUWideStringBuffer out;
    // No old base, or a different scheme: unchanged.
    EXPECT_EQ(
        LcUFileURL::CalculateURLName(W("").c_str(), W("/a/b/x.tkd").c_str(), W("/c/d.tkd").c_str(), &out), 1);
    EXPECT_EQ(std::basic_string<unsigned short>(out.GetString()), W("/a/b/x.tkd"));
    LcUFileURL::CalculateURLName(W("http://h/a/doc.tkd").c_str(), W("/a/b/x.tkd").c_str(),
                                 W("/c/d.tkd").c_str(), &out);
    EXPECT_EQ(std::basic_string<unsigned short>(out.GetString()), W("/a/b/x.tkd"));
    // A file beside the old document follows the document.
    LcUFileURL::CalculateURLName(W("/old/docs/doc.tkd").c_str(), W("/old/docs/parts/x.tkd").c_str(),
                                 W("/new/place/doc.tkd").c_str(), &out);
    // The old document's folder "/old/docs/" is replaced by "/new/place/", and the rest,
    // "parts/x.tkd", is kept.
    EXPECT_EQ(std::basic_string<unsigned short>(out.GetString()), W("/new/place/parts/x.tkd"));
    LcUFileURL::CalculateURLDisplayName(W("http://h/a/b/doc.tkd").c_str(), &out);
    EXPECT_EQ(std::basic_string<unsigned short>(out.GetString()), W("doc.tkd"));
    LcUFileURL::Terminate();
}
