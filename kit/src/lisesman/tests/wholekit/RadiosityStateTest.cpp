// Radiosity solution states of the session manager over the whole kit,
// started as a host starts the shipped library (the real radiosity module,
// or none): the "RadiosityState" element's attributes, the refusals of a
// kit without the module, the progress stages' messages, and solutions of
// the box, floor and wall scene parked in scratch files while another
// session's is in the module.
#include "RadiosityBoxScene.h"

#include "../../../lirlaio/tests/CallerStore.h"
#include "LcElementFrame.h"
#include "LcTagAttributes.h"
#include "LcTagIntBase.h"
#include "LcTagManager.h"
#include "liobject.h"
#include "lirlaio.h"
#include "sn_entty.h"
#include "sn_radio.h"
#include "sn_scene.h"
#include "sn_sess.h"
#include "sn_store.h"
#include "sn_view.h"
#include "ss_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

LtData Real(double v)
{
    LtData d{};
    d.type = LtTypeFloat;
    d.value.d = v;
    return d;
}

LtData Word(LtNat32 type, LtNat32 v)
{
    LtData d{};
    d.type = type;
    d.value.n32 = v;
    return d;
}

// The kit with the session manager opened; the entities a test made are
// destroyed, last first, before the kit ends.
class RadiosityStateKit : public ::testing::Test
{
protected:
    virtual Modules Installed() const { return Modules::NoOpenGL; }
    void SetUp() override
    {
        ASSERT_EQ(StartKit(Installed()), 0u);
        ASSERT_EQ(OpenSessionManager(), 0u);
    }
    void TearDown() override
    {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            LiEntityDestroy(*it);
        if (g_rlRegistry)
            LiSystemTerminate();
    }
    LtEntity Session(const char *name)
    {
        LtEntity s = RlSessionCreate(name, nullptr);
        EXPECT_NE(s, nullptr);
        m_made.push_back(s);
        return s;
    }
    static RlRadiosityState *StateOf(LtEntity session) { return &RlSessionRecordOf(session)->radiosity; }
    std::vector<LtEntity> m_made;
};

class RadiosityAbsentKit : public RadiosityStateKit
{
protected:
    Modules Installed() const override { return Modules::NoOpenGLNoRadiosity; }
};

} // namespace

// A "RadiosityState" element read inside a session's element takes every
// attribute but the mode; one missing answers 2.
TEST_F(RadiosityStateKit, AStateElementWithoutAnAttributeAnswersTwo)
{
    LcTagIntBase *session = RlArchiveTagFind(0x17001D), *state = RlArchiveTagFind(0x170064);
    ASSERT_NE(session, nullptr);
    ASSERT_NE(state, nullptr);
    for (LtNat32 missing : {0u, 1u, 3u, 4u, 5u, 6u}) {
        LcElementFrame parent;
        parent.tag = session;
        parent.attributes = RlArchiveAttributesCreate();
        ASSERT_EQ(session->ReadBegin(&parent), 0u);
        LcElementFrame child;
        child.tag = state;
        child.parent = &parent;
        child.attributes = RlArchiveAttributesCreate();
        double limits[3] = {10, 20, 40};
        LtData phase{};
        phase.type = LtTypeInt32;
        phase.value.i32 = 4;
        LtData array{};
        array.type = 25;
        array.value.arr.count = 3;
        array.value.arr.elements = limits;
        const LtData values[] = {phase, Word(LtTypeBoolean, 1), Word(LtTypeNat32, 0x100), Real(40), array};
        const LtNat32 numbers[] = {1, 3, 4, 5, 6};
        for (int i = 0; i < 5; ++i)
            if (numbers[i] != missing)
                RlArchiveAttributeSet(child.attributes, numbers[i], &values[i], 0);
        RlSessionRecord *record = RlSessionRecordOfElement(&parent);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(state->ReadBegin(&child), missing ? 2u : 0u) << "without " << missing;
        if (!missing) {
            EXPECT_EQ(record->radiosity.phase, 4);
            EXPECT_EQ(record->radiosity.flags, 0x100u);
            EXPECT_DOUBLE_EQ(record->radiosity.relative[0], 0.25);
            EXPECT_DOUBLE_EQ(record->radiosity.relative[2], 1.0);
        }
        session->ReadEnd(&parent, 2);
        RlArchiveAttributesDestroy(child.attributes);
        RlArchiveAttributesDestroy(parent.attributes);
    }
}

// Without the radiosity module every operation on a state is refused, a
// view's update too; the display mode is the session's own.
TEST_F(RadiosityAbsentKit, EveryOperationIsRefused)
{
    LtEntity a = Session("a");
    RlRadiosityState *s = StateOf(a);
    RlObjectStream *w = RlObjectStreamCreate(kObjectStreamWrite);
    EXPECT_EQ(RlRadiosityStateMakeCurrent(s), 0x20000012u);
    EXPECT_EQ(RlRadiosityStateSave(s, nullptr), 0x20000012u);
    EXPECT_EQ(RlRadiosityStateSave(s, w), 0x20000012u);
    EXPECT_EQ(RlRadiosityStateRestore(s, nullptr), 0x20000012u);
    EXPECT_EQ(RlRadiosityStateReset(s), 0x20000012u);
    RlObjectStreamClose(w, true);
    LtEntity view = RlSessionViewCreate("view", a, nullptr, nullptr, nullptr);
    ASSERT_NE(view, nullptr);
    LtEntity scene = RlSceneEntityCreate("scene");
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(LiEntitySetEntity(view, scene, nullptr, 0x20000), 0u);
    RlRadiosityViewState *v = RlRadiosityViewStateOf(RlSessionViewRecordOf(view));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(RlRadiosityViewUpdate(v, 0), 0x20000012u);
    const LtData discard = Word(LtTypeBitfield, 0x40);
    EXPECT_EQ(LiEntitySetVariable(view, 0xB0C032, &discard), 0u) << "no solution to discard";
    EXPECT_EQ(RlRadiosityCurrentState(), nullptr);
    LtData mode = Word(LtTypeEnum, 1);
    EXPECT_EQ(LiEntitySetVariable(a, 0xC08010, &mode), 0u);
    EXPECT_EQ(RlRadiosityStateGetMode(s), 1u);
    mode.value.n32 = 3;
    EXPECT_EQ(LiEntitySetVariable(a, 0xC08010, &mode), 0x20000012u);
}

