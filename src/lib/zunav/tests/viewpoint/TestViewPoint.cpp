// Viewpoints: parts, copying and comparison, render camera and clip limits,
// the stream form at every version of the viewer record, and the XML form.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "NavTestSupport.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

// A viewpoint with every part set to values unlike the defaults.
LcNvViewPoint FullViewPoint()
{
    // Other tests rely on these numbers: the stream test on the viewer's sizes and gravity, the
    // transform test on the radius 0.4, the speed 2.25 and the up vector, the XML test on the
    // focal distance and the names of the enum values. Change them together.
    LcNvViewPoint vp;
    LcNvCamera camera;
    camera.SetPosition(LcLPos3f(1.5, -2, 7));
    camera.PointAt(LcLPos3f(0, 0.5, 0));
    camera.SetProjection(LcNvCamera::eORTHOGRAPHIC);
    camera.SetHeightField(3.25);
    camera.SetNear(-0.5);
    camera.SetFar(80);
    vp.SetCamera(camera);
    LcNvViewer viewer;
    viewer.SetRadius(0.4);
    viewer.SetHeight(1.85);
    viewer.SetActualHeight(1.2);
    viewer.SetAvatar("hiker");
    viewer.SetCameraMode(LcNvViewer::eTHIRD_PERSON);
    viewer.SetCollisionDetection(1);
    viewer.SetGravity(1);
    viewer.SetGravityValue(3.7);
    viewer.SetTerminalVelocity(20);
    viewer.SetAutoCrouch(1);
    vp.SetViewer(viewer);
    vp.SetWorldUpVector(LcLUnitVec3f(0, 0, 1));
    vp.SetFocalDistance(12.5);
    vp.SetLinearSpeed(2.25);
    vp.SetAngularSpeed(0.5);
    vp.SetParadigm(LcNvViewPoint::eORBIT_WORLD);
    vp.SetTiltLimits(-0.75, 1.25);
    vp.SetLighting(LcNvViewPoint::eLIGHTING_FULL);
    vp.SetRenderStyle(LcNvViewPoint::eHIDDENLINE);
    vp.SetPreferredFov(0.9);
    vp.SetPrimitives(LcNvViewPoint::ePOLYGONS | LcNvViewPoint::eSNAP_POINTS);
    return vp;
}

} // namespace

TEST(ViewPoint, CopyFromAndEqualsFollowTheMask)
{
    LcNvViewPoint full = FullViewPoint();
    EXPECT_EQ(full.GetParts(), 0xFFFu);

    LcNvViewPoint target = full;
    LcNvViewPoint noUp;
    noUp.SetFocalDistance(3);
    // The mask says which parts to take over, and a part the source lacks is removed from the
    // target: 0xFFF without 0x004 leaves 0xFFB. The source's focal distance of 3 is outside the
    // mask, so the target keeps 12.5.
    target.CopyFrom(noUp, LcNvViewPoint::eWORLD_UP_VECTOR);
    EXPECT_EQ(target.GetParts(), 0xFFFu & ~0x004u);
    EXPECT_EQ(target.GetFocalDistance(), 12.5);

    LcNvViewPoint onlyCamera;
    onlyCamera.SetCamera(full.GetCamera());
    EXPECT_EQ(onlyCamera.Equals(full, LcNvViewPoint::eCAMERA), 1);
    // A part that only one side has counts as a difference, so a viewpoint with a camera does not
    // equal an empty one under the camera mask.
    EXPECT_EQ(onlyCamera.Equals(LcNvViewPoint(), LcNvViewPoint::eCAMERA), 0);
    EXPECT_EQ(onlyCamera.Equals(full, 0xFFF), 0);
    EXPECT_TRUE(LcNvViewPoint(full) == full);

    // Each part on its own tells two viewpoints apart.
    for (unsigned bit = 1; bit <= 0x800; bit <<= 1) {
        // Removing one part must show under the mask of that bit and stay invisible under the
        // other eleven. The loop runs over the bits 0x001 to 0x800, one for each part.
        LcNvViewPoint other = full;
        other.RemovePart(bit);
        EXPECT_EQ(other.Equals(full, bit), 0) << bit;
        EXPECT_EQ(other.Equals(full, 0xFFF & ~bit), 1) << bit;
    }
}

