// Session archives: the form each write version gives (checked on the
// file's first bytes), the first two objects, a session and its model
// primitives read back in both forms, damaged and cut files, the search
// folder a restore adds and takes out again, and the older layout whose
// primitives name their material and texture space by entity path. The
// kit runs with the real shading module, the standard set and the classic
// and pro lights and the kit's shader descriptions, over a shader index the
// test fills.
#include "FakeEntityCreators.h"
#include "SessionArchiveModules.h"
#include "dr_drivr.h"
#include "lidrvjpg.h"
#include "FakeGeometry.h"
#include "liview.h"
#include "FakePrimitiveShading.h"
#include "TestMeshes.h"
#include "LightStudioIndex.h"
#include "sn_shdes.h"
#include "LcTagIntShader.h"
#include "liitface.h"
#include "lishclas.h"
#include "lishpro.h"
#include "lishslte.h"
#include "livm.h"
#include "LcArchiveOptions.h"
#include "TkXmlTextParser.h"
#include "licrypto.h"
#include "liiomgr.h"
#include "liobject.h"
#include "lilga.h"
#include "lirlaio.h"
#include "sn_bind.h"
#include "sn_entty.h"
#include "sn_mat.h"
#include "sn_prim.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_utils.h"
#include "ss_state.h"
#include "lipoly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

// The shading module's entry (its header's names clash with the session
// manager's material class).

