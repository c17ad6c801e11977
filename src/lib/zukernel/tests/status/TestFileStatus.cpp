// File status of the kernel's file operations: warnings gathered and never
// reported, each failure reported once with the text of its key naming the
// file, out of memory and cancellation reported once per operation, the
// progress object's own error appended, and texts that are never taken as
// printf formats.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kernel/LcOpKernelPlugins.h"
#include "paging/LcUPage.h"
#include "paging/LcUPageOut.h"
#include "paging/LcUPageOutProgress.h"
#include "progress/LcOpDummyProgress.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// Copies up to the zero terminator. A null pointer gives an empty string, so null and empty texts
// compare alike in the checks below.
std::u16string U16(const unsigned short *text)
{
    std::u16string s;
    for (; text && *text; ++text)
        s.push_back((char16_t)*text);
    return s;
}

// Only the pointer is cast, nothing is copied: the text must outlive every use of the result.
// Literals do, and so do the strings held in m_texts while their entries stay.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// The kernel's texts: "<key>:" followed by the placeholder.
class KeyTexts : public LcOpKernelPlugins
{
public:
    // The text of a key shows its number in two digits, so a message tells which key was looked
    // up: for key 43, 43 / 10 gives '4' and 43 % 10 gives '3', hence "k43 %s"; key 3 gives "k03
    // %s". This works for keys below 100.
    KeyTexts()
    {
        for (int key : {2, 3, 4, 5, 7, 8, 43, 46, 48})
            m_texts[key] = u"k" + std::u16string(1, (char16_t)('0' + key / 10)) +
                           std::u16string(1, (char16_t)('0' + key % 10)) + u" %s";
        // Key 9 has no placeholder, so its message names no file; key 47 takes a number instead of
        // a name.
        m_texts[9] = u"cancelled";
        m_texts[47] = u"code %d";
        // The plugins installed before must be read before Install replaces them, as the
        // destructor puts them back.
        m_previous = LcOpKernelPlugins::Get();
        LcOpKernelPlugins::Install(this);
    }
    ~KeyTexts() override { LcOpKernelPlugins::Install(m_previous); }
    void StateCreated(LcOpKernel *) override {}
    void StateDestroyed(LcOpKernel *) override {}
    // The result points into the map's own string and ends with its entry. An unknown module or
    // key gives null, which a test below brings about by erasing key 4.
    const unsigned short *LookupResourceString(const char *module, int key) override
    {
        if (std::string(module) != "lcopkernel")
            return nullptr;
        auto it = m_texts.find(key);
        return it == m_texts.end() ? nullptr : W(it->second.c_str());
    }

    std::map<int, std::u16string> m_texts;
    LcOpKernelPlugins *m_previous;
};

// One call of ProgressError, with the working filename as it stood during that call.
struct Report
{
    int code;
    std::u16string message;
    std::u16string working;
};

class RecordingProgress : public LcOpDummyProgress
{
public:
    // Texts are copied at once, and the working filename is read here because a report may set it
    // just for the time of the call.
    int ProgressError(int code, const unsigned short *message, int) override
    {
        m_reports.push_back({code, U16(message), U16(GetWorkingFilename())});
        return 1;
    }
    std::vector<Report> m_reports;
};

// A full path: messages are expected to name "a.tkd", while the working filename is the whole
// path.
const unsigned short *kName = W(u"/plant/a.tkd");

// The order of the members matters: m_texts comes first, so the key texts are installed before the
// progress and status objects exist and are taken out after both are gone.
class FileStatus : public ::testing::Test
{
protected:
    KeyTexts m_texts;
    RecordingProgress m_progress;
    LcOpFileStatus m_status;
};

// Warnings return 1, which lets the load go on, and are joined bit by bit: 0x10002 | 0x1 =
// 0x10003.
TEST_F(FileStatus, WarningsAreGatheredAndReturnedWithoutReport)
{
    EXPECT_EQ(m_status.CheckLoadStatus(0x10002, kName, &m_progress), 1);
    EXPECT_EQ(m_status.CheckLoadStatus(0x1, kName, &m_progress), 1);
    EXPECT_EQ(m_status.GetLoadStatus(), 0x10003);
    EXPECT_TRUE(m_progress.m_reports.empty());
    m_status.ClearLoadStatus();
    EXPECT_EQ(m_status.GetLoadStatus(), 0);
}

