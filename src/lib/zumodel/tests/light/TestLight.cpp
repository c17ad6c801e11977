// Lights: the OpenGL light state each kind sets on a real off-screen
// context, equality, and the stream forms before and from version 5.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "archive/LcOaArchive.h"
#include "context/ZuglOffscreenContext.h"
#include "light/LcOaDistantLight.h"
#include "light/LcOaPointLight.h"
#include "light/LcOaSpotLight.h"
#include "stream/LcUStreamBuffer.h"
#include "transform/TkGLState.h"

namespace
{

// Four floats hold the largest light parameter OpenGL returns, a colour or a position; a cutoff
// fills one element and a spot direction three.
struct Vec4
{
    float m_v[4];
};

class LightTest : public ::testing::Test
{
protected:
    // The context has to exist before the OpenGL state is loaded through it. A failed ASSERT here
    // makes googletest skip the test body, so no test runs without a context.
    void SetUp() override
    {
        LcOaArchive::Initialise();
        LcOaLight::Initialise();
        ZuglOffscreenContext::Initialise();
        ASSERT_EQ(m_gl.Create(8, 8), 1) << m_gl.GetErrorText();
        ASSERT_EQ(m_state.Load(), 1);
        // OpenGL transforms a light's position and direction by the model view matrix current when
        // they are set, so each test must start from a known matrix for its expected values to
        // hold.
        m_state.ResetModelView();
    }
    void TearDown() override
    {
        // The context goes before the library that made it is terminated, and the rest follows in
        // the reverse order of SetUp.
        m_gl.Destroy();
        ZuglOffscreenContext::Terminate();
        LcOaLight::Terminate();
        LcOaArchive::Terminate();
    }

    Vec4 Get(int light, GLenum which)
    {
        // The array is filled with -7, a value no test expects, so an element that OpenGL did not
        // write cannot pass for a result.
        Vec4 out = {{-7.0f, -7.0f, -7.0f, -7.0f}};
        m_state.m_get_lightfv((GLenum)light, which, out.m_v);
        return out;
    }
    // The length of want decides how many elements are compared, so one-element and three-element
    // parameters leave the unused -7 entries unchecked.
    void ExpectLight(int light, GLenum which, const std::vector<float> &want)
    {
        Vec4 got = Get(light, which);
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got.m_v[i], want[i], 1e-5) << "parameter 0x" << std::hex << which << " element " << i;
    }

    ZuglOffscreenContext m_gl;
    TkGLState m_state;
};

// Owns one reference.
template <class T>
struct Held
{
    Held() : m_light(new T) { m_light->Ref(); }
    // The release happens on every way out of the scope, including the early return of a failed
    // ASSERT.
    ~Held() { m_light->Unref(); }
    T *operator->() const { return m_light; }
    T *get() const { return m_light; }
    T *m_light;
};