namespace
{

std::string Bytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class SessionArchive : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(LiSystemInitialise(), 0u);
        FakeShaderIndexAddDefaults();
        // Light studios describe themselves with the interfaces module's
        // "light studio", listed in the index as the kit's own index
        // lists it.
        AddLightStudioToIndex();
        for (LtEntryFunc entry : SessionArchiveModules())
            ASSERT_EQ(LiInstallModule(entry), 0u);
        ASSERT_EQ(LiSystemStart(), 0u);
        FakeShaderIndexInstall();
        ASSERT_EQ(RlShaderDescTagsRegister(), 0u);
        ASSERT_EQ(RlSessionArchiveDeclarePaths(), kRlEntityPathsProperty);
        RlArchiveBinaryOptions options;
        options.pageFlags = 2;
        ASSERT_EQ(RlArchiveSetBinaryOptions(&options), 0u);
        char folder[] = "/tmp/lgaXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        m_primitives = LivePrimitiveCount();
    }
    void TearDown() override
    {
        // Each session frees the model primitives it owns as it goes.
        if (g_rlRegistry)
            LiSystemTerminate();
        FakeShaderIndexClear();
        EXPECT_EQ(LivePrimitiveCount(), m_primitives);
        std::string command = "rm -rf '" + m_folder + "'";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
    static void SetVersion(LtNat32 version)
    {
        const LtData d = RlDataNat32(version, LtTypeEnum);
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
    }
    static LtNat32 Mode()
    {
        LtData d{};
        EXPECT_EQ(LiControlGet(0x950001, &d), 0u);
        return d.value.n32;
    }
    static LtReference *Model(LtEntity session)
    {
        LtData d{};
        return RlSessionGetVariable(session, 0xC0000A, &d) == 0 ? static_cast<LtReference *>(d.value.ptr)
                                                                : nullptr;
    }
    // A primitive whose bounds and entity paths are set.
    static LtPrimitive Primitive(double lift, const char *material, const char *space)
    {
        LtPrimitive p = TestMeshCreate({{0, 0, lift}, {1, 0, lift}, {0, 1, lift}}, {{0, 1, 2}});
        const double bounds[6] = {0, 1, 0, 1, lift, lift};
        LtData v{};
        v.value.ptr = const_cast<double *>(bounds);
        EXPECT_EQ(LiPrimitiveSetProperty(p, 267, &v), 0u);
        if (material || space) {
            unsigned char paths[512] = {};
            if (material)
                std::strncpy(reinterpret_cast<char *>(paths), material, 255);
            if (space)
                std::strncpy(reinterpret_cast<char *>(paths) + 256, space, 255);
            v.value.ptr = paths;
            EXPECT_EQ(LiPrimitiveSetProperty(p, kRlEntityPathsProperty, &v), 0u);
        }
        return p;
    }
    static void GiveModel(LtEntity session, std::vector<LtPrimitive> primitives)
    {
        LtReference *ring = nullptr;
        for (LtPrimitive p : primitives)
            ring = LiPrimitiveReferenceAppend(ring, LiPrimitiveReferenceCreate(p));
        LtData arguments[3] = {RlDataNat32(0x24, LtTypeNat32), RlDataNat32(0, LtTypeNat32), {}};
        arguments[2].value.ptr = ring;
        ASSERT_EQ(RlSessionAction(session, 0xC08007, arguments), 0u);
    }
    LtEntity MakeSession(const char *name)
    {
        LtEntity s = RlSessionCreate(name, nullptr);
        EXPECT_NE(s, nullptr);
        m_sessions.push_back(s);
        LtEntity lib = LiEntityCreateDirectory("lib", nullptr);
        EXPECT_EQ(LiEntitySetEntity(s, lib, nullptr, 0x30000), 0u);
        LtEntity red = LiEntityCreateMaterial("red", nullptr);
        EXPECT_EQ(LiEntitySetEntity(lib, red, nullptr, 0x30000), 0u);
        return s;
    }
    // The stored path of an entity found by name in a session.
    static std::string PathOf(LtEntity session, const char *name)
    {
        LtEntity e = RlEntityFindByPath(session, name);
        EXPECT_NE(e, nullptr) << name;
        const char *path = e ? RlEntityGetPath(e, 1) : nullptr;
        return path ? path : "";
    }
    // Names and classes of a tree, depth first.
    static std::string Dump(LtEntity e, int depth = 0)
    {
        std::string out = std::string(size_t(depth) * 2, ' ') + RlEntityGetName(e) + " " +
                          std::to_string(RlEntityGetType(e, nullptr)) + "\n";
        LtEntityRef children = nullptr;
        LiEntityGetChildren(e, nullptr, 0, &children);
        // A material's slot entities are the material class's own matter.
        for (LtEntityRef c = children; c && !RlEntityIsOfType(e, 3); c = c->next)
            out += Dump(c->entity, depth + 1);
        LiEntityRefDestroy(children);
        return out;
    }
    // Flags and bounds of each model primitive, in ring order.
    static std::string Describe(LtReference *ring)
    {
        // The primitives run from the node after the ring's handle.
        std::string out;
        for (LtReference *n = ring ? ring->next : nullptr; n;) {
            auto p = static_cast<LtPrimitive>(n->object);
            LtData d{};
            double b[6] = {};
            if (LiPrimitiveGetProperty(p, 267, &d) == 0)
                std::memcpy(b, d.value.ptr, sizeof b);
            char line[128];
            std::snprintf(line, sizeof line, "flags %x z %g..%g\n", LiPrimitiveGetFlags(p), b[4], b[5]);
            out += line;
            if (n == ring)
                break;
            n = n->next;
        }
        return out;
    }
    std::string File(const char *name) const { return m_folder + "/" + name; }
    LtEntity Restore(const std::string &path)
    {
        LtEntity s = LiSessionCreateFromLGA(path.c_str());
        if (s)
            m_sessions.push_back(s);
        return s;
    }
    void Forget(LtEntity session)
    {
        m_sessions.erase(std::remove(m_sessions.begin(), m_sessions.end(), session), m_sessions.end());
    }

    std::string m_folder;
    std::vector<LtEntity> m_sessions;
    int m_primitives = 0;
};

TEST_F(SessionArchive, EachWriteVersionGivesItsFormOrNoFile)
{
    const struct
    {
        LtNat32 version;
        const char *start;
        LtStatus status;
    } cases[] = {{0x07040300, "LiRLA", 0},
                 {0x07030300, "LiRLA", 0},
                 {0x070302FF, "LiOb", 0},
                 {0x060502FF, nullptr, 0x20000012}};
    LtEntity s = MakeSession("forms");
    for (const auto &c : cases) {
        SetVersion(c.version);
        const LtNat32 before = Mode();
        const std::string path = File("forms.lga");
        std::remove(path.c_str());
        EXPECT_EQ(LiSessionSaveToLGA(s, path.c_str()), c.status) << std::hex << c.version;
        EXPECT_EQ(Mode(), before) << std::hex << c.version;
        if (!c.start) {
            EXPECT_NE(access(path.c_str(), F_OK), 0) << "no file at " << std::hex << c.version;
            continue;
        }
        EXPECT_EQ(Bytes(path).substr(0, std::strlen(c.start)), c.start) << std::hex << c.version;
        // Read back: the same tree, current, with the mode as it was.
        LtEntity back = Restore(path);
        ASSERT_NE(back, nullptr) << std::hex << c.version;
        EXPECT_EQ(Dump(back), Dump(s));
        EXPECT_EQ(LiSessionGet(), back);
        EXPECT_EQ(Mode(), before);
        Forget(back);
        EXPECT_EQ(LiEntityDestroy(back), 0u);
    }
}

