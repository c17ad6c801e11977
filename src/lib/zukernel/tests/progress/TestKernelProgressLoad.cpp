// The kernel's progress report while the kernel itself loads published
// documents: a password-protected document opens without asking the host
// when a password of a document opened earlier in the same kernel fits, and
// a document that none of them opens asks the host once the cached ones
// were each tried once.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "../document/TkdTestBoxes.h"
#include "../kernel/KernelDocumentTest.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdWriter.h"
#include "kernel/LcOpKernel.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpKernelProgress.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

std::u16string Wide(const std::string &s)
{
    return std::u16string(s.begin(), s.end());
}

const unsigned short *W(const std::u16string &s)
{
    return reinterpret_cast<const unsigned short *>(s.c_str());
}

// The host: answers password prompts from a list and counts them.
class HostProgress : public LcOpKernelProgress
{
public:
    using LcOpKernelProgress::LcOpKernelProgress;
    int UpdateProgress(double, double) override { return 1; }
    int ReportPublished(const LcOaPublishAttribute *, LcUWideStringBuffer *password) override
    {
        if (!password)
            return 1;
        ++m_prompts;
        if (m_answers.empty())
            return 0;
        password->SetString(W(m_answers.front()));
        m_answers.erase(m_answers.begin());
        return 1;
    }
    int m_prompts = 0;
    std::vector<std::u16string> m_answers;
};

class KernelProgressLoad : public KernelDocumentTest
{
protected:
    KernelProgressLoad() : KernelDocumentTest("tk-kernel-progress") {}

    // A password-protected document of boxes; its name.
    std::u16string Publish(const std::string &name, const char16_t *password)
    {
        LcOpTkdDocument doc;
        EXPECT_EQ(TkdFillBoxes(&doc, 2, 1), 1);
        auto *publish = new LcOaExPublishAttribute;
        publish->SetFlags(LcOpTkdFormat::eNEW | LcOpTkdFormat::ePASSWORD_PROTECTED);
        publish->SetPassword(reinterpret_cast<const unsigned short *>(password));
        doc.GetPartition()->AddAttribute(publish);
        std::string path = Path(name);
        LcOpTkdWriter writer;
        EXPECT_EQ(writer.Save(W(Wide(path)), &doc, nullptr), LcOpTkdWriter::eSAVED);
        return Wide(path);
    }
};

} // namespace

TEST_F(KernelProgressLoad, APasswordOfAnEarlierDocumentOpensTheNextWithoutAsking)
{
    std::u16string first = Publish("first.tkd", u"pump-h\u00f6use");
    std::u16string second = Publish("second.tkd", u"pump-h\u00f6use");
    std::u16string other = Publish("other.tkd", u"valves");
    LcOpKernel kernel;

    HostProgress asked(&kernel);
    asked.m_answers = {u"pump-h\u00f6use"};
    ASSERT_EQ(kernel.LoadFile(W(first), &asked), 0);
    EXPECT_EQ(asked.m_prompts, 1);
    ASSERT_EQ(kernel.GetNumCachedPasswords(), 1);

    // The cached password opens the second document: nobody is asked.
    HostProgress silent(&kernel);
    ASSERT_EQ(kernel.LoadFile(W(second), &silent), 0);
    EXPECT_EQ(silent.m_prompts, 0);

    // A document the cached password does not open: the host is asked
    // after it was tried, and giving up fails the load.
    HostProgress refused(&kernel);
    EXPECT_TRUE(LcOpFileStatus::IsFailure(kernel.LoadFile(W(other), &refused)));
    EXPECT_EQ(refused.m_prompts, 1);
    HostProgress right(&kernel);
    right.m_answers = {u"valves"};
    ASSERT_EQ(kernel.LoadFile(W(other), &right), 0);
    EXPECT_EQ(right.m_prompts, 1);
    EXPECT_EQ(kernel.GetNumCachedPasswords(), 2);
}
