// Loading documents into the kernel through the plug-in database: a
// published document written by our own writer, opened from disk and from a
// loopback HTTP server, becomes the review (its model, root partition,
// review elements, default lights, current name, load-file event); every
// failure is reported once with the installed texts and leaves an empty
// review; a document's password is kept once; a chunk file held by the
// caller is read from where it stood.

#include <gtest/gtest.h>

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../../../zubase/tests/LoopbackHttpServer.h"
#include "../document/TkdTestBoxes.h"
#include "../document/TkdTestFiles.h"
#include "KernelDocumentTest.h"
#include "ListSetPlugin.h"
#include "anim/LcOpCurrentAnimSequenceFactory.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "chunk/LcUChunkFileHandle.h"
#include "context/ZuglImage.h"
#include "docplugin/LcOpQelPlugin.h"
#include "docplugin/LcOpSceneQel.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdReader.h"
#include "document/LcOpTkdWriter.h"
#include "kernel/LcOpKernel.h"
#include "library/LcUSysDynamicLib.h"
#include "model/LcOpModel.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpDummyProgress.h"
#include "resource/LcUResource.h"
#include "standard/LcOpBackgroundElement.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideStringBuffer.h"
#include "viewer/LcOpOffscreenKernelViewer.h"
#include "watcher/LcOpStateWatcher.h"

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

// The text of key in the kernel's installed table, with the file's display
// name put in.
std::u16string KeyText(int key, const std::u16string &displayName)
{
    LcUWideStringBuffer out;
    const unsigned short *text = LcOpDB::LookupResourceString("lcopkernel", key, 1);
    LcOpFileStatus::FillPlaceholder(text, W(displayName), &out);
    return U16(out.GetString());
}

// Records the reports and answers password prompts with one password.
class RecordingProgress : public LcOpDummyProgress
{
public:
    struct Report
    {
        int m_code;
        std::u16string m_message;
    };
    int ProgressError(int code, const unsigned short *message, int) override
    {
        m_reports.push_back({code, U16(message)});
        return 1;
    }
    int ProgressPublished(const LcOaPublishAttribute *, LcUWideStringBuffer *password) override
    {
        if (!password)
            return 1;
        ++m_prompts;
        if (m_password.empty())
            return 0;
        password->SetString(W(m_password));
        return 1;
    }
    std::vector<Report> m_reports;
    std::u16string m_password;
    int m_prompts = 0;
};

// A kernel that counts the unit changes it is told of.
class CountingKernel : public LcOpKernel
{
public:
    using LcOpKernel::LcOpKernel;
    void ModelUnitsChanged(int oldUnits, int newUnits) override
    {
        m_unit_changes.push_back({oldUnits, newUnits});
        LcOpKernel::ModelUnitsChanged(oldUnits, newUnits);
    }
    std::vector<std::pair<int, int>> m_unit_changes;
};

// Hears the load-file event and notes the file name it then carries.
class LoadWatcher : public LcOpStateWatcher
{
public:
    void Notify(unsigned, Access) override
    {
        const unsigned short *name = m_kernel->GetLoadFilename();
        m_seen.push_back(U16(name));
        m_files.push_back(m_kernel->GetFileCount());
    }
    LcOpKernel *m_kernel = nullptr;
    std::vector<std::u16string> m_seen;
    std::vector<int> m_files;
};

class KernelLoad : public KernelDocumentTest
{
protected:
    KernelLoad() : KernelDocumentTest("tk-kernel-load") {}

    // A document of boxes saved paged to name; its path. flags and password
    // give it a publish attribute; units its linear units.
    std::string Publish(const std::string &name, int boxes = 3, int groups = 2, unsigned flags = 0,
                        const char16_t *password = nullptr, int units = 0)
    {
        LcOpTkdDocument doc;
        EXPECT_EQ(TkdFillBoxes(&doc, boxes, groups), 1);
        doc.GetPartition()->SetLinearUnits(units);
        if (flags) {
            auto *publish = new LcOaExPublishAttribute;
            publish->SetFlags(flags);
            if (flags & LcOpTkdFormat::eEXPIRES)
                publish->SetExpiryDate(1000);
            if (password)
                publish->SetPassword(reinterpret_cast<const unsigned short *>(password));
            doc.GetPartition()->AddAttribute(publish);
        }
        doc.EditSceneProps().SetBackgroundColor(LcLVec3f(0.25, 0.5, 0.75));
        std::string path = Path(name);
        LcOpTkdWriter writer;
        writer.SetReadSettings(0);
        EXPECT_EQ(writer.Save(W(Wide(path)), &doc, nullptr), LcOpTkdWriter::eSAVED);
        return path;
    }
};

