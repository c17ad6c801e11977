// Older session files, which hold a directory with "Current" instead of a
// session, written by hand with the kit's own writer in both stored forms:
// creating a session from one gives a session holding the old "Materials"
// and scene, saved over the file with the older file kept as "<name>.bak";
// a directory without "Current" or "Materials" gives none and leaves the
// file; a save that cannot be written leaves the file byte for byte. The
// materials are the real shading module's, over the standard shader set.
#include <gtest/gtest.h>

#include "../../licrypto/tests/CryptoTestSupport.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FakeEntityCreators.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "FakeSessionViews.h"
#include "sn_shdes.h"
#include "ShaderCount.h"
#include "liitface.h"
#include "lishslte.h"
#include "livm.h"
#include "LcTagIntShader.h"
#include "TestShaders.h"
#include "LcArchiveOptions.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_api.h"
#include "sn_bind.h"
#include "sn_entty.h"
#include "sn_mat.h"
#include "sn_notfy.h"
#include "sn_scene.h"
#include "sn_sess.h"
#include "sn_slib.h"
#include "sn_store.h"
#include "sn_vars.h"
#include "ss_state.h"
#include "lipoly.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

// The shading module's entry; its own header's class numbers are not the
// session manager's material classes this file reads.
LI_EXPORT LtStatus LiEntryShader(LtNat32 query, LtData *answer);

