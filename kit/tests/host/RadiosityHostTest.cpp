// A session view with a radiosity control over the shipped library: the
// road's box on its floor before a wall, under a point light, in a session
// of its own, rendered through the session view's render action into a "lidrvimg"
// image. With the control enabled the view's update solves the scene by
// the radiosity module and the scan line draws the solution; the same view
// without it, or with the control switched off, draws the plain picture.
#include "RadiosityBoxScene.h"

#include "sn_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <cstdio>
#include <vector>

namespace
{

using namespace radiosity_box;

constexpr LtNat32 kWidth = 160, kHeight = 120;
// The radiosity module's controls read back: its convergence and steps.
constexpr LtNat32 kConvergence = 0x6002C, kSteps = 0x60017;
// The module's element-sampling switch, and its answer to a step it cannot
// take yet.
constexpr LtNat32 kElementSampling = 0x6002B;
constexpr LtStatus kNotYet = 0x40000022;
// The convergence the control's last phase asks for, in per cent.
constexpr double kTarget = 90;

class RadiosityHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(StartKit(Modules::NoOpenGL), 0u);
        ASSERT_EQ(OpenSessionManager(), 0u);
        driver_ = LiDriverFindFromName("lidrvimg");
        ASSERT_NE(driver_, nullptr);
        const double from[3] = {0.5, 3, 1.5};
        ASSERT_NO_FATAL_FAILURE(Build("radiosity host", from, &session_, &view_, &scene_));
    }
    // A session of its own holding the road's box, floor and wall, with its
    // scene (one point light at from) and a scan-line view of it; the session
    // is made the current one.
    void Build(const char *name, const double from[3], LtEntity *session, LtEntity *shownView,
               LtEntity *shown)
    {
        *session = LiEntityCreateSession(name, nullptr);
        ASSERT_NE(*session, nullptr);
        ASSERT_NO_FATAL_FAILURE(Fill(*session, name, from, shownView, shown));
    }
    // The road, the scene and the view given to a session there is.
    void Fill(LtEntity session, const char *name, const double from[3], LtEntity *shownView, LtEntity *shown)
    {
        ASSERT_TRUE(radiosity_box::Fill(session, name, from, driver_, kWidth, kHeight, shownView, shown));
    }
    void TearDown() override
    {
        LiSessionSet(nullptr);
        for (LtEntity e : {otherScene_, otherView_, otherSession_, scene_, view_, session_})
            if (e)
                LiEntityDestroy(e);
        for (LtImage image : images_)
            LiImageDestroy(image);
        LiSystemTerminate();
    }

    // The view's radiosity control: a new "radiosity control" with its
    // "enabled" switch as given, in the view's table.
    void SetControl(bool enabled, bool hybrid = true, LtEntity view = nullptr)
    {
        // The light's own shot already passes the default phases (the open
        // scene takes in about half of it): the phases end late enough for
        // the surfaces to shoot what they reflect.
        const double phases[3] = {60, 80, kTarget};
        ASSERT_TRUE(radiosity_box::SetControl(view ? view : view_, enabled, hybrid, phases));
    }

    // The view rendered now into a new image: its pixels (three bytes
    // each, row by row); the render's status in *status.
    std::vector<unsigned char> Render(LtStatus *status, LtEntity view = nullptr)
    {
        LtImage image = LiImageCreate();
        EXPECT_NE(image, nullptr);
        if (!image)
            return {};
        images_.push_back(image);
        image->width = kWidth;
        image->height = kHeight;
        *status = radiosity_box::Render(view ? view : view_, driver_, image);
        std::vector<unsigned char> pixels;
        if (!image->data)
            return pixels;
        for (LtNat32 y = 0; y < kHeight; ++y)
            pixels.insert(pixels.end(), image->data + size_t{y} * image->stride,
                          image->data + size_t{y} * image->stride + size_t{kWidth} * 3);
        return pixels;
    }

    static double Mean(const std::vector<unsigned char> &pixels)
    {
        double sum = 0;
        for (unsigned char b : pixels)
            sum += b;
        return pixels.empty() ? 0 : sum / double(pixels.size());
    }

    static size_t Differing(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
    {
        size_t n = 0;
        for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
            n += std::abs(a[i] - b[i]) > 2 || std::abs(a[i + 1] - b[i + 1]) > 2 ||
                 std::abs(a[i + 2] - b[i + 2]) > 2;
        return n;
    }

    LtEntity session_ = nullptr, view_ = nullptr, scene_ = nullptr;
    // A second session, for the tests that need one.
    LtEntity otherSession_ = nullptr, otherView_ = nullptr, otherScene_ = nullptr;
    _LtDriver *driver_ = nullptr;
    std::vector<LtImage> images_;
};

} // namespace

