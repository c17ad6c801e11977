// File-set documents: what the writer stores (the scene set, the path map,
// the scene props and only the element classes file sets keep), the two
// reading phases, a forced chunk file, the older single-stream layout, a
// failed save that leaves the old file, every truncation and damaged bytes,
// and a two-model review that the kernel loads from a file set, saves to a
// file set again and reopens with the same models and review data.
#include <gtest/gtest.h>

#include <stdio.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../../fuzz/TkTkfFuzz.h"
#include "TkTestFuzzSeeds.h"
#include "TkdTestBoxes.h"
#include "TkdTestFiles.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "chunk/LcUChunkFileHandle.h"
#include "docplugin/LcOpQelSetPlugin.h"
#include "document/LcOpTkdWriter.h"
#include "document/LcOpTkfFormat.h"
#include "document/LcOpTkfReadStream.h"
#include "document/LcOpTkfReader.h"
#include "document/LcOpTkfWriter.h"
#include "element/LcOpElementClass.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "model/LcOpModel.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpDummyProgress.h"
#include "scene/LcOpSceneRef.h"
#include "scene/LcOpSceneSet.h"
#include "selection/LcOpSelectionSet.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpSelectionSetsElement.h"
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

// The background colour the sets of these tests carry.
bool IsBlue(const LcLVec3f &color)
{
    return color[0] == 0.25 && color[1] == 0.5 && color[2] == 0.75;
}

class TkfDocument : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOpKernel::Initialise();
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        LcOaPublishAttribute::Initialise();
        TkdStartBoxClasses();
        LcOpDB::LoadPlugins(nullptr, 0);
        char folder[] = "/tmp/tk-tkf-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
    }
    void TearDown() override
    {
        for (const std::string &file : m_files)
            unlink(file.c_str());
        rmdir(m_folder.c_str());
        LcOpDB::ReleasePlugins();
        TkdEndBoxClasses();
        LcOaPublishAttribute::Terminate();
        LcOaLight::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        LcOpKernel::Terminate();
    }

    std::string Path(const std::string &name)
    {
        std::string path = m_folder + "/" + name;
        m_files.push_back(path);
        return path;
    }

    // A published document of boxes; its path.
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

    // A set of two models with a background colour, metres as units and an
    // element of a class that published documents keep but file sets not.
    static void FillSet(LcOpSceneSet *set, const std::string &a, const std::string &b)
    {
        for (const std::string &file : {a, b}) {
            auto *ref = new LcOpSceneRef;
            ref->SetFilename(W(Wide(file)));
            ref->SetName(W(Wide(file.substr(file.rfind('/') + 1))));
            ref->SetPluginName("zupqel");
            set->EditSceneRefs().Append(ref);
        }
        set->SetLinearUnits(LcOaUnit::eMETRES);
        set->SetBackgroundColor(LcLVec3f(0.25, 0.5, 0.75));
        set->EditElements().RequireElement(LcOpShadNodeAttribsElement::GetClassIndex());
    }

    std::string m_folder;
    std::vector<std::string> m_files;
};