namespace
{

constexpr LtNat32 kCurrentForm = 0x07040300, kOlderForm = 0x07000300;

struct Heard
{
    LtNat32 level;
    LtNat32 number;
    std::string text;
};
std::vector<Heard> g_heard;
std::string g_trace;

int Recorder(void *, LtNat32 level, LtNat32 number, const char *, LtData *, const LtData *arguments,
             LtNat32 count)
{
    std::string text;
    if (count > 0 && arguments[0].type == LtTypeString && arguments[0].value.str)
        text = arguments[0].value.str;
    g_heard.push_back({level, number, text});
    return 0;
}

void TraceSink(const char *text)
{
    g_trace += text;
}

void FixedSeeds(LtNat32, LtNat32 *seeds)
{
    for (LtNat32 i = 0; i < 256; ++i)
        seeds[i] = 0x5E550000u + i * 0x9E3779B9u;
}

// Where an older file keeps "$Current scene": in "Current", further down,
// nowhere, or under that name something that is no scene.
enum class ScenePlace
{
    InCurrent,
    Deeper,
    None,
    NotAScene
};

// What an older file holds.
struct OlderTree
{
    bool current = true;
    bool materials = true;
    ScenePlace scene = ScenePlace::InCurrent;
};

class SessionConversion : public ::testing::TestWithParam<LtNat32>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        FakeShaderIndexAddDefaults();
        for (LtEntryFunc entry :
             {LiEntryMemory, LiEntryShaderDatabase, LiEntryCrypto, LiEntryRLAIO, LiEntryObject,
              LiEntryIOManager, LiEntryView, LiEntryDriver, LiEntryDriverJPG, LiEntryGeometry,
              LiEntryTransforms, LiEntryPolygons, FakeNeighbourModulesEntry, LiEntryVirtualMachine,
              LiEntryShader, LiEntrySuperLiteShaders, LiEntryInterfaces, LiEntrySessionManager})
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        ASSERT_EQ(RlMaterialClassesStart(), 0u);
        FakeShaderIndexInstall();
        ASSERT_EQ(RlShaderDescTagsRegister(), 0u);
        ASSERT_EQ(LiCallBackSet(0x700003, reinterpret_cast<LtFunc>(FixedSeeds)), 0u);
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Recorder));
        g_heard.clear();
        g_trace.clear();
        RlSessionTraceSetSink(TraceSink);
        char pattern[] = "/tmp/kit-conversion-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        m_entities = RlEntityLiveCount();
        m_shaders = KitShadersLive();
    }
    void TearDown() override
    {
        RlSessionTraceSetSink(nullptr);
        EXPECT_EQ(RlEntityLiveCount(), m_entities) << "every entity given back";
        EXPECT_EQ(KitShadersLive(), m_shaders);
        if (g_rlRegistry)
            LiSystemTerminate();
        FakeSessionViewsReset();
        FakeShaderIndexClear();
        std::system(("rm -rf '" + m_folder + "'").c_str());
    }
    static void SetVersion(LtNat32 version)
    {
        LtData d{};
        d.type = LtTypeEnum;
        d.value.n32 = version;
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    static LtEntity Directory(const char *name, LtEntity container)
    {
        LtEntity d = LiEntityCreateDirectory(name, nullptr);
        EXPECT_NE(d, nullptr);
        if (container) {
            EXPECT_EQ(LiEntitySetEntity(container, d, nullptr, 0x20000), 0u) << name;
        }
        return d;
    }
    // Writes an older session file in the given form: a directory
    // "Design" whose "Current" holds "Materials" (glass and paper) and the
    // scene; the tree written is destroyed again.
    std::string WriteOlder(const std::string &name, LtNat32 form, OlderTree tree = {})
    {
        LtEntity top = Directory("Design", nullptr);
        LtEntity current = Directory(tree.current ? "Current" : "Present", top);
        if (tree.materials) {
            LtEntity materials = Directory("Materials", current);
            for (const char *material : {"glass", "paper"})
                EXPECT_EQ(
                    LiEntitySetEntity(materials, LiEntityCreateMaterial(material, nullptr), nullptr, 0x20000),
                    0u);
        }
        if (tree.scene == ScenePlace::InCurrent || tree.scene == ScenePlace::Deeper) {
            LtEntity scene = RlSessionSceneCreate("$Current scene", "Old studio", "Old scenery");
            EXPECT_NE(scene, nullptr);
            LtEntity holder = tree.scene == ScenePlace::Deeper ? Directory("Scenes", current) : current;
            EXPECT_EQ(LiEntitySetEntity(holder, scene, nullptr, 0x20000), 0u);
        } else if (tree.scene == ScenePlace::NotAScene) {
            Directory("$Current scene", current);
        }
        SetVersion(form);
        const std::string path = m_folder + "/" + name;
        EXPECT_EQ(LiEntitySave(top, path.c_str()), 0u);
        SetVersion(kCurrentForm);
        EXPECT_EQ(LiEntityDestroy(top), 0u);
        EXPECT_EQ(RlEntityLiveCount(), m_entities);
        return path;
    }
    static std::string Bytes(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::vector<std::string> FolderNames() const
    {
        std::vector<std::string> names;
        if (DIR *d = opendir(m_folder.c_str())) {
            while (dirent *e = readdir(d))
                if (e->d_name[0] != '.')
                    names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> ChildNames(LtEntity e)
    {
        LtEntityRef list = nullptr;
        std::vector<std::string> names;
        LiEntityGetChildren(e, nullptr, 0, &list);
        for (LtEntityRef r = list; r; r = r->next)
            names.push_back(RlEntityGetName(r->entity) ? RlEntityGetName(r->entity) : "");
        LiEntityRefDestroy(list);
        std::sort(names.begin(), names.end());
        return names;
    }
    static int CountOf(LtNat32 number)
    {
        return static_cast<int>(std::count_if(g_heard.begin(), g_heard.end(),
                                              [&](const Heard &h) { return h.number == number; }));
    }
    // The session holds "Materials" with both materials inside its
    // "Current" as the container of class 3 it made (a read session keeps
    // it as made), and the old scene as its current scene.
    static void ExpectConverted(LtEntity s)
    {
        RlSessionRecord *r = RlSessionRecordOf(s);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(RlEntityGetName(s), "Design") << "named after the directory";
        ASSERT_NE(r->current, nullptr);
        EXPECT_EQ(RlEntityGetParent(r->current), s);
        LtEntity materials = RlSessionGetDefaultEntity(r, 3, false);
        ASSERT_NE(materials, nullptr);
        EXPECT_EQ(r->madeDefaults.count(3), 1u);
        EXPECT_STREQ(RlEntityGetName(materials), "Materials");
        EXPECT_EQ(RlEntityGetParent(materials), r->current);
        EXPECT_EQ(ChildNames(r->current), (std::vector<std::string>{"Materials"}));
        EXPECT_EQ(ChildNames(materials), (std::vector<std::string>{"glass", "paper"}));
        for (const char *name : {"glass", "paper"})
            EXPECT_EQ(LiEntityIsType(RlEntityFindByPath(materials, name), 3), 1) << name;
        ASSERT_NE(r->scene, nullptr);
        EXPECT_STREQ(RlEntityGetName(r->scene), "$Current scene");
        EXPECT_EQ(RlEntityGetParent(r->scene), s);
        EXPECT_EQ(r->currentEntities[8], r->scene);
        EXPECT_EQ(ChildNames(r->scene), (std::vector<std::string>{"Old scenery"})) << "the old scene";
    }
    std::string m_folder;
    LtNat32 m_entities = 0;
    int m_shaders = 0;
};

// The file is found with ".lob" appended; the session is written over it
// in the current form, the older file stays as "design.lob.bak", and the
// file now reads back as the session.
TEST_P(SessionConversion, AnOlderFileBecomesASessionSavedOverIt)
{
    const std::string path = WriteOlder("design.lob", GetParam());
    const std::string original = Bytes(path);
    ASSERT_FALSE(original.empty());
    g_heard.clear();
    LtEntity s = LiEntityCreateSession(nullptr, (m_folder + "/design").c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(LiEntityIsType(s, kRlSessionClass), 1);
    ExpectConverted(s);
    EXPECT_STREQ(RlSessionRecordOf(s)->fileName, path.c_str());
    EXPECT_EQ(LiSessionGet(), s) << "the first session becomes current";
    EXPECT_EQ(LiSessionLookup("Design"), s);
    EXPECT_NE(g_trace.find("Convert directory -> session\n"), std::string::npos);
    EXPECT_EQ(CountOf(203) + CountOf(207), 0);

    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"design.lob", "design.lob.bak"}));
    EXPECT_EQ(Bytes(path + ".bak"), original) << "the older file kept byte for byte";
    EXPECT_NE(Bytes(path).find("LiRLA"), std::string::npos) << "written in the current form";

    LtEntity back = LiEntityRestore(path.c_str());
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, s);
    ExpectConverted(back);
    EXPECT_STREQ(RlSessionRecordOf(back)->fileName, path.c_str());
    EXPECT_EQ(LiEntityDestroy(back), 0u);
    EXPECT_EQ(LiEntityDestroy(s), 0u);
    EXPECT_EQ(LiSessionGet(), nullptr);
}