// The meshing stages and the phases of the refinement name their progress
// messages; other stages and phases name none.
TEST_F(RadiosityStateKit, ProgressStagesNameTheirMessages)
{
    LtEntity a = Session("a");
    RlRadiosityState *s = StateOf(a);
    ASSERT_EQ(RlRadiosityStateMakeCurrent(s), 0u);
    const struct
    {
        LtNat32 stage;
        int phase;
        LtNat32 message;
    } cases[] = {{1, -1, 610}, {2, -1, 611}, {3, -1, 612}, {4, -1, 613}, {6, -1, 613}, {5, 2, 614},
                 {5, 3, 615},  {5, 4, 616},  {5, 1, 0},    {7, 2, 0},    {0, 2, 0}};
    for (const auto &c : cases) {
        s->phase = c.phase;
        EXPECT_EQ(RlRadiosityProgressMessage(c.stage), c.message) << c.stage << " in phase " << c.phase;
    }
}

namespace
{

constexpr LtNat32 kWidth = 80, kHeight = 60, kSteps = 0x60017;

// Two sessions, each holding the box, floor and wall with a light of its
// own and a view with an enabled radiosity control; scratch files go to a
// folder of the test's own.
class RadiosityBoxKit : public RadiosityStateKit
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/radio-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_scratch = pattern;
        const char *old = std::getenv("TMPDIR");
        m_hadTmp = old != nullptr;
        m_oldTmp = old ? old : "";
        setenv("TMPDIR", m_scratch.c_str(), 1);
        ASSERT_NO_FATAL_FAILURE(RadiosityStateKit::SetUp());
        m_driver = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(m_driver, nullptr);
        const double from[2][3] = {{0.5, 3, 1.5}, {-1.5, 4, 2}};
        const double phases[3] = {60, 80, 90};
        for (int i = 0; i < 2; ++i) {
            m_session[i] = LiEntityCreateSession(i ? "b" : "a", nullptr);
            ASSERT_NE(m_session[i], nullptr);
            ASSERT_TRUE(radiosity_box::Fill(m_session[i], i ? "b" : "a", from[i], m_driver, kWidth, kHeight,
                                            &m_view[i], &m_scene[i]));
            ASSERT_TRUE(radiosity_box::SetControl(m_view[i], true, true, phases));
        }
    }
    void TearDown() override
    {
        LiSessionSet(nullptr);
        for (int i = 0; i < 2; ++i)
            for (LtEntity e : {m_scene[i], m_view[i], m_session[i]})
                if (e)
                    LiEntityDestroy(e);
        for (LtImage image : m_images)
            LiImageDestroy(image);
        RadiosityStateKit::TearDown();
        if (m_hadTmp)
            setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            unsetenv("TMPDIR");
        int entries = 0;
        if (DIR *d = opendir(m_scratch.c_str())) {
            while (dirent *e = readdir(d))
                entries += std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0;
            closedir(d);
        }
        EXPECT_EQ(entries, 0) << "scratch files are unlinked at once";
        rmdir(m_scratch.c_str());
    }
    // Session i's view rendered now: the update's status.
    // The render's request words beyond "now" are the update's flags.
    LtStatus Render(int i, LtNat32 request = 0)
    {
        LtImage image = LiImageCreate();
        if (!image)
            return 2;
        m_images.push_back(image);
        image->width = kWidth;
        image->height = kHeight;
        if (!request)
            return radiosity_box::Render(m_view[i], m_driver, image);
        if (LiImageAllocateData(image) != 0 || LiDriverSet(m_driver) != 0)
            return 2;
        const LtData target = RlDataPointer(image);
        if (LiDriverSetControl(m_driver, kLiControlDriverImage, &target) != 0)
            return 2;
        LtData words[1] = {RlDataNat32(radiosity_box::kRenderNow | request)};
        return LiEntityAction(m_view[i], radiosity_box::kRenderAction, words);
    }
    // Session i solved by its view's update: the module's steps.
    LtNat32 Solve(int i)
    {
        EXPECT_EQ(Render(i), 0u) << "session " << i;
        EXPECT_EQ(StateOf(m_session[i])->phase, 5);
        return Steps();
    }
    // Session i's view's radiosity flags, as the application writes them.
    LtStatus SetRadiosityFlags(int i, LtNat32 flags)
    {
        const LtData d = Word(LtTypeBitfield, flags);
        return LiEntitySetVariable(m_view[i], 0xB0C032, &d) & 2;
    }
    static LtNat32 Steps()
    {
        LtData steps{};
        EXPECT_EQ(LiControlGet(kSteps, &steps), 0u);
        return steps.value.n32;
    }
    // An image's pixels, row by row without the padding.
    static std::vector<unsigned char> Pixels(LtImage image)
    {
        std::vector<unsigned char> pixels;
        const size_t row = size_t{image->width} * RlImagePixelBytes(image->depth);
        for (LtNat32 y = 0; image->data && y < image->height; ++y)
            pixels.insert(pixels.end(), image->data + size_t{y} * image->stride,
                          image->data + size_t{y} * image->stride + row);
        return pixels;
    }
    static std::vector<unsigned char> FileBytes(FILE *file)
    {
        std::vector<unsigned char> bytes;
        std::rewind(file);
        unsigned char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            bytes.insert(bytes.end(), buffer, buffer + n);
        return bytes;
    }
    _LtDriver *m_driver = nullptr;
    LtEntity m_session[2] = {}, m_view[2] = {}, m_scene[2] = {};
    std::vector<LtImage> m_images;
    std::string m_scratch, m_oldTmp;
    bool m_hadTmp = false;
};

} // namespace