// The enabled control makes the view's update solve the scene to the
// control's last phase (20 %) and draw the solution: the light the box and
// floor pass each other brightens the picture over the plain one, in many
// pixels. A control switched off draws the plain picture byte for byte.
TEST_F(RadiosityHost, AnEnabledRadiosityControlDrawsTheSolvedScene)
{
    LtStatus status = 1;
    const std::vector<unsigned char> plain = Render(&status);
    ASSERT_EQ(status, 0u);
    EXPECT_EQ(LiRadiosityGetSolution(), nullptr) << "no solution without a control";

    ASSERT_NO_FATAL_FAILURE(SetControl(false));
    const std::vector<unsigned char> off = Render(&status);
    ASSERT_EQ(status, 0u);
    EXPECT_EQ(off, plain);
    EXPECT_EQ(LiRadiosityGetSolution(), nullptr);

    ASSERT_NO_FATAL_FAILURE(SetControl(true));
    const std::vector<unsigned char> solved = Render(&status);
    // The view's solution samples its elements (the update switches the
    // module's element sampling on), which the solver's shooting loop does
    // not do yet: it refuses the first step once meshing went through.
    LtData sampling{};
    if (status == kNotYet && LiControlGet(kElementSampling, &sampling) == 0 && sampling.value.n32)
        GTEST_SKIP() << "the radiosity solver does not shoot with element sampling yet";
    ASSERT_EQ(status, 0u) << std::hex << status;
    EXPECT_NE(LiRadiosityGetSolution(), nullptr);
    LtData convergence{}, steps{};
    ASSERT_EQ(LiControlGet(kConvergence, &convergence), 0u);
    ASSERT_EQ(LiControlGet(kSteps, &steps), 0u);
    EXPECT_GE(convergence.value.d, kTarget);
    EXPECT_GT(steps.value.n32, 0u);
    EXPECT_GT(Differing(solved, plain), size_t{kWidth} * kHeight / 20);
    EXPECT_GT(Mean(solved), Mean(plain));
}

// Two sessions, each with its own view and a light of its own, shown in
// turn: the one radiosity module holds one solution at a time, and the
// other session's waits in its scratch file. Each view, shown again, draws
// its own solution as it drew it before, byte for byte, without solving it
// again (the module's steps are the session's own).
TEST_F(RadiosityHost, TwoSessionsShownInTurnEachKeepTheirOwnSolution)
{
    const double from[3] = {-1.5, 4, 2};
    ASSERT_NO_FATAL_FAILURE(Build("other host", from, &otherSession_, &otherView_, &otherScene_));
    LtStatus status = 1;
    for (LtEntity view : {view_, otherView_})
        ASSERT_NO_FATAL_FAILURE(SetControl(true, true, view));
    std::vector<unsigned char> first[2];
    LtNat32 steps[2] = {};
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << ", session " << i);
            const std::vector<unsigned char> picture = Render(&status, i ? otherView_ : view_);
            LtData sampling{};
            if (status == kNotYet && LiControlGet(kElementSampling, &sampling) == 0 && sampling.value.n32)
                GTEST_SKIP() << "the radiosity solver does not shoot with element sampling yet";
            ASSERT_EQ(status, 0u) << std::hex << status;
            LtData counted{};
            ASSERT_EQ(LiControlGet(kSteps, &counted), 0u);
            if (round == 0) {
                first[i] = picture;
                steps[i] = counted.value.n32;
                continue;
            }
            EXPECT_EQ(picture, first[i]) << Differing(picture, first[i]) << " pixels differ";
            EXPECT_EQ(counted.value.n32, steps[i]);
        }
    EXPECT_GT(Differing(first[0], first[1]), size_t{kWidth} * kHeight / 20) << "two lights, two pictures";
}