TEST(ViewPoint, ParadigmPropertiesIgnoreUnknownValues)
{
    using VP = LcNvViewPoint;
    // The known paradigms are 0 to 12. The rows for 13, -1 and 1 << 30 expect 0 everywhere, so a
    // property function has to check the range, negative values included, before it uses the
    // number as an index or shift.
    struct Case
    {
        int paradigm;
        int fixed, worldUp, centred, perspective, gravity;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},  {1, 0, 0, 0, 0, 0},  {2, 1, 0, 1, 0, 0},  {3, 0, 1, 0, 1, 1},
        {4, 0, 0, 0, 1, 0},  {5, 1, 1, 1, 0, 0},  {6, 0, 0, 0, 0, 0},  {7, 1, 0, 0, 0, 0},
        {8, 0, 0, 1, 0, 0},  {9, 0, 1, 1, 0, 0},  {10, 0, 1, 0, 0, 0}, {11, 1, 1, 0, 0, 0},
        {12, 1, 0, 0, 0, 0}, {13, 0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0, 0}, {1 << 30, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        VP::Paradigm p = static_cast<VP::Paradigm>(c.paradigm);
        EXPECT_EQ(VP::IsParadigmFixedFocalPoint(p), c.fixed) << c.paradigm;
        EXPECT_EQ(VP::IsParadigmWorldUpBased(p), c.worldUp) << c.paradigm;
        EXPECT_EQ(VP::IsParadigmModelCentered(p), c.centred) << c.paradigm;
        EXPECT_EQ(VP::IsParadigmPerspectiveOnly(p), c.perspective) << c.paradigm;
        EXPECT_EQ(VP::IsParadigmGravityAllowed(p), c.gravity) << c.paradigm;
        // Collision detection has no column of its own because it is allowed for the same
        // paradigms that are perspective only, 3 and 4.
        EXPECT_EQ(VP::IsParadigmCollisionDetectionAllowed(p), c.perspective) << c.paradigm;
    }
}

TEST(ViewPoint, RenderCameraAndClipLimits)
{
    LcNvViewPoint vp;
    LcNvCamera camera;
    camera.SetPosition(LcLPos3f(0, 0, 0));
    vp.SetCamera(camera);
    LcNvViewer viewer;
    vp.SetViewer(viewer);
    // As long as the viewer is not in third person the render camera is the camera itself,
    // compared here exactly.
    EXPECT_TRUE(vp.GetRenderCamera() == camera);

    // Third person: 4 units behind the eye and above it, pitched down by 15 degrees.
    vp.EditViewer()->SetCameraMode(LcNvViewer::eTHIRD_PERSON);
    // The camera stands at the origin looking along -z, so behind means +z. The offset is (0, 4
    // sin 15°, 4 cos 15°), about (0, 1.035, 3.864), and the view direction is the same vector
    // reversed and normalised: the render camera looks straight at the eye.
    LcNvCamera behind = vp.GetRenderCamera();
    double angle = 0.2617993877991494;
    EXPECT_NEAR(behind.GetPosition()[0], 0.0, 1e-12);
    EXPECT_NEAR(behind.GetPosition()[1], 4.0 * std::sin(angle), 1e-12);
    EXPECT_NEAR(behind.GetPosition()[2], 4.0 * std::cos(angle), 1e-12);
    EXPECT_NEAR(behind.ViewDir()[1], -std::sin(angle), 1e-12);
    EXPECT_NEAR(behind.ViewDir()[2], -std::cos(angle), 1e-12);

    // First person walking with collision: max near becomes radius / 2.
    vp.EditViewer()->SetCameraMode(LcNvViewer::eFIRST_PERSON);
    vp.EditViewer()->SetCollisionDetection(1);
    vp.SetParadigm(LcNvViewPoint::eWALK);
    vp.EditCamera()->SetNear(0.0005);
    vp.EditCamera()->SetFar(1000);
    vp.AdjustClipPlanes(0, 0, 0.001);
    EXPECT_NEAR(vp.GetCamera().GetNear(), 0.125, 1e-12); // capped by 0.125 instead of 1.001
    // The far plane comes down together with the capped near plane: 0.125 / 125 is 0.001, the
    // value passed as the last argument.
    EXPECT_NEAR(vp.GetCamera().GetFar(), 125.0, 1e-9);

    // Without collision nothing is adjusted.
    vp.EditViewer()->SetCollisionDetection(0);
    // The call above changed both planes, so they are put back to the same start. Without the cap
    // the near plane now rises to 1.001.
    vp.EditCamera()->SetNear(0.0005);
    vp.EditCamera()->SetFar(1000);
    vp.AdjustClipPlanes(0, 0, 0.001);
    EXPECT_NEAR(vp.GetCamera().GetNear(), 1.001, 1e-12);
}