// Views of two sessions shown in turn park each session's solution in its
// own scratch file and bring the other back with its steps (the module
// matches a solution to the scene of the view it draws, so the switches
// happen in the views' updates); the files are private, unlinked and
// closed on exec, and the generation moves with every switch. A view only
// shown (display flag 0x80) makes its state current without solving.
TEST_F(RadiosityBoxKit, SwitchingStatesParksSolutionsInScratchFiles)
{
    RlRadiosityState *sa = StateOf(m_session[0]), *sb = StateOf(m_session[1]);
    const LtNat32 stepsA = Solve(0);
    ASSERT_GT(stepsA, 0u);
    const LtNat32 generation = RlRadiosityGeneration();
    ASSERT_EQ(SetRadiosityFlags(1, 0x80), 0u);
    ASSERT_EQ(Render(1), 0u);
    EXPECT_EQ(RlRadiosityCurrentState(), sb);
    EXPECT_EQ(sb->phase, -1) << "nothing to bring back";
    EXPECT_EQ(LiRadiosityGetSolution(), nullptr);
    ASSERT_NE(sa->file, nullptr);
    struct stat st
    {};
    ASSERT_EQ(fstat(fileno(sa->file), &st), 0);
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(st.st_mode & 077, 0u);
    EXPECT_GT(st.st_size, 100) << "a's solution is in its file";
    EXPECT_TRUE(fcntl(fileno(sa->file), F_GETFD) & FD_CLOEXEC);
    char link[512] = {};
    ASSERT_GT(readlink(("/proc/self/fd/" + std::to_string(fileno(sa->file))).c_str(), link, sizeof link - 1),
              0);
    EXPECT_EQ(std::string(link).rfind(m_scratch + "/", 0), 0u) << link;
    ASSERT_EQ(SetRadiosityFlags(1, 0), 0u);
    const LtNat32 stepsB = Solve(1);
    ASSERT_GT(stepsB, 0u);
    ASSERT_EQ(Render(0), 0u);
    EXPECT_NE(LiRadiosityGetSolution(), nullptr) << "a's solution is back";
    EXPECT_EQ(Steps(), stepsA);
    EXPECT_EQ(sa->phase, 5);
    ASSERT_NE(sb->file, nullptr);
    ASSERT_EQ(Render(1), 0u);
    EXPECT_EQ(Steps(), stepsB);
    EXPECT_EQ(sb->phase, 5);
    EXPECT_EQ(RlRadiosityGeneration(), generation + 6) << "a discard and a switch each time";
}

// A parked solution file cut short or damaged: restoring it while another
// session's solution is in the module fails and leaves that solution
// alone; the view's update that makes its state current then drops the
// solution (phase -1, file closed, nothing in the module) and answers 0.
// The intact file restores with its steps.
TEST_F(RadiosityBoxKit, ACutOrDamagedSolutionFileFailsCleanly)
{
    RlRadiosityState *sa = StateOf(m_session[0]);
    const LtNat32 stepsA = Solve(0);
    const LtNat32 stepsB = Solve(1);
    ASSERT_NE(sa->file, nullptr);
    const std::vector<unsigned char> intact = FileBytes(sa->file);
    ASSERT_GT(intact.size(), 100u);
    auto cut = [&](size_t n) { return std::vector<unsigned char>(intact.begin(), intact.begin() + n); };
    std::vector<unsigned char> magic = intact, word = intact;
    magic[0] ^= 0x20;
    word[3] = '2';
    const struct
    {
        const char *what;
        std::vector<unsigned char> bytes;
    } cases[] = {{"empty", {}},
                 {"one byte", cut(1)},
                 {"first block only", cut(8)},
                 {"cut in half", cut(intact.size() / 2)},
                 {"one byte short", cut(intact.size() - 1)},
                 {"wrong magic", magic},
                 {"other format word", word},
                 {"intact", intact}};
    // a's view only shows: a dropped solution is not solved again.
    ASSERT_EQ(SetRadiosityFlags(0, 0x80), 0u);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const bool good = c.bytes == intact;
        ASSERT_EQ(Render(1), 0u);
        ASSERT_EQ(Steps(), stepsB);
        if (!sa->file)
            sa->file = std::tmpfile();
        ASSERT_NE(sa->file, nullptr);
        ASSERT_EQ(ftruncate(fileno(sa->file), 0), 0);
        std::rewind(sa->file);
        if (!c.bytes.empty()) {
            ASSERT_EQ(std::fwrite(c.bytes.data(), 1, c.bytes.size(), sa->file), c.bytes.size());
        }
        ASSERT_EQ(std::fflush(sa->file), 0);
        sa->phase = 5;
        EXPECT_TRUE(RlRadiosityStateRestore(sa, nullptr) & 2) << "over b's solution";
        EXPECT_NE(LiRadiosityGetSolution(), nullptr);
        EXPECT_EQ(Steps(), stepsB) << "the module keeps b's solution";
        EXPECT_EQ(Render(0), 0u);
        EXPECT_EQ(RlRadiosityCurrentState(), sa);
        if (good) {
            EXPECT_EQ(sa->phase, 5);
            EXPECT_NE(LiRadiosityGetSolution(), nullptr);
            EXPECT_EQ(Steps(), stepsA);
            continue;
        }
        EXPECT_EQ(sa->phase, -1);
        EXPECT_EQ(sa->file, nullptr);
        EXPECT_EQ(LiRadiosityGetSolution(), nullptr);
        EXPECT_EQ(sa->flags & ~(kRlRadJustCurrent | kRlRadModeBits), 0u);
    }
}

