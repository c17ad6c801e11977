// A saved solution restored after a reset goes on where it stopped: the
// solve that continues from it ends where an unbroken solve ends (after
// shooting, from a pending batch and from meshing), damaged saves are
// refused with their errors and leave no solution behind, and the scene
// must be the one saved.
#include "RadiosityBoxScene.h"
#include "liiomgr.h"
#include "limeshio.h"
#include "liobject.h"
#include "rp_mesh.h"
#include "rp_recv.h"
#include "rp_refio.h"
#include "rp_sarch.h"
#include "rp_save.h"
#include "rp_scene.h"
#include "rp_shoot.h"
#include "rp_source.h"
#include "rp_swords.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

LI_EXPORT LtStatus LiEntryMeshIO(LtNat32 query, LtData *answer);
extern char **environ;

namespace
{

// Asks to stop at the period-th poll (never with period 0).
struct Polls
{
    static inline int calls = 0;
    static inline int period = 0;
    static LtStatus Poll()
    {
        ++calls;
        return period && calls == period ? 1 : 0;
    }
};

// What a solve leaves that the next step reads.
struct Outcome
{
    std::vector<double> colours, unshot;
    // Every element's flag word and every vertex's.
    std::vector<LtNat32> flags;
    double unshotPower = 0, convergence = 0, convergedPower = 0;
    LtNat32 shot = 0, elements = 0, patches = 0;
};

class RadiosityRestore : public RadiosityBoxScene
{
protected:
    std::vector<LtEntryFunc> ExtraModules() override
    {
        return {LiEntryObject, LiEntryIOManager, LiEntryMeshIO};
    }
    // The box and its light, and the settings a reset puts back.
    void Scene()
    {
        ASSERT_NO_FATAL_FAILURE(Box(0.6));
        ASSERT_NO_FATAL_FAILURE(PointLight({0.3, 0.4, 0.6}, 1.0));
        ASSERT_NO_FATAL_FAILURE(PointLight({0.7, 0.6, 0.3}, 0.5));
        Prepare();
    }
    static void Prepare()
    {
        Settings();
        Polls::calls = Polls::period = 0;
        State().interrupt = reinterpret_cast<LtFunc>(Polls::Poll);
        // Polls come after every element and receiver.
        State().updateBudget = 0;
    }
    static void Reset()
    {
        ASSERT_EQ(LiExecute(0x60003), 0u);
        EXPECT_EQ(LiRadiosityGetSolution(), nullptr);
        Prepare();
    }
    static LtStatus Solve(double percent)
    {
        const LtData target = RlDataReal(percent, LtTypeFloat);
        EXPECT_EQ(LiControlSet(0x60026, &target), 0u);
        return LiExecute(0x60007);
    }
    // Steps until the solve stops for good.
    static LtStatus SolveThrough(double percent)
    {
        LtStatus status = 64;
        for (int n = 0; status == 64 && n < 1000; ++n)
            status = Solve(percent);
        return status;
    }
    static Outcome Now()
    {
        Outcome o;
        o.colours = Colours();
        for (LtPrimitive p : Copies()) {
            for (LtNat32 id : {523u, 1036u}) {
                const bool polygon = id == 523;
                void *first = RlModelFirst(p, polygon ? LI_PROP_PRIM_POLYS : LI_PROP_PRIM_VERTS);
                for (void *r = first; r;) {
                    LtNat32 word = 0xFFFFFFFF;
                    if (const unsigned char *place = RlModelPlace(p, r, id))
                        std::memcpy(&word, place, sizeof word);
                    o.flags.push_back(word);
                    r = RlModelNext(p, r, polygon ? LI_PROP_POLY_NEXT : LI_PROP_VERT_NEXT);
                    if (r == first)
                        break;
                }
            }
        }
        for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next)
            for (RlRadiosityPatch *p = e->patches; p; p = p->next)
                o.unshot.insert(o.unshot.end(), p->unshot, p->unshot + 3);
        o.unshotPower = RlRadiosityUnshotPower(RlRadiosityEntitiesFirst());
        o.convergence = State().convergence;
        o.convergedPower = State().convergedPower;
        o.shot = State().shootersShot;
        o.elements = State().elements;
        o.patches = State().patches;
        return o;
    }
    static void ExpectClose(double a, double b, const char *what, size_t i = 0)
    {
        EXPECT_LE(std::fabs(a - b), 1e-12 * std::fmax(1.0, std::fabs(b))) << what << " " << i;
    }
    static void ExpectSame(const Outcome &got, const Outcome &want)
    {
        ASSERT_EQ(got.colours.size(), want.colours.size());
        ASSERT_EQ(got.unshot.size(), want.unshot.size());
        for (size_t i = 0; i < want.colours.size(); ++i)
            ExpectClose(got.colours[i], want.colours[i], "colour", i);
        for (size_t i = 0; i < want.unshot.size(); ++i)
            ExpectClose(got.unshot[i], want.unshot[i], "unshot", i);
        ExpectClose(got.unshotPower, want.unshotPower, "unshot power");
        ExpectClose(got.convergence, want.convergence, "convergence");
        ExpectClose(got.convergedPower, want.convergedPower, "converged power");
        EXPECT_EQ(got.flags, want.flags);
        EXPECT_EQ(got.shot, want.shot);
        EXPECT_EQ(got.elements, want.elements);
        EXPECT_EQ(got.patches, want.patches);
    }
    static std::vector<unsigned char> Saved()
    {
        std::vector<unsigned char> bytes;
        EXPECT_EQ(RlRadiositySaveToMemory(&bytes), 0u);
        return bytes;
    }
    static LtStatus Restore(const std::vector<unsigned char> &bytes)
    {
        return RlRadiosityRestoreFromMemory(bytes.data(), bytes.size());
    }
    // Where the state words lie in saved bytes (binary form).
    static size_t StateWordsAt(const std::vector<unsigned char> &bytes)
    {
        LtInt32 words[kRlStateWords];
        EXPECT_EQ(RlRadiosityStateWordsFill(words), 0u);
        const auto *w = reinterpret_cast<const unsigned char *>(words);
        for (size_t at = 0; at + sizeof words <= bytes.size(); ++at)
            if (std::memcmp(bytes.data() + at, w, sizeof words) == 0)
                return at;
        ADD_FAILURE() << "no state words";
        return 0;
    }
    static std::array<LtInt32, kRlStateWords> Words()
    {
        std::array<LtInt32, kRlStateWords> words{};
        EXPECT_EQ(RlRadiosityStateWordsFill(words.data()), 0u);
        return words;
    }
    static void PutWord(std::vector<unsigned char> &bytes, size_t at, LtInt32 value)
    {
        std::memcpy(bytes.data() + at, &value, sizeof value);
    }
};