TEST_F(KernelLoad, BuiltInPluginsComeFirstAndClaimTheSystemsOwnFiles)
{
    // Exactly the built-in plug-ins, in their order: the document plug-ins,
    // the property plug-ins of the hyperlink and property overrides, then
    // the kernel's own property plug-in.
    const struct
    {
        const char *m_name;
        int m_type;
    } builtIns[] = {
        {"zupqel", LcOpPlugin::ePLUGIN_SCENE},
        {"zuptkf", LcOpPlugin::ePLUGIN_SET},
        {"LcOpTkcPlugin", LcOpPlugin::ePLUGIN_SCENE},
        {"zupqel_3", LcOpPlugin::ePLUGIN_SCENE},
        {"zuptkf_3", LcOpPlugin::ePLUGIN_SET},
        {"zupqel_2", LcOpPlugin::ePLUGIN_SCENE},
        {"zuptkf_2", LcOpPlugin::ePLUGIN_SET},
        {"LcOpHyperlinksPropertyPlugin", LcOpPlugin::ePLUGIN_PROPERTY2},
        {"LcOaPropOverridePropertyPlugin", LcOpPlugin::ePLUGIN_MULTI_PROPERTY},
        {"LcOpGeometryPropertyPlugin", LcOpPlugin::ePLUGIN_PROPERTY2},
    };
    ASSERT_EQ(LcOpDB::GetNumPlugins(), (int)std::size(builtIns));
    EXPECT_EQ(LcOpDB::GetNumBuiltInPlugins(), (int)std::size(builtIns));
    for (int i = 0; i < (int)std::size(builtIns); ++i) {
        EXPECT_STREQ(LcOpDB::GetPlugin(i)->GetName(), builtIns[i].m_name) << i;
        EXPECT_EQ(LcOpDB::GetPlugin(i)->GetType(), builtIns[i].m_type) << i;
    }
    EXPECT_EQ(static_cast<LcOpPlugin *>(LcOpDB::GetTarnwickPlugin()), LcOpDB::GetPlugin(0));
    EXPECT_EQ(static_cast<LcOpPlugin *>(LcOpDB::GetTarnwickSetPlugin()), LcOpDB::GetPlugin(1));
    // Registering again before a release adds nothing.
    const int builtIn = LcOpDB::GetNumPlugins();
    LcOpDB::LoadPlugins(nullptr, 0);
    EXPECT_EQ(LcOpDB::GetNumPlugins(), builtIn);

    // Chosen by suffix: only the current versions load; every document
    // version saves, the current one first.
    const struct
    {
        const char16_t *m_file;
        unsigned m_caps;
        const char *m_plugin;
    } cases[] = {
        {u"/plant/a.tkd", LcOpPlugin::eCAP_LOAD, "zupqel"},
        {u"/plant/A.TKD", LcOpPlugin::eCAP_SAVE, "zupqel"},
        {u"/plant/a.tkf", LcOpPlugin::eCAP_LOAD, "zuptkf"},
        {u"/plant/a.tkc", LcOpPlugin::eCAP_LOAD, "LcOpTkcPlugin"},
        {u"/plant/a.tkc", LcOpPlugin::eCAP_SAVE, nullptr},
        {u"/plant/a.obj", LcOpPlugin::eCAP_LOAD, nullptr},
        {u"/plant/tkd", LcOpPlugin::eCAP_LOAD, nullptr},
    };
    for (const auto &c : cases) {
        LcOpFilePlugin *found = LcOpDB::FindPluginForFile(W(c.m_file), c.m_caps);
        if (c.m_plugin) {
            ASSERT_NE(found, nullptr) << c.m_plugin;
            EXPECT_STREQ(found->GetName(), c.m_plugin);
        } else {
            EXPECT_EQ(found, nullptr);
        }
    }
    // The older writers are there to save, not to load.
    auto *old = static_cast<LcOpQelPlugin *>(LcOpDB::GetPluginByName("zupqel_3"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->GetCapBits() & LcOpPlugin::eCAP_LOAD, 0u);
    EXPECT_EQ(old->GetWriteVersion(), 19);
    EXPECT_TRUE(LcOpQelPlugin::IsQelPlugin(old));
    EXPECT_FALSE(LcOpQelPlugin::IsQelPlugin(LcOpDB::GetPluginByName("zuptkf")));
}

// The kernel's current-animation factory is not among the built-ins: the
// host registers it after them, once, and finds it by its name.
TEST_F(KernelLoad, TheHostRegistersTheCurrentAnimationFactoryOnceAfterTheBuiltIns)
{
    const int builtIn = LcOpDB::GetNumPlugins();
    EXPECT_EQ(LcOpDB::GetPluginByName(LcOpCurrentAnimSequenceFactory::kName), nullptr);
    LcOpAnimSequenceFactoryPlugin *factory = LcOpCurrentAnimSequenceFactory::LoadPlugin();
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(LcOpDB::GetNumPlugins(), builtIn + 1);
    EXPECT_EQ(LcOpDB::GetPlugin(builtIn), factory);
    EXPECT_EQ(factory->GetType(), LcOpPlugin::ePLUGIN_ANIM_SEQ_FACTORY);
    EXPECT_STREQ(factory->GetName(), "zupcuranim");
    // A second call finds the one registered.
    EXPECT_EQ(LcOpCurrentAnimSequenceFactory::LoadPlugin(), factory);
    EXPECT_EQ(LcOpDB::GetNumPlugins(), builtIn + 1);
    EXPECT_EQ(LcOpDB::GetNumBuiltInPlugins(), builtIn);
}

TEST_F(KernelLoad, InstalledTextsNameTheFormatsAndTheReports)
{
    // The texts stay in the process once loaded, and other tests expect
    // none: the checks run in a child process, which answers with the bits
    // of the checks that failed.
    const std::string expired = Publish("expired.tkd", 1, 1, LcOpTkdFormat::eNEW | LcOpTkdFormat::eEXPIRES);
    EXPECT_EXIT(
        {
            // As a program loads them: from beside the libraries.
            LcUWideStringBuffer libraries;
            LcUSysDynamicLib::GetPluginDirW(&libraries);
            LcUResource::AddStrings(libraries.GetString(), nullptr, nullptr);
            int failed = 0;
            // Keys whose text names a file, and the other texts the kernel
            // uses.
            for (int key : {2, 3, 4, 5, 7, 8, 11, 12, 13, 14, 15, 36, 37, 38, 39, 43, 44, 46, 49, 50, 51, 52})
                if (U16(LcOpDB::LookupResourceString("lcopkernel", key, 1)).find(u"%s") ==
                    std::u16string::npos)
                    failed |= 1;
            for (int key :
                 {9, 16, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 45})
                if (!LcOpDB::LookupResourceString("lcopkernel", key, 1))
                    failed |= 2;
            if (U16(LcOpDB::LookupResourceString("lcopkernel", 47, 1)) != u"Error code %d")
                failed |= 4;
            if (KeyText(3, u"a.tkd") != u"The file \"a.tkd\" cannot be opened.")
                failed |= 8;

            // Plug-ins made after the tables name their formats from them.
            LcOpDB::ReleasePlugins();
            LcOpDB::LoadPlugins(nullptr, 0);
            LcUWideStringBuffer text;
            LcOpDB::GetTarnwickPlugin()->GetFormatName(&text);
            if (U16(text.GetString()) != u"Tarnwick published document")
                failed |= 16;
            static_cast<LcOpFilePlugin *>(LcOpDB::GetPluginByName("LcOpTkcPlugin"))->GetFormatName(&text);
            if (U16(text.GetString()) != u"Tarnwick model cache")
                failed |= 32;

            // An expired document says so in its own words, then the load
            // reports its failure.
            LcOpKernel kernel;
            RecordingProgress progress;
            if (kernel.LoadFile(W(Wide(expired)), &progress) != LcOpFileStatus::eCANNOT_READ ||
                progress.m_reports.size() != 2 ||
                progress.m_reports[0].m_code != LcOpTkdReader::kExpiredErrorCode ||
                progress.m_reports[0].m_message !=
                    u"This published document has expired and can no longer be opened." ||
                progress.m_reports[1].m_message != KeyText(4, u"expired.tkd"))
                failed |= 64;
            RemoveFiles();
            std::exit(failed);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(KernelLoad, PublishedDocumentBecomesTheReview)
{
    const std::string path = Publish("plant.tkd", 3, 2, 0, nullptr, 2);
    const std::u16string name = Wide(path);
    CountingKernel kernel;
    LoadWatcher watcher;
    watcher.m_kernel = &kernel;
    watcher.BeginNoWatch(&kernel);
    watcher.AddWatch(kernel.GetLoadFileEvent());
    RecordingProgress progress;

    EXPECT_EQ(kernel.LoadFile(W(name), &progress), 0);
    EXPECT_TRUE(progress.m_reports.empty());
    ASSERT_EQ(kernel.GetFileCount(), 1);
    LcOpModel *model = kernel.GetModel(0);
    EXPECT_TRUE(model->IsNative());
    EXPECT_STREQ(model->GetPluginName().GetString(), "zupqel");
    EXPECT_EQ(U16(model->GetFilename().GetString()), name);
    EXPECT_EQ(U16(model->GetName().GetString()), u"plant.tkd");
    ASSERT_NE(kernel.GetQelScene(0), nullptr);
    auto *scene = static_cast<LcOpSceneQel *>(kernel.GetQelScene(0));
    EXPECT_TRUE(scene->IsDocumentOpen()) << "a paged document stays open";
    EXPECT_EQ(scene->GetReadVersion(), LcOpTkdFormat::kCurrentVersion);

    // One model: its own partition is the root, lit by the default lights.
    EXPECT_EQ(kernel.GetPartition(), model->GetPartition());
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), 3u * 2u * 12u);
    EXPECT_EQ(kernel.GetPartition()->GetNumLights(), 2);
    EXPECT_EQ(U16(kernel.GetCurrentFilename()), name);
    EXPECT_EQ(kernel.IsModified(), 0);
    EXPECT_TRUE(kernel.GetUndoList().IsEmpty());
    EXPECT_EQ(kernel.m_unit_changes, (std::vector<std::pair<int, int>>{{0, 2}}));

    // The document's review elements are the kernel's.
    int background = LcOpElement::FindElement(LcOpBackgroundElement::kClassName);
    ASSERT_GE(background, 0);
    auto *colour = static_cast<const LcOpBackgroundElement *>(kernel.GetElement(background));
    ASSERT_NE(colour, nullptr);
    EXPECT_DOUBLE_EQ(colour->GetColor()[2], 0.75);

    // The event named the file while it was raised, and nothing after.
    EXPECT_EQ(watcher.m_seen, std::vector<std::u16string>{name});
    EXPECT_EQ(watcher.m_files, std::vector<int>{1});
    EXPECT_EQ(U16(kernel.GetLoadFilename()), u"");
    watcher.EndWatch();

    // A second load replaces the first.
    const std::string second = Publish("second.tkd", 1, 1);
    EXPECT_EQ(kernel.LoadFile(W(Wide(second)), &progress), 0);
    ASSERT_EQ(kernel.GetFileCount(), 1);
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), 12u);
}