TEST_F(TkfDocument, StoresTheSetPathsPropsAndOnlyFileSetElements)
{
    LcOpSceneSet set;
    FillSet(&set, "/plant/pumps.tkd", "/plant/pipes.tkd");
    const std::string path = Path("site.tkf");
    ASSERT_EQ(LcOpTkfWriter::Save(W(Wide(path)), &set, nullptr, nullptr), LcOpTkfWriter::eSAVED);

    FILE *file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    LcUChunkFileHandle handle(file);
    LcOpSceneSet read;
    LcOpTkfReadStream stream(&handle, &read);
    ASSERT_TRUE(stream.ReadContents());
    std::vector<std::string> names;
    for (int i = 0; i < stream.GetNumChunks(); ++i)
        names.push_back(stream.GetChunk(i)->GetName().GetString());
    fclose(file);
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], LcOpTkfFormat::kSceneSet);
    EXPECT_EQ(names[1], LcOpTkfFormat::kPathMap);
    EXPECT_EQ(names[2], "LcOpQelScenePropsChunk");
    for (size_t i = 3; i < names.size(); ++i) {
        const LcOpElementClass *elementClass = nullptr;
        for (int c = 0; c < LcOpElement::GetNumElements() && !elementClass; ++c)
            if (LcOpElement::GetClass(c) && names[i] == LcOpElement::GetClass(c)->GetName())
                elementClass = LcOpElement::GetClass(c);
        ASSERT_NE(elementClass, nullptr) << names[i];
        EXPECT_TRUE(elementClass->GetFlags() & LcOpPluginEnum::eELEMENT_TKF) << names[i];
    }
    // No model data, and not the class that only published documents keep.
    for (const char *absent : {"LcOpTkdPartition", "LcOpTkdGeometry", "LcOpTkdPublish",
                               LcOpShadNodeAttribsElement::GetClassNameA()})
        EXPECT_EQ(std::find(names.begin(), names.end(), absent), names.end()) << absent;

    // Phase one gives the models, phase two the review data.
    LcOpSceneSet loaded;
    LcOpTkfReader *reader = nullptr;
    ASSERT_EQ(LcOpTkfReader::Begin(LcUWideString(W(Wide(path))), &loaded, nullptr, nullptr, &reader), 0);
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(loaded.GetSceneRefs().GetSize(), 2);
    EXPECT_EQ(U16(loaded.GetSceneRefs().Get(1)->GetFilename().GetString()), u"/plant/pipes.tkd");
    EXPECT_EQ(std::string(loaded.GetSceneRefs().Get(0)->GetPluginName().GetString()), "zupqel");
    EXPECT_EQ(loaded.GetLinearUnits(), LcOaUnit::eMETRES);
    EXPECT_FALSE(IsBlue(loaded.GetBackgroundColor()));
    EXPECT_EQ(reader->End(1, nullptr, nullptr), 0);
    delete reader;
    EXPECT_TRUE(IsBlue(loaded.GetBackgroundColor()));

    // Abandoned between the phases: nothing more is read, the file is let go.
    LcOpSceneSet abandoned;
    ASSERT_EQ(LcOpTkfReader::Begin(LcUWideString(W(Wide(path))), &abandoned, nullptr, nullptr, &reader), 0);
    EXPECT_EQ(reader->End(0, nullptr, nullptr), LcOpFileStatus::eCANNOT_READ);
    delete reader;
    EXPECT_FALSE(IsBlue(abandoned.GetBackgroundColor()));

    // A name that cannot be opened.
    EXPECT_EQ(LcOpTkfReader::Begin(LcUWideString(W(Wide(m_folder + "/none.tkf"))), &abandoned, nullptr,
                                   nullptr, &reader),
              LcOpFileStatus::eCANNOT_OPEN);
    EXPECT_EQ(reader, nullptr);
}

TEST_F(TkfDocument, AnAbandonedLoadThroughThePluginReadsNoElementChunk)
{
    LcOpSceneSet set;
    FillSet(&set, "/plant/pumps.tkd", "/plant/pipes.tkd");
    const std::string path = Path("site.tkf");
    ASSERT_EQ(LcOpTkfWriter::Save(W(Wide(path)), &set, nullptr, nullptr), LcOpTkfWriter::eSAVED);
    LcOpSceneSetPlugin *plugin = LcOpDB::GetTarnwickSetPlugin();
    ASSERT_NE(plugin, nullptr);

    // Abandoned (no set): nothing more is read, the answer is 128 and the
    // open file set is let go (the sanitizer sees no leak).
    LcOpSceneSet stopped;
    void *context = nullptr;
    ASSERT_EQ(plugin->LoadBegin(LcUWideString(W(Wide(path))), &stopped, &context, nullptr), 0);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(stopped.GetSceneRefs().GetSize(), 2);
    EXPECT_EQ(plugin->LoadEnd(context, nullptr, nullptr, nullptr), LcOpFileStatus::eCANNOT_READ);
    EXPECT_FALSE(IsBlue(stopped.GetBackgroundColor()));

    // Going on reads the element chunks into the set.
    LcOpSceneSet loaded;
    ASSERT_EQ(plugin->LoadBegin(LcUWideString(W(Wide(path))), &loaded, &context, nullptr), 0);
    EXPECT_FALSE(IsBlue(loaded.GetBackgroundColor()));
    EXPECT_EQ(plugin->LoadEnd(context, &loaded, nullptr, nullptr), 0);
    EXPECT_TRUE(IsBlue(loaded.GetBackgroundColor()));
}