// The three ways a solve is broken off, each saved, reset, restored and
// run on to 95 %, against the same solve unbroken.
TEST_F(RadiosityRestore, ARestoredSolveEndsWhereAnUnbrokenOneEnds)
{
    ASSERT_NO_FATAL_FAILURE(Scene());
    const struct
    {
        const char *name;
        // Breaks the solve off; answers false when it could not.
        std::function<bool()> breakOff;
    } cases[] = {
        {"after shooting to half way", [] { return Solve(50) == 0 && State().meshingStage == 6; }},
        {"in the third entity of a batch",
         [] {
             if (Solve(50) != 0)
                 return false;
             // The next batch's polls: one per receiving vertex (four per
             // wall) and one per entity; stop in the third wall.
             Polls::calls = 0;
             Polls::period = 11;
             const LtStatus status = Solve(95);
             Polls::period = 0;
             return status == 64 && RlRadiosityShootPendingBatch() &&
                    RlRadiosityShootResumeEntity() != RlRadiosityEntitiesFirst();
         }},
        {"while meshing",
         [] {
             Polls::calls = 0;
             Polls::period = 3;
             const LtStatus status = Solve(50);
             Polls::period = 0;
             return status == 64 && State().meshingStage < 6 && RlRadiosityMeshingResumeEntity();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Reset());
        ASSERT_TRUE(c.breakOff()) << "broken off";
        // The unbroken solve: the same start, run on without a save.
        ASSERT_EQ(SolveThrough(95), 0u);
        const Outcome unbroken = Now();

        ASSERT_NO_FATAL_FAILURE(Reset());
        ASSERT_TRUE(c.breakOff());
        const Outcome atSave = Now();
        const std::array<LtInt32, kRlStateWords> savedWords = Words();
        const std::vector<unsigned char> bytes = Saved();
        ASSERT_NO_FATAL_FAILURE(Reset());
        ASSERT_EQ(Restore(bytes), 0u);
        ExpectSame(Now(), atSave);
        // A save of the restored solution is the same save.
        // The restored state gives the saved state words, and saved again
        // the same mesh (its planes measured afresh may differ in the sign
        // of a zero).
        for (size_t w = 0; w < kRlStateWords; ++w)
            EXPECT_EQ(Words()[w], savedWords[w]) << "state word " << w;
        const std::vector<unsigned char> again = Saved();
        ASSERT_EQ(again.size(), bytes.size());
        EXPECT_EQ(std::memcmp(again.data(), bytes.data(), 600), 0) << "the property table";
        ASSERT_EQ(SolveThrough(95), 0u);
        ExpectSame(Now(), unbroken);
    }
}

// A scene whose walls are an instance's members: saved half way, reset and
// restored, each entity takes its own saved copy again (the restore walks
// the compound as the build does) and the instance stands for them all.
TEST_F(RadiosityRestore, AnInstancesSolutionComesBackAsItWasSaved)
{
    ASSERT_NO_FATAL_FAILURE(Scene());
    LtPrimitive instance = LiPrimitiveCreateInstance(primitives_);
    ASSERT_NE(instance, nullptr);
    LtReference *list = LiPrimitiveReferenceCreate(instance);
    ASSERT_EQ(LiPrimitiveListSet(list), 0u);
    ASSERT_NO_FATAL_FAILURE(Reset());
    ASSERT_EQ(Solve(50), 0u);
    const Outcome atSave = Now();
    ASSERT_FALSE(atSave.colours.empty());
    const std::vector<unsigned char> bytes = Saved();
    ASSERT_NO_FATAL_FAILURE(Reset());
    ASSERT_EQ(Restore(bytes), 0u);
    ExpectSame(Now(), atSave);
    size_t entities = 0;
    for (RlRadiosityEntity *e = RlRadiosityEntitiesFirst(); e; e = e->next, ++entities)
        EXPECT_EQ(e->scene, instance);
    EXPECT_EQ(entities, 6u);
    ASSERT_NO_FATAL_FAILURE(Reset());
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    LiPrimitiveReferenceDestroy(list, 0);
    LiPrimitiveDestroy(instance);
}

// No solution is left by a refused restore: no entity, scene, source or
// batch, and the state words as before.
void ExpectNoSolution()
{
    EXPECT_EQ(RlRadiosityEntitiesFirst(), nullptr);
    EXPECT_EQ(LiRadiosityGetSolution(), nullptr);
    EXPECT_EQ(RlRadiositySceneOccluders(), nullptr);
    EXPECT_EQ(RlRadiositySourcesFirst(), nullptr);
    EXPECT_EQ(RlRadiosityShootPendingBatch(), nullptr);
    EXPECT_EQ(RlRadiosityMeshingResumeEntity(), nullptr);
}

// Every cut and damage of a saved solution with a pending batch is refused
// with its error, and takes back what it had built: the state is as before
// and the good save restores after it.
TEST_F(RadiosityRestore, DamagedSavesAreRefusedAndLeaveNoSolution)
{
    ASSERT_NO_FATAL_FAILURE(Scene());
    ASSERT_EQ(Solve(50), 0u);
    Polls::calls = 0;
    Polls::period = 11;
    ASSERT_EQ(Solve(95), 64u);
    ASSERT_NE(RlRadiosityShootPendingBatch(), nullptr);
    const std::vector<unsigned char> good = Saved();
    const size_t state = StateWordsAt(good);
    // The first pending source's words: a patch (kind 0) and the colour
    // it shoots.
    const RlRadiositySource *pending = RlRadiosityShootPendingBatch();
    ASSERT_EQ(pending->kind, kRlSourcePatch);
    unsigned char first[28] = {};
    std::memcpy(first + 4, pending->data->unshot, 24);
    size_t source = 0;
    for (size_t at = state + 4 * kRlStateWords; at + sizeof first <= good.size() && !source; ++at)
        if (std::memcmp(good.data() + at, first, sizeof first) == 0)
            source = at;
    ASSERT_NE(source, 0u);
    ASSERT_NO_FATAL_FAILURE(Reset());
    const auto before = Words();

    const struct
    {
        const char *name;
        std::function<void(std::vector<unsigned char> &)> damage;
        LtStatus status;
        LtNat32 message;
    } rows[] = {
        {"nothing", [](auto &b) { b.clear(); }, 0x40000002, 0},
        {"not a mesh file", [](auto &b) { b[0] = 'X'; }, 0x40000002, 0},
        {"cut in the header", [](auto &b) { b.resize(20); }, 0x40000002, 0},
        {"cut after the property table", [](auto &b) { b.resize(600); }, 0x40000002, 0},
        {"cut half way", [](auto &b) { b.resize(b.size() / 2); }, 0x40000002, 0},
        {"cut in the state words", [state](auto &b) { b.resize(state + 100); }, 0x40000002, 0},
        {"cut before the last byte", [](auto &b) { b.pop_back(); }, 0x40000002, 0},
        {"version 0", [&](auto &b) { PutWord(b, state, 0); }, 0x40000012, 0},
        {"version 8", [&](auto &b) { PutWord(b, state, 8); }, 256, 0},
        {"more pending sources than polygons", [&](auto &b) { PutWord(b, state + 4 * 1, 9); }, 0x40000002, 0},
        {"shooters shot beyond the sources",
         [&](auto &b) {
             PutWord(b, state + 4 * 3, 5);
             PutWord(b, state + 4 * 4, 9);
         },
         0x40000002, 1347},
        {"a pending light beyond the source list",
         [&](auto &b) {
             PutWord(b, source, 1);
             PutWord(b, source + 4 * 7, 7);
         },
         0x40000002, 0},
        {"a pending source of no kind", [&](auto &b) { PutWord(b, source, 3); }, 0x40000002, 0},
        {"a pending patch of no entity", [&](auto &b) { PutWord(b, source + 4 * 8, 40); }, 0x40000002, 0},
        {"a pending patch of no number", [&](auto &b) { PutWord(b, source + 4 * 7, 0x7FFFFFF0); }, 0x40000002,
         0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<unsigned char> bytes = good;
        row.damage(bytes);
        Recorded().clear();
        EXPECT_EQ(Restore(bytes), row.status);
        if (row.message) {
            EXPECT_EQ(RecordedWith(row.message).size(), 1u);
        }
        EXPECT_TRUE(RecordedWith(886).empty());
        ExpectNoSolution();
        for (size_t w = 0; w < kRlStateWords; ++w)
            EXPECT_EQ(Words()[w], before[w]) << "state word " << w;
    }
    // Nothing stands in the way of the good save.
    EXPECT_EQ(Restore(good), 0u);
    EXPECT_NE(RlRadiosityShootPendingBatch(), nullptr);
}

// A restore needs an empty solution and the scene that was saved.
TEST_F(RadiosityRestore, TheSolutionMustBeEmptyAndTheSceneTheSavedOne)
{
    ASSERT_NO_FATAL_FAILURE(Scene());
    const std::vector<unsigned char> stepless = Saved();
    ASSERT_EQ(Solve(50), 0u);
    const std::vector<unsigned char> solved = Saved();
    // Over a solution: message 886, and the solution stays.
    Recorded().clear();
    const Outcome now = Now();
    EXPECT_EQ(Restore(solved), 0x40000012u);
    EXPECT_EQ(RecordedWith(886).size(), 1u);
    ExpectSame(Now(), now);

    ASSERT_NO_FATAL_FAILURE(Reset());
    EXPECT_EQ(Restore(stepless), 0x40000002u) << "no saved pair for the walls";
    ExpectNoSolution();

    ASSERT_EQ(LiPrimitiveListSet(nullptr), 0u);
    EXPECT_EQ(Restore(solved), 0x40000012u) << "no primitive list";
    ExpectNoSolution();
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);

    // A seventh wall takes part: the saved pairs run out.
    Quad({0.2, 0.2, 0.5}, {0.5, 0, 0}, {0, 0.5, 0});
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    EXPECT_EQ(Restore(solved), 0x40000002u);
    ExpectNoSolution();
}

// The scene record's "receive radiosity" set after a save without a scene
// record: message 1322, and the record decides.
TEST_F(RadiosityRestore, AChangedReceiveRadiosityIsReported)
{
    ASSERT_NO_FATAL_FAILURE(Scene());
    ASSERT_EQ(Solve(50), 0u);
    const std::vector<unsigned char> solved = Saved();
    ASSERT_NO_FATAL_FAILURE(Reset());
    RlRadiosityRefinement *record = LiRadiosityRefinementCreate();
    ASSERT_NE(record, nullptr);
    const LtData on = RlDataNat32(1, LtTypeBoolean);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(record, LI_RP_CRIT_RECEIVE, &on), 0u);
    const LtData pointer = RlDataPointer(record);
    ASSERT_EQ(LiControlSet(0x60041, &pointer), 0u);
    Recorded().clear();
    EXPECT_EQ(Restore(solved), 0u);
    EXPECT_EQ(RecordedWith(1322).size(), 6u) << "once per wall";
    ASSERT_NE(RlRadiosityEntitiesFirst(), nullptr);
    const LtData none = RlDataPointer(nullptr);
    EXPECT_EQ(LiControlSet(0x60041, &none), 0u);
    LiRadiosityRefinementDestroy(record);
}