TEST_F(KernelLoad, FailuresAreReportedOnceAndLeaveAnEmptyReview)
{
    const std::string good = Publish("good.tkd");
    const std::vector<unsigned char> bytes = TkTestFileBytes(good);
    const std::string garbage = Path("garbage.tkd");
    PutFile(garbage, {'n', 'o', 't', ' ', 'a', ' ', 'd', 'o', 'c'});
    const std::string cut = Path("cut.tkd");
    PutFile(cut, std::vector<unsigned char>(bytes.begin(), bytes.begin() + (long)bytes.size() / 2));
    const std::string other = Path("model.xyz");
    PutFile(other, {'x'});
    // A file set that is no document, and a damaged model cache.
    const std::string set = Path("site.tkf");
    PutFile(set, {'s'});
    const std::string cache = Path("model.tkc");
    PutFile(cache, {'c'});

    const struct
    {
        std::string m_path;
        int m_status;
        int m_key;
    } cases[] = {
        {m_folder + "/missing.tkd", LcOpFileStatus::eCANNOT_OPEN, LcOpFileStatus::kKeyCannotOpen},
        {other, LcOpFileStatus::eNO_LOADER, LcOpFileStatus::kKeyNoPlugin},
        {garbage, LcOpFileStatus::eCANNOT_READ, LcOpFileStatus::kKeyCannotRead},
        {cut, LcOpFileStatus::eCANNOT_READ, LcOpFileStatus::kKeyCannotRead},
        {set, LcOpFileStatus::eCANNOT_READ, LcOpFileStatus::kKeyCannotRead},
        {cache, LcOpFileStatus::eCANNOT_READ, LcOpFileStatus::kKeyCannotRead},
    };
    for (const auto &c : cases) {
        LcOpKernel kernel;
        ASSERT_EQ(kernel.LoadFile(W(Wide(good)), nullptr), 0);
        RecordingProgress progress;
        EXPECT_EQ(kernel.LoadFile(W(Wide(c.m_path)), &progress), c.m_status) << c.m_path;
        ASSERT_EQ(progress.m_reports.size(), 1u) << c.m_path;
        EXPECT_EQ(progress.m_reports[0].m_code, c.m_status);
        std::string file = c.m_path.substr(c.m_path.rfind('/') + 1);
        EXPECT_EQ(progress.m_reports[0].m_message, KeyText(c.m_key, Wide(file))) << c.m_path;
        // A document that was opened emptied the review; one that was not
        // left it, and so did a file set, which is first read for a merge
        // in place and fails before the review is touched.
        const int kept = c.m_key == LcOpFileStatus::kKeyCannotOpen ||
                         c.m_key == LcOpFileStatus::kKeyNoPlugin || c.m_path == set;
        EXPECT_EQ(kernel.GetFileCount(), kept ? 1 : 0) << c.m_path;
    }

    // Every truncation of the document fails with a status, and never harms.
    for (size_t size = 0; size < bytes.size(); size += 97) {
        PutFile(cut, std::vector<unsigned char>(bytes.begin(), bytes.begin() + (long)size));
        LcOpKernel kernel;
        RecordingProgress progress;
        int status = kernel.LoadFile(W(Wide(cut)), &progress);
        EXPECT_TRUE(LcOpFileStatus::IsFailure(status)) << size;
        EXPECT_EQ(progress.m_reports.size(), 1u) << size;
        EXPECT_EQ(kernel.GetFileCount(), 0);
        EXPECT_EQ(kernel.GetPartition(), nullptr);
    }

    // Neither a file nor a name: nothing to open.
    LcOpKernel kernel;
    EXPECT_EQ(kernel.LoadTKD(nullptr, nullptr, nullptr), LcOpFileStatus::eCANNOT_OPEN);
    EXPECT_EQ(kernel.LoadTKF(nullptr, nullptr, nullptr), LcOpFileStatus::eCANNOT_OPEN);
}