namespace
{

// An object stream written by `write`, as bytes.
template <typename F>
std::vector<unsigned char> StreamOf(F write)
{
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamWrite);
    EXPECT_EQ(RlObjectStreamHeader(s), 0u);
    write(s);
    EXPECT_EQ(RlObjectStreamWriteEnd(s), 0u);
    std::vector<unsigned char> bytes(RlObjectStreamBuffer(s),
                                     RlObjectStreamBuffer(s) + RlObjectStreamLength(s));
    RlObjectStreamClose(s, true);
    return bytes;
}

RlObjectStream *Reading(std::vector<unsigned char> &bytes)
{
    RlObjectStream *s = RlObjectStreamCreate(kObjectStreamRead);
    RlObjectStreamSetMemory(s, bytes.data(), static_cast<LtNat32>(bytes.size()), false);
    EXPECT_EQ(RlObjectStreamHeader(s), 0u);
    return s;
}

} // namespace

// A new state written while another session's solution is in the module:
// the words of each of the state's data objects (type code, value,
// checksum) as a reader meets them, the default convergence as Python
// computes it, and the solution of the state's own (empty) scratch file,
// which a state restored from the stream gets back. The module keeps the
// other session's solution, parked first in that session's file, and the
// current state stays.
TEST_F(RadiosityBoxKit, ANewStateStoresItsDefaults)
{
    const LtNat32 steps = Solve(0);
    void *solution = LiRadiosityGetSolution();
    ASSERT_NE(solution, nullptr);
    RlRadiosityState *sa = StateOf(m_session[0]), *sb = StateOf(m_session[1]);
    ASSERT_EQ(sa->file, nullptr);
    std::vector<unsigned char> bytes =
        StreamOf([&](RlObjectStream *s) { ASSERT_EQ(RlRadiosityStateSave(sb, s), 0u); });
    EXPECT_EQ(RlRadiosityCurrentState(), sa);
    EXPECT_EQ(LiRadiosityGetSolution(), solution);
    EXPECT_EQ(Steps(), steps);
    ASSERT_NE(sa->file, nullptr) << "the module's solution parked first";
    EXPECT_GT(FileBytes(sa->file).size(), 100u);
    // 33.333 * 1.1161231740339044 ** 3 = 46.34584221414019, 0x40472c448ec3a778.
    const std::vector<std::vector<LtNat32>> objects = {
        {1, 0xFFFFFFFF}, {3, 0},    {2, 0},   {2, 0}, {4, 0x40472c44, 0x8ec3a778},
        {4, 0, 0},       {4, 0, 0}, {4, 0, 0}};
    RlObjectStream *r = Reading(bytes);
    for (const auto &words : objects) {
        for (LtNat32 expected : words) {
            LtNat32 word = 0;
            ASSERT_EQ(RlObjectStreamReadInt32(&word, r), 0u);
            EXPECT_EQ(word, expected) << "object " << std::hex << words[0];
        }
        LtNat32 checksum = 0;
        ASSERT_EQ(RlObjectStreamReadInt32(&checksum, r), 0u);
    }
    RlObjectStreamClose(r, false);
    EXPECT_DOUBLE_EQ(sb->convergence, 33.333 * std::pow(1.1161231740339044, 3));
    RlRadiosityState *sc = StateOf(Session("c"));
    sc->phase = 5;
    r = Reading(bytes);
    ASSERT_EQ(RlRadiosityStateRestore(sc, r), 0u);
    RlObjectStreamClose(r, false);
    EXPECT_EQ(sc->phase, -1);
    EXPECT_DOUBLE_EQ(sc->convergence, sb->convergence);
    ASSERT_NE(sc->file, nullptr);
    EXPECT_TRUE(FileBytes(sc->file).empty());
    EXPECT_EQ(LiRadiosityGetSolution(), solution);
}

// Saving a state that is not current reads its scratch file, and restoring
// one writes into its own: the module keeps the current state's solution
// and the current state stays the same throughout; the state restored has
// the saved one's phase, flags and solution bytes.
TEST_F(RadiosityBoxKit, NonCurrentStatesGoThroughTheirFilesAndLeaveTheCurrentOne)
{
    RlRadiosityState *sa = StateOf(m_session[0]), *sb = StateOf(m_session[1]), *sc = StateOf(Session("c"));
    Solve(1);
    sb->flags |= 0x100;
    const LtNat32 steps = Solve(0);
    void *solution = LiRadiosityGetSolution();
    ASSERT_NE(sb->file, nullptr);
    const std::vector<unsigned char> parked = FileBytes(sb->file);
    ASSERT_GT(parked.size(), 100u);
    std::vector<unsigned char> bytes =
        StreamOf([&](RlObjectStream *s) { ASSERT_EQ(RlRadiosityStateSave(sb, s), 0u); });
    EXPECT_EQ(RlRadiosityCurrentState(), sa);
    EXPECT_EQ(LiRadiosityGetSolution(), solution);
    RlObjectStream *r = Reading(bytes);
    ASSERT_EQ(RlRadiosityStateRestore(sc, r), 0u);
    RlObjectStreamClose(r, false);
    EXPECT_EQ(RlRadiosityCurrentState(), sa);
    EXPECT_EQ(LiRadiosityGetSolution(), solution) << "the module still holds a's solution";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(sc->phase, 5);
    EXPECT_EQ(sc->flags, sb->flags);
    ASSERT_NE(sc->file, nullptr);
    EXPECT_EQ(FileBytes(sc->file), parked) << "c has b's solution";
}