// An entity saved without patches comes back without them, and the
// recount stops at it.
TEST_F(RadiosityRestore, AnEntityWithoutPatchesComesBackWithoutThem)
{
    ASSERT_NO_FATAL_FAILURE(Scene());
    ASSERT_EQ(Solve(50), 0u);
    RlRadiosityEntity *last = RlRadiosityEntitiesFirst();
    LtNat32 before = 0;
    for (; last->next; last = last->next)
        before += last->elementCount;
    RlRadiosityPatch *chain = last->patches;
    last->patches = nullptr;
    const std::vector<unsigned char> bytes = Saved();
    last->patches = chain;
    ASSERT_NO_FATAL_FAILURE(Reset());
    ASSERT_EQ(Restore(bytes), 0u);
    LtNat32 entities = 0;
    RlRadiosityEntity *e = RlRadiosityEntitiesFirst();
    for (; e && e->next; e = e->next)
        ++entities;
    ASSERT_EQ(entities, 5u);
    EXPECT_EQ(e->patches, nullptr);
    EXPECT_EQ(State().elements, before) << "the five walls before it";
}

// A save under an older version number restores with that version's
// fill-ins; version 7 keeps every word.
TEST_F(RadiosityRestore, OlderVersionsRestoreWithTheirFillIns)
{
    ASSERT_NO_FATAL_FAILURE(Scene());
    ASSERT_EQ(Solve(50), 0u);
    State().updateBudget = 7;
    State().interruptedCode = 0x60007;
    const std::vector<unsigned char> good = Saved();
    const size_t state = StateWordsAt(good);
    const auto saved = Words();
    for (LtInt32 version = 1; version <= 7; ++version) {
        SCOPED_TRACE(version);
        ASSERT_NO_FATAL_FAILURE(Reset());
        // What version 1 takes from the controls.
        const LtData keep = RlDataNat32(1, LtTypeBoolean);
        ASSERT_EQ(LiControlSet(0x60036, &keep), 0u);
        std::vector<unsigned char> bytes = good;
        PutWord(bytes, state, version);
        ASSERT_EQ(Restore(bytes), 0u);
        const RlRadiosityState &s = State();
        EXPECT_EQ(s.meshingStage, 6u);
        EXPECT_EQ(s.updateBudget, version <= 3 ? 1000u : 7u);
        EXPECT_EQ(s.interruptedCode, version <= 5 ? 0u : 0x60007u);
        EXPECT_EQ(s.savedReceiveCode, version <= 4 ? 5u : static_cast<LtNat32>(saved[9]));
        // Below 5 the bits word is read as an old one and converted.
        LtNat32 bits = static_cast<LtNat32>(saved[5]), setbits = 0;
        if (version < 5)
            RlRadiosityRefinementFromOldBits(bits, &bits, &setbits);
        // The resolve after the restore marks the record scene-wide and
        // resolved again.
        constexpr LtNat32 kResolve = kRlRefSceneWide | 0x3800;
        EXPECT_EQ(s.global->bits & ~kResolve, bits & ~kResolve);
        if (version >= 5) {
            EXPECT_EQ((s.global->bits & kRlRefKeepEdges) != 0, saved[62] != 0);
        }
        EXPECT_NE(RlRadiosityEntitiesFirst(), nullptr);
    }
}