TEST_F(KernelLoad, ExpiredDocumentIsReportedAndNotLoaded)
{
    const std::string path = Publish("expired.tkd", 1, 1, LcOpTkdFormat::eNEW | LcOpTkdFormat::eEXPIRES);
    LcOpKernel kernel;
    RecordingProgress progress;
    EXPECT_EQ(kernel.LoadFile(W(Wide(path)), &progress), LcOpFileStatus::eCANNOT_READ);
    ASSERT_EQ(progress.m_reports.size(), 2u);
    EXPECT_EQ(progress.m_reports[0].m_code, LcOpTkdReader::kExpiredErrorCode);
    EXPECT_EQ(progress.m_reports[1].m_code, LcOpFileStatus::eCANNOT_READ);
    EXPECT_EQ(kernel.GetFileCount(), 0);
}

TEST_F(KernelLoad, PasswordOfAnOpenedDocumentIsKeptOnce)
{
    const std::string path =
        Publish("locked.tkd", 2, 1, LcOpTkdFormat::eNEW | LcOpTkdFormat::ePASSWORD_PROTECTED, u"pl\u00e4nt");
    LcOpKernel kernel;
    // A password that never fits is reported as such, a declined prompt as
    // a cancel; neither as running out of memory.
    RecordingProgress wrong;
    wrong.m_password = u"guess";
    EXPECT_EQ(kernel.LoadFile(W(Wide(path)), &wrong), LcOpFileStatus::eCANCELLED);
    ASSERT_EQ(wrong.m_reports.size(), 1u);
    EXPECT_EQ(wrong.m_reports[0].m_code, LcOpFileStatus::eCANCELLED);
    EXPECT_EQ(wrong.m_reports[0].m_message, KeyText(LcOpFileStatus::kKeyPasswordNotAccepted, u"locked.tkd") +
                                                u"\n\n" + KeyText(LcOpFileStatus::kKeyErrorCode, u"49"));
    EXPECT_EQ(kernel.GetNumCachedPasswords(), 0);
    RecordingProgress declined;
    EXPECT_EQ(kernel.LoadFile(W(Wide(path)), &declined), LcOpFileStatus::eCANCELLED);
    EXPECT_EQ(declined.m_prompts, 1);
    ASSERT_EQ(declined.m_reports.size(), 1u);
    EXPECT_EQ(declined.m_reports[0].m_code, LcOpFileStatus::eCANCELLED);
    EXPECT_EQ(declined.m_reports[0].m_message, KeyText(LcOpFileStatus::kKeyCancelled, u""));

    for (int i = 0; i < 2; ++i) {
        RecordingProgress right;
        right.m_password = u"pl\u00e4nt";
        EXPECT_EQ(kernel.LoadFile(W(Wide(path)), &right), 0);
        EXPECT_EQ(right.m_prompts, 1);
        ASSERT_EQ(kernel.GetNumCachedPasswords(), 1);
        EXPECT_EQ(U16(kernel.GetCachedPassword(0)), u"pl\u00e4nt");
    }
}