TEST_F(SessionArchive, TheFirstTwoObjectsAreTheLevelAndWhetherPrimitivesFollow)
{
    SetVersion(0x07040300);
    LtEntity bare = MakeSession("bare");
    LtEntity full = MakeSession("full");
    GiveModel(full, {Primitive(1, nullptr, nullptr)});
    const struct
    {
        LtEntity session;
        LtNat32 second;
    } cases[] = {{bare, 0}, {full, 1}};
    for (const auto &c : cases) {
        const std::string path = File("words.lga");
        ASSERT_EQ(LiSessionSaveToLGA(c.session, path.c_str()), 0u);
        FILE *f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        const LtData automatic = RlDataNat32(1, LtTypeEnum);
        ASSERT_EQ(LiControlSet(0x950001, &automatic), 0u);
        ASSERT_EQ(LiObjectOpen(f, 1), 0u);
        LtObject first{}, second{};
        EXPECT_EQ(LiObjectReadSpecific(f, 2, &first), 0u);
        EXPECT_EQ(LiObjectReadSpecific(f, 2, &second), 0u);
        EXPECT_EQ(first.value.n32, 3u);
        EXPECT_EQ(second.value.n32, c.second);
        LiObjectClose(f);
        std::fclose(f);
    }
}

class SessionArchiveForms : public SessionArchive, public ::testing::WithParamInterface<LtNat32>
{};

TEST_P(SessionArchiveForms, PrimitivesComeBackWithTheirKeptProperties)
{
    SetVersion(GetParam());
    LtEntity s = MakeSession("model");
    GiveModel(s, {Primitive(1, "model/lib/red", nullptr), Primitive(2, nullptr, nullptr)});
    const std::string before = Describe(Model(s));
    const std::string path = File("model.lga");
    ASSERT_EQ(LiSessionSaveToLGA(s, path.c_str()), 0u);
    LtEntity back = Restore(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Describe(Model(back)), before);
    // The entity paths are not among the kept properties.
    LtReference *ring = Model(back);
    ASSERT_NE(ring, nullptr);
    EXPECT_LT(LiContentsFindOffset(LiPrimitiveGetContents(static_cast<LtPrimitive>(ring->object)),
                                   kRlEntityPathsProperty),
              0);
}

TEST_P(SessionArchiveForms, CutAndDamagedFilesGiveNoSession)
{
    SetVersion(GetParam());
    LtEntity s = MakeSession("cut");
    GiveModel(s, {Primitive(1, nullptr, nullptr), Primitive(2, nullptr, nullptr)});
    const std::string path = File("cut.lga");
    ASSERT_EQ(LiSessionSaveToLGA(s, path.c_str()), 0u);
    const std::string whole = Bytes(path);
    const LtNat32 mode = Mode();
    const std::string damaged = File("damaged.lga");
    const size_t step = std::max<size_t>(1, whole.size() / 61);
    for (size_t cut = 0; cut < whole.size(); cut += step) {
        Put(damaged, whole.substr(0, cut));
        LtEntity before = LiSessionGet();
        EXPECT_EQ(LiSessionCreateFromLGA(damaged.c_str()), nullptr) << cut;
        EXPECT_EQ(Mode(), mode) << cut;
        // A session read before the primitives failed stays current.
        if (LtEntity now = LiSessionGet(); now != before)
            m_sessions.push_back(now);
    }
    // A damaged byte gives no session, or, where it falls on what the
    // reader does not need (the binary form's stored element layouts that
    // the reader's own match), the saved session whole: never another one.
    const std::string tree = Dump(s), model = Describe(Model(s));
    for (size_t at = 0; at < whole.size(); at += step) {
        std::string bad = whole;
        bad[at] = static_cast<char>(bad[at] ^ 0x5A);
        Put(damaged, bad);
        LtEntity before = LiSessionGet();
        LtEntity back = LiSessionCreateFromLGA(damaged.c_str());
        if (back) {
            m_sessions.push_back(back);
            EXPECT_EQ(Dump(back), tree) << at;
            EXPECT_EQ(Describe(Model(back)), model) << at;
            EXPECT_EQ(LiSessionGet(), back) << at;
        } else if (LtEntity now = LiSessionGet(); now != before) {
            // As with a cut file, a session read before the primitives
            // failed stays current.
            m_sessions.push_back(now);
        }
        EXPECT_EQ(Mode(), mode) << at;
    }
    EXPECT_EQ(LiSessionCreateFromLGA(File("missing.lga").c_str()), nullptr);
}