TEST_F(LightTest, EachKindSetsItsOpenGLLight)
{
    // The first spot light and the distant light are left as constructed, so their checks below
    // read the defaults; the other two carry values of their own.
    Held<LcOaSpotLight> spot;
    Held<LcOaDistantLight> distant;
    Held<LcOaPointLight> point;
    point->SetPosition(LcLPos3f(1.0, 2.0, 3.0));
    point->SetAttenuation(LcLVec3f(0.5, 0.25, 0.125));
    // OpenGL's fixed lights have no parameter for a radius, so nothing below reads this value
    // back.
    point->SetRadiusOfInfluence(40.0);
    point->SetAmbientColor(LcLVec3f(0.1, 0.2, 0.3));
    point->SetColor(LcLVec3f(0.4, 0.5, 0.6));
    Held<LcOaSpotLight> aimed;
    aimed->SetPosition(LcLPos3f(0.0, 5.0, 0.0));
    aimed->SetDirection(LcLUnitVec3f(0.0, -1.0, 0.0));
    aimed->SetCutoffAngle(0.5);
    aimed->SetDropOffRate(0.25);
    aimed->SetSpecularColor(LcLVec3f(0.0, 0.0, 1.0));

    // GLRender takes the number of the OpenGL light to fill and moves it on by one, so four lights
    // in a row use GL_LIGHT0 to GL_LIGHT3 and leave the number at GL_LIGHT0 + 4.
    int light = GL_LIGHT0;
    for (const LcOaLight *each : {(const LcOaLight *)spot.get(), (const LcOaLight *)distant.get(),
                                  (const LcOaLight *)point.get(), (const LcOaLight *)aimed.get()})
        each->GLRender(&light);
    EXPECT_EQ(light, GL_LIGHT0 + 4);
    EXPECT_EQ(m_state.m_get_error(), (GLenum)GL_NO_ERROR);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_state.m_is_enabled((GLenum)(GL_LIGHT0 + i)), GL_TRUE) << i;
    // The light after the last one used must stay off, which shows that no call enabled more than
    // its own.
    EXPECT_EQ(m_state.m_is_enabled(GL_LIGHT0 + 4), GL_FALSE);

    {
        SCOPED_TRACE("a new spot light");
        ExpectLight(GL_LIGHT0, GL_SPOT_CUTOFF, {45.0f});
        ExpectLight(GL_LIGHT0, GL_SPOT_EXPONENT, {0.0f});
        ExpectLight(GL_LIGHT0, GL_SPOT_DIRECTION, {0.0f, 0.0f, -1.0f});
        ExpectLight(GL_LIGHT0, GL_POSITION, {0.0f, 0.0f, 0.0f, 1.0f});
        ExpectLight(GL_LIGHT0, GL_AMBIENT, {0.0f, 0.0f, 0.0f, 1.0f});
        ExpectLight(GL_LIGHT0, GL_DIFFUSE, {1.0f, 1.0f, 1.0f, 1.0f});
        ExpectLight(GL_LIGHT0, GL_CONSTANT_ATTENUATION, {1.0f});
    }
    {
        SCOPED_TRACE("a distant light along -z");
        // A fourth component of 0 marks a directional light, and the first three then point
        // towards the light. Light travelling along -z therefore appears as +z.
        ExpectLight(GL_LIGHT1, GL_POSITION, {0.0f, 0.0f, 1.0f, 0.0f});
        // In OpenGL a cutoff of 180 means no cone at all, so lights other than spots have to set
        // it explicitly.
        ExpectLight(GL_LIGHT1, GL_SPOT_CUTOFF, {180.0f});
        ExpectLight(GL_LIGHT1, GL_CONSTANT_ATTENUATION, {1.0f});
        ExpectLight(GL_LIGHT1, GL_LINEAR_ATTENUATION, {0.0f});
        ExpectLight(GL_LIGHT1, GL_QUADRATIC_ATTENUATION, {0.0f});
    }
    {
        SCOPED_TRACE("a point light");
        ExpectLight(GL_LIGHT2, GL_POSITION, {1.0f, 2.0f, 3.0f, 1.0f});
        ExpectLight(GL_LIGHT2, GL_SPOT_CUTOFF, {180.0f});
        ExpectLight(GL_LIGHT2, GL_CONSTANT_ATTENUATION, {0.5f});
        ExpectLight(GL_LIGHT2, GL_LINEAR_ATTENUATION, {0.25f});
        ExpectLight(GL_LIGHT2, GL_QUADRATIC_ATTENUATION, {0.125f});
        ExpectLight(GL_LIGHT2, GL_AMBIENT, {0.1f, 0.2f, 0.3f, 1.0f});
        ExpectLight(GL_LIGHT2, GL_DIFFUSE, {0.4f, 0.5f, 0.6f, 1.0f});
        // The specular colour equals the diffuse one because SetColor was the only colour call
        // besides the ambient one.
        ExpectLight(GL_LIGHT2, GL_SPECULAR, {0.4f, 0.5f, 0.6f, 1.0f});
    }
    {
        SCOPED_TRACE("an aimed spot light");
        ExpectLight(GL_LIGHT3, GL_POSITION, {0.0f, 5.0f, 0.0f, 1.0f});
        ExpectLight(GL_LIGHT3, GL_SPOT_DIRECTION, {0.0f, -1.0f, 0.0f});
        // The light keeps its angle in radians and OpenGL wants degrees: 0.5 becomes about 28.65.
        ExpectLight(GL_LIGHT3, GL_SPOT_CUTOFF, {(float)(0.5 * 57.29577951308232)});
        // The drop-off rate is scaled to OpenGL's exponent range of 0 to 128: 0.25 * 128 = 32.
        ExpectLight(GL_LIGHT3, GL_SPOT_EXPONENT, {32.0f});
        ExpectLight(GL_LIGHT3, GL_SPECULAR, {0.0f, 0.0f, 1.0f, 1.0f});
        // Only the specular colour was set on this light, so the diffuse one keeps its white
        // default.
        ExpectLight(GL_LIGHT3, GL_DIFFUSE, {1.0f, 1.0f, 1.0f, 1.0f});
    }
}