TEST(ViewPoint, TransformScalesSpeedAndViewer)
{
    LcNvViewPoint vp = FullViewPoint();
    // A quarter turn about x, a shift, and a uniform scale of 3. Lengths take the scale: the speed
    // becomes 2.25 * 3 = 6.75 and the radius 0.4 * 3 = 1.2.
    LcLTransform3f t(LcLRotation3f(LcLUnitVec3f(1, 0, 0), 1.5707963267948966), LcLVec3f(1, 2, 3));
    t.ScaleRight(LcLVec3f(3, 3, 3));
    vp.Transform(t);
    EXPECT_NEAR(vp.GetLinearSpeed(), 2.25 * 3, 1e-9);
    EXPECT_NEAR(vp.GetViewer().GetRadius(), 1.2, 1e-9);
    // The turn takes the up vector (0, 0, 1) to (0, -1, 0); as a unit direction it is affected by
    // neither the scale nor the shift.
    EXPECT_NEAR(vp.GetWorldUpVector()[1], -1.0, 1e-12);
    LcLBox3f body = vp.ViewerBoundingBox();
    EXPECT_FALSE(body.IsEmpty());
    LcNvViewPoint none;
    // A viewpoint with no parts gives an empty box, not a box of some default size.
    EXPECT_TRUE(none.ViewerBoundingBox().IsEmpty());
}

// Every version of the viewer record from 46 writes, reads back and writes
// again the same bytes; fields the version does not carry keep their values.
TEST(ViewPoint, StreamRoundTripAtEveryViewerVersion)
{
    LcNvViewPoint full = FullViewPoint();
    // The versions sit on both sides of each change in the record: 45 and 46 for the new form, 49
    // and 50 for the gravity value, 54 and 55 for auto crouch.
    for (int version : {45, 46, 49, 50, 54, 55, 72}) {
        SCOPED_TRACE(version);
        std::string bytes = NavTest::WriteBytes(version, [&](LcUWriteStream *s) { full.Write(s, 0xFFF); });
        ASSERT_FALSE(bytes.empty());
        LcNvViewPoint back;
        EXPECT_EQ(NavTest::ReadBytes(bytes, version, [&](LcUReadStream *s) { back.Read(s, 0xFFF); }), 0);
        EXPECT_EQ(back.GetParts(), 0xFFFu);
        // The old record keeps the body's width where the radius belongs, so
        // only the newer ones write back the same bytes.
        if (version >= 46) {
            EXPECT_EQ(NavTest::WriteBytes(version, [&](LcUWriteStream *s) { back.Write(s, 0xFFF); }), bytes);
        }
        // The viewer is masked out because older versions lose some of its fields; what must
        // survive of it is checked field by field below.
        EXPECT_EQ(back.Equals(full, 0xFFF & ~0x002u), 1);
        const LcNvViewer &v = back.GetViewer();
        if (version < 46) {
            // The radius 0.4 goes out as the width 0.8 and comes back as a radius of 0.8, so
            // writing it again would double it once more.
            EXPECT_EQ(v.GetRadius(), 0.8); // the width, not halved
            EXPECT_EQ(v.GetHeight(), 1.85);
            // The old record does not carry the actual height, so the reading viewer keeps its own
            // 1.7 and not the 1.2 that was set.
            EXPECT_EQ(v.GetActualHeight(), 1.7);
        } else {
            EXPECT_EQ(v.GetRadius(), 0.4);
            // Before version 50 the gravity value is not in the stream and the reading viewer
            // stays at 9.8.
            EXPECT_EQ(v.GetGravityValue(), version >= 50 ? 3.7 : 9.8);
            EXPECT_EQ(v.IsAutoCrouch(), version >= 55 ? 1 : 0);
            EXPECT_EQ(v.IsGravity(), 1);
        }
    }
}

