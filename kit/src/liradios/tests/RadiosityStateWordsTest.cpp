// The state words of a saved solution: the 67 words read by an
// independent Python reader (state_words.py) against the module's state
// and controls, the words put back after a reset, and the older versions'
// fill-ins.
#include "RadiosityFixture.h"
#include "rp_refio.h"
#include "rp_swords.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// The tests set known values, turn the state into words and compare these with an outside reader,
// with a state that was reset, or with words marked as an older version.
class RadiosityStateWords : public RadiosityModule
{
protected:
    // Gives the state and the global record values unlike their defaults.
    void Distinct()
    {
        RlRadiosityState &s = State();
        s.shootersShot = 17;
        s.shootersToShoot = 40;
        s.shootersPerStep = 3;
        s.rays = 123456;
        s.viewDependent = 1;
        s.shadows = 0;
        s.ambientTerm = 1;
        s.improveSinglePass = 1;
        s.improveWithinPatch = 1;
        s.meshImproved = 1;
        s.elementSampling = 1;
        s.maxIncludesEmitters = 1;
        s.solutionState = 2;
        s.meshingStage = 4;
        s.updateBudget = 777;
        // Neither 0.1 nor 1/3 is exact in binary, so a double passed through a float would come
        // back changed. The 1e-300 below would even become zero, and -2.25 tests the sign.
        s.lastUnshotPower = 0.1;
        s.initialUnshotPower = 1.0 / 3.0;
        s.convergence = 42.5;
        s.convergedPower = -2.25;
        s.powerShareFactor = 0.7;
        s.targetConvergence = 95;
        s.minShapeQuality = 0.35;
        s.interruptedPercentage = 12.5;
        s.derivedPowerShare = 1e-300;
        s.interruptedCode = 0x60001;
        RlRadiosityRefinement *g = s.global;
        // Accuracy and the areas are given as the user would give them. The record keeps the
        // accuracy as a fraction, so 20 is stored as 0.2 and multiplied by 100 again for its word.
        const LtData area = Real(12.5), accuracy = Real(20), min = Real(0.5), elt = Real(3);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(g, LI_RP_CRIT_MAX_AREA, &area), 0u);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(g, LI_RP_CRIT_MESH_ACCURACY, &accuracy), 0u);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(g, LI_RP_CRIT_MIN_AREA, &min), 0u);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(g, LI_RP_CRIT_MAX_ELT_AREA, &elt), 0u);
        const LtData elements = RlDataNat32(5000), samples = RlDataNat32(6), most = RlDataNat32(30);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(g, LI_RP_CRIT_MAX_ELEMENTS, &elements), 0u);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(g, LI_RP_CRIT_MIN_SAMPLES, &samples), 0u);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(g, LI_RP_CRIT_MAX_SAMPLES, &most), 0u);
        const LtData ff = RlDataNat32(2, LtTypeEnum), on = Bool(true), off = Bool(false);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(g, LI_RP_CRIT_FF_ACCURACY, &ff), 0u);
        // One flag is switched on and the other off, so the bits word is tested for setting and
        // for clearing.
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(g, LI_RP_CRIT_KEEP_EDGES, &on), 0u);
        ASSERT_EQ(LiRadiosityRefinementSetCriterion(g, LI_RP_CRIT_ADAP_MESHING, &off), 0u);
        g->quality = 7;
    }

    // The fields the Python reader finds in the words.
    static std::map<int, std::string> Read(const LtInt32 *words)
    {
        // This must be a writable array, because mkstemp replaces the six X characters with the
        // name it chose.
        char path[] = "/tmp/swordsXXXXXX";
        const int fd = mkstemp(path);
        EXPECT_GE(fd, 0);
        unsigned char bytes[kRlStateWords * 4];
        // The bytes are written lowest first whatever the host's order: 777, which is 0x309,
        // becomes 09 03 00 00. The cast to unsigned comes before the shift, so negative words are
        // cut up by their bit pattern.
        for (size_t i = 0; i < kRlStateWords; ++i)
            for (int k = 0; k < 4; ++k)
                bytes[4 * i + k] = static_cast<unsigned char>(static_cast<uint32_t>(words[i]) >> (8 * k));
        EXPECT_EQ(write(fd, bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes));
        close(fd);
        const std::string command = std::string("/usr/bin/python3 ") + ZURTKIT_SOURCE_DIR +
                                    "/src/liradios/tests/state_words.py " + path;
        std::string out;
        // If the reader cannot be started, the output stays empty and so does the map; the
        // caller's check of the field count then fails.
        if (FILE *pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                out.append(buffer, n);
            pclose(pipe);
        }
        // The file can go only now, since pclose has waited for the reader to finish.
        unlink(path);
        std::map<int, std::string> fields;
        std::istringstream lines(out);
        int at;
        std::string value;
        // Each line holds a word index and a value without spaces. Reading stops at the first line
        // that does not fit, which again shows up as a wrong field count.
        while (lines >> at >> value)
            fields[at] = value;
        return fields;
    }
    static std::string D(double d)
    {
        char text[64];
        // Seventeen significant digits tell any two different doubles apart, so comparing the
        // texts is as strict as comparing the values.
        std::snprintf(text, sizeof text, "%.17g", d);
        return text;
    }
};

