// Document names resolved against the page that holds the control, against
// Python's urljoin over a generated table with the named differences, and
// the cases of drive and network pages and bad input.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "convert/LcOcomValueConvert.h"
#include "errorinfo/LcAuErrorInfo.h"
#include "string/LcUWideString.h"

namespace
{
std::string Unescape(const std::string &s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash that ends the text has nothing to escape; the length test sends it to the
        // other branch, which keeps it.
        if (s[i] == '\\' && i + 1 < s.size()) {
            ++i;
            out.push_back(s[i] == 't' ? '\t' : s[i]);
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// The result, or "-" when refused.
std::string Resolve(const std::string &page, const std::string &name, int flag)
{
    LcUWideString out;
    if (!ResolveRelativeName(LcAuWiden(page.c_str()).c_str(), LcAuWiden(name.c_str()).c_str(), &out, flag))
        return "-";
    return LcAuNarrow(out.GetString(), std::size_t(out.GetLength()));
}
} // namespace

TEST(ResolveRelativeName, AgreesWithUrljoinOverTheCaseTable)
{
    std::ifstream in(TK_TEST_DATA_DIR "/resolve-cases.tsv");
    ASSERT_TRUE(in.good());
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        // Blank lines and # lines do not count as cases.
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string field;
        // Splitting comes before Unescape, so an escaped tab stays inside its field. A row that
        // ends in a tab yields no last field here and fails the count below.
        while (std::getline(ss, field, '\t'))
            f.push_back(field);
        ASSERT_EQ(f.size(), 5u) << line;
        // The columns are page, name, flag and expected result. The fifth is only counted, and
        // shows up through the printed line when a row fails.
        EXPECT_EQ(Resolve(Unescape(f[0]), Unescape(f[1]), std::stoi(f[2])), Unescape(f[3])) << line;
        ++cases;
    }
    // The loop alone would pass on a table cut short or holding nothing but comments.
    EXPECT_GT(cases, 500);
}

TEST(ResolveRelativeName, DriveNetworkAndBadInput)
{
    const struct
    {
        const char *page, *name;
        int flag;
        const char *expected;
    } cases[] = {
        {"http://server/dir/page.htm", "model.tkd", 0, "http://server/dir/model.tkd"},
        {"http://server/dir/page.htm", "..\\model.tkd", 0, "http://server/model.tkd"},
        {"http://server/dir/page.htm", "C:\\model.tkd", 0, "-"},
        {"http://server/dir/page.htm", "C:\\model.tkd", 1, "C:\\model.tkd"},
        // Climbing never reaches the host part.
        {"http://server/dir/page.htm", "../../../other.example/x.tkd", 0,
         "http://server/other.example/x.tkd"},
        {"http://server/dir/page.htm", "..\\..\\..\\..\\@evil/x", 0, "http://server/@evil/x"},
        {"http://server\\dir\\page.htm", "model.tkd", 0, "http://server/dir/model.tkd"},
        {"file://C:\\dir\\page.htm", "model.tkd", 0, "C:\\dir\\model.tkd"},
        {"file://C:\\dir\\page.htm", "..\\..\\..\\model.tkd", 0, "C:\\model.tkd"},
        {"file://C:\\dir\\page.htm", "D:\\other.tkd", 0, "D:\\other.tkd"},
        {"file://\\\\srv\\share\\dir\\page.htm", "..\\..\\x.tkd", 0, "\\\\srv\\share\\x.tkd"},
        {"file:///C:/dir/page.htm", "model.tkd", 0, "C:\\dir\\model.tkd"},
        {"file://localhost/home/u/p.htm", "m.tkd", 0, "/home/u/m.tkd"},
        // A file page on another host, bad escapes, no "//", control
        // characters, an empty name.
        {"file://otherhost/home/u/p.htm", "m.tkd", 0, "-"},
        {"file:///home/u/a%2/p.htm", "m.tkd", 0, "-"},
        {"file:///home/u/a%00b/p.htm", "m.tkd", 0, "-"},
        {"page.htm", "m.tkd", 0, "-"},
        {"http://server/dir/page.htm", "m\n.tkd", 0, "-"},
        {"http://ser\x01ver/dir/page.htm", "m.tkd", 0, "-"},
        {"http://server/dir/page.htm", "", 1, "-"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Resolve(c.page, c.name, c.flag), c.expected) << c.page << " + " << c.name;
    LcUWideString out;
    // Resolve takes strings and cannot pass a null page, so this case calls the function directly.
    EXPECT_FALSE(ResolveRelativeName(nullptr, LcAuWiden("m").c_str(), &out, 0));
}
