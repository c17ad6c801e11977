// The seed inputs of the stream fuzz target are what the writers write: this
// test rebuilds them and compares them with the files in the corpus folder
// (with TK_WRITE_FUZZ_SEEDS=1 in the environment it writes them first).
#include <gtest/gtest.h>

#include "TkTestFuzzSeeds.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NavTestSupport.h"
#include "clip/LcOaClipPlaneSet.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

// The kind and the version each take one byte in front of the body, so both must fit a char. A
// viewpoint (kind 1) at version 72 starts with 0x01 0x48. The kinds used below are 0 for a camera,
// 1 for a viewpoint and 2 for a clip plane set.
std::string Seed(int kind, int version, const std::string &body)
{
    return std::string(1, char(kind)) + std::string(1, char(version)) + body;
}

// All twelve parts are set, so a write with the mask 0xFFF has something to put out for each bit.
// Changing a value here changes the bytes of the camera and viewpoint seeds.
LcNvViewPoint SeedViewPoint()
{
    LcNvViewPoint vp;
    LcNvCamera camera;
    camera.SetPosition(LcLPos3f(2, 3, 12));
    camera.PointAt(LcLPos3f(0, 0, 0));
    vp.SetCamera(camera);
    LcNvViewer viewer;
    viewer.SetAvatar("walker");
    viewer.SetCameraMode(LcNvViewer::eTHIRD_PERSON);
    vp.SetViewer(viewer);
    vp.SetWorldUpVector(LcLUnitVec3f(0, 1, 0));
    vp.SetFocalDistance(9.0);
    vp.SetLinearSpeed(0.5);
    vp.SetAngularSpeed(0.7);
    vp.SetParadigm(LcNvViewPoint::eORBIT_WORLD);
    vp.SetTiltLimits(-1, 1);
    vp.SetLighting(LcNvViewPoint::eLIGHTING_FULL);
    vp.SetRenderStyle(LcNvViewPoint::eSHADED);
    vp.SetPreferredFov(0.8);
    vp.SetPrimitives(3);
    return vp;
}

std::vector<std::pair<std::string, std::string>> Seeds()
{
    std::vector<std::pair<std::string, std::string>> seeds;
    LcNvViewPoint vp = SeedViewPoint();
    seeds.emplace_back("camera-72", Seed(0, 72, NavTest::WriteBytes(72, [&](LcUWriteStream *s) {
                                             vp.GetCamera().Write(s);
                                         })));
    // The viewer record differs between these versions: 45 has the old form, 55 and 72 the newer
    // one.
    for (int version : {45, 55, 72})
        seeds.emplace_back(
            "viewpoint-" + std::to_string(version),
            Seed(1, version, NavTest::WriteBytes(version, [&](LcUWriteStream *s) { vp.Write(s, 0xFFF); })));
    LcNvViewPoint odd = vp;
    // 40 is no known paradigm. The writer puts it out as it is, which gives a seed that leads the
    // reader into its error branch.
    odd.SetParadigm(static_cast<LcNvViewPoint::Paradigm>(40));
    seeds.emplace_back("viewpoint-paradigm-40",
                       Seed(1, 72, NavTest::WriteBytes(72, [&](LcUWriteStream *s) { odd.Write(s, 0xFFF); })));
    LcOaClipPlaneSet set;
    set.Edit(0)->m_enabled = 1;
    set.Edit(2)->m_distance = 3;
    set.SetCurrentPlanePos(2);
    set.SetRange(LcLBox3f(LcLPos3f(0, 0, 0), LcLPos3f(1, 2, 3)));
    // The same set is written at each version, so these seeds differ only through the version byte
    // and the version's own layout.
    for (int version : {4, 5, 18, 72})
        seeds.emplace_back(
            "clipset-" + std::to_string(version),
            Seed(2, version, NavTest::WriteBytes(version, [&](LcUWriteStream *s) { set.WriteContents(s); })));
    return seeds;
}

} // namespace

TEST(FuzzSeeds, CorpusIsWhatTheWritersWrite)
{
    const std::string folder = TkTestFuzzCorpus("FuzzNavStreams");
    for (const auto &[name, bytes] : Seeds()) {
        SCOPED_TRACE(name);
        // Two bytes would be the kind and version alone. A writer that put out nothing stops the
        // test here, before the corpus file is touched for that seed.
        ASSERT_GT(bytes.size(), 2u);
        const std::vector<unsigned char> written(bytes.begin(), bytes.end());
        EXPECT_EQ(TkTestSeedBytes(folder + name, written), written);
    }
}