TEST_F(RadiosityStateWords, APythonReaderFindsEveryWordWhereTheFormatPutsIt)
{
    ASSERT_NO_FATAL_FAILURE(Distinct());
    const RlRadiosityState &s = State();
    const RlRadiosityRefinement *g = s.global;
    LtInt32 words[kRlStateWords];
    ASSERT_EQ(RlRadiosityStateWordsFill(words), 0u);
    const std::map<int, std::string> f = Read(words);
    // Each double takes two words, and 37 + 2 * 15 makes the 67. A double is listed under its
    // first word, so the index after it has no entry.
    ASSERT_EQ(f.size(), 52u) << "37 words and 15 doubles";
    LtData units{}, scale{};
    // Words 26 and 50 mirror kit controls, so the expected values are read from the kit and not
    // fixed here.
    ASSERT_EQ(LiControlGet(0x20005, &units), 0u);
    ASSERT_EQ(LiControlGet(0x20004, &scale), 0u);
    const std::map<int, std::string> expected = {
        {0, "7"},
        {1, "0"},
        {2, "0"},
        {3, "17"},
        // Meshing stage 4: no light count.
        {4, "0"},
        {5, std::to_string(g->bits)},
        {6, "40"},
        {7, std::to_string(g->setbits)},
        {8, "3"},
        // No scene record.
        {9, "4"},
        {10, std::to_string(0x60001)},
        {11, "5000"},
        {12, "6"},
        {13, "30"},
        {14, "7"},
        {15, "123456"},
        {16, "1"},
        {17, "0"},
        {18, "1"},
        {19, "1"},
        {20, "1"},
        {21, "1"},
        {22, "1"},
        {23, std::to_string(0x0BADF00D)},
        {24, "0"},
        {25, "1"},
        {26, std::to_string(units.value.n32)},
        {27, "2"},
        {28, "2"},
        {29, std::to_string(0x0BADF00D)},
        {30, std::to_string(0x0BADF00D)},
        {31, std::to_string(0x0BADF00D)},
        {32, std::to_string(0x0BADF00D)},
        {33, std::to_string(0x0BADF00D)},
        {34, D(0.1)},
        {36, D(1.0 / 3.0)},
        {38, D(42.5)},
        {40, D(-2.25)},
        {42, D(0)},
        {44, D(0.7)},
        {46, D(95)},
        {48, D(0.35)},
        {50, D(scale.value.d)},
        {52, D(g->meshAccuracy * 100)},
        {54, D(g->minArea * 100)},
        {56, D(12.5)},
        {58, D(12.5)},
        {60, D(1e-300)},
        {62, "1"},
        {63, D(g->maxElementArea * 100)},
        {65, "4"},
        {66, "777"},
    };
    // An index the reader did not report compares as "missing", which gives a readable failure
    // where at() alone would throw.
    for (const auto &[at, value] : expected)
        EXPECT_EQ(f.count(at) ? f.at(at) : "missing", value) << "word " << at;
    // The expected table multiplies by 100 itself, so this pins the result to the 20 that was set
    // and would catch a wrong factor on both sides.
    EXPECT_EQ(D(g->meshAccuracy * 100), D(20.0));
}