// A session holding a light studio with its lights is saved and restored
// as a program does it: the studio's own elements, its orientation among
// them, need nothing registered beyond what the kit registers itself.
TEST_P(SessionArchiveForms, LightStudioWithItsLightsComesBack)
{
    SetVersion(GetParam());
    LtEntity s = MakeSession("lit");
    LtEntity lib = RlEntityFindByPath(s, "lib");
    ASSERT_NE(lib, nullptr);
    LtEntity studio = LiEntityCreateLightStudio("studio");
    ASSERT_NE(studio, nullptr);
    const double rotation[3] = {0, 90, 0}, translation[3] = {1, 2, 3};
    LtData d{};
    d.type = 43;
    std::memcpy(d.value.v, rotation, sizeof rotation);
    ASSERT_EQ(LiEntitySetVariable(studio, 0x60800D, &d), 0u);
    std::memcpy(d.value.v, translation, sizeof translation);
    ASSERT_EQ(LiEntitySetVariable(studio, 0x60800E, &d), 0u);
    for (const char *shader : {"sun", "goniometric"}) {
        LtEntity light = LiEntityCreateLight(shader, LiShaderCreate(0x50008, shader));
        ASSERT_NE(light, nullptr) << shader;
        ASSERT_EQ(LiEntitySetEntity(studio, light, nullptr, 0x20008), 0u) << shader;
    }
    ASSERT_EQ(LiEntitySetEntity(lib, studio, nullptr, 0x30000), 0u);
    const std::string path = File("lit.lga");
    ASSERT_EQ(LiSessionSaveToLGA(s, path.c_str()), 0u);
    LtEntity back = Restore(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Dump(back), Dump(s));
    EXPECT_NE(Dump(back).find("studio 6\n          sun 7\n          goniometric 7\n"), std::string::npos)
        << Dump(back);
    LtEntity restored = RlEntityFindByPath(back, "studio");
    ASSERT_NE(restored, nullptr);
    for (const auto &[code, expected] : {std::pair{0x60800Du, rotation}, std::pair{0x60800Eu, translation}}) {
        LtData v{};
        ASSERT_EQ(LiEntityGetVariable(restored, code, &v), 0u);
        EXPECT_EQ(std::vector<double>(v.value.v, v.value.v + 3), std::vector<double>(expected, expected + 3))
            << std::hex << code;
    }
}

INSTANTIATE_TEST_SUITE_P(BothForms, SessionArchiveForms, ::testing::Values(0x07040300u, 0x070302FFu));

// With the archive's text form chosen a session is saved as XML, and the
// restore, which reads in the IO manager's automatic mode, reads it back
// whole, model primitives included.
TEST_F(SessionArchive, TextFormSessionComesBack)
{
    ASSERT_EQ(TkXmlParserInstall(), 0u);
    SetVersion(0x07040300);
    LtData form{};
    ASSERT_EQ(LiControlGet(0x960401, &form), 0u);
    const LtData text = RlDataNat32(1, LtTypeEnum);
    ASSERT_EQ(LiControlSet(0x960401, &text), 0u);
    LtEntity s = MakeSession("text");
    GiveModel(s, {Primitive(1, "text/lib/red", nullptr), Primitive(2, nullptr, nullptr)});
    const std::string path = File("text.lga");
    ASSERT_EQ(LiSessionSaveToLGA(s, path.c_str()), 0u);
    EXPECT_EQ(Bytes(path).substr(0, 5), "<?xml");
    const LtNat32 mode = Mode();
    LtEntity back = Restore(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Dump(back), Dump(s));
    EXPECT_EQ(Describe(Model(back)), Describe(Model(s)));
    EXPECT_EQ(Mode(), mode);
    ASSERT_EQ(LiControlSet(0x960401, &form), 0u);
}