TEST_F(TkfDocument, ForcedChunkFileIsWrittenAndReadWhereItStands)
{
    LcOpSceneSet set;
    FillSet(&set, "/a.tkd", "/b.tkd");
    FILE *file = tmpfile();
    ASSERT_NE(file, nullptr);
    fputs("lead", file);
    LcUChunkFileHandle handle(file);
    const std::uint64_t start = handle.GetFilePtr();
    ASSERT_EQ(LcOpTkfWriter::Save(nullptr, &set, nullptr, nullptr, LcOpTkdFormat::kCurrentVersion, &handle),
              LcOpTkfWriter::eSAVED);
    ASSERT_TRUE(handle.SetFilePtr(start));
    LcOpSceneSet loaded;
    LcOpTkfReader *reader = nullptr;
    ASSERT_EQ(LcOpTkfReader::Begin(LcUWideString(), &loaded, &handle, nullptr, &reader), 0);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->End(1, nullptr, nullptr), 0);
    delete reader;
    EXPECT_EQ(loaded.GetSceneRefs().GetSize(), 2);
    EXPECT_TRUE(IsBlue(loaded.GetBackgroundColor()));

    // Through a forced file, bytes without the chunk-file header are refused
    // instead of being taken for the older layout.
    ASSERT_TRUE(handle.SetFilePtr(0));
    LcOpSceneSet refused;
    EXPECT_EQ(LcOpTkfReader::Begin(LcUWideString(), &refused, &handle, nullptr, &reader),
              LcOpFileStatus::eCANNOT_READ);
    EXPECT_EQ(reader, nullptr);
    fclose(file);
}

TEST_F(TkfDocument, OlderSingleStreamLayoutIsReadAtOnce)
{
    // The older layout's seed of the legacy fuzz target, without its layout
    // byte.
    std::vector<unsigned char> seed =
        TkTestFileBytes(TkTestFuzzCorpus("FuzzLegacyDocumentRead") + "fileset-v3");
    ASSERT_GT(seed.size(), 1u);
    const std::string path = Path("old.tkf");
    PutFile(path, std::vector<unsigned char>(seed.begin() + 1, seed.end()));
    LcOpSceneSet loaded;
    LcOpTkfReader *reader = nullptr;
    EXPECT_EQ(LcOpTkfReader::Begin(LcUWideString(W(Wide(path))), &loaded, nullptr, nullptr, &reader), 0);
    EXPECT_EQ(reader, nullptr);
    EXPECT_GT(loaded.GetSceneRefs().GetSize(), 0);
}

TEST_F(TkfDocument, FailedSaveLeavesWhatStoodThere)
{
    LcOpSceneSet set;
    FillSet(&set, "/a.tkd", "/b.tkd");
    // A target that cannot be replaced (a folder holding a file): the save
    // fails and the folder and its file stay as they were.
    const std::string target = m_folder + "/kept.tkf";
    ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
    const std::string inside = target + "/note";
    PutFile(inside, {'o', 'l', 'd'});
    EXPECT_EQ(LcOpTkfWriter::Save(W(Wide(target)), &set, nullptr, nullptr), LcOpTkfWriter::eCANNOT_CREATE);
    EXPECT_EQ(TkTestFileBytes(inside), (std::vector<unsigned char>{'o', 'l', 'd'}));
    // A folder that is not there: nothing can be created.
    EXPECT_EQ(LcOpTkfWriter::Save(W(Wide(m_folder + "/no/such.tkf")), &set, nullptr, nullptr),
              LcOpTkfWriter::eCANNOT_CREATE);
    // No temporary file is left behind.
    int entries = 0;
    if (DIR *dir = opendir(m_folder.c_str())) {
        while (dirent *entry = readdir(dir))
            entries += entry->d_name[0] != '.';
        closedir(dir);
    }
    EXPECT_EQ(entries, 1);
    unlink(inside.c_str());
    rmdir(target.c_str());
}