TEST_F(KernelLoad, ChunkFileOfTheCallerIsReadFromWhereItStood)
{
    const std::string path = Publish("held.tkd", 2, 2);
    FILE *file = fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    LcUChunkFileHandle held;
    held.SetFile(file);
    const std::u16string display = u"held document";

    LcOpKernel kernel;
    RecordingProgress progress;
    EXPECT_EQ(kernel.LoadTKD(&held, &progress, W(display)), 0);
    EXPECT_TRUE(progress.m_reports.empty());
    ASSERT_EQ(kernel.GetFileCount(), 1);
    EXPECT_EQ(kernel.GetPartition()->GetNumTris(), 2u * 2u * 12u);
    // Held by the caller: read whole, not kept open, named as the caller
    // said, and no current file name.
    auto *scene = static_cast<LcOpSceneQel *>(kernel.GetQelScene(0));
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->IsDocumentOpen());
    EXPECT_EQ(U16(kernel.GetModel(0)->GetName().GetString()), display);
    EXPECT_EQ(kernel.GetCurrentFilename(), nullptr);
    // The plug-in forgot the file after the load: it claims no other name.
    EXPECT_EQ(LcOpDB::FindPluginForFile(W(u"other.xyz"), LcOpPlugin::eCAP_LOAD), nullptr);

    // While the file is handed over, every read starts where it stood then,
    // though the read before left it at its end.
    auto *plugin = static_cast<LcOpQelPlugin *>(LcOpDB::GetTarnwickPlugin());
    ASSERT_EQ(held.SetFilePtr(0), 1);
    plugin->SetForcedFile(&held);
    EXPECT_EQ(plugin->UnderstandsFile(LcUWideString(W(u"any.name"))), 1);
    for (int i = 0; i < 2; ++i) {
        LcOpScene *read = plugin->CreateScene(&kernel);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(plugin->Load(read, LcUWideString(W(display)), nullptr), 0) << i;
        ASSERT_NE(read->GetPartition(), nullptr);
        EXPECT_EQ(read->GetPartition()->GetNumTris(), 2u * 2u * 12u);
        delete read;
    }
    plugin->SetForcedFile(nullptr);
    fclose(file);
}