TEST_F(RadiosityStateWords, WordsPutBackAfterAResetGiveTheSameState)
{
    ASSERT_NO_FATAL_FAILURE(Distinct());
    LtInt32 words[kRlStateWords], again[kRlStateWords], upgraded[kRlStateWords];
    ASSERT_EQ(RlRadiosityStateWordsFill(words), 0u);
    // State() is a reference to what the reset changes, so the fields are copied by value. The
    // record is reached through a pointer, so copying the state would not preserve it; it gets its
    // own copy.
    const RlRadiosityState before = State();
    const RlRadiosityRefinement record = *State().global;
    ASSERT_EQ(LiExecute(0x60003), 0u);
    // This proves that the reset took effect; otherwise the comparisons below would pass without
    // anything being put back.
    EXPECT_NE(State().shootersShot, before.shootersShot);
    ASSERT_EQ(RlRadiosityStateWordsUpgrade(words, kRlStateWords, upgraded), 0u);
    EXPECT_EQ(std::memcmp(upgraded, words, sizeof words), 0) << "version 7 stays as it is";
    ASSERT_EQ(RlRadiosityStateWordsApply(upgraded), 0u);
    const RlRadiosityState &s = State();
    EXPECT_EQ(s.shootersShot, before.shootersShot);
    EXPECT_EQ(s.shootersToShoot, before.shootersToShoot);
    EXPECT_EQ(s.shootersPerStep, before.shootersPerStep);
    EXPECT_EQ(s.rays, before.rays);
    EXPECT_EQ(s.meshingStage, before.meshingStage);
    EXPECT_EQ(s.updateBudget, before.updateBudget);
    EXPECT_EQ(s.solutionState, before.solutionState);
    EXPECT_EQ(s.minShapeQuality, before.minShapeQuality);
    EXPECT_EQ(s.derivedPowerShare, before.derivedPowerShare);
    EXPECT_EQ(s.interruptedCode, before.interruptedCode);
    // This is word 9 of the saved words, kept in a field of its own when they are applied.
    EXPECT_EQ(s.savedReceiveCode, 4u);
    const RlRadiosityRefinement *g = s.global;
    EXPECT_EQ(g->maxElements, record.maxElements);
    EXPECT_EQ(g->minSamples, record.minSamples);
    EXPECT_EQ(g->maxSamples, record.maxSamples);
    EXPECT_EQ(g->quality, record.quality);
    EXPECT_EQ(g->formFactorAccuracy, record.formFactorAccuracy);
    EXPECT_EQ(g->maxArea, record.maxArea);
    EXPECT_EQ(g->meshAccuracy, record.meshAccuracy);
    // Three bits, 0x800, 0x1000 and 0x2000, are not restored into the record; all others must
    // match the saved ones.
    EXPECT_EQ(g->bits, record.bits & ~0x3800u);
    // Filled again, every word but the setbits word (not put back) and the
    // pending batch's reflected power is as saved.
    ASSERT_EQ(RlRadiosityStateWordsFill(again), 0u);
    for (size_t i = 0; i < kRlStateWords; ++i) {
        if (i != 7) {
            EXPECT_EQ(again[i], words[i]) << "word " << i;
        }
    }
}