// The key is chosen by the whole failure value, not by single bits: 0x880 holds the bit of 128 but
// gets key 8, as 1024 and 0x4000 do. The warning bit 0x10000 is left out of the choice and of the
// reported code, so 0x10000 | 128 reports as 128, yet GetLoadStatus still returns it.
TEST_F(FileStatus, EachFailureReportsWithTheKeyOfItsExactValue)
{
    const struct
    {
        int status;
        int code;
        const char16_t *message;
    } cases[] = {
        {64, 64, u"k03 a.tkd"},       {128, 128, u"k04 a.tkd"},           {256, 256, u"k04 a.tkd"},
        {512, 512, u"k05 a.tkd"},     {1024, 1024, u"k08 a.tkd"},         {0x8000, 0x8000, u"k43 a.tkd"},
        {0x880, 0x880, u"k08 a.tkd"}, {0x10000 | 128, 128, u"k04 a.tkd"}, {0x4000, 0x4000, u"k08 a.tkd"},
    };
    for (const auto &c : cases) {
        // New objects for each row, since a status object gathers its bits over calls and the last
        // check expects those of one row.
        RecordingProgress progress;
        LcOpFileStatus status;
        EXPECT_EQ(status.CheckLoadStatus(c.status, kName, &progress), 0) << c.status;
        ASSERT_EQ(progress.m_reports.size(), 1u) << c.status;
        EXPECT_EQ(progress.m_reports[0].code, c.code) << c.status;
        EXPECT_EQ(progress.m_reports[0].message, c.message) << c.status;
        EXPECT_EQ(status.GetLoadStatus(), c.status) << c.status;
    }
}

// The failures 128 and 256 report one each and the two cancels one together, which makes three.
// The cancel sets the same flag that out of memory uses, and ClearLoadStatus resets it along with
// the bits.
TEST_F(FileStatus, LaterFailuresOfOneOperationReportAgainButCancellingOnlyOnce)
{
    EXPECT_EQ(m_status.CheckLoadStatus(128, kName, &m_progress), 0);
    EXPECT_EQ(m_status.CheckLoadStatus(256, kName, &m_progress), 0);
    EXPECT_EQ(m_status.CheckLoadStatus(2048, kName, &m_progress), 0);
    EXPECT_EQ(m_status.CheckLoadStatus(2048, kName, &m_progress), 0);
    ASSERT_EQ(m_progress.m_reports.size(), 3u);
    EXPECT_EQ(m_progress.m_reports[2].code, 2048);
    EXPECT_EQ(m_progress.m_reports[2].message, u"cancelled");
    EXPECT_EQ(m_status.GetLoadStatus(), 128 | 256 | 2048);
    EXPECT_TRUE(m_status.IsOutOfMemoryReported());

    // The next operation reports again.
    m_status.ClearLoadStatus();
    EXPECT_EQ(m_status.CheckLoadStatus(2048, kName, &m_progress), 0);
    EXPECT_EQ(m_progress.m_reports.size(), 4u);
}

// The one bit of a cancel, a password that was not accepted and memory that
// ran out is reported by its cause: the memory manager's state and the
// password error left on the progress object.
TEST_F(FileStatus, CancelWrongPasswordAndOutOfMemoryShareACodeButNotATextKey)
{
    // Declined or cancelled: nothing else is known.
    RecordingProgress declined;
    LcOpFileStatus first;
    EXPECT_EQ(first.CheckLoadStatus(LcOpFileStatus::eCANCELLED, kName, &declined), 0);
    ASSERT_EQ(declined.m_reports.size(), 1u);
    EXPECT_EQ(declined.m_reports[0].code, 2048);
    EXPECT_EQ(declined.m_reports[0].message, u"cancelled");

    // No password fitted: the reader left the password error.
    RecordingProgress wrong;
    // The error has a code but no text, so what is appended below the key 48 message is the line
    // of key 47 alone, "code 49".
    wrong.SetError(LcOpProgress::kPasswordErrorCode, nullptr);
    LcOpFileStatus second;
    EXPECT_EQ(second.CheckLoadStatus(LcOpFileStatus::eCANCELLED, kName, &wrong), 0);
    ASSERT_EQ(wrong.m_reports.size(), 1u);
    EXPECT_EQ(wrong.m_reports[0].code, 2048);
    EXPECT_EQ(wrong.m_reports[0].message, u"k48 a.tkd\n\ncode 49");
}

// Gives nothing back, so a page-out that asks it cannot reach its target.
class BarrenPageOut : public LcUPageOut
{
public:
    int PageOut(LcUPage::Context, LcUPage::Action, int, int, LcUPageOutProgress *) override { return 1; }
};

// Never lets a page-out stop early, so with a page-out that frees nothing the request fails.
class NeverSatisfied : public LcUPageOutProgress
{
protected:
    int IShouldStop(int) override { return 0; }
};

// Exhausts the memory manager the way a real page-out does.
void ExhaustPager()
{
    // The page-out lives on the stack and must be removed before this returns, or the memory
    // manager would keep a dangling pointer. The out of memory state is process-wide and stays set
    // afterwards.
    BarrenPageOut barren;
    NeverSatisfied stop;
    LcUPage::AddPageOut(&barren);
    LcUPage::PageOut(0, 0, &stop);
    LcUPage::RemovePageOut(&barren);
}

TEST_F(FileStatus, ExhaustedMemoryManagerTurnsEvenSuccessIntoOneOutOfMemoryReport)
{
    ExhaustPager();
    ASSERT_TRUE(LcUPage::IsOutOfMemory());
    EXPECT_EQ(m_status.CheckLoadStatus(0, kName, &m_progress), 0);
    // The check consumed the state. Left set, it would turn the next successful load into a
    // failure too.
    EXPECT_FALSE(LcUPage::IsOutOfMemory());
    ASSERT_EQ(m_progress.m_reports.size(), 1u);
    EXPECT_EQ(m_progress.m_reports[0].code, 2048);
    EXPECT_EQ(m_progress.m_reports[0].message, u"k46 a.tkd");
    EXPECT_EQ(m_status.GetLoadStatus(), 2048);

    // Out of memory was reported: a cancellation is not reported on top.
    m_status.ReportUpdateCancel(&m_progress);
    EXPECT_EQ(m_progress.m_reports.size(), 1u);
}