TEST_F(KernelLoad, SceneOfAnotherPluginOrWithoutPartitionIsRefused)
{
    auto *plugin = static_cast<LcOpQelPlugin *>(LcOpDB::GetTarnwickPlugin());
    auto *older = static_cast<LcOpQelPlugin *>(LcOpDB::GetPluginByName("zupqel_3"));
    LcOpKernel kernel;
    LcOpScene *scene = plugin->CreateScene(&kernel);
    ASSERT_NE(scene, nullptr);
    EXPECT_STREQ(scene->GetName(), LcOpSceneQel::kSceneName);
    const std::u16string target = Wide(Path("never.tkd"));
    // Nothing to write yet.
    EXPECT_EQ(plugin->Save(scene, LcUWideString(W(target)), nullptr), 3);
    EXPECT_NE(access((m_folder + "/never.tkd").c_str(), F_OK), 0);
    // Another plug-in's scene is not read.
    EXPECT_EQ(older->Load(scene, LcUWideString(W(target)), nullptr), LcOpFileStatus::eNOTHING_USABLE);
    delete scene;
}

TEST_F(KernelLoad, LoadedSceneSavesAndReadsBackThroughItsPlugin)
{
    const std::string path = Publish("source.tkd", 2, 3);
    LcOpKernel kernel;
    ASSERT_EQ(kernel.LoadFile(W(Wide(path)), nullptr), 0);
    auto *scene = static_cast<LcOpSceneQel *>(kernel.GetQelScene(0));
    ASSERT_NE(scene, nullptr);
    auto *plugin = static_cast<LcOpQelPlugin *>(LcOpDB::GetTarnwickPlugin());
    EXPECT_EQ(plugin->CanSave(scene), 1);
    const std::string copy = Path("copy.tkd");
    ASSERT_EQ(plugin->Save(scene, LcUWideString(W(Wide(copy))), nullptr), 0);
    EXPECT_EQ(U16(scene->GetDocumentName().GetString()), Wide(copy));

    LcOpKernel again;
    EXPECT_EQ(again.LoadFile(W(Wide(copy)), nullptr), 0);
    ASSERT_EQ(again.GetFileCount(), 1);
    EXPECT_EQ(again.GetPartition()->GetNumTris(), 2u * 3u * 12u);
}