TEST_F(RadiosityStateWords, OlderVersionsGetTheirFillIns)
{
    ASSERT_NO_FATAL_FAILURE(Distinct());
    LtInt32 current[kRlStateWords];
    ASSERT_EQ(RlRadiosityStateWordsFill(current), 0u);
    const LtData keep = Bool(false), area = Real(8);
    // The controls change after the words were filled, so a value taken from a control can be told
    // from one that was saved.
    ASSERT_EQ(LiControlSet(0x60036, &keep), 0u);
    ASSERT_EQ(LiControlSet(0x60035, &area), 0u);
    LtData keepNow{}, areaNow{};
    ASSERT_EQ(LiControlGet(0x60036, &keepNow), 0u);
    ASSERT_EQ(LiControlGet(0x60035, &areaNow), 0u);
    // Each step fills what its version lacked. Version 3, for example, gets new words 5, 7, 9 and
    // 10, a zero double at 58 and 1000 in word 66, but keeps 62, 63 and 65. Version 6 changes in
    // the version word alone.
    for (LtInt32 version = 1; version <= 6; ++version) {
        SCOPED_TRACE(version);
        LtInt32 old[kRlStateWords], w[kRlStateWords];
        std::memcpy(old, current, sizeof old);
        old[0] = version;
        // An old bits word: adaptive meshing (0x1) and the setbits bit of
        // criterion 0 (0x2).
        if (version < 5)
            old[5] = 0x3;
        ASSERT_EQ(RlRadiosityStateWordsUpgrade(old, kRlStateWords, w), 0u);
        EXPECT_EQ(w[0], 7);
        EXPECT_EQ(w[5], version < 5 ? 0x315 : current[5]);
        // Before version 5 both kinds of bits shared word 5. The 0x2 for criterion 0 leaves that
        // word and becomes 0x1 in word 7.
        EXPECT_EQ(w[7], version < 5 ? 0x1 : current[7]);
        EXPECT_EQ(w[9], version < 5 ? 5 : current[9]);
        EXPECT_EQ(w[10], version < 6 ? 0 : current[10]);
        EXPECT_EQ(RlRadiosityStateWordsDouble(w, 58), version < 6 ? 0.0 : 12.5);
        EXPECT_EQ(w[62], version == 1 ? 0 : current[62]);
        // Version 1 has no element area of its own, so it takes the one the control holds now and
        // not the one in the words.
        EXPECT_EQ(RlRadiosityStateWordsDouble(w, 63),
                  version == 1 ? areaNow.value.d : RlRadiosityStateWordsDouble(current, 63));
        EXPECT_EQ(w[65], version <= 2 ? 6 : current[65]);
        EXPECT_EQ(w[66], version <= 3 ? 1000 : current[66]);
        // Everything else comes through.
        for (size_t i : {3u, 6u, 8u, 11u, 15u, 28u})
            EXPECT_EQ(w[i], current[i]) << "word " << i;
    }
    LtInt32 w[kRlStateWords];
    LtInt32 bad[kRlStateWords];
    std::memcpy(bad, current, sizeof bad);
    // Version 0 gets a different status from 8 and -1, which lie outside the known versions 1 to
    // 7.
    bad[0] = 0;
    EXPECT_EQ(RlRadiosityStateWordsUpgrade(bad, kRlStateWords, w), 0x40000012u);
    bad[0] = 8;
    EXPECT_EQ(RlRadiosityStateWordsUpgrade(bad, kRlStateWords, w), 256u);
    bad[0] = -1;
    EXPECT_EQ(RlRadiosityStateWordsUpgrade(bad, kRlStateWords, w), 256u);
    EXPECT_EQ(RlRadiosityStateWordsUpgrade(nullptr, 0, w), 0x40000002u);
    // A short property: what it lacks reads as zero.
    ASSERT_EQ(RlRadiosityStateWordsUpgrade(current, 20, w), 0u);
    EXPECT_EQ(w[19], current[19]);
    EXPECT_EQ(w[20], 0);
    EXPECT_EQ(w[66], 0);
}

TEST_F(RadiosityStateWords, AtStageSixTheLightCountMustBeHad)
{
    // Stage 6 without any light source: the count fails, so the words do.
    State().meshingStage = 6;
    // Below this stage word 4 is simply 0, as the test at stage 4 shows. At stage 6 it needs a
    // real count, and that failure's status is passed on.
    LtInt32 words[kRlStateWords];
    EXPECT_EQ(RlRadiosityStateWordsFill(words), 0x40000002u);
}

} // namespace

namespace
{

TEST_F(RadiosityStateWords, TheSavePropertiesAreDeclaredWithTheirWidths)
{
    // A save state of 67 words is the same width the other tests rely on for the words array.
    struct Case
    {
        LtNat32 handle;
        const char *name;
        LtNat32 type, count;
    } cases[] = {
        {536, "liradios:patch_unshot", LtTypeFloat, 3},
        {537, "liradios:patch_vertices", LtTypeNat32, 3},
        {315, "liradios:save_state", LtTypeInt32, 67},
        {538, "liradios:save_source", LtTypeInt32, 9},
    };
    // The number after the last colon chose the slot; the model keeps the
    // name without it, the name the mesh reader knows the state words by.
    EXPECT_TRUE(RlRadiositySaveDeclared());
    // The outputs start as null and zero, so a query that succeeds without writing them is caught.
    for (const Case &c : cases) {
        const char *name = nullptr;
        LtNat32 type = 0, count = 0, size = 0;
        ASSERT_EQ(LiPropertyEnquire(c.handle, &name, &type, &count, &size), 0u) << c.handle;
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(type, c.type) << c.handle;
        EXPECT_EQ(count, c.count) << c.handle;
    }
    // Declared once a start: again is refused, and so is undeclaring twice.
    EXPECT_EQ(RlRadiositySaveDeclare(), 0x40000012u);
    // Undeclaring succeeds once and clears the flag, which is why the second call is refused.
    EXPECT_EQ(RlRadiositySaveUndeclare(), 0u);
    EXPECT_FALSE(RlRadiositySaveDeclared());
    EXPECT_EQ(RlRadiositySaveUndeclare(), 0x40000012u);
    // The properties stay for the kit's life: declaring again finds them.
    EXPECT_EQ(RlRadiositySaveDeclare(), 0u);
    EXPECT_TRUE(RlRadiositySaveDeclared());
}

} // namespace
