// The configuration reader over real files: significant lines, tokens,
// nesting and owners, byte-order marks, long lines and line positions.
#include <gtest/gtest.h>

#include "SessionManagerFixture.h"
#include "sn_confg.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{

class ConfigReader : public SessionManagerTest
{
protected:
    void TearDown() override
    {
        for (FILE *f : m_files)
            std::fclose(f);
        SessionManagerTest::TearDown();
    }
    // A file holding the text, read from its start.
    FILE *File(const std::string &text)
    {
        FILE *f = std::tmpfile();
        EXPECT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::rewind(f);
        m_files.push_back(f);
        return f;
    }
    // Every token of the pushed file, "|" marking each end of a line.
    static std::vector<std::string> Tokens()
    {
        std::vector<std::string> tokens;
        for (int guard = 0; guard < 1000; ++guard) {
            const char *t = RlConfigReadToken();
            if (!t) {
                if (!tokens.empty() && tokens.back() == "|")
                    break;
                tokens.push_back("|");
                continue;
            }
            tokens.push_back(t);
        }
        return tokens;
    }
    std::vector<FILE *> m_files;
};

TEST_F(ConfigReader, TokensOfALine)
{
    const struct
    {
        const char *text;
        std::vector<std::string> tokens;
    } cases[] = {
        {"a, \"b c\" , [d] # e\n", {"a", "b c", "", "d", "|"}},
        {"one two\tthree\n", {"one", "two\tthree", "|"}},
        {"(x y) {z}\n", {"x y", "z", "|"}},
        {"\"unbalanced quote\n", {"unbalanced quote", "|"}},
        {"[open bracket\n", {"open bracket", "|"}},
        {"[[nested]]\n", {"[nested", "]", "|"}},
        {"key=value\r\n", {"key=value", "|"}},
        {"last line without end", {"last", "line", "without", "end", "|"}},
        {"a\nb c\n", {"a", "|", "b", "c", "|"}},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(RlConfigFilePush(File(c.text), 1), 0u);
        EXPECT_EQ(Tokens(), c.tokens) << c.text;
        EXPECT_EQ(RlConfigReadToken(), nullptr) << "end of the input: " << c.text;
        EXPECT_EQ(RlConfigFilePop(1), nullptr);
    }
}

TEST_F(ConfigReader, SkipsBlankAndCommentLinesButCountsThem)
{
    ASSERT_EQ(
        RlConfigFilePush(File("  \t # only a comment\n\n   \r\n# another\nfirst\n  second line\r\n"), 1), 0u);
    EXPECT_STREQ(RlConfigReadLine(), "first\n");
    EXPECT_EQ(RlConfigGetLineNumber(), 5);
    EXPECT_EQ(RlConfigGetLineOffset(), 37);
    EXPECT_STREQ(RlConfigReadLine(), "second line\n") << "the carriage return is dropped";
    EXPECT_EQ(RlConfigGetLineNumber(), 6);
    EXPECT_EQ(RlConfigGetLineOffset(), 43);
    EXPECT_EQ(RlConfigReadLine(), nullptr);
    RlConfigFilePop(1);
    EXPECT_EQ(RlConfigGetLineOffset(), -1) << "nothing pushed";
    EXPECT_EQ(RlConfigGetLineNumber(), 0);
}

TEST_F(ConfigReader, ByteOrderMark)
{
    ASSERT_EQ(RlConfigFilePush(File("\xEF\xBB\xBFname value\n"), 1), 0u);
    EXPECT_EQ(RlConfigFileSkipBOM(), 1);
    EXPECT_STREQ(RlConfigReadToken(), "name");
    RlConfigFilePop(1);
    ASSERT_EQ(RlConfigFilePush(File("\xEF\xBBname\n"), 1), 0u);
    EXPECT_EQ(RlConfigFileSkipBOM(), 0);
    EXPECT_STREQ(RlConfigReadLine(), "\xEF\xBBname\n") << "read from its first byte";
    EXPECT_EQ(RlConfigFileSkipBOM(), 0) << "not at the start any more";
    RlConfigFilePop(1);
    ASSERT_EQ(RlConfigFilePush(File("ab"), 1), 0u);
    EXPECT_EQ(RlConfigFileSkipBOM(), 0) << "shorter than a mark";
    EXPECT_STREQ(RlConfigReadLine(), "ab");
    RlConfigFilePop(1);
}

TEST_F(ConfigReader, NestingAndOwners)
{
    std::vector<FILE *> files;
    for (int i = 0; i < 10; ++i) {
        files.push_back(File("file" + std::to_string(i) + "\n"));
        ASSERT_EQ(RlConfigFilePush(files.back(), 2), 0u) << i;
    }
    EXPECT_EQ(RlConfigFilePush(File("eleventh\n"), 2), 2u) << "the eleventh push";
    EXPECT_EQ(RlConfigFilePush(nullptr, 2), 2u);
    EXPECT_STREQ(RlConfigReadLine(), "file9\n") << "reads come from the top";
    EXPECT_EQ(RlConfigFilePop(1), nullptr) << "another owner changes nothing";
    EXPECT_STREQ(RlConfigReadLine(), nullptr) << "still the top file, now at its end";
    for (int i = 9; i > 0; --i)
        EXPECT_EQ(RlConfigFilePop(2), files[i - 1]) << i;
    EXPECT_EQ(RlConfigFilePush(File("x\n"), 1), 2u) << "owner 2 still has a file";
    EXPECT_STREQ(RlConfigReadLine(), "file0\n");
    EXPECT_EQ(RlConfigFilePop(2), nullptr);
    EXPECT_EQ(RlConfigFilePop(2), nullptr) << "nothing pushed";
    EXPECT_EQ(RlConfigFilePush(File("x\n"), 1), 0u) << "the owner was cleared";
    EXPECT_EQ(RlConfigFilePop(1), nullptr);
}

TEST_F(ConfigReader, LongLinesArriveInParts)
{
    std::string line(2500, 'x');
    ASSERT_EQ(RlConfigFilePush(File(line + "\nafter\n"), 1), 0u);
    std::vector<size_t> lengths;
    while (const char *l = RlConfigReadLine())
        lengths.push_back(std::string(l).size());
    EXPECT_EQ(lengths, (std::vector<size_t>{1023, 1023, 455, 6}));
    EXPECT_EQ(RlConfigGetLineNumber(), 4);
    RlConfigFilePop(1);
}

TEST_F(ConfigReader, NulBytesEndTheLineText)
{
    ASSERT_EQ(RlConfigFilePush(File(std::string("ab\0cd ef\nnext\n", 14)), 1), 0u);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"ab", "|", "next", "|"}));
    RlConfigFilePop(1);
}

} // namespace
