// Path arithmetic of LcUSysFile: tables of cases, and the resolution of ".."
// and "." checked against the system's realpath.

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <vector>

#include "file/LcUSysFile.h"
#include "file/FileTestUtil.h"

namespace
{

// Feeds tables of paths to the path functions of LcUSysFile and compares the answers as UTF-8
// text. Small wrappers do the conversion in both directions, so a null result shows as "<null>"
// and stays distinct from an empty one. Joining, parents and names are checked against fixed
// answers, while absolute and relative paths are checked against the realpath program, run through
// a shell. The table paths need not exist; the search test creates the real file it looks for.
struct Case2
{
    const char *a;
    const char *b;
    const char *expected; // "<null>" for a null result
};

std::string PushPath(const char *a, const char *b)
{
    // A new buffer for each call, so a result from an earlier case cannot pass for this one.
    LcUWideStringBuffer out;
    std::u16string wa = W(a), wb = W(b);
    LcUSysFile::PushPathW(U(wa.c_str()), U(wb.c_str()), &out);
    return T(out);
}

std::string PopPath(const char *a)
{
    LcUWideStringBuffer out;
    std::u16string wa = W(a);
    LcUSysFile::PopPathW(U(wa.c_str()), &out);
    return T(out);
}

std::string MakeAbsolute(const std::string &base, const std::string &rel)
{
    LcUWideStringBuffer out;
    std::u16string wb = W(base), wr = W(rel);
    LcUSysFile::MakeAbsoluteW(U(wb.c_str()), U(wr.c_str()), &out);
    return T(out);
}

std::string MakeRelative(const std::string &base, const std::string &path)
{
    LcUWideStringBuffer out;
    std::u16string wb = W(base), wp = W(path);
    LcUSysFile::MakeRelativeW(U(wb.c_str()), U(wp.c_str()), &out);
    return T(out);
}

// Runs realpath over arguments that hold no single quote; one line per answer.
std::vector<std::string> Realpath(const std::string &options, const std::vector<std::string> &paths)
{
    // The -- ends the options, so a path that begins with a dash is still taken as a path. The
    // single quotes keep spaces and backslashes from the shell.
    std::string command = "realpath " + options + " --";
    for (const std::string &p : paths)
        command += " '" + p + "'";
    std::vector<std::string> lines;
    FILE *pipe = popen(command.c_str(), "r");
    // Like a missing realpath program, this gives fewer lines than paths; callers compare the
    // sizes before they use an index.
    if (!pipe)
        return lines;
    char buffer[4096];
    // One answer must fit into 4095 characters including its newline; a longer one would be split
    // into two entries and shift those after it.
    while (fgets(buffer, sizeof buffer, pipe)) {
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        lines.push_back(line);
    }
    pclose(pipe);
    return lines;
}

} // namespace

TEST(SysFilePaths, PushPathJoinsWithOneSeparator)
{
    // Only the joint is adjusted: "/a/" and "/b" share one separator, but the double slash in
    // "/a//" stays. An empty side adds none, and a backslash counts as a separator and is kept.
    const Case2 cases[] = {
        {"/a/", "/b", "/a/b"},  {"/a", "b", "/a/b"},   {"", "b", "b"},
        {"/a", "", "/a"},       {"a", "b/c", "a/b/c"}, {"C:\\a\\", "\\b", "C:\\a\\b"},
        {"/a//", "b", "/a//b"}, {"/", "b", "/b"},
    };
    for (const Case2 &c : cases)
        EXPECT_EQ(PushPath(c.a, c.b), c.expected) << c.a << " + " << c.b;
    LcUWideStringBuffer out;
    LcUSysFile::PushPathW(nullptr, nullptr, &out);
    EXPECT_TRUE(out.IsNull());
}

TEST(SysFilePaths, PopPathGivesTheParentOrNone)
{
    // Separators at the end are dropped before the last part is: "/a/b//" becomes "/a/b" and then
    // "/a". The root stays as the parent of "/a", while "a" and "/" have no parent and give null.
    // The second column is not used.
    const Case2 cases[] = {
        {"/a/b", nullptr, "/a"},      {"/a", nullptr, "/"},      {"/a/", nullptr, "/"},
        {"/", nullptr, "<null>"},     {"a/b", nullptr, "a"},     {"a", nullptr, "<null>"},
        {"a/", nullptr, "<null>"},    {"/a/b//", nullptr, "/a"}, {"/a//b", nullptr, "/a"},
        {"x\\y\\z", nullptr, "x\\y"}, {"//", nullptr, "<null>"}, {"", nullptr, "<null>"},
    };
    for (const Case2 &c : cases)
        EXPECT_EQ(PopPath(c.a), c.expected) << c.a;
}