TEST_F(KernelLoad, FileSetLoadsEachModelItListsThroughItsPlugin)
{
    ASSERT_EQ(LcOpDB::LoadPlugin(new ListSetPlugin, LcOpDB::eLOAD_DEFAULT), 1);
    const std::string pumps = Publish("pumps.tkd", 2, 1);
    const std::string pipes = Publish("pipes.tkd", 3, 2);
    const std::string damaged = Path("damaged.tkd");
    PutFile(damaged, {'n', 'o', 't', ' ', 'a', ' ', 'd', 'o', 'c'});
    auto list = [&](const std::string &name, const std::vector<std::string> &models) {
        std::string path = Path(name);
        std::ofstream out(path);
        for (const std::string &model : models)
            out << model << "\n";
        return Wide(path);
    };

    // One model: its own partition is the root.
    LcOpKernel kernel;
    RecordingProgress progress;
    EXPECT_EQ(kernel.LoadFile(W(list("one.tklist", {pumps})), &progress), 0);
    EXPECT_TRUE(progress.m_reports.empty());
    ASSERT_EQ(kernel.GetFileCount(), 1);
    EXPECT_EQ(kernel.GetPartition(), kernel.GetModel(0)->GetPartition());
    EXPECT_EQ(U16(kernel.GetModel(0)->GetName().GetString()), u"pumps.tkd");

    // Two models, and one that is not there (skipped without a word): a
    // root of its own holds both models' partitions.
    EXPECT_EQ(kernel.LoadFile(W(list("two.tklist", {pumps, m_folder + "/gone.tkd", pipes})), &progress), 0);
    EXPECT_TRUE(progress.m_reports.empty());
    ASSERT_EQ(kernel.GetFileCount(), 2);
    const LcOaPartition *root = kernel.GetPartition();
    ASSERT_NE(root, nullptr);
    EXPECT_NE(root, kernel.GetModel(0)->GetPartition());
    EXPECT_NE(root, kernel.GetModel(1)->GetPartition());
    EXPECT_EQ(root->GetNumTris(), (2u * 1u + 3u * 2u) * 12u);
    EXPECT_EQ(kernel.FileToPath(1)->GetNode(), kernel.GetModel(1)->GetPartition());

    // A model that cannot be read is reported; the others still load.
    RecordingProgress damagedProgress;
    kernel.LoadFile(W(list("bad.tklist", {damaged, pipes})), &damagedProgress);
    ASSERT_EQ(damagedProgress.m_reports.size(), 1u);
    EXPECT_EQ(damagedProgress.m_reports[0].m_code, LcOpFileStatus::eCANNOT_READ);
    ASSERT_EQ(kernel.GetFileCount(), 1);
    EXPECT_EQ(U16(kernel.GetModel(0)->GetName().GetString()), u"pipes.tkd");

    // A set that lists nothing loads as an empty review.
    EXPECT_EQ(kernel.LoadFile(W(list("none.tklist", {})), &progress), 0);
    EXPECT_EQ(kernel.GetFileCount(), 0);
    EXPECT_EQ(kernel.GetPartition(), nullptr);
    EXPECT_TRUE(progress.m_reports.empty());
}

