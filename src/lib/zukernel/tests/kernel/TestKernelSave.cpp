// Saving and publishing the review: a two-model review saved to a file set
// keeps both models and reopens the same; saved to a published document it
// becomes one model over the root; a failed save keeps the old names and
// models; saves without a plug-in, publishes over a model's own file or to
// the wrong kind of file are refused with their reports; a publish leaves
// the review as it was.
#include <gtest/gtest.h>

#include "KernelDocumentTest.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "../document/TkdTestBoxes.h"
#include "../document/TkdTestFiles.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdWriter.h"
#include "document/LcOpTkfWriter.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "model/LcOpModel.h"
#include "plugin/LcOpScenePlugin.h"
#include "plugin/LcOpSceneSetPlugin.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpDummyProgress.h"
#include "scene/LcOpSceneRef.h"
#include "scene/LcOpSceneSet.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "status/LcOpFileStatus.h"
#include "viewer/LcOaViewer.h"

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

std::u16string U16(const unsigned short *text)
{
    std::u16string s;
    for (; text && *text; ++text)
        s.push_back((char16_t)*text);
    return s;
}

bool IsBlue(const LcLVec3f &color)
{
    return color[0] == 0.25 && color[1] == 0.5 && color[2] == 0.75;
}

class Reports : public LcOpDummyProgress
{
public:
    int ProgressError(int code, const unsigned short *, int) override
    {
        m_codes.push_back(code);
        return 1;
    }
    std::vector<int> m_codes;
};

class KernelSave : public KernelDocumentTest
{
protected:
    KernelSave() : KernelDocumentTest("tk-kernel-save") {}

    std::string Publish(const std::string &name, int boxes, int groups)
    {
        LcOpTkdDocument doc;
        EXPECT_EQ(TkdFillBoxes(&doc, boxes, groups), 1);
        std::string path = Path(name);
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        EXPECT_EQ(writer.Save(W(Wide(path)), &doc, nullptr), LcOpTkdWriter::eSAVED);
        return path;
    }

    // Loads a review of two models (pumps: 2 boxes, pipes: 3 boxes twice)
    // with a blue background into kernel.
    void LoadTwoModels(LcOpKernel *kernel)
    {
        const std::string pumps = Publish("pumps.tkd", 2, 1);
        const std::string pipes = Publish("pipes.tkd", 3, 2);
        LcOpSceneSet set;
        for (const std::string &file : {pumps, pipes}) {
            auto *ref = new LcOpSceneRef;
            ref->SetFilename(W(Wide(file)));
            ref->SetPluginName("zupqel");
            set.EditSceneRefs().Append(ref);
        }
        set.SetBackgroundColor(LcLVec3f(0.25, 0.5, 0.75));
        const std::string path = Path("review.tkf");
        ASSERT_EQ(LcOpTkfWriter::Save(W(Wide(path)), &set, nullptr, nullptr), LcOpTkfWriter::eSAVED);
        ASSERT_EQ(kernel->LoadFile(W(Wide(path)), nullptr), 0);
        ASSERT_EQ(kernel->GetFileCount(), 2);
    }

    static constexpr unsigned kTris = (2u * 1u + 3u * 2u) * 12u;
};

TEST_F(KernelSave, TwoModelsSavedToAFileSetReopenTheSame)
{
    LcOpKernel kernel;
    LoadTwoModels(&kernel);
    const std::string path = Path("saved.tkf");
    Reports reports;
    ASSERT_EQ(kernel.SaveFile(W(Wide(path)), &reports), 1);
    EXPECT_TRUE(reports.m_codes.empty());
    EXPECT_EQ(U16(kernel.GetCurrentFilename()), Wide(path));
    EXPECT_EQ(kernel.GetFileCount(), 2);
    EXPECT_EQ(kernel.IsSceneSetChanged(), 0);

    LcOpKernel again;
    ASSERT_EQ(again.LoadFile(W(Wide(path)), nullptr), 0);
    ASSERT_EQ(again.GetFileCount(), 2);
    EXPECT_EQ(U16(again.GetModel(0)->GetName().GetString()), u"pumps.tkd");
    EXPECT_EQ(U16(again.GetModel(1)->GetName().GetString()), u"pipes.tkd");
    EXPECT_EQ(again.GetPartition()->GetNumTris(), kTris);
    EXPECT_TRUE(IsBlue(again.GetSceneSet()->GetBackgroundColor()));
}

TEST_F(KernelSave, TwoModelsSavedToAPublishedDocumentBecomeOne)
{
    LcOpKernel kernel;
    LoadTwoModels(&kernel);
    const std::string path = Path("one.tkd");
    Reports reports;
    ASSERT_EQ(kernel.SaveFile(W(Wide(path)), &reports), 1);
    EXPECT_TRUE(reports.m_codes.empty());
    ASSERT_EQ(kernel.GetFileCount(), 1);
    EXPECT_EQ(U16(kernel.GetModel(0)->GetFilename().GetString()), Wide(path));
    EXPECT_EQ(U16(kernel.GetCurrentFilename()), Wide(path));
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), kTris);
    EXPECT_FALSE(kernel.IsModified());

    LcOpKernel again;
    ASSERT_EQ(again.LoadFile(W(Wide(path)), nullptr), 0);
    ASSERT_EQ(again.GetFileCount(), 1);
    EXPECT_EQ(again.GetPartition()->GetNumTris(), kTris);
    EXPECT_TRUE(IsBlue(again.GetSceneSet()->GetBackgroundColor()));
}

