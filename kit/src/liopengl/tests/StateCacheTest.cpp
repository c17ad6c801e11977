// The OpenGL state cache: a setter issues its calls only when the value
// changes or its entry was made dirty, and invalidation marks exactly the
// entries its flag bits name.
#include "OpenGLFixture.h"

#include <GL/gl.h>

#include <cmath>

namespace
{

// Checks the renderer's cached OpenGL state by playing the cache against OpenGL itself. Several
// tests change a value with a raw gl call that the cache does not see, repeat the setter and read
// OpenGL back, so an unmoved reading shows that the setter issued nothing. LiOpenGLInvalidateState
// then marks entries in State().dirty, after which the same setter call has to get through. One
// table drives that sequence for the on/off switches; separate tests take companion state,
// shininess, lights and object deletion.
struct Switch
{
    const char *name;
    void (*set)(LtNat32 on);
    GLenum capability;
    // The LiOpenGLInvalidateState flag that makes the entry dirty, and one
    // that leaves it clean.
    LtNat32 dirtying, sparing;
};

// The flags are bits and can be combined: blend's sparing value 3 is 1 | 2, so one call shows that
// neither of them touches the entry.
const Switch kSwitches[] = {
    {"lighting", RlOpenGLSetLighting, GL_LIGHTING, 8, 4},
    {"depth test", RlOpenGLSetDepthTest, GL_DEPTH_TEST, 16, 15},
    {"blend", RlOpenGLSetBlend, GL_BLEND, 4, 3},
    {"polygon stipple", RlOpenGLSetPolygonStipple, GL_POLYGON_STIPPLE, 4, 8},
    {"alpha test", RlOpenGLSetAlphaTest, GL_ALPHA_TEST, 4, 1},
    {"colour material", RlOpenGLSetColourMaterial, GL_COLOR_MATERIAL, 1, 4},
    {"2D texturing", RlOpenGLSetTexture2D, GL_TEXTURE_2D, 2, 8},
};

TEST_F(OpenGLDrawTest, SettersSkipUnchangedCleanEntriesUntilInvalidated)
{
    for (const Switch &c : kSwitches) {
        c.set(1);
        EXPECT_TRUE(glIsEnabled(c.capability)) << c.name << ": the first call finds the entry dirty";
        // Changed behind the cache's back, the same value issues nothing.
        glDisable(c.capability);
        c.set(1);
        EXPECT_FALSE(glIsEnabled(c.capability)) << c.name;
        // A flag that does not cover the entry leaves it clean.
        if (c.dirtying != 16) {
            EXPECT_EQ(LiOpenGLInvalidateState(c.sparing), 0u);
            c.set(1);
            EXPECT_FALSE(glIsEnabled(c.capability)) << c.name << " after flag " << c.sparing;
        }
        // The cached value is still 1 and OpenGL still has the capability off, so only the dirty
        // mark can make the next call switch it on.
        EXPECT_EQ(LiOpenGLInvalidateState(c.dirtying), 0u);
        c.set(1);
        EXPECT_TRUE(glIsEnabled(c.capability)) << c.name << " after flag " << c.dirtying;
        // A new value is issued whether or not the entry is dirty.
        c.set(0);
        EXPECT_FALSE(glIsEnabled(c.capability)) << c.name;
    }
    // OpenGL holds an error until it is read, so this one check covers the calls of every row.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(OpenGLDrawTest, BlendAlphaTestAndTexturingSetTheirCompanionState)
{
    // Start from functions that differ from the expected ones, so the values read back can only
    // come from the two setters.
    glBlendFunc(GL_ONE, GL_ZERO);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    RlOpenGLSetBlend(1);
    RlOpenGLSetAlphaTest(1);
    GLint source = 0, destination = 0, function = 0;
    GLfloat reference = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    glGetIntegerv(GL_ALPHA_TEST_FUNC, &function);
    glGetFloatv(GL_ALPHA_TEST_REF, &reference);
    EXPECT_EQ(source, GL_SRC_ALPHA);
    EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(function, GL_GEQUAL);
    EXPECT_FLOAT_EQ(reference, 0.5f);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A generated name is never 0, so a kept binding and a removed one read differently below.
    glBindTexture(GL_TEXTURE_2D, texture);
    RlOpenGLSetTexture2D(1);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(texture)) << "switching on keeps the binding";
    RlOpenGLSetTexture2D(0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0) << "switching off unbinds";
    glDeleteTextures(1, &texture);
}

// Asks OpenGL, not the state record, so a skipped call shows as an old value. Only the front face
// is read.
float Shininess()
{
    GLfloat value[4] = {};
    glGetMaterialfv(GL_FRONT, GL_SHININESS, value);
    return value[0];
}

TEST_F(OpenGLDrawTest, ShininessWithinAThousandthIssuesNoCallUntilInvalidated)
{
    RlOpenGLSetShininess(10.0);
    EXPECT_FLOAT_EQ(Shininess(), 10.0f);
    // 50 is a marker the cache knows nothing of: it stays in OpenGL for as long as the setter
    // skips its call.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50.0f);
    RlOpenGLSetShininess(10.0005);
    EXPECT_FLOAT_EQ(Shininess(), 50.0f) << "10.0005 counts as 10";
    RlOpenGLSetShininess(9.9995);
    EXPECT_FLOAT_EQ(Shininess(), 50.0f);
    EXPECT_EQ(LiOpenGLInvalidateState(4), 0u);
    RlOpenGLSetShininess(10.0005);
    EXPECT_FLOAT_EQ(Shininess(), 50.0f) << "flag 4 does not cover the shininess";
    EXPECT_EQ(LiOpenGLInvalidateState(1), 0u);
    RlOpenGLSetShininess(10.0005);
    EXPECT_FLOAT_EQ(Shininess(), 10.0005f);
    // Beyond the tolerance it is issued at once.
    RlOpenGLSetShininess(10.002);
    // The last value issued was 10.0005, so 10.002 is 0.0015 away and passes the tolerance
    // although the entry is clean.
    EXPECT_FLOAT_EQ(Shininess(), 10.002f);
    EXPECT_FLOAT_EQ(State().shininess, 10.002f);
}

TEST_F(OpenGLDrawTest, ShininessBeyondOpenGLsRangeIsClampedNotAnError)
{
    struct Case
    {
        double wanted;
        float issued;
    };
    // OpenGL accepts 0 to 128. 1e308 does not fit a float, so the limit has to be applied while
    // the value is still a double; NaN, which fails every ordered comparison, has to end at 0.
    const Case cases[] = {{8192.0, 128.0f}, {128.5, 128.0f},      {-5.0, 0.0f},
                          {1e308, 128.0f},  {std::nan(""), 0.0f}, {64.0, 64.0f}};
    for (const Case &c : cases) {
        // Dirtied each time, so no case can be skipped because of what the one before left in the
        // cache.
        LiOpenGLInvalidateState(1);
        RlOpenGLSetShininess(c.wanted);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.wanted;
        EXPECT_FLOAT_EQ(Shininess(), c.issued) << c.wanted;
    }
}

TEST_F(OpenGLDrawTest, InvalidationFlagsMarkTheirBits)
{
    struct Case
    {
        LtNat32 flags, dirty;
    };
    // Flags add up: 0x3E0 | 0x9C | 0x1 gives the 0x3FD of flag 15. Bit 7 belongs to flags 1, 2 and
    // 4 alike, and bit 1 is reached by flag 16 alone.
    const Case cases[] = {{1, 0x3E0},  {2, 0x3E0}, {3, 0x3E0}, {4, 0x9C},       {8, 0x1},
                          {15, 0x3FD}, {0, 0},     {32, 0},    {16, 0xFFFFFFFF}};
    for (const Case &c : cases) {
        State().dirty = 0;
        EXPECT_EQ(LiOpenGLInvalidateState(c.flags), 0u);
        EXPECT_EQ(State().dirty, c.dirty) << c.flags;
    }
}

TEST_F(OpenGLDrawTest, SetLightSwitchesTheLightsOpenGLNumberAndRecordsItsState)
{
    RlOpenGLLightRecord hardware{nullptr, 2, 0}, software{nullptr, -1, 0}, beyond{nullptr, 5, 0};
    RlOpenGLState &s = State();
    s.lights[0] = &hardware;
    s.lights[1] = &software;
    s.lights[2] = &beyond;
    // The third slot is filled but lies outside the count, so index 2 tests the bound and not a
    // null slot.
    s.lightCount = 2;
    RlOpenGLSetLight(1, 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT2));
    EXPECT_EQ(hardware.on, 1u);
    RlOpenGLSetLight(1, 1);
    EXPECT_EQ(software.on, 1u) << "a software light records its state only";
    RlOpenGLSetLight(1, 2);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT5)) << "an index at the light count does nothing";
    EXPECT_EQ(beyond.on, 0u);
    RlOpenGLSetLight(0, 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
    EXPECT_EQ(hardware.on, 0u);
    // The records live on this test's stack, so the state must let go of them before the body
    // returns.
    s.lightCount = 0;
    s.lights[0] = s.lights[1] = s.lights[2] = nullptr;
}

TEST_F(OpenGLDrawTest, ObjectsAreDeletedInTheContextThatMadeThem)
{
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glEndList();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // A name from glGenTextures becomes a texture only when first bound; without this glIsTexture
    // would be false from the start.
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_2D, 0);
    ASSERT_TRUE(glIsList(list));
    ASSERT_TRUE(glIsTexture(texture));
    EXPECT_EQ(RlOpenGLDisplayListDelete(list, -1), 0u);
    EXPECT_FALSE(glIsList(list));
    EXPECT_EQ(FakeOGLDrv().makeCurrents, 0) << "a negative context is the current one";
    EXPECT_EQ(RlOpenGLTextureDelete(texture, 3), 0u);
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(FakeOGLDrv().makeCurrents, 1);
    EXPECT_EQ(FakeOGLDrv().releases, 1);
    // Names no longer known are left alone.
    EXPECT_EQ(RlOpenGLDisplayListDelete(list, -1), 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