// A session asking for its solution to be stored (flag 0x100) carries it
// in both forms; reading the session gives a state that is not current,
// with the phase and mode stored and, in its scratch file, the bytes the
// module's solution saves into.
TEST_F(RadiosityBoxKit, ASessionIsStoredWithItsSolution)
{
    RlRadiosityState *sa = StateOf(m_session[0]);
    Solve(0);
    RlSessionRecordOf(m_session[0])->flags |= 0x100;
    ASSERT_EQ(RlRadiosityStateSetMode(sa, 2), 0u);
    for (LtNat32 version : {0x07040300u, 0x07000300u}) {
        SCOPED_TRACE(testing::Message() << std::hex << version);
        LtData d = Word(LtTypeEnum, version);
        ASSERT_EQ(LiControlSet(0x950002, &d), 0u);
        CallerStore store;
        ASSERT_EQ(LiEntityWrite(m_session[0], &store, StoreWrite, 0), 0u);
        store.at = 0;
        LtEntity back = LiEntityRead(&store, StoreRead, 0);
        ASSERT_NE(back, nullptr);
        m_made.push_back(back);
        RlRadiosityState *sb = StateOf(back);
        EXPECT_EQ(RlRadiosityCurrentState(), sa);
        EXPECT_EQ(sb->phase, 5);
        EXPECT_EQ(RlRadiosityStateGetMode(sb), 2u);
        EXPECT_EQ(RlSessionRecordOf(back)->flags & 0x40000000, 0u);
        ASSERT_NE(sb->file, nullptr);
        ASSERT_EQ(RlRadiosityStateSave(sa, nullptr), 0u);
        ASSERT_NE(sa->file, nullptr);
        const std::vector<unsigned char> saved = FileBytes(sa->file);
        EXPECT_GT(saved.size(), 100u);
        EXPECT_EQ(FileBytes(sb->file), saved);
    }
}

// The scene's radiosity-ref entity chooses the refinement the module uses;
// a scene that switches its radiosity role off (flag 0x20) gets the
// standard refinement, one without a radiosity-ref entity the default.
TEST_F(RadiosityBoxKit, TheSceneChoosesTheRefinement)
{
    auto inUse = [] {
        LtData d{};
        EXPECT_EQ(LiControlGet(0x60041, &d), 0u);
        return d.value.ptr;
    };
    ASSERT_EQ(Render(0), 0u);
    EXPECT_EQ(inUse(), RlRadiosityDefaultRefinement());
    LtShader shader = LiInterfaceCreate(0x8C0002, "radiosity refinement");
    LtEntity ref = RlRadiosityRefEntityCreate("ref", shader);
    ASSERT_NE(ref, nullptr);
    ASSERT_EQ(LiEntitySetEntity(m_scene[0], ref, nullptr, 0x20000), 0u);
    RlRadiosityStateReset(StateOf(m_session[0]));
    ASSERT_EQ(Render(0), 0u);
    LtData refinement{};
    ASSERT_EQ(LiEntityGetVariable(ref, 0x1000005, &refinement), 0u);
    ASSERT_NE(refinement.value.ptr, nullptr);
    EXPECT_EQ(inUse(), refinement.value.ptr);
    const LtData off = Word(LtTypeBitfield, 0x40000020);
    ASSERT_EQ(LiEntitySetVariable(m_scene[0], 0x80C001, &off), 0u);
    ASSERT_EQ(Render(0), 0u);
    EXPECT_EQ(inUse(), RlRadiosityClass().standardRefinement);
    EXPECT_NE(RlRadiosityClass().standardRefinement, nullptr);
}

// A view without a scene of its own shows its session's, as its update
// does: its control's phases are read through that scene; a view that
// looks up no scene (view flag 0x10) shows none and keeps the defaults.
TEST_F(RadiosityBoxKit, AViewShowingItsSessionsSceneReadsItsControl)
{
    const double phases[3] = {30, 60, 90};
    for (int i = 0; i < 2; ++i) {
        const bool lookUp = i == 0;
        SCOPED_TRACE(lookUp);
        ASSERT_TRUE(radiosity_box::SetControl(m_view[i], true, true, phases));
        RlSessionViewRecord *record = RlSessionViewRecordOf(m_view[i]);
        ASSERT_NE(record, nullptr);
        if (!lookUp)
            record->viewFlags |= 0x10;
        RlRadiosityViewState *v = RlRadiosityViewStateOf(record);
        ASSERT_NE(v, nullptr);
        RlRadiosityViewUpdate(v, 0x2);
        RlRadiosityState *s = StateOf(m_session[i]);
        EXPECT_EQ(s->convergence, lookUp ? 90.0 : 33.333 * std::pow(1.1161231740339044, 3));
        EXPECT_DOUBLE_EQ(s->relative[0], lookUp ? 30.0 / 90.0 : 0.3);
        EXPECT_DOUBLE_EQ(s->relative[1], lookUp ? 60.0 / 90.0 : 0.9);
    }
}