TEST_F(KernelSave, FailedSavesKeepTheReviewAndItsNames)
{
    LcOpKernel kernel;
    LoadTwoModels(&kernel);
    const std::u16string current = U16(kernel.GetCurrentFilename());
    const std::u16string first = U16(kernel.GetModel(0)->GetFilename().GetString());
    for (const char *name : {"/no/such.tkf", "/no/such.tkd"}) {
        Reports reports;
        EXPECT_EQ(kernel.SaveFile(W(Wide(m_folder + name)), &reports), 0) << name;
        EXPECT_EQ(reports.m_codes, std::vector<int>{1}) << name;
        EXPECT_EQ(U16(kernel.GetCurrentFilename()), current) << name;
        ASSERT_EQ(kernel.GetFileCount(), 2) << name;
        EXPECT_EQ(U16(kernel.GetModel(0)->GetFilename().GetString()), first) << name;
        EXPECT_EQ(kernel.GetPartition()->GetNumTris(), kTris) << name;
        EXPECT_TRUE(IsBlue(kernel.GetSceneSet()->GetBackgroundColor())) << name;
    }
    // No plug-in saves this kind of file.
    Reports none;
    EXPECT_EQ(kernel.SaveFile(W(Wide(m_folder + "/model.xyz")), &none), 0);
    EXPECT_EQ(none.m_codes, std::vector<int>{4});
    // A chunk file of the caller's is needed; nothing is reported without.
    Reports quiet;
    EXPECT_EQ(kernel.SaveTKD(nullptr, &quiet, nullptr), 0);
    EXPECT_EQ(kernel.SaveTKF(nullptr, &quiet, nullptr), 0);
    EXPECT_TRUE(quiet.m_codes.empty());
}

TEST_F(KernelSave, PublishLeavesTheReviewAndNeverOverwritesAModel)
{
    LcOpKernel kernel;
    LoadTwoModels(&kernel);
    const std::u16string current = U16(kernel.GetCurrentFilename());
    LcOaExPublishAttribute publish;
    publish.SetFlags(LcOpTkdFormat::eMAY_RESAVE);

    // Over a loaded model's own file, in another letter case.
    std::u16string model = U16(kernel.GetModel(0)->GetFilename().GetString());
    model.replace(model.size() - 3, 3, u"TKD");
    Reports refused;
    EXPECT_EQ(kernel.PublishFile(W(model), &publish, &refused), 0);
    EXPECT_EQ(refused.m_codes, std::vector<int>{3});
    // To a file set.
    EXPECT_EQ(kernel.PublishFile(W(Wide(m_folder + "/p.tkf")), &publish, &refused), 0);
    EXPECT_EQ(refused.m_codes.size(), 2u);

    const std::string path = Path("published.tkd");
    Reports reports;
    ASSERT_EQ(kernel.PublishFile(W(Wide(path)), &publish, &reports), 1);
    EXPECT_TRUE(reports.m_codes.empty());
    EXPECT_EQ(kernel.GetFileCount(), 2);
    EXPECT_EQ(U16(kernel.GetCurrentFilename()), current);
    EXPECT_EQ(U16(kernel.GetPublishFilename()), u"");
    EXPECT_EQ(kernel.GetPartition()->FindAttribute(LcOaExPublishAttribute::GetClassType()), nullptr);

    LcOpKernel again;
    ASSERT_EQ(again.LoadFile(W(Wide(path)), nullptr), 0);
    EXPECT_EQ(again.GetPartition()->GetNumTris(), kTris);
    EXPECT_NE(again.GetPartition()->FindAttribute(LcOaExPublishAttribute::GetClassType()), nullptr);
}

TEST_F(KernelSave, ModelPublishedWithoutLeaveToResaveIsNotSavedAgain)
{
    LcOpTkdDocument doc;
    ASSERT_EQ(TkdFillBoxes(&doc, 2, 1), 1);
    auto *publish = new LcOaExPublishAttribute;
    publish->SetFlags(LcOpTkdFormat::eNEW);
    doc.GetPartition()->AddAttribute(publish);
    const std::string path = Path("locked.tkd");
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    ASSERT_EQ(writer.Save(W(Wide(path)), &doc, nullptr), LcOpTkdWriter::eSAVED);

    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(Wide(path)), nullptr), 0);
    Reports reports;
    EXPECT_EQ(kernel.SaveFile(W(Wide(m_folder + "/copy.tkd")), &reports), 0);
    EXPECT_EQ(reports.m_codes, std::vector<int>{3});
    EXPECT_EQ(access((m_folder + "/copy.tkd").c_str(), F_OK), -1);
    // A file set stores no model data: it may still list the model.
    EXPECT_EQ(kernel.CanSaveToPlugin(LcOpDB::GetTarnwickSetPlugin()), 1);
    EXPECT_EQ(kernel.CanSaveToPlugin(LcOpDB::GetTarnwickPlugin()), 0);
}

} // namespace