TEST_F(SessionArchive, OnlySessionsAreSaved)
{
    SetVersion(0x07040300);
    LtEntity dir = LiEntityCreateDirectory("plain", nullptr);
    const std::string path = File("plain.lga");
    EXPECT_EQ(LiSessionSaveToLGA(dir, path.c_str()), 0x20000012u);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(LiEntityDestroy(dir), 0u);
    // A tree whose top is not a session is not restored.
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    LtEntity other = LiEntityCreateDirectory("other", nullptr);
    ASSERT_EQ(LiEntityWrite(other, f, nullptr, 0), 0u);
    std::fclose(f);
    EXPECT_EQ(Restore(path), nullptr);
    EXPECT_EQ(LiEntityDestroy(other), 0u);
}

TEST_F(SessionArchive, TheFilesFolderIsSearchedLastAndOnlyWhileItsSessionLives)
{
    SetVersion(0x07040300);
    char kit[] = "/tmp/lgakitXXXXXX";
    ASSERT_NE(mkdtemp(kit), nullptr);
    ASSERT_EQ(RlSessionAddSearchPath(0, kit, 1, nullptr), 0u);
    LtEntity s = MakeSession("searched");
    const std::string path = File("searched.lga");
    ASSERT_EQ(LiSessionSaveToLGA(s, path.c_str()), 0u);
    const std::vector<std::string> before = RlSessionSearchPaths(0);
    LtEntity first = Restore(path);
    ASSERT_NE(first, nullptr);
    std::vector<std::string> during = RlSessionSearchPaths(0);
    ASSERT_EQ(during.size(), before.size() + 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), during.begin())) << "the kit's folders come first";
    EXPECT_EQ(during.back(), m_folder);
    // A second session from the same folder does not add it again, and
    // the folder stays while its first session lives.
    LtEntity second = Restore(path);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(RlSessionSearchPaths(0).size(), during.size());
    Forget(second);
    ASSERT_EQ(LiEntityDestroy(second), 0u);
    EXPECT_EQ(RlSessionSearchPaths(0), during);
    Forget(first);
    ASSERT_EQ(LiEntityDestroy(first), 0u);
    EXPECT_EQ(RlSessionSearchPaths(0), before);
    // A folder that was in the list before a restore stays after it.
    ASSERT_EQ(RlSessionAddSearchPath(0, m_folder.c_str(), 1, nullptr), 0u);
    const std::vector<std::string> listed = RlSessionSearchPaths(0);
    LtEntity third = Restore(path);
    ASSERT_NE(third, nullptr);
    Forget(third);
    ASSERT_EQ(LiEntityDestroy(third), 0u);
    EXPECT_EQ(RlSessionSearchPaths(0), listed);
    rmdir(kit);
}

