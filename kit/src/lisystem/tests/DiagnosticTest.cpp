// Diagnostics: the generic form, templates from a message file, cutting at
// the buffer's end, severity filtering and the driver's text output.
#include "FakeDriver.h"
#include "KitTestFixture.h"

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

LtData Int(int32_t v)
{
    LtData d{};
    d.type = LtTypeInt32;
    d.value.i32 = v;
    return d;
}

// Formats into an exactly sized heap buffer, so ASan sees any overrun.
std::pair<LtStatus, std::string> Format(LtStatus status, LtNat32 message, std::vector<LtData> args,
                                        size_t size = 512)
{
    std::unique_ptr<char[]> text(new char[size]);
    LtStatus r = RlDiagnosticFormatMessage(text.get(), size, status, message, 1,
                                           static_cast<LtNat32>(args.size()), args.data());
    // The buffer starts uninitialised, so a length below size shows that the formatter wrote its
    // own terminator, even for cut text.
    EXPECT_LT(std::strlen(text.get()), size);
    return {r, text.get()};
}

// UseTemplates hands the message file to the library through control 0x10001; TearDown runs the
// base teardown first, while the stream is still open, and closes it afterwards.
class DiagnosticTest : public KitTest
{
protected:
    void TearDown() override
    {
        KitTest::TearDown();
        if (m_file)
            std::fclose(m_file);
    }
    // A message file with the four required templates and the given lines.
    void UseTemplates(const std::string &lines, bool required = true)
    {
        m_file = std::tmpfile();
        std::string all = required ? "0001 %s\n0002 %s\n0003 %s\n0005 %s\n" : "";
        all += lines;
        std::fwrite(all.data(), 1, all.size(), m_file);
        LtData v{};
        v.type = LtTypeGenericPtr;
        v.value.ptr = m_file;
        ASSERT_EQ(LiControlSet(0x10001, &v), 0u);
    }
    FILE *m_file = nullptr;
};

} // namespace

// The high bits of the status choose the severity word: 0x20000012 prints WARNING just as
// 0x20000000 does. Integers print in decimal (0x10009 is 65545), strings in quotes, and with no
// arguments the brackets are left out.
TEST_F(DiagnosticTest, GenericFormWithoutMessageFile)
{
    struct Case
    {
        LtStatus status;
        LtNat32 message;
        std::vector<LtData> args;
        const char *text;
    } cases[] = {
        {0x20000012,
         444,
         {Int(6), Int(0x10009), Int(2)},
         "WARNING:  Module 1, diagnostic code 444 [ 6 65545 2 ]\n"},
        {2, 204, {}, "<UNKNOWN>:  Module 1, diagnostic code 204\n"},
        {0x40000006, 12, {RlDataText("ab")}, "ERROR:  Module 1, diagnostic code 12 [ \"ab\" ]\n"},
        {0x08000000, 547, {Nat(7)}, "INFO:  Module 1, diagnostic code 547 [ 7 ]\n"},
        {0x10000000, 203, {}, "DEBUG:  Module 1, diagnostic code 203\n"},
    };
    for (const Case &c : cases) {
        auto [status, text] = Format(c.status, c.message, c.args);
        EXPECT_EQ(status, 0u);
        EXPECT_EQ(text, c.text);
    }
}

// An argument that does not fit in the 512 bytes is dropped whole, along with the closing bracket,
// and the status is 2. The 400-character string fits: 41 characters up to the opening bracket, 403
// for a space and the quoted text, 3 for the ending, 447 in all.
TEST_F(DiagnosticTest, LongStringIsCutBeforeTheClosingBracket)
{
    std::string long1000(1000, 'x');
    auto [status, text] = Format(0x20000000, 891, {RlDataText(long1000.c_str())});
    EXPECT_EQ(status, 2u);
    EXPECT_EQ(text, "WARNING:  Module 1, diagnostic code 891 [\n");
    // 400 characters fit as one quoted piece.
    std::string long400(400, 'y');
    auto [ok, whole] = Format(0x20000000, 891, {RlDataText(long400.c_str())});
    EXPECT_EQ(ok, 0u);
    EXPECT_EQ(whole, "WARNING:  Module 1, diagnostic code 891 [ \"" + long400 + "\" ]\n");
}

TEST_F(DiagnosticTest, TemplatesExpandTheirArguments)
{
    // The doubled backslashes reach the file as single ones, so message 14 holds the escapes \t
    // and \q; the first becomes a tab and the second disappears.
    UseTemplates("0234 %s %d\n0010 [%5d]\n0011 [%05d]\n0012 [%d %d]\n0013 [%x %u %s]\n0014 a\\tb\\q\n"
                 "0015 [%-d]\n0016 [%s]\n");
    // A missing argument (12) or one of the wrong type (13) prints a question mark. In 15 the
    // percent sign and the minus are skipped, the d is copied as text and the argument goes
    // unused.
    struct Case
    {
        LtNat32 message;
        std::vector<LtData> args;
        const char *text;
    } cases[] = {
        {234, {RlDataText("lisystem"), Int(1)}, "0234: lisystem 1\n"},
        {10, {Int(42)}, "0010: [   42]\n"},
        {11, {Int(42)}, "0011: [00042]\n"},
        {12, {Int(42)}, "0012: [42 ?]\n"},
        {13, {Nat(255), Nat(7), Int(3)}, "0013: [ff 7 ?]\n"},
        {14, {}, "0014: a\tb\n"},
        {15, {Int(1)}, "0015: [d]\n"},
        {16, {RlDataText(nullptr)}, "0016: [<null string>]\n"},
    };
    for (const Case &c : cases) {
        auto [status, text] = Format(0x10000000, c.message, c.args);
        EXPECT_EQ(status, 0u) << c.message;
        EXPECT_EQ(text, c.text) << c.message;
    }
}