// Two sessions updated in turn: each update parks the other session's
// solution in its file and brings its own back with its steps, and the
// generation moves, so each view drops the display-list handle it kept.
TEST_F(RadiosityBoxKit, TwoSessionsUpdatedInTurnParkEachOther)
{
    const LtNat32 steps[2] = {Solve(0), Solve(1)};
    int handle = 0;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", session " << i);
            RlRadiosityViewState *v = RlRadiosityViewStateOf(RlSessionViewRecordOf(m_view[i]));
            ASSERT_NE(v, nullptr);
            v->displayList = &handle;
            const LtNat32 seen = v->generation;
            ASSERT_EQ(Render(i), 0u);
            EXPECT_EQ(RlRadiosityCurrentState(), StateOf(m_session[i]));
            EXPECT_EQ(Steps(), steps[i]);
            EXPECT_NE(StateOf(m_session[1 - i])->file, nullptr) << "the other solution parked";
            EXPECT_EQ(v->displayList, nullptr);
            EXPECT_NE(v->generation, seen);
        }
    }
}

// A view whose first update already has its radiosity control switched on
// (no plain picture drawn before) solves its scene and draws what a view
// that drew its plain picture first draws, byte for byte, in as many
// steps: the display during the solve must not move the mesh copies'
// records under the solver.
TEST_F(RadiosityBoxKit, AViewsFirstUpdateWithRadiosityOnSolvesItsScene)
{
    const LtNat32 steps = Solve(0);
    const std::vector<unsigned char> solved = Pixels(m_images.back());
    for (bool plainFirst : {true, false}) {
        SCOPED_TRACE(plainFirst ? "plain picture first" : "radiosity first");
        LtEntity session = LiEntityCreateSession(plainFirst ? "c" : "d", nullptr), view = nullptr,
                 scene = nullptr;
        ASSERT_NE(session, nullptr);
        const double from[3] = {0.5, 3, 1.5}, phases[3] = {60, 80, 90};
        const bool filled = radiosity_box::Fill(session, "c", from, m_driver, kWidth, kHeight, &view, &scene);
        m_made.insert(m_made.end(), {session, view, scene});
        ASSERT_TRUE(filled);
        for (bool enabled : {false, true}) {
            if (!enabled && !plainFirst)
                continue;
            ASSERT_TRUE(radiosity_box::SetControl(view, enabled, true, phases));
            LtImage image = LiImageCreate();
            ASSERT_NE(image, nullptr);
            m_images.push_back(image);
            image->width = kWidth;
            image->height = kHeight;
            ASSERT_EQ(radiosity_box::Render(view, m_driver, image), 0u);
        }
        EXPECT_EQ(StateOf(session)->phase, 5);
        EXPECT_NE(LiRadiosityGetSolution(), nullptr);
        EXPECT_EQ(Steps(), steps);
        const std::vector<unsigned char> got = Pixels(m_images.back());
        ASSERT_EQ(got.size(), solved.size());
        size_t differ = 0;
        for (size_t i = 0; i < got.size(); ++i)
            differ += got[i] != solved[i];
        EXPECT_EQ(differ, 0u) << "of " << got.size() << " bytes";
    }
}

// What the view update hands the kit, recorded through link-time wraps of
// the calls (each passes the call on): the module's executes, the session
// view's draws of the radiosity picture and the display modes its tone
// mapping is set up in.
namespace
{

std::vector<LtNat32> g_executes;
int g_draws = 0;
std::vector<LtNat32> g_toneModes;

} // namespace

extern "C" LtStatus __real_LiExecute(LtNat32 code);
extern "C" LtStatus __wrap_LiExecute(LtNat32 code)
{
    g_executes.push_back(code);
    return __real_LiExecute(code);
}
extern "C" LtStatus __real_RlSessionViewRadiosityDraw(void *context);
extern "C" LtStatus __wrap_RlSessionViewRadiosityDraw(void *context)
{
    ++g_draws;
    return __real_RlSessionViewRadiosityDraw(context);
}
extern "C" LtStatus __real_RlSessionViewRadiosityTone(void *context, LtEntity view, LtNat32 mode,
                                                      LtNat32 flag, void **tone);
extern "C" LtStatus __wrap_RlSessionViewRadiosityTone(void *context, LtEntity view, LtNat32 mode,
                                                      LtNat32 flag, void **tone)
{
    g_toneModes.push_back(mode);
    return __real_RlSessionViewRadiosityTone(context, view, mode, flag, tone);
}

