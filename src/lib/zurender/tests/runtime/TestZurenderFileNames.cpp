// The text rules of the module's file names: separators, URLs, what may be
// fetched and joins that must stay below their folder.
#include <gtest/gtest.h>

#include "runtime/ZurenderFileNames.h"

#include <string>

using Names = ZurenderFileNames;

// A leading run of two or more separators comes out as exactly two, which keeps a server path
// apart from a rooted one: "///x" gives "//x", while "/home//u" loses its inner double.
TEST(ZurenderFileNamesTest, NamesFromDocumentsUseSlashesAndSingleSeparators)
{
    const struct
    {
        const char *name, *expected;
    } cases[] = {
        {"C:\\maps\\wood.jpg", "C:/maps/wood.jpg"},
        {"C:/maps//wood.jpg", "C:/maps/wood.jpg"},
        {"C:\\\\maps\\\\\\wood.jpg", "C:/maps/wood.jpg"},
        {"\\\\server\\share\\wood.jpg", "//server/share/wood.jpg"},
        {"//server//share/wood.jpg", "//server/share/wood.jpg"},
        {"///x", "//x"},
        {"/home//u/wood.jpg", "/home/u/wood.jpg"},
        {"maps\\wood.jpg", "maps/wood.jpg"},
        {"wood.jpg", "wood.jpg"},
        // A URL is taken as it is.
        {"http://host//a\\b.jpg", "http://host//a\\b.jpg"},
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Names::Normalise(c.name), c.expected) << c.name;
}

// A ".." counts only as a whole path segment, also when percent-encoded in either case: "a..b"
// passes, "%2e%2E" does not. The query is left out of that test, so "x.jpg?p=/../" stays
// fetchable. A line break refuses the name.
TEST(ZurenderFileNamesTest, OnlyHttpAndHttpsWithoutClimbingAreFetched)
{
    const struct
    {
        const char *url;
        // Expected answers as 0 or 1. A row with 1, 0 is recognised as a URL yet must not be
        // fetched; "C:" is a drive, not a scheme.
        int url_, fetchable;
    } cases[] = {
        {"http://127.0.0.1:8080/docs/wood.jpg", 1, 1},
        {"HTTPS://host/wood.jpg", 1, 1},
        {"https://host/a/../wood.jpg", 1, 0},
        {"https://host/a/%2e%2E/wood.jpg", 1, 0},
        {"https://host/..", 1, 0},
        {"https://host/a..b/x.jpg", 1, 1},
        {"https://host/x.jpg?p=/../", 1, 1},
        {"file:///etc/passwd", 1, 0},
        {"ftp://host/wood.jpg", 1, 0},
        {"javascript:alert(1)", 1, 0},
        {"http:wood.jpg", 1, 0},
        {"http://host/a\nb.jpg", 1, 0},
        {"C:/maps/wood.jpg", 0, 0},
        {"/etc/passwd", 0, 0},
        {"wood.jpg", 0, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Names::IsURL(c.url), c.url_) << c.url;
        EXPECT_EQ(Names::IsFetchable(c.url), c.fetchable) << c.url;
    }
}

// Dot segments are resolved before the result is judged, so "maps/../wood.jpg" is accepted because
// it ends inside the folder.
TEST(ZurenderFileNamesTest, JoinsStayBelowTheirFolder)
{
    const struct
    {
        // An empty expected text means the join is refused, as for an absolute or empty name, or a
        // folder that is empty or relative.
        const char *folder, *relative, *expected;
    } cases[] = {
        {"/d/docs", "wood.jpg", "/d/docs/wood.jpg"},
        {"/d/docs", "maps/./wood.jpg", "/d/docs/maps/wood.jpg"},
        {"/d/docs", "maps/../wood.jpg", "/d/docs/wood.jpg"},
        {"/d/docs", "../wood.jpg", ""},
        {"/d/docs", "../docs2/wood.jpg", ""},
        {"/d/docs", "../../../../etc/passwd", ""},
        {"/d/docs", "/etc/passwd", ""},
        {"/d/docs", "http://host/x.jpg", ""},
        {"/d/docs", "", ""},
        {"", "wood.jpg", ""},
        {"relative", "wood.jpg", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Names::JoinBelow(c.folder, c.relative), c.expected) << c.folder << " + " << c.relative;
    EXPECT_TRUE(Names::IsBelow("/d/docs", "/d/docs/x/../y"));
    // The folder must match up to a separator: "/d/docs2" merely begins with the same characters.
    EXPECT_FALSE(Names::IsBelow("/d/docs", "/d/docs2/y"));
    EXPECT_FALSE(Names::IsBelow("/d/docs", "/d/docs/../etc"));
}

TEST(ZurenderFileNamesTest, MapsFolderAndBaseNames)
{
    EXPECT_EQ(Names::MapsFolder("out/plant.tkd"), "out/plant_Vistrel_Maps");
    // Only a dot in the last segment starts an extension; the one in "/a.b" stays.
    EXPECT_EQ(Names::MapsFolder("/a.b/plant"), "/a.b/plant_Vistrel_Maps");
    EXPECT_EQ(Names::MapsFolder("http://h/d/plant.tkd"), "http://h/d/plant_Vistrel_Maps");
    EXPECT_EQ(Names::BaseName("/a/b/wood.jpg"), "wood.jpg");
    EXPECT_EQ(Names::BaseName("wood.jpg"), "wood.jpg");
    // The root keeps its slash, so it differs from the empty answer for a name without a folder.
    EXPECT_EQ(Names::Folder("/wood.jpg"), "/");
    EXPECT_EQ(Names::Folder("wood.jpg"), "");
}
