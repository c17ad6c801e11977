// The scene-set fuzz target's seeds are what today's writers write at the
// versions that changed the forms, and they read cleanly through the
// target's own road; their truncations and damaged bytes are refused
// without harm.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../fuzz/TkSceneFuzz.h"
#include "TkTestFuzzSeeds.h"

namespace
{

const unsigned short *U(const char16_t *s)
{
    return reinterpret_cast<const unsigned short *>(s);
}

// Fills one record with both kinds of cross-reference, one found with a time and size and one with
// no path, and with values of two types, so that a seed built from it passes through each of those
// forms. The record takes over the allocated cross-references.
LcOpSceneValidData ValidData()
{
    LcOpSceneValidData valid;
    valid.SetPluginName("zupobj");
    valid.SetPluginVersion(3);
    valid.SetCollapseCompositeObjects(1);
    LcOpCacheXref *found = new LcOpCacheXref(U(u"steel.png"), U(u"/models/steel.png"));
    found->SetTime(1700000000);
    found->SetSize(4096);
    valid.AddXref(found);
    valid.AddXref(new LcOpCacheXref(U(u"bolt.obj"), nullptr));
    LcOaData scale, name;
    scale.SetFloat(0.001);
    name.SetWideString(U(u"metric"));
    valid.AddValue(scale);
    valid.AddValue(name);
    return valid;
}

LcOpSceneSet SceneSet()
{
    LcOpSceneSet set;
    for (int i = 0; i < 2; ++i) {
        LcOpSceneRef *ref = new LcOpSceneRef;
        ref->SetName(i ? U(u"Pipes") : U(u"Plant"));
        // The first reference has an absolute file name and the second a relative one. With i as 1
        // the second also gets the translation (10, 0, 1.5).
        ref->SetFilename(i ? U(u"pipes.obj") : U(u"/models/plant.obj"));
        ref->SetPluginName("zupobj");
        ref->EditTranslation().SetValue(i * 10.0, 0.0, 1.5);
        ref->SetLinearUnits(LcOaUnit::eMILLIMETRES);
        ref->SetUpVector(LcLUnitVec3f(0, 0, 1));
        ref->EditValidData() = ValidData();
        set.EditSceneRefs().Append(ref);
    }
    set.SetLinearUnits(LcOaUnit::eFEET);
    set.SetNorthVector(LcLUnitVec3f(0, 1, 0));
    return set;
}

std::vector<unsigned char> Seed(TkSceneFuzzMode mode, int version, std::vector<unsigned char> document)
{
    // The version goes in first and the mode then in front of it, so byte 0 is the mode, byte 1
    // the version and the document starts at byte 2. The version must fit in one byte, as 72 does.
    document.insert(document.begin(), (unsigned char)version);
    document.insert(document.begin(), (unsigned char)mode);
    return document;
}

TEST(SceneFuzzSeeds, SeedsAreTodaysWritingAndReadCleanly)
{
    struct Case
    {
        std::string m_name;
        std::vector<unsigned char> m_bytes;
    };
    std::vector<Case> seeds;
    const LcOpSceneSet set = SceneSet();
    for (int version : {4, 53, 63, 72})
        seeds.push_back({"set-" + std::to_string(version),
                         Seed(eSCENE_FUZZ_SET, version,
                              TkWriteSceneBytes(version, [&](LcUWriteStream *s) { set.WriteContents(s); }))});
    const LcOpSceneValidData valid = ValidData();
    for (int version : {61, 71, 72})
        seeds.push_back(
            {"valid-" + std::to_string(version),
             Seed(eSCENE_FUZZ_VALID_DATA, version,
                  TkWriteSceneBytes(version, [&](LcUWriteStream *s) { valid.WriteContents(s); }))});
    // The lone cross-reference is the first one of the record, the one with a path, time and size.
    seeds.push_back({"xref-72", Seed(eSCENE_FUZZ_XREF, 72, TkWriteSceneBytes(72, [&](LcUWriteStream *s) {
                                         valid.GetXref(0)->WriteContents(s);
                                     }))});

    const std::string folder = TkTestFuzzCorpus("FuzzSceneSetRead");
    for (const Case &seed : seeds) {
        SCOPED_TRACE(seed.m_name);
        // More than two bytes means that a document follows the mode and version; a failed write
        // would leave just those two.
        ASSERT_GT(seed.m_bytes.size(), 2u);
        // A writer whose output changes for one of these versions shows up here as a difference
        // from the seed.
        EXPECT_EQ(TkTestSeedBytes(folder + seed.m_name, seed.m_bytes), seed.m_bytes);
        EXPECT_EQ(TkSceneFuzzRead(seed.m_bytes.data(), seed.m_bytes.size()), 1);
        // Cuts start at 2 so that mode and version stay whole and the shortest input has an empty
        // document. The result is not checked, as the point is that each call returns.
        for (size_t cut = 2; cut < seed.m_bytes.size(); ++cut)
            TkSceneFuzzRead(seed.m_bytes.data(), cut);
        for (size_t at = 2; at < seed.m_bytes.size(); ++at) {
            std::vector<unsigned char> damaged = seed.m_bytes;
            // The exclusive-or flips all eight bits, so the byte is sure to change: 0x48 becomes
            // 0xB7. Each round starts from a fresh copy, so one byte at a time is damaged.
            damaged[at] ^= 0xFF;
            TkSceneFuzzRead(damaged.data(), damaged.size());
        }
    }
}

} // namespace