namespace
{

// A radiosity control's values beyond the switches the box scene sets.
struct ControlValues
{
    double first = 10, second = 30, third = 50, interval = 10;
    bool primaries = true, secondaries = true;
};

constexpr LtNat32 kSessionMessageHandler = 0xC08014, kConvergence = 0x6002C;

// A host's message handler that stops the view's update once (answering 6
// to the interrupt question, message 501) when the solution has passed
// g_stopAt per cent.
bool g_stopping = false;
double g_stopAt = 0;

// The update's clock: g_tick seconds on at every reading.
double g_now = 0, g_tick = 0;
double TestClock()
{
    return g_now += g_tick;
}
int StopOnce(void *, LtNat32 kind, LtNat32 number, const char *, LtData *, const LtData *, LtNat32)
{
    LtData convergence{};
    if (!g_stopping || kind != 10 || number != 501 || LiControlGet(kConvergence, &convergence) != 0 ||
        convergence.value.d < g_stopAt)
        return 0;
    g_stopping = false;
    return 6;
}

class RadiosityViewKit : public RadiosityBoxKit
{
protected:
    void SetUp() override
    {
        g_now = g_tick = 0;
        RlRadiositySetClock(TestClock);
        ASSERT_NO_FATAL_FAILURE(RadiosityBoxKit::SetUp());
        Clear();
    }
    void TearDown() override
    {
        RadiosityBoxKit::TearDown();
        RlRadiositySetClock(nullptr);
    }
    static void Clear()
    {
        g_executes.clear();
        g_draws = 0;
        g_toneModes.clear();
    }
    static size_t Executed(LtNat32 code) { return std::count(g_executes.begin(), g_executes.end(), code); }
    // An enabled control with the values given on session i's view.
    void SetValues(int i, const ControlValues &v)
    {
        LtShader shader = LiInterfaceCreate(0x8C0004, "radiosity control");
        ASSERT_NE(shader, nullptr);
        const LtData values[] = {Word(LtTypeBoolean, 1),
                                 Real(v.first),
                                 Real(v.second),
                                 Real(v.third),
                                 Word(LtTypeBoolean, v.primaries),
                                 Word(LtTypeBoolean, v.secondaries),
                                 Real(v.interval)};
        const char *names[] = {"enabled",
                               "first phase convergence",
                               "second phase convergence",
                               "third phase convergence",
                               "render during primaries",
                               "render during secondaries",
                               "update interval"};
        for (size_t k = 0; k < std::size(names); ++k)
            ASSERT_EQ(LiShaderSetArg(shader, names[k], &values[k]), 0u) << names[k];
        LtEntity control = LiEntityCreateRadiosityControl("control", shader);
        ASSERT_NE(control, nullptr);
        LtData value = RlDataPointer(control);
        value.type = LtTypeGenericPtr;
        ASSERT_EQ(LiEntitySetVariable(m_view[i], 0xB08414, &value) & 2, 0u);
    }
    RlRadiosityViewState *ViewState(int i)
    {
        return RlRadiosityViewStateOf(RlSessionViewRecordOf(m_view[i]));
    }
    LtNat32 ViewFlags(int i)
    {
        LtData flags{};
        EXPECT_EQ(LiEntityGetVariable(m_view[i], 0xB0C032, &flags), 0u);
        return flags.value.n32;
    }
    // Session i solved afresh and stopped by the user past stopAt per cent.
    void SolveStopped(int i, double stopAt)
    {
        ASSERT_EQ(SetRadiosityFlags(i, 0x40), 0u);
        LtData handler{};
        handler.type = LtTypeFunc;
        handler.value.func = reinterpret_cast<LtFunc>(StopOnce);
        ASSERT_EQ(LiEntitySetVariable(m_session[i], kSessionMessageHandler, &handler) & 2, 0u);
        g_stopAt = stopAt;
        g_stopping = true;
        const LtStatus status = Render(i);
        const bool stopped = !g_stopping;
        g_stopping = false;
        ASSERT_EQ(status, 64u) << "the user's stop is the update's status";
        ASSERT_TRUE(stopped);
    }
};

} // namespace

// A whole solution in one update: meshing, the primaries and the rounds of
// refinement to the phase limits 10, 30 and 50 (the control's
// convergences). Once the update interval has passed (a clock of the
// test's own, two seconds a reading against an interval of one) every
// refinement step is followed by a display; with an interval that never
// passes only the finished solution is shown.
TEST_F(RadiosityViewKit, AnIntervalThatHasPassedShowsADisplayAfterEveryStep)
{
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i ? "interval 1000, time stands" : "interval 1, time runs");
        ControlValues values;
        values.interval = i ? 1000 : 1;
        g_tick = i ? 0 : 2;
        ASSERT_NO_FATAL_FAILURE(SetValues(i, values));
        Clear();
        ASSERT_EQ(Render(i), 0u);
        RlRadiosityState *s = StateOf(m_session[i]);
        EXPECT_EQ(s->phase, 5);
        EXPECT_DOUBLE_EQ(s->limits[0], 10);
        EXPECT_DOUBLE_EQ(s->limits[1], 30);
        EXPECT_DOUBLE_EQ(s->limits[2], 50);
        EXPECT_EQ(Executed(0x60005), 1u);
        const size_t refining = Executed(0x60007);
        EXPECT_EQ(Executed(0x60002), 1u);
        if (i == 0) {
            // Each step pauses the module once the interval has passed.
            EXPECT_GT(refining, 3u * 4);
            EXPECT_GE(size_t(g_draws), refining + 1) << "one display per refinement step and the primaries'";
        } else {
            EXPECT_EQ(refining, 3u) << "each phase runs to its limit in one execute";
            EXPECT_EQ(g_draws, 2) << "the primaries' display and the finished solution";
        }
    }
}

// An update the user stops ends with the stop's status; the next update
// carries the solution on from where it stopped unless it only displays
// (display flag 0x20 or 0x80, or update flags 0x2, 0x8 or 0x10), and an
// update of a finished solution displays it without a step.
TEST_F(RadiosityViewKit, TheNextUpdateCarriesAnInterruptedSolutionOn)
{
    const struct
    {
        LtNat32 displayFlags, updateFlags;
        bool carriesOn;
    } cases[] = {{0, 0, true},    {0x20, 0, false}, {0x80, 0, false}, {0, 0x2, false},
                 {0, 0x8, false}, {0, 0x10, false}, {0x4, 0, true},   {0x1, 0, true}};
    RlRadiosityViewState *v = ViewState(0);
    ASSERT_NE(v, nullptr);
    RlRadiosityState *s = StateOf(m_session[0]);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "display " << c.displayFlags << " update " << c.updateFlags);
        ASSERT_EQ(SetRadiosityFlags(0, 0), 0u);
        ASSERT_NO_FATAL_FAILURE(SolveStopped(0, 40));
        ASSERT_GE(s->phase, 2);
        ASSERT_LE(s->phase, 4);
        const int stoppedPhase = s->phase;
        const LtNat32 stoppedSteps = Steps();
        ASSERT_EQ(SetRadiosityFlags(0, c.displayFlags), 0u);
        Clear();
        EXPECT_EQ(Render(0, c.updateFlags), 0u);
        if (c.carriesOn) {
            EXPECT_EQ(s->phase, 5);
            EXPECT_GT(Steps(), stoppedSteps);
            EXPECT_EQ(Executed(0x60005), 0u) << "the mesh is not made again";
            EXPECT_GE(g_draws, 1);
            Clear();
            EXPECT_EQ(Render(0), 0u);
            EXPECT_EQ(Executed(0x60007) + Executed(0x60002) + Executed(0x60005), 0u)
                << "a finished solution only displays";
            EXPECT_EQ(g_draws, 1);
        } else {
            EXPECT_EQ(s->phase, stoppedPhase);
            EXPECT_EQ(Steps(), stoppedSteps);
            EXPECT_EQ(Executed(0x60007) + Executed(0x60002) + Executed(0x60005), 0u);
        }
    }
}