// Template 0234 must not answer for message 23, whose digits it begins with after the leading
// zero. With a usable file but no matching template, the generic text gets the unknown-code
// prefix.
TEST_F(DiagnosticTest, TemplateNumberEndsAtANonDigit)
{
    UseTemplates("0234 for 234 only\n");
    auto [status, text] = Format(0x20000000, 23, {});
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(text, "<UNKNOWN CODE[23]> WARNING:  Module 1, diagnostic code 23\n");
}

// A file lacking 0001, 0002, 0003 and 0005 is ignored as a whole: it has a template for 234, yet
// the generic form appears, without the unknown-code prefix.
TEST_F(DiagnosticTest, FileWithoutRequiredTemplatesIsNotUsed)
{
    UseTemplates("0234 %s %d\n", false);
    auto [status, text] = Format(0x10000000, 234, {RlDataText("x"), Int(1)});
    EXPECT_EQ(text, "DEBUG:  Module 1, diagnostic code 234 [ \"x\" 1 ]\n");
}

TEST_F(DiagnosticTest, HostileTemplatesStayInsideTheBuffer)
{
    std::string longLine = "0020 " + std::string(2000, 'z') + "\n";
    // Adding the NUL as a char keeps it in the std::string, and UseTemplates writes by length. The
    // output stops at it, so t21 has no newline.
    std::string withNul = std::string("0021 a") + '\0' + "b\n";
    // The tail of an over-long line is not read as a line of its own.
    std::string tail = "0022 " + std::string(506, 'q') + "0023 hidden\n";
    // The 0022 line has 511 characters before 0023, which is where a read into 512 bytes would
    // stop, so the rest would begin the next read looking like a template.
    UseTemplates(longLine + withNul + "0024 %99999d\n0025 %d%d%d%d%d%d%d%d%s%s%s%p%g\n" + tail);
    auto [s20, t20] = Format(0x10000000, 20, {});
    EXPECT_EQ(s20, 2u);
    // Six characters of prefix and 505 of text make 511, which with the terminator fills the 512
    // bytes and leaves no room for a newline.
    EXPECT_EQ(t20, "0020: " + std::string(505, 'z'));
    auto [s21, t21] = Format(0x10000000, 21, {});
    EXPECT_EQ(t21, "0021: a");
    auto [s24, t24] = Format(0x10000000, 24, {Int(5)});
    EXPECT_EQ(s24, 2u);
    EXPECT_EQ(t24, "0024: \n");
    // Thirteen conversions but two arguments: 1 and 2 print, and the other eleven become question
    // marks.
    auto [s25, t25] = Format(0x10000000, 25, {Int(1), Int(2)});
    EXPECT_EQ(s25, 0u);
    EXPECT_EQ(t25, "0025: 12???????????\n");
    auto [s23, t23] = Format(0x10000000, 23, {});
    EXPECT_EQ(t23, "<UNKNOWN CODE[23]> DEBUG:  Module 1, diagnostic code 23\n");
}

TEST_F(DiagnosticTest, SeverityMaskEmptiesFilteredTexts)
{
    LtData mask = Nat(0x20000000);
    ASSERT_EQ(LiControlSet(0x10003, &mask), 0u);
    EXPECT_EQ(Format(0x10000000, 203, {}).second, "");
    EXPECT_EQ(Format(0x20000000, 442, {}).second, "WARNING:  Module 1, diagnostic code 442\n");
}

TEST_F(DiagnosticTest, DriverOutputReceivesTextAndLostTextIsReported)
{
    FakeDriverTexts().clear();
    // No output yet: the text is dropped and the loss remembered.
    LiAssert("early", 1);
    ASSERT_EQ(LiInstallModule(FakeDriverEntry), 0u);
    ASSERT_EQ(LiSystemStart(), 0u);
    // The first text that reaches the driver is followed by the loss report.
    ASSERT_GE(FakeDriverTexts().size(), 2u);
    EXPECT_EQ(FakeDriverTexts()[1], "WARNING:  Module 1, diagnostic code 442\n");
    FakeDriverTexts().clear();
    LiAssert("check", 7);
    ASSERT_EQ(FakeDriverTexts().size(), 1u);
    EXPECT_EQ(FakeDriverTexts()[0], "DEBUG:  Module 1, diagnostic code 100 [ \"check\" 7 ]\n");
}

TEST_F(DiagnosticTest, OutputFileReceivesText)
{
    FILE *out = std::tmpfile();
    LtData v{};
    v.type = LtTypeGenericPtr;
    v.value.ptr = out;
    ASSERT_EQ(LiControlSet(0x10002, &v), 0u);
    LiDiagnosticBegin(0x20000000, 891, 1);
    LiDiagnosticString(nullptr); // no argument
    LiDiagnosticInt32(98);
    LiDiagnosticEnd();
    std::rewind(out);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, out), nullptr);
    EXPECT_STREQ(line, "WARNING:  Module 1, diagnostic code 891 [ 98 ]\n");
    // Detaches the stream before it is closed, so the library is not left with a pointer to a
    // closed file.
    v.value.ptr = nullptr;
    LiControlSet(0x10002, &v);
    std::fclose(out);
}

TEST_F(DiagnosticTest, SprintfUsesOneBufferOfItsThread)
{
    const char *a = LiSprintf("%d-%s", 12, "x");
    EXPECT_STREQ(a, "12-x");
    // This call reuses the buffer behind a, so a no longer reads 12-x; a caller must copy a result
    // it wants to keep. The 400 characters are cut to 255 plus the terminator.
    const char *b = LiSprintf("%s", std::string(400, 'w').c_str());
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::strlen(b), 255u);
    EXPECT_EQ(LiAlignmentGet(), 8u);
}