TEST(SysFilePaths, NamesAndExtensions)
{
    LcUWideStringBuffer out, name, dir;
    LcUSysFile::GetFileExtensionW(U(u"/Dir/File.TXT"), &out);
    // The extension comes back in lower case and without its dot.
    EXPECT_EQ(T(out), "txt");
    EXPECT_EQ(LcUSysFile::HasFileExtensionW(U(u"/Dir/File.TXT"), U(u".Txt")), 1);
    EXPECT_EQ(LcUSysFile::HasFileExtensionW(U(u"/Dir/File.TXT"), U(u"txt")), 1);
    // The whole extension has to match; a beginning of it is not enough.
    EXPECT_EQ(LcUSysFile::HasFileExtensionW(U(u"/Dir/File.TXT"), U(u"tx")), 0);
    EXPECT_EQ(LcUSysFile::HasFileExtensionW(U(u"/Dir/File"), U(u"")), 1);
    EXPECT_EQ(LcUSysFile::HasFileExtensionW(U(u"/Dir/File"), U(u".")), 1);
    // The extension belongs to the last part only.
    LcUSysFile::GetFileExtensionW(U(u"/my.dir/file"), &out);
    EXPECT_TRUE(out.IsNull());
    LcUSysFile::RemoveFileExtensionW(U(u"/my.dir/file"), &out);
    EXPECT_EQ(T(out), "/my.dir/file");
    LcUSysFile::RemoveFileExtensionW(U(u"/my.dir/file.tar.gz"), &out);
    EXPECT_EQ(T(out), "/my.dir/file.tar");
    // Both kinds of separator count, and the last one of either kind decides where the name
    // begins.
    LcUSysFile::RemovePathnameW(U(u"/a/b\\c.txt"), &out);
    EXPECT_EQ(T(out), "c.txt");
    LcUSysFile::SplitFilenameW(U(u"/a/b/c.txt"), &name, &dir);
    EXPECT_EQ(T(name), "c.txt");
    EXPECT_EQ(T(dir), "/a/b");
    LcUSysFile::SplitFilenameW(U(u"c.txt"), &name, &dir);
    EXPECT_EQ(T(name), "c.txt");
    // Without a folder part the result is empty but not null, since T would turn null into
    // "<null>".
    EXPECT_EQ(T(dir), "");

    EXPECT_EQ(LcUSysFile::MakeValidFilenameW(U(u"a:b?c"), &out), 1);
    EXPECT_EQ(T(out), "a_b_c");
    // The return value says whether a character had to be replaced; the output is filled in either
    // way.
    EXPECT_EQ(LcUSysFile::MakeValidFilenameW(U(u"abc"), &out), 0);
    EXPECT_EQ(T(out), "abc");
    EXPECT_EQ(LcUSysFile::MakeValidFilenameW(U(u"a/b\\c*d\"e<f>g|h"), &out), 1);
    EXPECT_EQ(T(out), "a_b_c_d_e_f_g_h");

    EXPECT_EQ(LcUSysFile::IsAbsoluteW(U(u"/a")), 1);
    EXPECT_EQ(LcUSysFile::IsAbsoluteW(U(u"\\a")), 1);
    EXPECT_EQ(LcUSysFile::IsAbsoluteW(U(u"a/b")), 0);
    EXPECT_EQ(LcUSysFile::IsAbsoluteW(nullptr), 0);
}