TEST_F(LightTest, EyeLightsIgnoreAndKeepTheModelView)
{
    // The scene is moved 10 along x: a light of the scene moves with it, an
    // eye light stays where the viewer is, and the matrix is left as found.
    const double moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
    // The function is fetched by name as the state object offers no loader here; the cast must
    // keep APIENTRY, since a wrong calling convention would break the call.
    auto load =
        reinterpret_cast<void(APIENTRY *)(const GLdouble *)>(ZuglExtensions::GetProcAddress("glLoadMatrixd"));
    ASSERT_NE(load, nullptr);
    load(moved);
    for (int eye : {0, 1}) {
        SCOPED_TRACE(eye);
        Held<LcOaSpotLight> spot;
        spot->SetEye(eye);
        spot->SetPosition(LcLPos3f(1.0, 2.0, 3.0));
        spot->SetDirection(LcLUnitVec3f(1.0, 0.0, 0.0));
        // Each pass fills its own OpenGL light, 0 for the scene and 1 for the eye, so the second
        // cannot pass on values left by the first.
        int light = GL_LIGHT0 + eye;
        spot->GLRender(&light);
        // The x position was set to 1: the scene light is carried along to 1 + 10 = 11, while the
        // eye light stays at 1.
        ExpectLight(GL_LIGHT0 + eye, GL_POSITION, {eye ? 1.0f : 11.0f, 2.0f, 3.0f, 1.0f});
        double after[16];
        // The matrix is compared exactly, which is sound because its small whole numbers survive
        // storage as float or double.
        m_state.m_get_doublev(GL_MODELVIEW_MATRIX, after);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(after[i], moved[i]) << i;
    }
}

TEST_F(LightTest, ColoursOutsideTheRangeReachOpenGLClamped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    Held<LcOaPointLight> point;
    // Each component is clamped by itself: -0.5 gives 0, 2.0 gives 1, and a NaN, which no ordinary
    // comparison would catch, has to give 0.
    point->SetAmbientColor(LcLVec3f(-0.5, 2.0, nan));
    point->SetDiffuseColor(LcLVec3f(inf, -inf, 0.75));
    // 1e300 does not fit a float and -1e-300 is too small for one, so these two also cover the
    // conversion from double.
    point->SetSpecularColor(LcLVec3f(1e300, -1e-300, 1.0));
    int light = GL_LIGHT0;
    point->GLRender(&light);
    EXPECT_EQ(m_state.m_get_error(), (GLenum)GL_NO_ERROR);
    ExpectLight(GL_LIGHT0, GL_AMBIENT, {0.0f, 1.0f, 0.0f, 1.0f});
    ExpectLight(GL_LIGHT0, GL_DIFFUSE, {1.0f, 0.0f, 0.75f, 1.0f});
    ExpectLight(GL_LIGHT0, GL_SPECULAR, {1.0f, 0.0f, 1.0f, 1.0f});
    // The light itself keeps what it was given.
    EXPECT_EQ(point->GetAmbientColor()[1], 2.0);
}