TEST(ViewPoint, StreamPartsAndOutOfRangeValues)
{
    LcNvViewPoint full = FullViewPoint();
    // A mask keeps the other parts out of the stream and out of the result.
    std::string bytes = NavTest::WriteBytes(72, [&](LcUWriteStream *s) { full.Write(s, 0x041); });
    // The target starts with all parts set. Reading with the full mask must therefore also remove
    // the ten parts the stream does not hold, leaving the camera (0x001) and the paradigm (0x040).
    LcNvViewPoint back = FullViewPoint();
    EXPECT_EQ(NavTest::ReadBytes(bytes, 72, [&](LcUReadStream *s) { back.Read(s, 0xFFF); }), 0);
    EXPECT_EQ(back.GetParts(), 0x041u);
    EXPECT_EQ(back.GetParadigm(), LcNvViewPoint::eORBIT_WORLD);

    // Each row spoils one part of a full viewpoint with a value the reader does not accept:
    // paradigm, lighting, render style or camera projection, chosen by the part's bit.
    struct Case
    {
        unsigned part;
        int value;
    } cases[] = {{0x040, 13}, {0x040, -1}, {0x100, 4}, {0x200, 5}, {0x001, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.part << " " << c.value);
        LcNvViewPoint odd = full;
        if (c.part == 0x040)
            odd.SetParadigm(static_cast<LcNvViewPoint::Paradigm>(c.value));
        if (c.part == 0x100)
            odd.SetLighting(static_cast<LcNvViewPoint::Lighting>(c.value));
        if (c.part == 0x200)
            odd.SetRenderStyle(static_cast<LcNvViewPoint::RenderStyle>(c.value));
        if (c.part == 0x001)
            odd.EditCamera()->SetProjection(static_cast<LcNvCamera::Projection>(c.value));
        bytes = NavTest::WriteBytes(72, [&](LcUWriteStream *s) { odd.Write(s, 0xFFF); });
        LcNvViewPoint read;
        // The error is reported only through the stream's status. Reading must not stop at the bad
        // value, or the parts behind it would be lost and the comparison below would fail.
        EXPECT_EQ(NavTest::ReadBytes(bytes, 72, [&](LcUReadStream *s) { read.Read(s, 0xFFF); }),
                  LcUStream::ePARSE_ERROR);
        // The value is kept and every part after it read as usual.
        EXPECT_EQ(read.Equals(odd, 0xFFF), 1);
        EXPECT_EQ(read.IsParadigmWorldUpBased(), odd.IsParadigmWorldUpBased());
    }
}