// The colours of the solution, as raw doubles in a file, and back.
void WriteDoubles(const std::string &path, const std::vector<double> &values)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fwrite(values.data(), sizeof(double), values.size(), f), values.size());
    EXPECT_EQ(std::fclose(f), 0);
}

std::vector<double> ReadDoubles(const std::string &path)
{
    std::vector<double> values;
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        double d = 0;
        while (std::fread(&d, sizeof d, 1, f) == 1)
            values.push_back(d);
        std::fclose(f);
    }
    return values;
}

void UseMeshFile(FILE *file)
{
    LtData d{};
    d.type = LtTypeGenericPtr;
    d.value.ptr = file;
    ASSERT_EQ(LiControlSet(0x460001, &d), 0u);
}

// Run in a process of its own by the test below (skipped otherwise): the
// same scene restored from the file the other process saved, solved on to
// 95 %, its colours written out.
TEST_F(RadiosityRestore, DISABLED_AProcessOfItsOwnGoesOnFromTheFile)
{
    const char *in = std::getenv("TK_RESTORE_IN"), *out = std::getenv("TK_RESTORE_OUT");
    if (!in || !out)
        GTEST_SKIP() << "run by AnotherProcessGoesOnFromTheSavedFile";
    ASSERT_NO_FATAL_FAILURE(Scene());
    FILE *f = std::fopen(in, "rb");
    ASSERT_NE(f, nullptr);
    ASSERT_NO_FATAL_FAILURE(UseMeshFile(f));
    const LtStatus status = LiRadiosityRestore();
    ASSERT_NO_FATAL_FAILURE(UseMeshFile(nullptr));
    std::fclose(f);
    ASSERT_EQ(status, 0u);
    ASSERT_EQ(SolveThrough(95), 0u);
    ASSERT_NO_FATAL_FAILURE(WriteDoubles(out, Colours()));
}