TEST_F(LightTest, EqualityComparesClassAndEveryField)
{
    Held<LcOaSpotLight> a, b;
    EXPECT_EQ(a->Equals(b.get()), 1);
    // Each case changes one field of a fresh light to something other than its default. A new
    // field needs a new row here, or Equals could ignore it unnoticed.
    struct Case
    {
        const char *m_what;
        void (*m_change)(LcOaSpotLight *);
    };
    // The ambient row differs by only 1e-9, so it passes only if colours are compared without a
    // tolerance.
    const Case cases[] = {
        {"on", [](LcOaSpotLight *l) { l->SetOn(0); }},
        {"eye", [](LcOaSpotLight *l) { l->SetEye(1); }},
        {"cast shadow", [](LcOaSpotLight *l) { l->SetCastShadow(1); }},
        {"ambient", [](LcOaSpotLight *l) { l->SetAmbientColor(LcLVec3f(0, 0, 1e-9)); }},
        {"diffuse", [](LcOaSpotLight *l) { l->SetDiffuseColor(LcLVec3f(1, 1, 0.5)); }},
        {"specular", [](LcOaSpotLight *l) { l->SetSpecularColor(LcLVec3f(1, 0, 1)); }},
        {"position", [](LcOaSpotLight *l) { l->SetPosition(LcLPos3f(0, 0, 1)); }},
        {"attenuation", [](LcOaSpotLight *l) { l->SetAttenuation(LcLVec3f(1, 0.1, 0)); }},
        {"radius", [](LcOaSpotLight *l) { l->SetRadiusOfInfluence(2.0); }},
        {"direction", [](LcOaSpotLight *l) { l->SetDirection(LcLUnitVec3f(0, 1, 0)); }},
        {"drop-off", [](LcOaSpotLight *l) { l->SetDropOffRate(0.5); }},
        {"cutoff", [](LcOaSpotLight *l) { l->SetCutoffAngle(0.2); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.m_what);
        Held<LcOaSpotLight> changed;
        c.m_change(changed.get());
        // The comparison is made both ways round, so an Equals that looked at only one side's
        // fields would be caught.
        EXPECT_EQ(a->Equals(changed.get()), 0);
        EXPECT_EQ(changed->Equals(a.get()), 0);
    }
    // Two kinds with the same common fields differ.
    Held<LcOaPointLight> point;
    Held<LcOaDistantLight> distant;
    EXPECT_EQ(point->Equals(distant.get()), 0);
    // A point light and a spot light share all the position light fields, here with default
    // values, so the class itself must tell them apart.
    EXPECT_EQ(point->Equals(a.get()), 0);
    EXPECT_EQ(a->Equals(nullptr), 0);
    // SetColor sets diffuse and specular, never ambient.
    point->SetAmbientColor(LcLVec3f(0.2, 0.2, 0.2));
    point->SetColor(LcLVec3f(0.3, 0.6, 0.9));
    EXPECT_EQ(point->GetDiffuseColor()[1], 0.6);
    EXPECT_EQ(point->GetSpecularColor()[2], 0.9);
    EXPECT_EQ(point->GetAmbientColor()[0], 0.2);
    EXPECT_EQ(point->GetColor()[0], 0.3);
}

// Returns the complete archive bytes for one light. The version is set before BeginWrite, so that
// the whole stream is written in that form.
std::vector<unsigned char> WriteLight(const LcOaLight *light, int version)
{
    LcUStreamBuffer buffer;
    {
        // The inner scope ends the archive's life before the buffer is read, so nothing it still
        // had to do can come after the copy.
        LcOaArchive archive(&buffer);
        EXPECT_EQ(archive.SetWriteVersion(version), 1);
        EXPECT_EQ(archive.BeginWrite(0), 1);
        EXPECT_EQ(LcOaBase::Write(&archive, light), 1);
        EXPECT_EQ(archive.EndWrite(), 1);
    }
    const unsigned char *data = buffer.GetAlignedBuffer();
    // The bytes are copied out because the buffer is destroyed on return.
    return std::vector<unsigned char>(data, data + buffer.GetAlignedUsed());
}

// Returns the light with one reference for the caller, or null if the archive cannot be opened,
// holds no light or does not end properly.
LcOaLight *ReadLight(const std::vector<unsigned char> &bytes)
{
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(bytes.data()), (int)bytes.size(),
                     LcUStreamBuffer::eHINT_COPY);
    LcOaArchive archive(&buffer);
    if (!archive.BeginRead(0))
        return nullptr;
    LcOaBase *object = LcOaBase::ReadChecked(archive.GetReadStream(), LcOaLight::GetClassType());
    if (object)
        object->Ref();
    // A light from a stream that fails at its end is given up again, so a result that is not null
    // means the whole archive was read.
    if (!archive.EndRead(1) && object) {
        object->Unref();
        return nullptr;
    }
    return static_cast<LcOaLight *>(object);
}

