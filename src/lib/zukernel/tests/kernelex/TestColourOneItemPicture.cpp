// Colouring one item of the sample plant changes the picture only where
// that item is seen. The plant's items carry vertex colours and no
// appearance of their own; the coloured item gets one that ignores vertex
// colours, and no item drawn after it may take that look over.
//
// Where an item is seen is found by hiding it: the pixels that change then
// are the item's (an item hidden draws nothing, so nothing drawn after it
// can inherit anything from it). Colouring the item must change pixels
// there and nowhere else.

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "KernelExFixture.h"
#include "KernelExTestKernel.h"
#include "TkPlantBuilder.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "attribute/LcOaNameAttribute.h"
#include "context/ZuglImage.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpDummyProgress.h"
#include "scene/LcOaNode.h"
#include "selection/LcOpSelection.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideStringBuffer.h"
#include "value/ZuglVec3f.h"

namespace
{

using kexTest::OffscreenViewerEx;
using kexTest::TestKernelEx;

constexpr int kSize = 200;
// Enough for the plant's first storey to hold the items the cases colour.
constexpr std::uint64_t kTriangles = 20000;
// Fewer pixels than this for an item means the view does not show it,
// and the case would prove nothing.
constexpr int kMinItemPixels = 20;

// Whether node is named name, by its own name or by a name attribute.
bool IsNamed(const LcOaNode *node, const std::u16string &name)
{
    auto same = [&name](const LcUWideStringBuffer &text) {
        const unsigned short *s = text.GetString();
        return s && std::u16string(reinterpret_cast<const char16_t *>(s)) == name;
    };
    LcUWideStringBuffer text;
    node->GetUserNameA(&text);
    if (same(text))
        return true;
    for (int i = 0; i < node->GetNumAttributes(); ++i) {
        if (const auto *attribute = dynamic_cast<const LcOaNameAttribute *>(node->GetAttribute(i))) {
            attribute->GetUserNameA(&text);
            if (same(text))
                return true;
        }
    }
    return false;
}

const LcOaPathLink *FindNamed(const LcOaPathLink *link, const std::u16string &name)
{
    if (!link)
        return nullptr;
    if (link->GetNode() && IsNamed(link->GetNode(), name))
        return link;
    for (const LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
        if (const LcOaPathLink *found = FindNamed(child, name))
            return found;
    return nullptr;
}

// The plant as one model, as a load hands a document's model over.
LcOpModel *MakePlantModel()
{
    TkPlantBuilder builder;
    LcOaPartition *partition = builder.Build(kTriangles);
    auto *model = new LcOpModel;
    auto *scene = new modeltest::BoxScene;
    scene->SetPartition(partition);
    model->SetScene(scene);
    model->SetPartition(partition);
    partition->Unref();
    model->SetName(reinterpret_cast<const unsigned short *>(u"plant"));
    model->SetFilename(reinterpret_cast<const unsigned short *>(u"plant"));
    return model;
}

class ColourOneItemPicture : public kexTest::KernelExFixture<TestKernelEx>
{
protected:
    ColourOneItemPicture() : KernelExFixture(kSize) {}

    // The test's folder goes once the kernel has let go of its files.
    void TearDown() override
    {
        // The plug-ins go while the kernel's classes are still started
        // (after the kernel that holds the document they read), or they
        // would stay registered for later tests.
        viewertest::SimulatedClock::Remove();
        m_kernel.reset();
        m_viewer.reset();
        if (m_plugins)
            LcOpDB::ReleasePlugins();
        if (m_publish)
            LcOaPublishAttribute::Terminate();
        KernelExFixture::TearDown();
        if (m_folder.empty())
            return;
        if (DIR *dir = opendir(m_folder.c_str())) {
            while (dirent *entry = readdir(dir))
                if (entry->d_type == DT_REG)
                    unlink((m_folder + "/" + entry->d_name).c_str());
            closedir(dir);
        }
        rmdir(m_folder.c_str());
    }

    // The picture drawn afresh, as RGBA bytes.
    std::vector<unsigned char> Draw()
    {
        m_viewer->RequestRedraw(LcOaViewer::eREDRAW_VIEWER);
        m_viewer->DrawPending(50);
        EXPECT_EQ(m_viewer->GetRedrawBits(), 0u) << "the frame did not complete";
        ZuglImage image;
        EXPECT_EQ(m_viewer->ReadPicture(&image), 1);
        const unsigned char *data = image.GetData();
        if (!data)
            return {};
        std::vector<unsigned char> out;
        for (int y = 0; y < image.GetHeight(); ++y)
            out.insert(out.end(), data + (size_t)y * image.GetStride(),
                       data + (size_t)y * image.GetStride() + 4 * (size_t)image.GetWidth());
        return out;
    }

    // Colours each of a few items of the review in turn and checks that
    // only its pixels change.
    void CheckColouringChangesOnlyTheItem();

    // Which pixels differ between two pictures.
    std::string m_folder;
    bool m_plugins = false;
    bool m_publish = false;

    static std::vector<bool> Changed(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
    {
        std::vector<bool> changed(a.size() / 4, false);
        for (size_t i = 0; i < changed.size() && 4 * i + 3 < b.size(); ++i)
            for (int c = 0; c < 3; ++c)
                if (a[4 * i + c] != b[4 * i + c])
                    changed[i] = true;
        return changed;
    }
};

} // namespace

void ColourOneItemPicture::CheckColouringChangesOnlyTheItem()
{
    const LcOaPathLink *root = m_kernel->GetPartition()->GetRootLink();
    ASSERT_NE(root, nullptr);
    const std::vector<unsigned char> plain = Draw();
    ASSERT_EQ(plain.size(), 4u * kSize * kSize);

    // The first item drawn (a beam), a pipe, and the vessel of the report.
    const char16_t *items[] = {u"beam 1", u"pipe 24", u"vessel 1"};
    for (const char16_t *item : items) {
        const std::u16string name(item);
        SCOPED_TRACE(std::string(name.begin(), name.end()));
        const LcOaPathLink *link = FindNamed(root, name);
        ASSERT_NE(link, nullptr);
        LcOpSelection one;
        one.AddPath(link);

        m_kernel->SetSelectionHidden(&one, 1);
        const std::vector<bool> seen = Changed(plain, Draw());
        m_kernel->SetSelectionHidden(&one, 0);
        ASSERT_TRUE(Draw() == plain);
        int seenPixels = 0;
        for (bool b : seen)
            seenPixels += b;
        ASSERT_GE(seenPixels, kMinItemPixels) << "the view does not show the item";

        m_kernel->OverrideColour(&one, ZuglVec3f(1, 0, 0));
        const std::vector<bool> changed = Changed(plain, Draw());
        int inside = 0, outside = 0;
        for (size_t i = 0; i < changed.size(); ++i)
            if (changed[i])
                ++(seen[i] ? inside : outside);
        EXPECT_EQ(outside, 0) << inside << " of the item's " << seenPixels << " pixels changed";
        EXPECT_GE(inside, seenPixels / 2);

        m_kernel->OverrideMaterialReset(nullptr);
        EXPECT_TRUE(Draw() == plain);
    }
}

TEST_F(ColourOneItemPicture, InThePlantBuiltInMemory)
{
    m_kernel->Show({MakePlantModel()});
    CheckColouringChangesOnlyTheItem();
}

// As the programs see it: the plant published, and the document opened.
TEST_F(ColourOneItemPicture, InThePublishedPlantOpenedFromItsFile)
{
    char folder[] = "/tmp/tk-colour-one-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_folder = folder;
    const std::string path = m_folder + "/plant.tkd";
    const std::u16string wide(path.begin(), path.end());
    {
        TkPlantBuilder builder;
        LcOaPartition *partition = builder.Build(kTriangles);
        LcOpTkdDocument doc;
        doc.SetPartition(partition);
        partition->Unref();
        ASSERT_EQ(partition->Update(), 1);
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        ASSERT_EQ(writer.Save(reinterpret_cast<const unsigned short *>(wide.c_str()), &doc, nullptr),
                  LcOpTkdWriter::eSAVED);
    }
    // The document reader is a built-in plug-in; the publish information
    // is an attribute class of its own.
    LcOpDB::LoadPlugins(nullptr, 0);
    m_plugins = true;
    LcOaPublishAttribute::Initialise();
    m_publish = true;
    LcOpDummyProgress progress;
    const int status = m_kernel->LoadFile(reinterpret_cast<const unsigned short *>(wide.c_str()), &progress);
    EXPECT_FALSE(LcOpFileStatus::IsFailure(status)) << status;
    if (!LcOpFileStatus::IsFailure(status))
        CheckColouringChangesOnlyTheItem();
}