// A solve broken off in a batch is saved to a file through the mesh
// module's own file; another process restores it and ends where this one
// ends going on unbroken.
TEST_F(RadiosityRestore, AnotherProcessGoesOnFromTheSavedFile)
{
    char pattern[] = "/tmp/radiosity-restore-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, in = dir + "/solution.rlmb", out = dir + "/colours";
    ASSERT_NO_FATAL_FAILURE(Scene());
    ASSERT_EQ(Solve(50), 0u);
    Polls::calls = 0;
    Polls::period = 11;
    ASSERT_EQ(Solve(95), 64u);
    Polls::period = 0;
    ASSERT_NE(RlRadiosityShootPendingBatch(), nullptr);
    FILE *f = std::fopen(in.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_NO_FATAL_FAILURE(UseMeshFile(f));
    const LtStatus saved = LiRadiositySave();
    ASSERT_NO_FATAL_FAILURE(UseMeshFile(nullptr));
    ASSERT_EQ(std::fclose(f), 0);
    ASSERT_EQ(saved, 0u);
    ASSERT_EQ(SolveThrough(95), 0u);
    const std::vector<double> unbroken = Colours();

    const std::string self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string filter = "--gtest_filter=RadiosityRestore.DISABLED_AProcessOfItsOwnGoesOnFromTheFile";
    const std::string inVar = "TK_RESTORE_IN=" + in, outVar = "TK_RESTORE_OUT=" + out;
    std::vector<char *> args = {const_cast<char *>(self.c_str()), const_cast<char *>(filter.c_str()),
                                const_cast<char *>("--gtest_also_run_disabled_tests"), nullptr};
    std::vector<char *> env = {const_cast<char *>(inVar.c_str()), const_cast<char *>(outVar.c_str())};
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "TK_RESTORE_", 11) != 0)
            env.push_back(*e);
    env.push_back(nullptr);
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, args.data(), env.data()), 0);
    int wait = 0;
    ASSERT_EQ(waitpid(child, &wait, 0), child);
    EXPECT_TRUE(WIFEXITED(wait) && WEXITSTATUS(wait) == 0) << "the other process's run";
    const std::vector<double> there = ReadDoubles(out);
    ASSERT_EQ(there.size(), unbroken.size());
    for (size_t i = 0; i < unbroken.size(); ++i)
        ExpectClose(there[i], unbroken[i], "colour", i);
    std::filesystem::remove_all(dir);
}