TEST(ViewPoint, XMLRoundTrip)
{
    LcNvViewPoint full = FullViewPoint();
    std::string text = NavTest::WriteXML([&](LcUXMLStream *s) { full.SerialiseXML(s); });
    for (const char *piece :
         {"paradigm=\"orbit_world\"", "render=\"hiddenline\"", "lighting=\"full\"", "focal=\"12.5\"",
          "<camera", "<primitives", "snappoints=\"1\"", "<up>", "<tilt"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
    LcNvViewPoint back;
    ASSERT_EQ(NavTest::ReadXML(text, [&](LcUXMLStream *s) { back.SerialiseXML(s); }), 1);
    // The viewer record is not part of the XML form.
    EXPECT_EQ(back.GetParts(), 0xFFFu & ~0x002u);
    // The camera is left out of this direct comparison as well; it is covered by the next check,
    // where writing the result again must give the same text.
    EXPECT_EQ(back.Equals(full, 0xFFF & ~0x003u), 1);
    EXPECT_EQ(NavTest::WriteXML([&](LcUXMLStream *s) { back.SerialiseXML(s); }), text);

    // Only the parts present are written, and only they come back.
    LcNvViewPoint some;
    // 0.1 has no exact binary form, so the exact comparison at the end shows that enough digits
    // are written to restore the same double.
    some.SetLinearSpeed(0.1);
    some.SetParadigm(LcNvViewPoint::eWALK);
    text = NavTest::WriteXML([&](LcUXMLStream *s) { some.SerialiseXML(s); });
    EXPECT_EQ(text.find("<camera"), std::string::npos) << text;
    LcNvViewPoint someBack;
    ASSERT_EQ(NavTest::ReadXML(text, [&](LcUXMLStream *s) { someBack.SerialiseXML(s); }), 1);
    EXPECT_EQ(someBack.GetParts(), some.GetParts());
    EXPECT_EQ(someBack.GetLinearSpeed(), 0.1);
}

TEST(ViewPoint, XMLUnknownNamesFallBack)
{
    // Names must match exactly, case included: "Full" is unknown although the writer's own "full"
    // is known. An unknown name sets the part to a fallback value and posts one message.
    struct Case
    {
        const char *attribute;
        const char *post;
        unsigned part;
    } cases[] = {
        {"paradigm=\"Walk\"", "Unrecognised paradigm value", 0x040},
        {"render=\"flat\"", "Unrecognised render style value", 0x200},
        {"lighting=\"Full\"", "Unrecognised lighting mode value", 0x100},
    };
    for (const Case &c : cases) {
        // Created anew for each case, so the count of one message covers this document alone.
        NavTest::PostCapture posts("LcNvViewPoint");
        std::string doc = std::string("<viewpoint ") + c.attribute + "/>";
        LcNvViewPoint vp;
        // An unknown name does not make the read fail: the result is still 1, and the part counts
        // as present.
        ASSERT_EQ(NavTest::ReadXML(doc, [&](LcUXMLStream *s) { vp.SerialiseXML(s); }), 1);
        EXPECT_EQ(vp.GetParts(), c.part);
        ASSERT_EQ(posts.Texts().size(), 1u);
        EXPECT_EQ(posts.Texts()[0], c.post);
        if (c.part == 0x040) {
            EXPECT_EQ(vp.GetParadigm(), LcNvViewPoint::eWALK);
        } else if (c.part == 0x200) {
            EXPECT_EQ(vp.GetRenderStyle(), LcNvViewPoint::eSHADED);
        } else {
            EXPECT_EQ(vp.GetLighting(), LcNvViewPoint::eLIGHTING_HEADLIGHT);
        }
    }
    LcNvViewPoint vp;
    // The counterpart to the cases above: a correctly spelled name gives its own value and not the
    // fallback.
    ASSERT_EQ(NavTest::ReadXML("<viewpoint paradigm=\"orbit_world\"/>",
                               [&](LcUXMLStream *s) { vp.SerialiseXML(s); }),
              1);
    EXPECT_EQ(vp.GetParadigm(), LcNvViewPoint::eORBIT_WORLD);

    // Values outside the tables are not written.
    NavTest::PostCapture posts("LcNvViewPoint");
    // 13 is the first number after the known paradigms. The writer leaves the attribute out and
    // posts the number, whereas the binary stream would carry the value along.
    LcNvViewPoint odd;
    odd.SetParadigm(static_cast<LcNvViewPoint::Paradigm>(13));
    std::string text = NavTest::WriteXML([&](LcUXMLStream *s) { odd.SerialiseXML(s); });
    EXPECT_EQ(text.find("paradigm="), std::string::npos);
    ASSERT_EQ(posts.Texts().size(), 1u);
    EXPECT_EQ(posts.Texts()[0], "Unrecognised paradigm value: 13");
}