// The reverse order of the test before: cancellation and out of memory share one flag, so
// whichever is reported first silences the other until the status is cleared.
TEST_F(FileStatus, CancellationIsReportedOnceWithoutAName)
{
    m_status.ReportUpdateCancel(&m_progress);
    m_status.ReportUpdateCancel(&m_progress);
    ASSERT_EQ(m_progress.m_reports.size(), 1u);
    EXPECT_EQ(m_progress.m_reports[0].code, 2048);
    EXPECT_EQ(m_progress.m_reports[0].message, u"cancelled");
    // A later out of memory of the same operation stays silent.
    EXPECT_EQ(m_status.CheckLoadStatus(2048, kName, &m_progress), 0);
    EXPECT_EQ(m_progress.m_reports.size(), 1u);
}

// The message is built as the key's text, an empty line, the error's own text if it has one, then
// the code line from key 47.
TEST_F(FileStatus, ProgressErrorOfItsOwnIsAppendedBelowAnEmptyLine)
{
    m_progress.SetError(5, W(u"bad block"));
    m_status.ReportFileError(128, 4, kName, &m_progress);
    ASSERT_EQ(m_progress.m_reports.size(), 1u);
    EXPECT_EQ(m_progress.m_reports[0].message, u"k04 a.tkd\n\nbad block\ncode 5");

    RecordingProgress silent;
    silent.SetError(5, nullptr);
    m_status.ReportFileError(128, 4, kName, &silent);
    EXPECT_EQ(silent.m_reports.at(0).message, u"k04 a.tkd\n\ncode 5");
}

// Without a working filename the report lends the file's path for the length of the call and then
// empties it again; a name set by the host is left alone.
TEST_F(FileStatus, ReportNamesTheFileAsWorkingFileOnlyWhileItHasNone)
{
    m_status.ReportFileError(128, 4, kName, &m_progress);
    EXPECT_EQ(m_progress.m_reports.at(0).working, u"/plant/a.tkd");
    EXPECT_EQ(U16(m_progress.GetWorkingFilename()), u"");

    m_progress.SetWorkingFilename(W(u"review.tkf"));
    m_status.ReportFileError(128, 4, kName, &m_progress);
    EXPECT_EQ(m_progress.m_reports.at(1).working, u"review.tkf");
    EXPECT_EQ(U16(m_progress.GetWorkingFilename()), u"review.tkf");
}

TEST_F(FileStatus, MissingTextStillReportsTheCodeWithAnEmptyMessage)
{
    // From here LookupResourceString returns null for key 4.
    m_texts.m_texts.erase(4);
    m_status.ReportFileError(128, 4, kName, &m_progress);
    ASSERT_EQ(m_progress.m_reports.size(), 1u);
    EXPECT_EQ(m_progress.m_reports[0].code, 128);
    EXPECT_EQ(m_progress.m_reports[0].message, u"");
    // Nothing to report to.
    m_status.ReportFileError(128, 4, kName, nullptr);
}

TEST_F(FileStatus, UnopenableFileIsReportedWithCodeSixtyFour)
{
    // The folder does not exist, so opening fails. The message is searched for the name instead of
    // compared whole, so text around it does not matter.
    const unsigned short *missing = W(u"/nonexistent-tarnwick-folder/none.tkd");
    EXPECT_EQ(m_status.CheckFileCanOpen(missing, &m_progress), 0);
    ASSERT_EQ(m_progress.m_reports.size(), 1u);
    EXPECT_EQ(m_progress.m_reports[0].code, 64);
    EXPECT_NE(m_progress.m_reports[0].message.find(u"none.tkd"), std::u16string::npos);
}

// The first %s or %ls takes the name and %% becomes one percent sign; everything else is copied as
// it stands, including a second %s, %n, %x and a lone % at the end. A faulty translation can
// therefore not read arguments that were never passed.
TEST(FileStatusText, TranslatedTextsAreNeverFormattedAsPrintf)
{
    const struct
    {
        const char16_t *text;
        const char16_t *expected;
    } cases[] = {
        {u"Cannot open %s.", u"Cannot open a.tkd."},
        {u"%ls: damaged", u"a.tkd: damaged"},
        {u"100%% of %s, not %s %n %x", u"100% of a.tkd, not %s %n %x"},
        {u"no placeholder", u"no placeholder"},
        {u"trailing %", u"trailing %"},
    };
    for (const auto &c : cases) {
        LcUWideStringBuffer out;
        LcOpFileStatus::FillPlaceholder(W(c.text), W(u"a.tkd"), &out);
        EXPECT_EQ(U16(out.GetString()), c.expected);
    }
}

} // namespace