// A session view keeps its radiosity record: the display flags are the
// view's radiosity flags, so what the control switches shows in variable
// 0xB0C032; writing bit 0x40 there discards the session's solution (one
// reset, nothing else executed) and starts the view's progress afresh, and
// the bit does not stay. The next update solves again and sets the tone
// mapping up again.
TEST_F(RadiosityViewKit, ASessionViewKeepsItsRadiosityRecordAndFlags)
{
    ControlValues values;
    values.primaries = false;
    ASSERT_NO_FATAL_FAILURE(SetValues(0, values));
    RlRadiosityViewState *v = ViewState(0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(ViewState(0), v) << "made once";
    RlRadiosityState *s = StateOf(m_session[0]);
    ASSERT_EQ(RlRadiosityStateSetMode(s, 1), 0u);
    ASSERT_EQ(Render(0), 0u);
    ASSERT_EQ(s->phase, 5);
    const LtNat32 before = ViewFlags(0);
    EXPECT_EQ(before & 0x6u, 0x2u) << "quiet while shooting primaries, not while refining";
    EXPECT_EQ(g_toneModes, std::vector<LtNat32>{1}) << "the finished solution's display";
    EXPECT_NE(v->shownChanges, 0u);
    Clear();
    ASSERT_EQ(SetRadiosityFlags(0, 0x40), 0u);
    EXPECT_EQ(s->phase, -1);
    EXPECT_EQ(g_executes, std::vector<LtNat32>{0x60003});
    EXPECT_EQ(LiRadiosityGetSolution(), nullptr);
    EXPECT_EQ(v->shownChanges, 0u) << "the view's progress starts afresh";
    EXPECT_EQ(ViewFlags(0), before) << "bit 0x40 does not stay";
    ASSERT_EQ(Render(0), 0u);
    EXPECT_EQ(s->phase, 5);
    EXPECT_EQ(Executed(0x60005), 1u) << "solved again";
    EXPECT_EQ(g_toneModes, std::vector<LtNat32>{1});
}

// The control's phases as the prepared shader gives them: a third phase
// below the second is raised to it at preparation, so 10, 30, 0 end at 30
// with the thresholds 1/3, 1 and 1; with all three 0 the convergence is 0
// and the default thresholds stay, so the phase limits are 0 once the
// primaries are done and the solution finishes without refining.
TEST_F(RadiosityViewKit, AThirdPhaseBelowTheSecondIsRaisedAndZeroKeepsTheDefaultThresholds)
{
    const struct
    {
        double first, second, third, convergence, relative[3], limits[3];
        bool refines;
    } cases[] = {{10, 30, 0, 30, {1.0 / 3, 1, 1}, {10, 30, 30}, true},
                 {0, 0, 0, 0, {0.3, 0.9, 1.0}, {0, 0, 0}, false}};
    for (int i = 0; i < 2; ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(testing::Message() << c.first << ", " << c.second << ", " << c.third);
        ControlValues values;
        values.first = c.first, values.second = c.second, values.third = c.third;
        ASSERT_NO_FATAL_FAILURE(SetValues(i, values));
        Clear();
        ASSERT_EQ(Render(i), 0u);
        RlRadiosityState *s = StateOf(m_session[i]);
        EXPECT_EQ(s->phase, 5);
        EXPECT_EQ(s->convergence, c.convergence);
        for (int k = 0; k < 3; ++k) {
            EXPECT_DOUBLE_EQ(s->relative[k], c.relative[k]) << k;
            EXPECT_DOUBLE_EQ(s->limits[k], c.limits[k]) << k;
        }
        EXPECT_EQ(Executed(0x60007) > 0, c.refines);
    }
}

// Switching the session's display mode counts a change, so the next display
// of the finished solution sets the tone mapping up again, in the new mode;
// without a change it is not set up again.
TEST_F(RadiosityViewKit, AModeSwitchSetsTheToneMappingUpAgain)
{
    RlRadiosityState *s = StateOf(m_session[0]);
    ASSERT_EQ(RlRadiosityStateSetMode(s, 1), 0u);
    ASSERT_EQ(Render(0), 0u);
    ASSERT_FALSE(g_toneModes.empty());
    EXPECT_EQ(g_toneModes.back(), 1u);
    const size_t tones = g_toneModes.size();
    ASSERT_EQ(Render(0), 0u);
    EXPECT_EQ(g_toneModes.size(), tones) << "nothing changed";
    const LtNat32 changes = s->changes;
    LtData mode = Word(LtTypeEnum, 2);
    ASSERT_EQ(LiEntitySetVariable(m_session[0], 0xC08010, &mode), 0u);
    EXPECT_EQ(s->changes, changes + 1);
    ASSERT_EQ(Render(0), 0u);
    ASSERT_EQ(g_toneModes.size(), tones + 1);
    EXPECT_EQ(g_toneModes.back(), 2u);
}