TEST(SysFilePaths, MakeAbsoluteAgreesWithRealpath)
{
    // (base, relative) pairs; the answer must be what realpath -m -s gives for
    // base/relative (or for relative alone when it begins with "/").
    const std::pair<const char *, const char *> cases[] = {
        {"/a/b", "../c/./d"},  {"/a/b", "/x"},         {"/a/b", ""},         {"/a/b", "."},
        {"/a/b", ".."},        {"/a/b", "../../.."},   {"/", ".."},          {"/a/b/", "c//d/"},
        {"/a/./b/../c", "d"},  {"/a", "b/../../../c"}, {"//a//b", "c"},      {"/a/b", "..."},
        {"/a/b", ".hidden/x"}, {"/a b/c", "d e/../f"}, {"/a/b", "c\\..\\d"},
    };
    std::vector<std::string> joined;
    for (const auto &c : cases) {
        std::string rel = c.second;
        // MakeAbsoluteW treats a backslash as a separator but realpath does not, so the question
        // is put to realpath with slashes: "c\..\d" below /a/b must give /a/b/d.
        for (char &ch : rel)
            if (ch == '\\')
                ch = '/';
        joined.push_back(!rel.empty() && rel[0] == '/' ? rel : std::string(c.first) + "/" + rel);
    }
    // With -m missing parts are allowed, and with -s links are not followed, so realpath works on
    // the text alone, as the function must.
    std::vector<std::string> expected = Realpath("-m -s", joined);
    // Has to stop the test on a mismatch, because the loop below indexes expected by case.
    ASSERT_EQ(expected.size(), joined.size()) << "realpath did not answer every case";
    for (size_t i = 0; i < joined.size(); ++i)
        EXPECT_EQ(MakeAbsolute(cases[i].first, cases[i].second), expected[i])
            << cases[i].first << " + " << cases[i].second;

    // A base that is not absolute has no answer, and the current folder is not used to make one.
    EXPECT_EQ(MakeAbsolute("a/b", "c"), "<null>");
    // The output may be the same buffer as the relative path.
    LcUWideStringBuffer inOut(U(u"../x"));
    LcUSysFile::MakeAbsoluteW(U(u"/a/b"), inOut.GetString(), &inOut);
    // The .. takes b off /a/b and x is added. The input has to be fully read before the shared
    // buffer is overwritten.
    EXPECT_EQ(T(inOut), "/a/x");
}

TEST(SysFilePaths, MakeRelativeAgreesWithRealpath)
{
    // The last pair guards against comparing by characters: /a/b is a prefix of /a/bc but not a
    // folder above it, so the answer is ../b/c.
    const std::pair<const char *, const char *> cases[] = {
        {"/a/b", "/a/b/c.txt"},  {"/a/b", "/a/x/y.txt"}, {"/a/b", "/c/d"},
        {"/a/b/", "/a"},         {"/", "/a/b"},          {"/a/b", "/"},
        {"/a/./b", "/a/b/../c"}, {"/a/b c", "/a/b c/d"}, {"/a/bc", "/a/b/c"},
    };
    // One realpath run per case, since --relative-to holds for every path of a command.
    for (const auto &c : cases) {
        std::vector<std::string> expected =
            Realpath(std::string("-m -s --relative-to='") + c.first + "'", {c.second});
        ASSERT_EQ(expected.size(), 1u);
        EXPECT_EQ(MakeRelative(c.first, c.second), expected[0]) << c.first << " -> " << c.second;
    }
    // No relative form: the same folder, or a path that is not absolute.
    EXPECT_EQ(MakeRelative("/a/b", "/a/b"), "<null>");
    EXPECT_EQ(MakeRelative("/a/b", "/a/b/"), "<null>");
    EXPECT_EQ(MakeRelative("a/b", "/a/b/c"), "<null>");
    EXPECT_EQ(MakeRelative("/a/b", "c"), "<null>");
}

TEST(SysFilePaths, SearchPathFindsTheFirstExistingEntry)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    std::string second = folder / "second";
    ASSERT_EQ(mkdir(second.c_str(), 0700), 0);
    FILE *f = fopen((second + "/tool.cfg").c_str(), "w");
    ASSERT_NE(f, nullptr);
    fclose(f);

    LcUWideStringBuffer list, out;
    // The folder named first is never created, so the search has to get past entries that do not
    // exist.
    std::u16string first = W(folder / "first"), relative = u"relative", wsecond = W(second);
    // A null list starts a new one. The calls after it pass the same buffer as input and output,
    // so the old list must be read before it is replaced.
    LcUSysFile::PushSearchPathW(nullptr, U(relative.c_str()), &list);
    LcUSysFile::PushSearchPathW(list.GetString(), U(first.c_str()), &list);
    LcUSysFile::PushSearchPathW(list.GetString(), U(wsecond.c_str()), &list);
    EXPECT_EQ(T(list), "relative;" + folder / "first" + ";" + second);
    EXPECT_EQ(LcUSysFile::SearchPathW(list.GetString(), U(u"tool.cfg"), &out), 1);
    // The result is the entry joined with the file name, not the entry alone; the two entries
    // before it hold no tool.cfg.
    EXPECT_EQ(T(out), second + "/tool.cfg");
    EXPECT_EQ(LcUSysFile::SearchPathW(list.GetString(), U(u"missing.cfg"), &out), 0);
    EXPECT_EQ(LcUSysFile::SearchPathW(U(u""), U(u"tool.cfg"), &out), 0);
}