TEST_F(KernelLoad, RemoteDocumentLoadsByRangesAndIsDrawn)
{
    // Height fields that hardly compress, so the file spans many blocks.
    LcOpTkdDocument doc;
    LcOaPartition *root = new LcOaPartition;
    for (int m = 0; m < 24; ++m) {
        LcOaExGroup *group = new LcOaExGroup;
        group->AddAttribute(new LcOaExTransform(
            LcLAffine3f(LcLMatrix3f(1, 0, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(48.0 * (m % 6), 48.0 * (m / 6), 0)),
            0));
        group->AddChild(TkdStoredMesh((unsigned)m + 1, 48));
        root->AddChild(group);
    }
    doc.SetPartition(root);
    ASSERT_EQ(root->Update(), 1);
    const unsigned triangles = root->GetNumTris();
    const std::string path = Path("remote.tkd");
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    ASSERT_EQ(writer.Save(W(Wide(path)), &doc, nullptr), LcOpTkdWriter::eSAVED);
    const std::vector<unsigned char> bytes = TkTestFileBytes(path);
    LoopbackHttpServer server(std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(server.Start());

    LcOpOffscreenKernelViewer viewer;
    ASSERT_EQ(viewer.Create(64, 64), 1) << viewer.GetErrorText();
    {
        LcOpKernel kernel(&viewer);
        viewer.Attach(&kernel);
        RecordingProgress progress;
        const std::u16string url = Wide(server.Url());
        ASSERT_EQ(kernel.LoadFile(W(url), &progress), 0);
        EXPECT_TRUE(progress.m_reports.empty());
        ASSERT_EQ(kernel.GetFileCount(), 1);
        EXPECT_EQ(kernel.GetPartition()->GetNumTris(), triangles);
        EXPECT_EQ(U16(kernel.GetModel(0)->GetName().GetString()), u"doc.tkd");
        EXPECT_GT(server.RangeRequests(), 0);
        EXPECT_LT(server.BodyBytesSent(), bytes.size() / 2) << "of " << bytes.size();
        RecordProperty("file_bytes", (int)bytes.size());
        RecordProperty("bytes_before_first_frame", (int)server.BodyBytesSent());

        // The first frame shows the model against the background.
        viewer.DrawPending(200);
        ZuglImage image;
        ASSERT_EQ(viewer.ReadPicture(&image), 1);
        int lit = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const unsigned char *p = image.GetPixel(x, y);
                lit += p[0] + p[1] + p[2] > 30;
            }
        EXPECT_GT(lit, 64 * 64 / 10);
    }
}

TEST_F(KernelLoad, ReviewOpenedByAddressLoadsTheModelItNamesFromTheSameServer)
{
    // Two reviews are saved here over a model of two boxes, one beside it
    // and one in a folder below; the server holds the reviews and a model
    // of five boxes at /doc.tkd. Opened by address, a review's model comes
    // from the server (the five boxes show) and the local file it names is
    // never read; a name that would lead above the server's root is refused
    // with a report.
    const std::string local = Publish("doc.tkd", 2, 1);
    const std::string below = Path("below");
    ASSERT_EQ(mkdir(below.c_str(), 0700), 0);
    struct RemoveBelow
    {
        std::string m_folder;
        ~RemoveBelow()
        {
            unlink((m_folder + "/review.tkf").c_str());
            rmdir(m_folder.c_str());
        }
    } removeBelow{below};
    auto saveReview = [&](const std::string &path) {
        LcOpKernel kernel;
        EXPECT_EQ(kernel.LoadFile(W(Wide(local)), nullptr), 0);
        EXPECT_EQ(kernel.SaveFile(W(Wide(path)), nullptr), 1);
        const std::vector<unsigned char> bytes = TkTestFileBytes(path);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string beside = saveReview(Path("review.tkf"));
    const std::string deeper = saveReview(below + "/review.tkf");
    const std::string served = Publish("served.tkd", 5, 1);
    const std::vector<unsigned char> modelBytes = TkTestFileBytes(served);
    LoopbackHttpServer server(std::string(modelBytes.begin(), modelBytes.end()));
    auto serve = [](const std::string &body) {
        return [body](const httplib::Request &req, httplib::Response &res) {
            unsigned long long a = 0, b = 0;
            if (std::sscanf(req.get_header_value("Range").c_str(), "bytes=%llu-%llu", &a, &b) == 2 &&
                a <= b && b < body.size()) {
                res.status = 206;
                res.set_header("Content-Range", "bytes " + std::to_string(a) + "-" + std::to_string(b) + "/" +
                                                    std::to_string(body.size()));
                res.set_content(body.substr((size_t)a, (size_t)(b - a + 1)), "application/octet-stream");
                return;
            }
            res.set_content(body, "application/octet-stream");
        };
    };
    server.Raw().Get("/review.tkf", serve(beside));
    server.Raw().Get("/elsewhere/review.tkf", serve(beside));
    server.Raw().Get("/below/review.tkf", serve(deeper));
    server.Raw().Get("/top.tkf", serve(deeper));
    ASSERT_TRUE(server.Start());

    const std::u16string refused = KeyText(LcOpFileStatus::kKeyCannotOpen, u"doc.tkd");
    const struct
    {
        const char *m_path;
        int m_files;
        std::vector<std::u16string> m_reports;
    } cases[] = {
        {"/review.tkf", 1, {}},
        // The model's place on the server is /elsewhere/doc.tkd, which the
        // server does not have: no model, though the named local file is
        // there.
        {"/elsewhere/review.tkf", 0, {}},
        // Saved one folder below the model: "../doc.tkd" from the review.
        {"/below/review.tkf", 1, {}},
        // The same review at the server's top: the model would lie above it.
        {"/top.tkf", 0, {refused}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.m_path);
        LcOpKernel kernel;
        RecordingProgress progress;
        const std::u16string url = Wide(server.Url(c.m_path));
        EXPECT_EQ(kernel.LoadFile(W(url), &progress), 0);
        std::vector<std::u16string> reports;
        for (const auto &report : progress.m_reports) {
            EXPECT_EQ(report.m_code, LcOpFileStatus::eCANNOT_OPEN);
            reports.push_back(report.m_message);
        }
        EXPECT_EQ(reports, c.m_reports);
        ASSERT_EQ(kernel.GetFileCount(), c.m_files);
        if (c.m_files) {
            EXPECT_EQ(kernel.GetPartition()->GetNumTris(), 5u * 12u);
            EXPECT_EQ(U16(kernel.GetModel(0)->GetFilename().GetString()), Wide(server.Url("/doc.tkd")));
        }
    }
}

} // namespace