// A converted session gets its copy of the session manager's library
// template, as every new session does.
TEST_P(SessionConversion, AConvertedSessionGetsItsLibrary)
{
    const std::string path = WriteOlder("design.lob", GetParam());
    LtEntity library = LiEntityCreateDirectory("Library", nullptr);
    ASSERT_NE(library, nullptr);
    RlSessionSetLibraryTemplate(library);
    LtEntity s = LiEntityCreateSession(nullptr, (m_folder + "/design").c_str());
    ASSERT_NE(s, nullptr);
    LtEntity copy = RlSessionRecordOf(s)->library;
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, library);
    EXPECT_STREQ(RlEntityGetName(copy), "Library");
    EXPECT_EQ(RlEntityGetParent(copy), s);
    EXPECT_EQ(LiEntityDestroy(s), 0u);
    RlSessionSetLibraryTemplate(nullptr);
}

// A directory without "Current" is no older session: the application
// hears 203 with the file name, no session is made and the file stays.
// One with "Current" but without "Materials" gives none without a word.
TEST_P(SessionConversion, ADirectoryWithoutCurrentOrMaterialsGivesNoneAndLeavesTheFile)
{
    const struct
    {
        const char *file;
        OlderTree tree;
        int heard203;
    } cases[] = {
        {"nocurrent.rla", {false, true, ScenePlace::InCurrent}, 1},
        {"nomaterials.rla", {true, false, ScenePlace::InCurrent}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = WriteOlder(c.file, GetParam(), c.tree);
        const std::string original = Bytes(path);
        g_heard.clear();
        g_trace.clear();
        EXPECT_EQ(LiEntityCreateSession("Named", path.c_str()), nullptr);
        EXPECT_EQ(CountOf(203), c.heard203);
        if (c.heard203) {
            auto it =
                std::find_if(g_heard.begin(), g_heard.end(), [](const Heard &h) { return h.number == 203; });
            EXPECT_EQ(it->level, 3u);
            EXPECT_EQ(it->text, path);
        }
        EXPECT_EQ(LiSessionGet(), nullptr);
        EXPECT_EQ(LiSessionLookup("Design"), nullptr);
        EXPECT_EQ(LiSessionLookup("Named"), nullptr);
        EXPECT_EQ(g_trace.find("Convert directory"), std::string::npos);
        EXPECT_EQ(RlEntityLiveCount(), m_entities) << "the directory read is let go";
        EXPECT_EQ(Bytes(path), original);
        ::unlink(path.c_str());
    }
    EXPECT_TRUE(FolderNames().empty()) << "no backup, no temporary";
}

// The old scene is found at any depth below "Current"; without one (or
// with something else under its name) the session makes its own scene, as
// a new session does.
TEST_P(SessionConversion, TheOldSceneOrANewOneBecomesTheCurrentScene)
{
    const struct
    {
        const char *file;
        ScenePlace place;
        std::vector<std::string> sceneChildren;
    } cases[] = {
        {"deeper.rla", ScenePlace::Deeper, {"Old scenery"}},
        {"noscene.rla", ScenePlace::None, {"$Current scenery"}},
        {"notascene.rla", ScenePlace::NotAScene, {"$Current scenery"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = WriteOlder(c.file, GetParam(), {true, true, c.place});
        LtEntity s = LiEntityCreateSession(nullptr, path.c_str());
        ASSERT_NE(s, nullptr);
        RlSessionRecord *r = RlSessionRecordOf(s);
        ASSERT_NE(r->scene, nullptr);
        EXPECT_EQ(LiEntityIsType(r->scene, 8), 1);
        EXPECT_STREQ(RlEntityGetName(r->scene), "$Current scene");
        EXPECT_EQ(RlEntityGetParent(r->scene), s);
        EXPECT_EQ(r->currentEntities[8], r->scene);
        EXPECT_EQ(ChildNames(r->scene), c.sceneChildren);
        EXPECT_EQ(ChildNames(RlSessionGetDefaultEntity(r, 3, false)),
                  (std::vector<std::string>{"glass", "paper"}));
        EXPECT_EQ(LiEntityDestroy(s), 0u);
    }
}

// Raises the file-size limit of the process back when it goes: while it is
// lowered, a write past it fails (with SIGXFSZ ignored) even for root.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_before;
        lowered.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
    bool m_ok = false;
};

// The session cannot be written over the file: the application hears 207,
// the older file is left byte for byte, no temporary or backup stays, and
// the converted session is still the answer.
TEST_P(SessionConversion, AFailedSaveLeavesTheOlderFileUntouched)
{
    const std::string path = WriteOlder("design.rla", GetParam());
    const std::string original = Bytes(path);
    g_heard.clear();
    LtEntity s = nullptr;
    {
        // Far less than a session with a scene and two materials takes.
        FileSizeLimit limit(64);
        ASSERT_TRUE(limit.ok());
        s = LiEntityCreateSession(nullptr, path.c_str());
    }
    ASSERT_NE(s, nullptr);
    ExpectConverted(s);
    EXPECT_EQ(CountOf(207), 1);
    auto it = std::find_if(g_heard.begin(), g_heard.end(), [](const Heard &h) { return h.number == 207; });
    ASSERT_NE(it, g_heard.end());
    EXPECT_EQ(it->level, 3u);
    EXPECT_EQ(it->text, "Design");
    EXPECT_EQ(Bytes(path), original);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"design.rla"}));
    EXPECT_EQ(LiEntityDestroy(s), 0u);
}

INSTANTIATE_TEST_SUITE_P(BothForms, SessionConversion, ::testing::Values(kCurrentForm, kOlderForm),
                         [](const ::testing::TestParamInfo<LtNat32> &info) {
                             return info.param == kCurrentForm ? std::string("Current")
                                                               : std::string("Older");
                         });

} // namespace
