// The kernel's progress report offers the kernel's cached passwords before
// it asks the host, once each per sub-operation, and shows a document's
// publish information at most once per cycle; a real password-protected
// document opens with a password cached from an earlier one, the host never
// asked.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdReader.h"
#include "document/LcOpTkdWriter.h"
#include "kernel/LcOpKernel.h"
#include "memory/LcUMemory.h"
#include "paging/LcUPage.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpKernelProgress.h"
#include "scene/LcOaGroup.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

std::u16string Text(const unsigned short *text)
{
    return text ? std::u16string(reinterpret_cast<const char16_t *>(text)) : std::u16string();
}

// The host: records every request and answers passwords from a list.
class HostProgress : public LcOpKernelProgress
{
public:
    using LcOpKernelProgress::LcOpKernelProgress;

    int UpdateProgress(double, double) override { return 1; }
    int ReportPublished(const LcOaPublishAttribute *attribute, LcUWideStringBuffer *password) override
    {
        m_requests.push_back({attribute != nullptr, password != nullptr});
        if (!password)
            return m_show_answer;
        if (m_answers.empty())
            return 0;
        password->SetString(W(m_answers.front().c_str()));
        m_answers.erase(m_answers.begin());
        return 1;
    }

    struct Request
    {
        bool m_attribute;
        bool m_buffer;
        bool operator==(const Request &) const = default;
    };
    std::vector<Request> m_requests;
    std::vector<std::u16string> m_answers;
    int m_show_answer = 1;
};

class KernelProgressTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOpKernel::Initialise();
        m_kernel = new LcOpKernel;
        LcOaPublishAttribute::Initialise();
        m_attribute = new LcOaExPublishAttribute;
    }
    void TearDown() override
    {
        delete m_attribute;
        LcOaPublishAttribute::Terminate();
        delete m_kernel;
        LcOpKernel::Terminate();
    }
    LcOpKernel *m_kernel = nullptr;
    LcOaExPublishAttribute *m_attribute = nullptr;
};

using Request = HostProgress::Request;

} // namespace

TEST_F(KernelProgressTest, CachedPasswordsAreOfferedOnceEachBeforeTheHostIsAsked)
{
    m_kernel->AddCachedPassword(W(u"first"));
    m_kernel->AddCachedPassword(W(u"second"));
    HostProgress progress(m_kernel);
    progress.m_answers = {u"typed"};
    progress.StartProgress(W(u"Open"));
    // An empty working file name changes nothing about the cycle.
    progress.SetWorkingFilename(W(u""));
    LcUWideStringBuffer password;
    ASSERT_EQ(progress.ProgressPublished(nullptr, &password), 1);
    EXPECT_EQ(Text(password.GetString()), u"first");
    ASSERT_EQ(progress.ProgressPublished(m_attribute, &password), 1);
    EXPECT_EQ(Text(password.GetString()), u"second");
    EXPECT_TRUE(progress.m_requests.empty());
    ASSERT_EQ(progress.ProgressPublished(m_attribute, &password), 1);
    EXPECT_EQ(Text(password.GetString()), u"typed");
    ASSERT_EQ(progress.m_requests, (std::vector<Request>{{true, true}}));
    // The host has nothing more to say: the reader gives up.
    EXPECT_EQ(progress.ProgressPublished(m_attribute, &password), 0);

    // A new sub-operation starts from the first cached password again.
    progress.BeginSubOp(0.5, nullptr);
    ASSERT_EQ(progress.ProgressPublished(nullptr, &password), 1);
    EXPECT_EQ(Text(password.GetString()), u"first");
    progress.EndSubOp(1);
    ASSERT_EQ(progress.ProgressPublished(nullptr, &password), 1);
    EXPECT_EQ(Text(password.GetString()), u"first");

    // Without a kernel the host is asked at once.
    HostProgress alone;
    alone.m_answers = {u"typed"};
    ASSERT_EQ(alone.ProgressPublished(nullptr, &password), 1);
    EXPECT_EQ(Text(password.GetString()), u"typed");
    EXPECT_EQ(alone.m_requests, (std::vector<Request>{{false, true}}));
    EXPECT_EQ(alone.GetKernel(), nullptr);
    alone.SetKernel(m_kernel);
    EXPECT_EQ(alone.GetKernel(), m_kernel);
}

TEST_F(KernelProgressTest, PublishInformationIsShownAtMostOncePerCycle)
{
    struct Case
    {
        const char *m_what;
        bool m_prompt_with_attribute; // a password prompt first, showing it
        bool m_prompt;
        std::vector<Request> m_expected;
    };
    const Case cases[] = {
        {"display on open alone", false, false, {{true, false}}},
        {"after a prompt that showed it", true, true, {{true, true}}},
        {"after a prompt without it", false, true, {{false, true}, {true, false}}},
    };
    for (const Case &c : cases) {
        HostProgress progress; // no kernel: every prompt reaches the host
        progress.m_answers = {u"typed"};
        LcUWideStringBuffer password;
        if (c.m_prompt)
            progress.ProgressPublished(c.m_prompt_with_attribute ? m_attribute : nullptr, &password);
        EXPECT_EQ(progress.ProgressPublished(m_attribute, nullptr), 1) << c.m_what;
        EXPECT_EQ(progress.m_requests, c.m_expected) << c.m_what;
    }
    // Without a buffer and without an attribute: 1, nobody asked.
    HostProgress progress;
    progress.m_show_answer = 0;
    EXPECT_EQ(progress.ProgressPublished(nullptr, nullptr), 1);
    EXPECT_TRUE(progress.m_requests.empty());
    // The host declining the information is the answer.
    EXPECT_EQ(progress.ProgressPublished(m_attribute, nullptr), 0);
    // A new sub-operation shows it again.
    progress.m_show_answer = 1;
    progress.StartProgress(W(u"Open"));
    EXPECT_EQ(progress.ProgressPublished(m_attribute, nullptr), 1);
    EXPECT_EQ(progress.m_requests.size(), 2u);
}