TEST_F(LightTest, StreamFormsRoundTripAndOldVersionsDropNewFields)
{
    Held<LcOaDistantLight> distant;
    distant->SetDirection(LcLUnitVec3f(1.0, 2.0, -2.0));
    Held<LcOaPointLight> point;
    Held<LcOaSpotLight> spot;
    // Both kinds are filled through their common base, so the same three values are expected back
    // from each.
    for (LcOaPositionLight *light : {(LcOaPositionLight *)point.get(), (LcOaPositionLight *)spot.get()}) {
        light->SetPosition(LcLPos3f(1.0, -2.0, 3.5));
        light->SetAttenuation(LcLVec3f(0.5, 0.25, 0.0));
        light->SetRadiusOfInfluence(7.0);
    }
    spot->SetDirection(LcLUnitVec3f(0.0, 1.0, 1.0));
    spot->SetCutoffAngle(0.3);
    spot->SetDropOffRate(0.125);
    const LcOaCommonLight *lights[3] = {distant.get(), point.get(), spot.get()};
    for (const LcOaCommonLight *light : lights) {
        // The cast is allowed because the lights were created as non-const objects; only the array
        // holds them as const.
        LcOaCommonLight *edit = const_cast<LcOaCommonLight *>(light);
        // The three switches are set to the opposite of their defaults, so a switch lost in the
        // stream comes back visibly different.
        edit->SetOn(0);
        edit->SetEye(1);
        edit->SetCastShadow(1);
        edit->SetAmbientColor(LcLVec3f(0.1, 0.2, 0.3));
        edit->SetColor(LcLVec3f(0.7, 0.8, 0.9));
    }
    // The versions are one before the change, the first one with the new fields, and the current
    // one.
    for (int version : {3, 5, (int)LcOaBase::eCURRENT_VERSION}) {
        int old = version < 5;
        for (const LcOaCommonLight *light : lights) {
            SCOPED_TRACE(testing::Message() << light->GetTypeName(light->GetType()) << " at " << version);
            std::vector<unsigned char> bytes = WriteLight(light, version);
            LcOaLight *read = ReadLight(bytes);
            ASSERT_NE(read, nullptr);
            // This check is fatal because the casts below rely on the class that was read.
            ASSERT_EQ(read->GetType(), light->GetType());
            const LcOaCommonLight *back = static_cast<const LcOaCommonLight *>(read);
            // Before version 5 there was no cast-shadow switch and no radius.
            EXPECT_EQ(back->IsCastShadow(), old ? 0 : 1);
            // A distant light is not a position light and has no radius, so the cast is made only
            // after this test.
            if (light->IsOfType(LcOaPositionLight::GetClassType())) {
                EXPECT_EQ(static_cast<const LcOaPositionLight *>(back)->GetRadiusOfInfluence(),
                          old ? 0.0 : 7.0);
            }
            if (!old) {
                EXPECT_EQ(back->Equals(light), 1);
            } else {
                // The two fields the old form lacks are filled in by hand, after which Equals
                // checks all the others in one step.
                LcOaCommonLight *fixed = const_cast<LcOaCommonLight *>(back);
                fixed->SetCastShadow(1);
                if (light->IsOfType(LcOaPositionLight::GetClassType()))
                    static_cast<LcOaPositionLight *>(fixed)->SetRadiusOfInfluence(7.0);
                EXPECT_EQ(back->Equals(light), 1) << "every other field read back";
            }
            // This holds for the old version too, although the two fields were just filled in:
            // writing at version 3 drops them again, so the bytes match.
            EXPECT_EQ(WriteLight(read, version), bytes);
            read->Unref();
        }
    }
}

} // namespace