// 10^5 patches: a floor of k x k squares (two triangles each, every one a
// patch of its own under a coarse refinement) under a light; after a solve
// the restored patches are the saved ones in order, each with its own
// elements, vertices and unshot radiosity.
TEST_F(RadiosityRestore, EveryPatchOfALargeSolutionComesBackToItsOwnElements)
{
    constexpr int k = 224;
    static const LtNat32 kIds[] = {LI_PROP_PRIM_POLYS, LI_PROP_PRIM_VERTS, LI_PROP_PRIM_MATERIAL,
                                   LI_PROP_POLY_VREFS, LI_PROP_POLY_NEXT,  LI_PROP_VERT_WORLD,
                                   LI_PROP_VERT_NEXT};
    material_ = Material(0.6);
    LtPrimitive floor =
        LiPrimitiveCreate(LiContentsMatch(static_cast<LtNat32>(std::size(kIds)), kIds), LI_PRIM_TYPE_MESH);
    ASSERT_NE(floor, nullptr);
    std::vector<void *> corners;
    for (int y = 0; y <= k; ++y)
        for (int x = 0; x <= k; ++x) {
            void *v = LiVertexCreate(floor);
            const double at[3] = {double(x) / k, double(y) / k, 0};
            std::memcpy(RlModelDoubles(floor, v, LI_PROP_VERT_WORLD), at, sizeof at);
            ASSERT_EQ(RlVertexRingInsert(floor, v), 0u);
            corners.push_back(v);
        }
    void *last = nullptr;
    for (int y = 0; y < k; ++y)
        for (int x = 0; x < k; ++x) {
            void *a = corners[size_t(y * (k + 1) + x)], *b = corners[size_t(y * (k + 1) + x + 1)];
            void *c = corners[size_t((y + 1) * (k + 1) + x)], *d = corners[size_t((y + 1) * (k + 1) + x + 1)];
            for (const auto &t : {std::array<void *, 3>{a, b, d}, std::array<void *, 3>{a, d, c}}) {
                void *polygon = LiPolygonCreate(floor);
                RlGenericReference *ring = nullptr;
                for (void *corner : t)
                    ring = LiGenericReferenceAppend(ring, LiGenericReferenceCreate(corner));
                ASSERT_TRUE(RlModelSetLink(floor, polygon, LI_PROP_POLY_VREFS, ring));
                ASSERT_EQ(RlPolygonRingInsert(floor, polygon, last), 0u);
                last = polygon;
            }
        }
    ASSERT_EQ(LiPrimitiveSetMaterial(floor, material_), 0u);
    walls_.push_back(floor);
    primitives_ = LiPrimitiveReferenceAppend(primitives_, LiPrimitiveReferenceCreate(floor));
    ASSERT_EQ(LiPrimitiveListSet(primitives_), 0u);
    ASSERT_NO_FATAL_FAILURE(PointLight({0.5, 0.5, 0.7}, 1.0));
    Prepare();
    const LtData large = RlDataReal(1e30, LtTypeFloat);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MAX_AREA, &large), 0u);
    ASSERT_EQ(LiRadiosityRefinementSetCriterion(State().global, LI_RP_CRIT_MAX_ELT_AREA, &large), 0u);
    ASSERT_EQ(LiExecute(0x60005), 0u);
    ASSERT_EQ(LiExecute(0x60002), 0u) << "the light shot";
    // Each patch: its unshot radiosity, its corners' positions, and the
    // places of its elements in the copy's polygon ring.
    auto patches = [] {
        std::vector<std::vector<double>> out;
        const RlRadiosityEntity *e = RlRadiosityEntitiesFirst();
        std::vector<void *> elements;
        for (void *q = RlModelFirst(e->mesh, LI_PROP_PRIM_POLYS), *first = q; q;) {
            elements.push_back(q);
            q = RlModelNext(e->mesh, q, LI_PROP_POLY_NEXT);
            if (q == first)
                break;
        }
        std::map<const RlRadiosityPatch *, std::vector<double>> own;
        for (size_t i = 0; i < elements.size(); ++i)
            own[RlRadiosityElementPatch(e->mesh, elements[i])].push_back(double(i));
        for (const RlRadiosityPatch *p = e->patches; p; p = p->next) {
            std::vector<double> row(p->unshot, p->unshot + 3);
            for (void *v : p->vertices)
                row.insert(row.end(), RlModelDoubles(e->mesh, v, LI_PROP_VERT_WORLD),
                           RlModelDoubles(e->mesh, v, LI_PROP_VERT_WORLD) + 3);
            row.insert(row.end(), own[p].begin(), own[p].end());
            out.push_back(row);
        }
        return out;
    };
    const auto before = patches();
    ASSERT_GE(before.size(), size_t{2 * k * k});
    const std::vector<unsigned char> bytes = Saved();
    ASSERT_NO_FATAL_FAILURE(Reset());
    ASSERT_EQ(Restore(bytes), 0u);
    EXPECT_EQ(patches(), before);
}

} // namespace