// Two password-protected documents written by the project's own writer.
class KernelProgressDocuments : public KernelProgressTest
{
protected:
    void SetUp() override
    {
        KernelProgressTest::SetUp();
        LcOaGroup::Initialise();
        char folder[] = "/tmp/kernel-progress-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override
    {
        for (const std::string &path : m_paths)
            unlink(path.c_str());
        rmdir(m_folder.c_str());
        LcOaGroup::Terminate();
        KernelProgressTest::TearDown();
    }

    std::u16string Write(const std::string &name, const char16_t *password)
    {
        std::string path = m_folder + "/" + name;
        m_paths.push_back(path);
        LcOpTkdDocument doc;
        LcOaPartition *root = new LcOaPartition;
        root->AddChild(new LcOaGroup);
        LcOaExPublishAttribute *publish = new LcOaExPublishAttribute;
        publish->SetFlags(LcOpTkdFormat::ePASSWORD_PROTECTED | LcOpTkdFormat::eDISPLAY_AT_PASSWORD |
                          LcOpTkdFormat::eMAY_RESAVE);
        publish->SetPassword(W(password));
        root->AddAttribute(publish);
        doc.SetPartition(root);
        std::u16string wide(path.begin(), path.end());
        LcOpTkdWriter writer;
        EXPECT_EQ(writer.Save(W(wide.c_str()), &doc, nullptr), LcOpTkdWriter::eSAVED);
        return wide;
    }

    // Reads one document in a sub-operation of its own, as the kernel
    // does, and caches the password that opened it.
    int Open(const std::u16string &path, HostProgress *progress)
    {
        LcOpTkdDocument doc;
        progress->BeginSubOp(0.5, W(path.c_str()));
        int status = LcOpTkdReader().Read(W(path.c_str()), &doc, progress);
        progress->EndSubOp(status == 0);
        if (status == 0 && doc.FindPublishAttribute())
            m_kernel->AddCachedPassword(doc.FindPublishAttribute()->GetPassword().GetString());
        return status;
    }

    std::string m_folder;
    std::vector<std::string> m_paths;
};

TEST_F(KernelProgressDocuments, ADocumentOpensWithAPasswordCachedFromAnEarlierOne)
{
    std::u16string first = Write("first.tkd", u"pump-h\u00f6use");
    std::u16string second = Write("second.tkd", u"pump-h\u00f6use");
    std::u16string other = Write("other.tkd", u"valves");

    HostProgress progress(m_kernel);
    progress.StartProgress(W(u"Open"));
    progress.m_answers = {u"pump-h\u00f6use"};
    ASSERT_EQ(Open(first, &progress), 0);
    EXPECT_EQ(progress.m_requests, (std::vector<Request>{{true, true}}));
    ASSERT_EQ(m_kernel->GetNumCachedPasswords(), 1);

    // The cached password fits: the host is not asked again.
    progress.m_requests.clear();
    ASSERT_EQ(Open(second, &progress), 0);
    EXPECT_TRUE(progress.m_requests.empty());

    // A document that the cached password does not open: tried once, then
    // the host is asked, and its answer is cached too.
    progress.m_answers = {u"valves"};
    ASSERT_EQ(Open(other, &progress), 0);
    EXPECT_EQ(progress.m_requests, (std::vector<Request>{{true, true}}));
    EXPECT_EQ(m_kernel->GetNumCachedPasswords(), 2);

    // Both open now without the host, each from the cache.
    progress.m_requests.clear();
    ASSERT_EQ(Open(other, &progress), 0);
    ASSERT_EQ(Open(first, &progress), 0);
    EXPECT_TRUE(progress.m_requests.empty());
    progress.EndProgress();
}

// Memory that ran out in an earlier operation, whose report nobody took (a
// page-out of geometry while idle, or an allocation that failed in another
// task of the process), says nothing about the document read now: the read
// opens it. A shortage that lasts would latch again during the read.
TEST_F(KernelProgressDocuments, AShortageLatchedBeforeTheReadDoesNotFailIt)
{
    std::u16string first = Write("first.tkd", u"pump-h\u00f6use");
    ASSERT_TRUE(LcUPage::IsInitialised());
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        LcUMemory::ReportExternalAllocFailure();
        if (attempt == 1) {
            // Taken in by the pager already.
            ASSERT_TRUE(LcUPage::IsOutOfMemory());
        }
        HostProgress progress(m_kernel);
        progress.StartProgress(W(u"Open"));
        progress.m_answers = {u"pump-h\u00f6use"};
        EXPECT_EQ(Open(first, &progress), 0);
        EXPECT_FALSE(LcUPage::IsOutOfMemory());
        progress.EndProgress();
    }

    // Memory that runs out during the operation still cancels it, as out
    // of memory.
    HostProgress progress(m_kernel);
    progress.StartProgress(W(u"Open"));
    LcUMemory::ReportExternalAllocFailure();
    progress.m_answers = {u"pump-h\u00f6use"};
    EXPECT_EQ(Open(first, &progress), LcOpFileStatus::eOUT_OF_MEMORY);
    progress.EndProgress();
    LcUPage::ClearOutOfMemory();
}