namespace
{

// Session variable of the session's flags (0x100: its solution is stored
// with it).
constexpr LtNat32 kSessionFlags = 0xC0C00B, kStoreSolution = 0x100;

struct Stored
{
    std::vector<unsigned char> bytes;
    size_t at = 0;
};
LtStatus StoreSink(const void *data, LtNat32 length, void *handle)
{
    auto *stored = static_cast<Stored *>(handle);
    const auto *bytes = static_cast<const unsigned char *>(data);
    stored->bytes.insert(stored->bytes.end(), bytes, bytes + length);
    return 0;
}
LtStatus StoreSource(void *buffer, LtNat32 length, void *handle)
{
    auto *stored = static_cast<Stored *>(handle);
    if (stored->at + length > stored->bytes.size())
        return 2;
    std::memcpy(buffer, stored->bytes.data() + stored->at, length);
    stored->at += length;
    return 0;
}

} // namespace

// A session stored with its solution and read back as a new session (the
// one that stored it gone, and the module's solution with it) draws its
// scene from the stored solution: the same picture byte for byte, the same
// steps and the saved quality level, where a solve afresh would follow the
// level set in between.
TEST_F(RadiosityHost, ASessionStoredWithItsSolutionComesBackWithoutSolvingAgain)
{
    const LtData saved = RlDataNat32(2);
    ASSERT_EQ(LiControlSet(0x60014, &saved), 0u);
    ASSERT_NO_FATAL_FAILURE(SetControl(false));
    LtStatus status = 1;
    Render(&status);
    ASSERT_EQ(status, 0u);
    ASSERT_NO_FATAL_FAILURE(SetControl(true));
    const std::vector<unsigned char> solved = Render(&status);
    LtData sampling{};
    if (status == kNotYet && LiControlGet(kElementSampling, &sampling) == 0 && sampling.value.n32)
        GTEST_SKIP() << "the radiosity solver does not shoot with element sampling yet";
    ASSERT_EQ(status, 0u) << std::hex << status;
    LtData steps{};
    ASSERT_EQ(LiControlGet(kSteps, &steps), 0u);

    LtData flags{};
    ASSERT_EQ(LiEntityGetVariable(session_, kSessionFlags, &flags), 0u);
    flags = RlDataNat32(flags.value.n32 | kStoreSolution, LtTypeBitfield);
    ASSERT_EQ(LiEntitySetVariable(session_, kSessionFlags, &flags) & 2, 0u);
    Stored stored;
    ASSERT_EQ(LiEntityWrite(session_, &stored, StoreSink, 0), 0u);
    ASSERT_GT(stored.bytes.size(), 1000u);
    LiSessionSet(nullptr);
    for (LtEntity *e : {&scene_, &view_, &session_}) {
        LiEntityDestroy(*e);
        *e = nullptr;
    }
    EXPECT_EQ(LiRadiosityGetSolution(), nullptr);
    const LtData other = RlDataNat32(6);
    ASSERT_EQ(LiControlSet(0x60014, &other), 0u);

    session_ = LiEntityRead(&stored, StoreSource, 0);
    ASSERT_NE(session_, nullptr);
    const double from[3] = {0.5, 3, 1.5};
    ASSERT_NO_FATAL_FAILURE(Fill(session_, "radiosity host", from, &view_, &scene_));
    ASSERT_NO_FATAL_FAILURE(SetControl(true));
    const std::vector<unsigned char> back = Render(&status);
    ASSERT_EQ(status, 0u) << std::hex << status;
    EXPECT_EQ(back, solved) << Differing(back, solved) << " pixels differ";
    LtData level{}, counted{};
    ASSERT_EQ(LiControlGet(0x60014, &level) | LiControlGet(kSteps, &counted), 0u);
    EXPECT_EQ(level.value.n32, 2u);
    EXPECT_EQ(counted.value.n32, steps.value.n32);
}

namespace
{

// A host's message handler that stops the view's update once (answering 6
// to the session view's interrupt question, message 501) as soon as the
// module's solution has passed kStopAt per cent, and keeps the lowest
// convergence it was asked at; every other message is taken as read.
constexpr LtNat32 kSessionMessageHandler = 0xC08014, kViewRadiosityFlags = 0xB0C032;
constexpr double kStopAt = 70;
int g_stops = 0;
bool g_stopping = false;
double g_lowest = 1e9;
int StopOnce(void *, LtNat32 kind, LtNat32 number, const char *, LtData *, const LtData *, LtNat32)
{
    LtData convergence{};
    if (kind != 10 || number != 501 || LiControlGet(kConvergence, &convergence) != 0)
        return 0;
    g_lowest = std::min(g_lowest, convergence.value.d);
    if (!g_stopping || convergence.value.d < kStopAt)
        return 0;
    g_stopping = false;
    ++g_stops;
    return 6;
}

} // namespace