TEST_F(TkfDocument, TruncatedAndDamagedFilesFailWithAStatus)
{
    LcOpSceneSet set;
    FillSet(&set, "/plant/pumps.tkd", "/plant/pipes.tkd");
    const std::string path = Path("whole.tkf");
    ASSERT_EQ(LcOpTkfWriter::Save(W(Wide(path)), &set, nullptr, nullptr), LcOpTkfWriter::eSAVED);
    const std::vector<unsigned char> bytes = TkTestFileBytes(path);
    ASSERT_FALSE(bytes.empty());
    // The fuzz target's seed is this document.
    std::vector<unsigned char> seed = TkTestSeedBytes(TkTestFuzzCorpus("FuzzTkfRead") + "two-models", bytes);
    EXPECT_EQ(seed, bytes);
    EXPECT_EQ(TkTkfFuzzRead(bytes.data(), bytes.size()), 0);

    for (size_t size = 0; size < bytes.size(); ++size) {
        const int status = TkTkfFuzzRead(bytes.data(), size);
        EXPECT_TRUE(status == LcOpFileStatus::eCANNOT_READ || status == LcOpFileStatus::eWRONG_FORMAT)
            << size;
    }
    int failed = 0;
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::vector<unsigned char> damaged = bytes;
        damaged[at] ^= 0x5A;
        const int status = TkTkfFuzzRead(damaged.data(), damaged.size());
        EXPECT_TRUE(status == 0 || status == LcOpFileStatus::eUNKNOWN_CHUNKS ||
                    status == LcOpFileStatus::eCANNOT_READ || status == LcOpFileStatus::eWRONG_FORMAT)
            << at;
        failed += status != 0;
    }
    EXPECT_GT(failed, 0);
}

TEST_F(TkfDocument, TwoModelReviewSavedToAFileSetReopensTheSame)
{
    const std::string pumps = Publish("pumps.tkd", 2, 1);
    const std::string pipes = Publish("pipes.tkd", 3, 2);
    LcOpSceneSet set;
    FillSet(&set, pumps, pipes);
    const std::string first = Path("first.tkf");
    ASSERT_EQ(LcOpTkfWriter::Save(W(Wide(first)), &set, nullptr, nullptr), LcOpTkfWriter::eSAVED);

    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(Wide(first)), nullptr), 0);
    ASSERT_EQ(kernel.GetFileCount(), 2);
    EXPECT_TRUE(IsBlue(kernel.GetSceneSet()->GetBackgroundColor()));

    // A selection set naming the second model's top: its path goes through
    // the path map and finds the same model again.
    auto *review = const_cast<LcOpSceneSet *>(kernel.GetSceneSet());
    LcOpSelectionSet named;
    named.m_name.SetString(W(u"pipes"));
    named.m_content.EditExplicitSelection()->AddPath(kernel.FileToPath(1));
    LcOpSelectionSetsElement::Require(review->EditElements())->Add(named);

    auto *plugin = static_cast<LcOpQelSetPlugin *>(LcOpDB::GetTarnwickSetPlugin());
    ASSERT_NE(plugin, nullptr);
    const std::string second = Path("second.tkf");
    ASSERT_EQ(
        plugin->SaveSet(LcUWideString(W(Wide(second))), kernel.GetSceneSet(), kernel.GetPartition(), nullptr),
        0);

    LcOpKernel again;
    ASSERT_EQ(again.LoadFile(W(Wide(second)), nullptr), 0);
    ASSERT_EQ(again.GetFileCount(), 2);
    EXPECT_EQ(U16(again.GetModel(0)->GetName().GetString()), u"pumps.tkd");
    EXPECT_EQ(U16(again.GetModel(1)->GetName().GetString()), u"pipes.tkd");
    EXPECT_EQ(again.GetPartition()->GetNumTris(), (2u * 1u + 3u * 2u) * 12u);
    EXPECT_TRUE(IsBlue(again.GetSceneSet()->GetBackgroundColor()));
    auto *sets =
        LcOpSelectionSetsElement::Get(const_cast<LcOpSceneSet *>(again.GetSceneSet())->EditElements());
    ASSERT_NE(sets, nullptr);
    ASSERT_EQ(sets->GetNum(), 1);
    const LcOpSelection &paths = sets->Get(0)->m_content.GetExplicitSelection();
    ASSERT_EQ(paths.GetNumPaths(), 1);
    EXPECT_EQ(paths.GetPath(0), again.FileToPath(1));

    // A set without models loads as an empty review and lets its file go.
    LcOpSceneSet empty;
    const std::string none = Path("none.tkf");
    ASSERT_EQ(LcOpTkfWriter::Save(W(Wide(none)), &empty, nullptr, nullptr), LcOpTkfWriter::eSAVED);
    EXPECT_EQ(again.LoadFile(W(Wide(none)), nullptr), 0);
    EXPECT_EQ(again.GetFileCount(), 0);
}

} // namespace
