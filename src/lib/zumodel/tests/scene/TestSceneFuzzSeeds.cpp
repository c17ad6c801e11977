// The scene graph reader's fuzz target starts from documents holding a
// shared graph of groups with transforms and overrides, every kind of run
// transform and every kind of light, one object after another. This keeps
// the seeds equal to what the writers write today and checks that they
// read back; when a writer changes, the seeds are written again from here.
#include <gtest/gtest.h>

#include "TkTestFuzzSeeds.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/LcOaArchive.h"
#include "light/LcOaDistantLight.h"
#include "light/LcOaPointLight.h"
#include "light/LcOaSpotLight.h"
#include "scene/LcOaExGroup.h"
#include "scene/TkGraphNodes.h"
#include "stream/LcUStreamBuffer.h"
#include "transform/LcLTransform3f.h"
#include "transform/LcOaRunDynamicTransform.h"
#include "transform/LcOaRunTransform.h"
#include "vector/LcLUnitVec3f.h"

namespace
{

// Holds the subsystem setup and the object list that the test below writes into every seed and
// later compares with what is read back.
class SceneFuzzSeedsTest : public TkGraphTest
{
protected:
    void SetUp() override
    {
        // The archive layer comes up before the base fixture, and the run transforms and lights
        // after it; TearDown undoes the four steps in exactly the reverse order.
        LcOaArchive::Initialise();
        TkGraphTest::SetUp();
        LcOaRunTransform::Initialise();
        LcOaLight::Initialise();
    }
    void TearDown() override
    {
        LcOaLight::Terminate();
        LcOaRunTransform::Terminate();
        TkGraphTest::TearDown();
        LcOaArchive::Terminate();
    }