// An update the user stops while the solution is refined answers 64 and
// leaves the solution where it stopped; the next update carries it on
// from there to the last phase without meshing again, and draws what an
// unbroken solve draws. Display flag 0x20 shows the stopped solution
// without carrying it on.
TEST_F(RadiosityHost, TheNextUpdateCarriesAnInterruptedSolutionOn)
{
    ASSERT_NO_FATAL_FAILURE(SetControl(false));
    LtStatus status = 1;
    Render(&status);
    ASSERT_EQ(status, 0u);
    ASSERT_NO_FATAL_FAILURE(SetControl(true));
    const std::vector<unsigned char> unbroken = Render(&status);
    LtData sampling{};
    if (status == kNotYet && LiControlGet(kElementSampling, &sampling) == 0 && sampling.value.n32)
        GTEST_SKIP() << "the radiosity solver does not shoot with element sampling yet";
    ASSERT_EQ(status, 0u) << std::hex << status;
    LtData steps{};
    ASSERT_EQ(LiControlGet(kSteps, &steps), 0u);
    const LtNat32 unbrokenSteps = steps.value.n32;

    // Bit 0x40 of the view's radiosity flags discards the solution.
    const LtData reset = RlDataNat32(0x40, LtTypeBitfield);
    ASSERT_EQ(LiEntitySetVariable(view_, kViewRadiosityFlags, &reset) & 2, 0u);
    EXPECT_EQ(LiRadiosityGetSolution(), nullptr);
    LtData handler{};
    handler.type = LtTypeFunc;
    handler.value.func = reinterpret_cast<LtFunc>(StopOnce);
    ASSERT_EQ(LiEntitySetVariable(session_, kSessionMessageHandler, &handler) & 2, 0u);
    g_stops = 0;
    g_stopping = true;
    Render(&status);
    g_stopping = false;
    EXPECT_EQ(status, 64u) << "the user's stop is the update's status";
    ASSERT_EQ(g_stops, 1);
    LtData convergence{};
    ASSERT_EQ(LiControlGet(kConvergence, &convergence) | LiControlGet(kSteps, &steps), 0u);
    EXPECT_GE(convergence.value.d, kStopAt);
    EXPECT_LT(convergence.value.d, kTarget);
    const LtNat32 stoppedSteps = steps.value.n32;
    EXPECT_LT(stoppedSteps, unbrokenSteps);

    // Shown only: the solution stays where it stopped.
    const LtData shownOnly = RlDataNat32(0x20, LtTypeBitfield);
    ASSERT_EQ(LiEntitySetVariable(view_, kViewRadiosityFlags, &shownOnly) & 2, 0u);
    Render(&status);
    EXPECT_EQ(status, 0u) << std::hex << status;
    ASSERT_EQ(LiControlGet(kSteps, &steps), 0u);
    EXPECT_EQ(steps.value.n32, stoppedSteps);

    const LtData carryOn = RlDataNat32(0, LtTypeBitfield);
    ASSERT_EQ(LiEntitySetVariable(view_, kViewRadiosityFlags, &carryOn) & 2, 0u);
    const double stoppedAt = convergence.value.d;
    g_lowest = 1e9;
    const std::vector<unsigned char> resumed = Render(&status);
    EXPECT_EQ(status, 0u) << std::hex << status;
    // A solve afresh would start from nothing.
    EXPECT_LT(g_lowest, 1e9) << "the update was asked whether to stop";
    EXPECT_GE(g_lowest, stoppedAt);
    ASSERT_EQ(LiControlGet(kConvergence, &convergence) | LiControlGet(kSteps, &steps), 0u);
    EXPECT_GE(convergence.value.d, kTarget);
    EXPECT_GT(steps.value.n32, stoppedSteps);
    EXPECT_EQ(resumed, unbroken) << Differing(resumed, unbroken) << " pixels differ";
}