// The older layout: the session's tree, then a primitive entity holding a
// ring of primitives that name their material by entity path, each in an
// object stream of its own.
TEST_F(SessionArchive, TheOlderLayoutAttachesMaterialsByPathAndMakesMissingOnes)
{
    SetVersion(0x070302FF);
    LtEntity s = MakeSession("old");
    LtEntity red = RlEntityFindByPath(s, "red");
    ASSERT_NE(red, nullptr);
    LtData m{};
    ASSERT_EQ(LiEntityGetVariable(red, 66, &m), 0u);
    LtPrimitive named = Primitive(1, PathOf(s, "red").c_str(), nullptr);
    LtPrimitive missing = Primitive(2, (PathOf(s, "lib") + "/blue").c_str(), nullptr);
    LtPrimitive nothing = Primitive(3, nullptr, nullptr);
    ASSERT_EQ(LiPrimitiveSetMaterial(missing, static_cast<LtMaterial>(m.value.ptr)), 0u);
    LtReference *ring = nullptr;
    for (LtPrimitive p : {named, missing, nothing})
        ring = LiPrimitiveReferenceAppend(ring, LiPrimitiveReferenceCreate(p));
    // The entity owns the ring and its primitives.
    LtEntity scene = LiEntityCreatePrimitive("scene", 3, reinterpret_cast<LtPrimitiveCell *>(ring));
    ASSERT_NE(scene, nullptr);
    const std::string path = File("old.lga");
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(LiEntityWrite(s, f, nullptr, 0), 0u);
    ASSERT_EQ(LiEntityWrite(scene, f, nullptr, 0), 0u);
    std::fclose(f);
    EXPECT_EQ(Bytes(path).substr(0, 4), "LiOb");
    ASSERT_EQ(LiEntityDestroy(scene), 0u);
    Forget(s);
    ASSERT_EQ(LiEntityDestroy(s), 0u);

    // The material made for the missing path renders its preview: the
    // thumbnail scene the first preview makes stays until the kit ends.
    LtEntity first = LiEntityCreateMaterial("first", nullptr);
    ASSERT_NE(first, nullptr);
    LiEntityAction(first, 0x8001, nullptr);
    ASSERT_EQ(LiEntityDestroy(first), 0u);
    const LtNat32 entities = RlEntityLiveCount();
    LtEntity back = Restore(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(LiSessionGet(), back);
    LtReference *model = Model(back);
    ASSERT_NE(model, nullptr);
    // The ring is known by its last node: the primitives run from the node
    // after it, in the order written.
    std::vector<LtPrimitive> read;
    for (LtReference *n = model->next; n; n = n->next) {
        read.push_back(static_cast<LtPrimitive>(n->object));
        if (n == model)
            break;
    }
    ASSERT_EQ(read.size(), 3u);
    for (LtPrimitive p : read)
        EXPECT_LT(LiContentsFindOffset(LiPrimitiveGetContents(p), kRlEntityPathsProperty), 0)
            << "the paths are taken off";
    EXPECT_EQ(LiPrimitiveGetEntity(read[0], 3), RlEntityFindByPath(back, "red"));
    LtEntity blue = RlEntityFindByPath(back, "blue");
    ASSERT_NE(blue, nullptr) << "made from the primitive's own material";
    EXPECT_TRUE(RlEntityIsOfType(blue, 3));
    EXPECT_EQ(RlEntityGetParent(blue), RlEntityFindByPath(back, "lib"))
        << "under the entity at the path's parent";
    EXPECT_EQ(LiPrimitiveGetEntity(read[2], 3), nullptr);
    // The session does not own the primitives the scene entity holds:
    // they are freed once, with the scene entity, when the session goes
    // (the fixture counts them).
    EXPECT_EQ(RlSessionRecordOf(back)->flags & kRlSessionModelOwned, 0u);
    Forget(back);
    ASSERT_EQ(LiEntityDestroy(back), 0u);
    EXPECT_EQ(RlEntityLiveCount(), entities) << "the restored session leaves no entity behind";
}

TEST_F(SessionArchive, APrimitiveReachableTwiceIsResolvedOnce)
{
    LtEntity s = MakeSession("twice");
    ASSERT_NE(RlSessionArchiveDeclarePaths(), 0u);
    // Kind 3 with zero bounds has its bounds reset when resolved.
    LtPrimitive shared = Primitive(0, PathOf(s, "red").c_str(), nullptr);
    const double zero[6] = {};
    LtData v{};
    v.value.ptr = const_cast<double *>(zero);
    ASSERT_EQ(LiPrimitiveSetProperty(shared, 267, &v), 0u);
    LtReference *inner = LiPrimitiveReferenceAppend(nullptr, LiPrimitiveReferenceCreate(shared));
    LtPrimitive instance = LiPrimitiveCreateInstance(inner);
    LiPrimitiveReferenceDestroy(inner, 0);
    LtReference *ring = nullptr;
    for (LtPrimitive p : {shared, instance, shared})
        ring = LiPrimitiveReferenceAppend(ring, LiPrimitiveReferenceCreate(p));
    EXPECT_EQ(RlSessionArchiveResolve(s, ring), 0u);
    // The bounds were computed again from the triangle's corners.
    const auto *bounds = reinterpret_cast<const double *>(TestPlace(shared, nullptr, 267));
    ASSERT_NE(bounds, nullptr);
    EXPECT_EQ(std::vector<double>(bounds, bounds + 6), (std::vector<double>{0, 1, 0, 1, 0, 0}));
    EXPECT_EQ(LiPrimitiveGetEntity(shared, 3), RlEntityFindByPath(s, "red"));
    LiPrimitiveReferenceDestroy(ring, 0);
    LiPrimitiveDestroy(instance);
    LiPrimitiveDestroy(shared);
}

TEST_F(SessionArchive, EntityPathsMustEndWithinTheirHalves)
{
    LtEntity s = MakeSession("ends");
    ASSERT_NE(RlSessionArchiveDeclarePaths(), 0u);
    const std::string red = PathOf(s, "red");
    const struct
    {
        const char *what;
        size_t from, fill;
        LtStatus status;
    } cases[] = {{"both paths ended", 0, 0, 0},
                 {"material path running into the texture space's", 0, 256, 2},
                 {"texture-space path running past the end", 256, 256, 2}};
    for (const auto &c : cases) {
        LtPrimitive p = Primitive(1, nullptr, nullptr);
        unsigned char paths[512] = {};
        std::memcpy(paths, red.c_str(), red.size());
        std::memset(paths + c.from, 'a', c.fill);
        LtData v{};
        v.value.ptr = paths;
        ASSERT_EQ(LiPrimitiveSetProperty(p, kRlEntityPathsProperty, &v), 0u);
        LtReference *ring = LiPrimitiveReferenceAppend(nullptr, LiPrimitiveReferenceCreate(p));
        const LtStatus status = RlSessionArchiveResolve(s, ring);
        EXPECT_EQ(status & 2, c.status) << c.what;
        // A refused primitive keeps what it was read with.
        EXPECT_EQ(LiContentsFindOffset(LiPrimitiveGetContents(p), kRlEntityPathsProperty) >= 0, c.status != 0)
            << c.what;
        EXPECT_EQ(LiPrimitiveGetEntity(p, 3), c.status ? nullptr : RlEntityFindByPath(s, "red")) << c.what;
        LiPrimitiveReferenceDestroy(ring, 1);
    }
}

TEST_F(SessionArchive, ThePathsPropertyCopiesClearsAndDefaults)
{
    ASSERT_EQ(RlSessionArchiveDeclarePaths(), kRlEntityPathsProperty);
    LtPrimitive a = Primitive(1, "x/y", "x/z");
    LtPrimitive b = Primitive(2, "", "");
    auto copy = reinterpret_cast<LtStatus (*)(LtPrimitive, LtPrimitive)>(
        TestPropertyCallBack(kRlEntityPathsProperty, 1));
    auto clear = reinterpret_cast<LtStatus (*)(LtPrimitive)>(TestPropertyCallBack(kRlEntityPathsProperty, 2));
    auto fallback =
        reinterpret_cast<LtStatus (*)(LtNat32, LtData *)>(TestPropertyCallBack(kRlEntityPathsProperty, 4));
    ASSERT_TRUE(copy && clear && fallback);
    ASSERT_EQ(copy(a, b), 0u);
    LtData d{};
    ASSERT_EQ(LiPrimitiveGetProperty(b, kRlEntityPathsProperty, &d), 0u);
    const char *paths = static_cast<const char *>(d.value.ptr);
    EXPECT_STREQ(paths, "x/y");
    EXPECT_STREQ(paths + 256, "x/z");
    ASSERT_EQ(clear(b), 0u);
    EXPECT_TRUE(std::all_of(paths, paths + 512, [](char c) { return c == 0; }));
    LtData value{};
    ASSERT_EQ(fallback(kRlEntityPathsProperty, &value), 0u);
    EXPECT_EQ(value.type, 13u);
    const auto *zeros = static_cast<const unsigned char *>(value.value.ptr);
    EXPECT_TRUE(std::all_of(zeros, zeros + 512, [](unsigned char c) { return c == 0; }));
    LiPrimitiveDestroy(a);
    LiPrimitiveDestroy(b);
}

} // namespace