    // The objects of a seed, each with one reference of the caller's.
    std::vector<LcOaBase *> MakeObjects()
    {
        std::vector<LcOaBase *> objects;
        // Takes the caller's reference before the object enters the list, so each entry stays
        // alive across all seeds until the test's closing loop gives that reference back.
        auto keep = [&objects](LcOaBase *object) {
            object->Ref();
            objects.push_back(object);
        };
        // The group shared ends up in three places: first and third child of root, and inside
        // other. Writing the graph therefore meets a node it has already written, at two different
        // depths.
        LcOaExGroup *root = new LcOaExGroup;
        LcOaGroup *shared = new LcOaGroup;
        shared->SetOverrideHide(1);
        shared->SetComposite(1);
        // The negative x scale makes this a mirroring transform, combined with a move by (2, 3,
        // 4).
        shared->AddAttribute(TkTransform(-1, 1, 1, 2, 3, 4));
        shared->AddChild(new LcOaGroup);
        LcOaGroup *other = new LcOaGroup;
        other->AddChild(shared);
        root->AddChild(shared);
        root->AddChild(other);
        root->AddChild(shared);
        keep(root);

        LcLTransform3f turned(LcLRotation3f(LcLUnitVec3f(0.0, 1.0, 1.0), 0.5));
        LcLTransform3f scaled(turned);
        LcLTransform3f two;
        two.MakeUniformScale(2.0);
        // scaled starts as a copy of the rotation and gains a uniform factor of 2, so it differs
        // from turned only by that scale.
        scaled.MultRight(two);
        LcLTransform3f sheared;
        // The single off-diagonal 0.5 is a shear, which no mix of rotation, uniform scale and
        // translation can express.
        sheared.MakeAffine(LcLMatrix3f(1, 0.5, 0, 0, 1, 0, 0, 0, 1), LcLVec3f(1, 2, 3));
        LcLTransform3f moved;
        moved.MakeTranslation(LcLVec3f(5, 6, 7));
        for (const LcLTransform3f &transform : {moved, turned, scaled, sheared})
            keep(LcOaRunTransform::CreateFromTransform(transform));
        // The dynamic kind is constructed directly, reusing the sheared matrix, instead of going
        // through CreateFromTransform.
        keep(new LcOaRunDynamicTransform(sheared));

        LcOaDistantLight *distant = new LcOaDistantLight;
        distant->SetDirection(LcLUnitVec3f(1, -1, -1));
        keep(distant);
        LcOaPointLight *point = new LcOaPointLight;
        point->SetPosition(LcLPos3f(1, 2, 3));
        // This radius and the spot light's cast-shadow switch are set explicitly, so the
        // comparison after reading covers both wherever the version carries them.
        point->SetRadiusOfInfluence(9.0);
        keep(point);
        LcOaSpotLight *spot = new LcOaSpotLight;
        spot->SetEye(1);
        spot->SetCastShadow(1);
        spot->SetColor(LcLVec3f(0.5, 0.25, 1.0));
        keep(spot);
        return objects;
    }
};

TEST_F(SceneFuzzSeedsTest, SeedsAreWhatTheWritersWriteToday)
{
    struct Seed
    {
        const char *m_name;
        int m_version;
        int m_compressed;
        int m_ascii;
    };
    const Seed seeds[] = {
        {"graph-v72-plain", 72, 0, 0}, {"graph-v72-ascii", 72, 0, 1}, {"graph-v41-zlib", 41, 1, 0},
        {"graph-v21-plain", 21, 0, 0}, {"graph-v3-plain", 3, 0, 0},
    };
    const std::string folder = TkTestFuzzCorpus("FuzzSceneGraphRead");
    // One set of objects serves all five seeds; nine objects go into each, in this order.
    std::vector<LcOaBase *> objects = MakeObjects();
    for (const Seed &seed : seeds) {
        SCOPED_TRACE(seed.m_name);
        LcUStreamBuffer buffer;
        {
            // The inner scope ends the writing archive before the buffer's bytes are taken out
            // below.
            LcOaArchive archive(&buffer);
            archive.SetCompressed(seed.m_compressed);
            archive.SetAscii(seed.m_ascii);
            // Version, compression and text mode are all chosen before BeginWrite starts the
            // document.
            ASSERT_EQ(archive.SetWriteVersion(seed.m_version), 1);
            ASSERT_EQ(archive.BeginWrite(0), 1);
            for (const LcOaBase *object : objects)
                ASSERT_EQ(LcOaBase::Write(&archive, object), 1);
            ASSERT_EQ(archive.EndWrite(), 1);
        }
        const unsigned char *data = buffer.GetAlignedBuffer();
        std::vector<unsigned char> written(data, data + buffer.GetAlignedUsed());
        std::vector<unsigned char> bytes = TkTestSeedBytes(folder + seed.m_name, written);
        EXPECT_EQ(bytes, written);

        LcUStreamBuffer input;
        input.SetBuffer(bytes.data(), (int)bytes.size(), LcUStreamBuffer::eHINT_COPY);
        LcOaArchive archive(&input);
        ASSERT_EQ(archive.BeginRead(0), 1);
        // Objects come back in the order they were written, so walking the same list pairs each
        // one with its source.
        for (const LcOaBase *object : objects) {
            LcOaBase *read = LcOaBase::Read(archive.GetReadStream());
            ASSERT_NE(read, nullptr);
            EXPECT_EQ(read->GetType(), object->GetType());
            // Before version 5 lights lose their cast-shadow switch and radius.
            if (read->IsOfType(LcOaLight::GetClassType()) && seed.m_version >= 5) {
                // Of the seeds, only version 3 skips this; its lights are checked by type alone.
                EXPECT_EQ(static_cast<LcOaLight *>(read)->Equals(static_cast<const LcOaLight *>(object)), 1);
            }
            LcOaBase::TakeAndRelease(read);
        }
        EXPECT_EQ(archive.EndRead(1), 1);
    }
    for (LcOaBase *object : objects)
        object->Unref();
}

} // namespace