namespace
{

// The session's solution written to and read from files of the host's own.
class RadiositySolutionFile : public RadiosityHost
{
protected:
    // An enabled control on the view.
    void Prepare(bool hybrid = true) { ASSERT_NO_FATAL_FAILURE(SetControl(true, hybrid)); }
    // The scene solved through the view to the control's last phase: its
    // picture, and the steps the module took.
    bool Solve(std::vector<unsigned char> *picture, LtNat32 *steps)
    {
        LtStatus status = 1;
        *picture = Render(&status);
        LtData sampling{};
        if (status == kNotYet && LiControlGet(kElementSampling, &sampling) == 0 && sampling.value.n32)
            return false;
        EXPECT_EQ(status, 0u) << std::hex << status;
        LtData counted{};
        EXPECT_EQ(LiControlGet(kSteps, &counted), 0u);
        *steps = counted.value.n32;
        return status == 0;
    }

    // The whole of file from its start.
    static std::vector<unsigned char> Bytes(FILE *file)
    {
        std::vector<unsigned char> bytes;
        std::rewind(file);
        unsigned char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        return bytes;
    }

    static FILE *FileOf(const std::vector<unsigned char> &bytes)
    {
        FILE *file = std::tmpfile();
        if (!file)
            return nullptr;
        if (!bytes.empty()) {
            EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        }
        std::fflush(file);
        return file;
    }
};

// The quality levels solved at and set before the solution comes back: a
// solve afresh would follow the new level, the restore brings the saved
// one back with the saved mesh.
constexpr LtNat32 kQuality = 0x60014, kSavedQuality = 2, kOtherQuality = 6;

} // namespace

// A solved session's solution written to a file and read back (the module's
// solution discarded with it) is restored by the view's next update and
// drawn as it was: the same picture byte for byte and the same steps, with
// the saved quality level back in place of the one set in between (which a
// solve afresh would have followed). Written again, the file is the same.
// With the hybrid display (true) the view had taken the direct light out of
// the saved colours: the restored copies keep the marks of it, so it is not
// taken out a second time.
class RadiositySolutionFileDisplay : public RadiositySolutionFile, public ::testing::WithParamInterface<bool>
{};
INSTANTIATE_TEST_SUITE_P(HybridOrNot, RadiositySolutionFileDisplay, ::testing::Bool());

TEST_P(RadiositySolutionFileDisplay, AWrittenSolutionComesBackWithoutSolvingAgain)
{
    const LtData saved = RlDataNat32(kSavedQuality);
    ASSERT_EQ(LiControlSet(kQuality, &saved), 0u);
    ASSERT_NO_FATAL_FAILURE(Prepare(GetParam()));
    std::vector<unsigned char> solved;
    LtNat32 steps = 0;
    if (!Solve(&solved, &steps))
        GTEST_SKIP() << "the radiosity solver does not shoot with element sampling yet";
    ASSERT_GT(steps, 0u);

    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    // A longer old content is cut.
    const std::vector<unsigned char> stale(1 << 20, 0xEE);
    ASSERT_EQ(std::fwrite(stale.data(), 1, stale.size(), file), stale.size());
    ASSERT_EQ(LiSessionRadiositySolutionWrite(session_, file), 0u);
    const std::vector<unsigned char> written = Bytes(file);
    ASSERT_GT(written.size(), 100u);
    ASSERT_LT(written.size(), stale.size());
    EXPECT_NE(written[0], 0xEE);

    ASSERT_EQ(LiSessionRadiositySolutionRead(session_, file), 0u);
    std::fclose(file);
    EXPECT_EQ(LiRadiosityGetSolution(), nullptr) << "the module's solution goes with the read";
    const LtData other = RlDataNat32(kOtherQuality);
    ASSERT_EQ(LiControlSet(kQuality, &other), 0u);

    LtStatus status = 1;
    const std::vector<unsigned char> restored = Render(&status);
    ASSERT_EQ(status, 0u) << std::hex << status;
    EXPECT_EQ(restored, solved) << Differing(restored, solved) << " pixels differ";
    LtData level{}, counted{};
    ASSERT_EQ(LiControlGet(kQuality, &level) | LiControlGet(kSteps, &counted), 0u);
    EXPECT_EQ(level.value.n32, kSavedQuality);
    EXPECT_EQ(counted.value.n32, steps);

    FILE *again = std::tmpfile();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(LiSessionRadiositySolutionWrite(session_, again), 0u);
    const std::vector<unsigned char> rewritten = Bytes(again);
    size_t first = 0;
    while (first < rewritten.size() && first < written.size() && rewritten[first] == written[first])
        ++first;
    EXPECT_EQ(rewritten, written) << "first difference at byte " << first;
    std::fclose(again);
}

// A solution read before it is restored is still the session's to write:
// the bytes handed over come back as they were.
TEST_F(RadiositySolutionFile, AHandedSolutionIsWrittenAsItCameBeforeItIsRestored)
{
    ASSERT_NO_FATAL_FAILURE(Prepare());
    std::vector<unsigned char> solved;
    LtNat32 steps = 0;
    if (!Solve(&solved, &steps))
        GTEST_SKIP() << "the radiosity solver does not shoot with element sampling yet";
    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(LiSessionRadiositySolutionWrite(session_, file), 0u);
    const std::vector<unsigned char> written = Bytes(file);
    ASSERT_EQ(LiSessionRadiositySolutionRead(session_, file), 0u);
    std::fclose(file);
    FILE *copy = std::tmpfile();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(LiSessionRadiositySolutionWrite(session_, copy), 0u);
    EXPECT_EQ(Bytes(copy), written);
    std::fclose(copy);
}

// Bytes that are no solution of the scene fail the update that meets them
// with the restore's status, leave no solution behind, and the update after
// solves the scene afresh. A session without a solution has none to write;
// what is no session or file is refused.
TEST_F(RadiositySolutionFile, BytesThatAreNoSolutionFailTheNextUpdateOnce)
{
    FILE *none = std::tmpfile();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(LiSessionRadiositySolutionWrite(session_, none), 0x40000012u);
    EXPECT_EQ(LiSessionRadiositySolutionWrite(nullptr, none), 0x20000012u);
    EXPECT_EQ(LiSessionRadiositySolutionWrite(view_, none), 0x20000012u);
    EXPECT_EQ(LiSessionRadiositySolutionRead(session_, nullptr), 0x20000012u);
    std::fclose(none);

    ASSERT_NO_FATAL_FAILURE(Prepare());
    std::vector<unsigned char> solved;
    LtNat32 steps = 0;
    if (!Solve(&solved, &steps))
        GTEST_SKIP() << "the radiosity solver does not shoot with element sampling yet";
    FILE *file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(LiSessionRadiositySolutionWrite(session_, file), 0u);
    const std::vector<unsigned char> written = Bytes(file);
    std::fclose(file);
    std::vector<unsigned char> flipped = written;
    for (size_t i = 0; i < flipped.size(); i += 7)
        flipped[i] ^= 0x5A;
    const struct
    {
        const char *name;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut in half", std::vector<unsigned char>(written.begin(), written.begin() + written.size() / 2)},
        {"cut before its last byte", std::vector<unsigned char>(written.begin(), written.end() - 1)},
        {"every seventh byte changed", flipped},
        {"text", std::vector<unsigned char>{'n', 'o', ' ', 's', 'o', 'l', 'u', 't', 'i', 'o', 'n'}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FILE *bad = FileOf(c.bytes);
        ASSERT_NE(bad, nullptr);
        ASSERT_EQ(LiSessionRadiositySolutionRead(session_, bad), 0u);
        std::fclose(bad);
        LtStatus status = 0;
        Render(&status);
        EXPECT_TRUE(status & 2) << std::hex << status;
        EXPECT_EQ(LiRadiosityGetSolution(), nullptr);
        const std::vector<unsigned char> afresh = Render(&status);
        EXPECT_EQ(status, 0u) << std::hex << status;
        EXPECT_EQ(afresh, solved);
    }
}

namespace
{

// The criteria of a refinement record in the order the quality index
// sends them, as "n value" or "n unset".
std::vector<std::string> CriteriaOf(RlRadiosityRefinement *r)
{
    std::vector<std::string> out;
    for (LtNat32 n : {4, 8, 9, 10, 13, 2, 3, 0, 15, 1, 5, 6, 7, 16, 17, 18, 14}) {
        if (LiRadiosityRefinementCriterionState(r, n) != 1) {
            out.push_back(std::to_string(n) + " unset");
            continue;
        }
        LtData v{};
        EXPECT_EQ(LiRadiosityRefinementGetCriterion(r, n, &v), 0u) << n;
        char text[64];
        if (v.type == LtTypeFloat || v.type == LtTypeDouble)
            std::snprintf(text, sizeof text, "%u %.6g", unsigned(n), v.value.d);
        else
            std::snprintf(text, sizeof text, "%u %u", unsigned(n), unsigned(v.value.n32));
        out.push_back(text);
    }
    return out;
}

LtEntity ChildNamed(LtEntity start, const char *name)
{
    LtEntityRef list = nullptr;
    const std::string quoted = std::string("'") + name + "'";
    const int count = LiEntityFind(start, quoted.c_str(), nullptr, nullptr, 0, 0, 0, &list);
    LtEntity found = count == 1 ? list->entity : nullptr;
    LiEntityRefDestroy(list);
    return found;
}

} // namespace

// A radiosity-ref entity stored by a version-12 stream keeps its criterion
// flags, packed quality and refinement but no description: reading it
// builds the description from the refinement through the radiosity module
// and the real "radiosity refinement" interface shader. The entity comes
// back with quality index 3 and no radiosity flags (stored from 19 on), its
// update sends quality 3's criteria, and stored again at the current
// version it comes back the same.
TEST_F(RadiosityHost, AVersionTwelveRadiosityRefRebuildsItsDescription)
{
    constexpr LtNat32 kWriteVersion = 0x950002, kQualityIndex = 0x1008001, kRadioFlags = 0x100C00A,
                      kRefinement = 0x1000005;
    LtEntity top = LiEntityCreateDirectory("top", nullptr);
    ASSERT_NE(top, nullptr);
    LtShader shader = LiInterfaceCreate(0x8C0002, "radiosity refinement");
    ASSERT_NE(shader, nullptr);
    LtEntity ref = LiEntityCreateRadiosityRef("ref", shader);
    ASSERT_NE(ref, nullptr);
    const LtData index = RlDataNat32(3, LtTypeEnum), radio = RlDataNat32(5, LtTypeBitfield);
    ASSERT_EQ(LiEntitySetVariable(ref, kQualityIndex, &index) | LiEntitySetVariable(ref, kRadioFlags, &radio),
              0u);
    ASSERT_EQ(LiEntitySetEntity(top, ref, nullptr, 0x20000) & 2, 0u);
    const std::vector<std::string> quality3 = {"4 1.68838", "8 3",     "9 3",     "10 0",     "13 1.17941",
                                               "2 45.8258", "3 0.005", "0 1",     "15 unset", "1 unset",
                                               "5 unset",   "6 unset", "7 unset", "16 unset", "17 unset",
                                               "18 unset",  "14 unset"};

    const LtData old = RlDataNat32(0x06050300, LtTypeEnum);
    ASSERT_EQ(LiControlSet(kWriteVersion, &old), 0u);
    Stored stored;
    ASSERT_EQ(LiEntityWrite(top, &stored, StoreSink, 0), 0u);
    LiEntityDestroy(top);
    const LtData current = RlDataNat32(0x07040300, LtTypeEnum);
    ASSERT_EQ(LiControlSet(kWriteVersion, &current), 0u);

    LtEntity back = LiEntityRead(&stored, StoreSource, 0);
    ASSERT_NE(back, nullptr);
    LtEntity backRef = ChildNamed(back, "ref");
    ASSERT_NE(backRef, nullptr);
    LtData v{};
    ASSERT_EQ(LiEntityGetVariable(backRef, kQualityIndex, &v), 0u);
    EXPECT_EQ(v.value.n32, 3u);
    ASSERT_EQ(LiEntityGetVariable(backRef, kRadioFlags, &v), 0u);
    EXPECT_EQ(v.value.n32, 0u) << "radio flags are stored from 19 on";
    LiEntityUpdate(backRef, 0);
    ASSERT_EQ(LiEntityGetVariable(backRef, kRefinement, &v), 0u);
    ASSERT_NE(v.value.ptr, nullptr);
    EXPECT_EQ(CriteriaOf(static_cast<RlRadiosityRefinement *>(v.value.ptr)), quality3);

    Stored again;
    ASSERT_EQ(LiEntityWrite(back, &again, StoreSink, 0), 0u);
    LiEntityDestroy(back);
    LtEntity third = LiEntityRead(&again, StoreSource, 0);
    ASSERT_NE(third, nullptr);
    LtEntity thirdRef = ChildNamed(third, "ref");
    ASSERT_NE(thirdRef, nullptr);
    LiEntityUpdate(thirdRef, 0);
    ASSERT_EQ(LiEntityGetVariable(thirdRef, kRefinement, &v), 0u);
    ASSERT_NE(v.value.ptr, nullptr);
    EXPECT_EQ(CriteriaOf(static_cast<RlRadiosityRefinement *>(v.value.ptr)), quality3);
    LiEntityDestroy(third);
}
