// Pbuffers in the caller's context: a depth pbuffer drawn into and read
// back as grey, a colour pbuffer's image bound to the caller's texture,
// the caller's framebuffer, viewport and matrices put back on restore, and
// the refusals.
#define GL_GLEXT_PROTOTYPES 1
#include "OGLDrvFixture.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace
{

// Adds nothing of its own: DrawingTest makes a 32 by 32 context before the kit starts and destroys
// it after the kit has ended, so each test may call OpenGL from its first line.
class PbufferTest : public DrawingTest
{};

// A quad over the whole target at window depth (z + 1) / 2.
void Quad(float z, float r = 1, float g = 1, float b = 1)
{
    // Both matrices become identity so that the vertices are clip coordinates: z = -0.5 lands at
    // window depth 0.25. This overwrites the projection of whoever calls it and leaves the matrix
    // mode at modelview.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(r, g, b);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, z);
    glVertex3f(1, -1, z);
    glVertex3f(1, 1, z);
    glVertex3f(-1, 1, z);
    glEnd();
}

TEST_F(PbufferTest, ADepthPbufferIsDrawnAndReadAsGrey)
{
    GLint viewport[4];
    // Viewport and projection get values unlike the pbuffer's 16 by 8 and Quad's identity, so the
    // checks after the restore can tell the caller's state from what was left behind.
    glViewport(1, 2, 20, 10);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    const LtInt32 id = RlOGLDrvPbufferCreate(16, 8, 1);
    ASSERT_GT(id, 0);
    EXPECT_EQ(RlOGLDrvPbufferIsValid(id), 1);
    ASSERT_EQ(RlOGLDrvPbufferMakeCurrent(id), 0u);
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16);
    EXPECT_EQ(viewport[3], 8);
    // Depth is written only while the depth test is on. It is switched on after the pbuffer became
    // current, so the restore has to switch it off again.
    glEnable(GL_DEPTH_TEST);
    glClearDepth(1.0);
    // Cleared before the scissor is enabled, because the scissor limits glClear too and the upper
    // half would then keep undefined depths.
    glClear(GL_DEPTH_BUFFER_BIT);
    // The lower half at depth 0.25, the upper half left at 1.
    glEnable(GL_SCISSOR_TEST);
    // OpenGL counts rows from the bottom, so this box is rows 0 to 3 of 8.
    glScissor(0, 0, 16, 4);
    Quad(-0.5f);
    glDisable(GL_SCISSOR_TEST);
    // Read while the pbuffer is still current. The image returned is the caller's to destroy.
    LtImage depth = RlOGLDrvPbufferReadDepth(id);
    ASSERT_NE(depth, nullptr);
    // From here TearDown destroys the image, even when a later assertion ends the test early.
    made_.push_back(depth);
    ASSERT_EQ(RlOGLDrvPbufferRestore(), 0u);
    EXPECT_EQ(RlOGLDrvPbufferRestore(), 2u) << "nothing to restore";
    EXPECT_EQ(depth->width, 16u);
    EXPECT_EQ(depth->height, 8u);
    EXPECT_EQ(depth->depth, 24u);
    // Rows turned over: the image's top rows are the pbuffer's upper half.
    for (LtNat32 y : {0u, 3u}) {
        // Depth 1 reads as 255. Rows 0 and 3 are the first and last of the upper half, so a
        // boundary off by one row would show.
        EXPECT_EQ(At(depth, 5, y)[0], 255) << y;
        EXPECT_EQ(At(depth, 5, y)[2], 255) << y;
    }
    for (LtNat32 y : {4u, 7u}) {
        // Depth 0.25 gives 0.25 * 255 = 63.75, hence 64 with one step allowed for rounding; equal
        // channels make it grey.
        EXPECT_NEAR(At(depth, 5, y)[0], 64, 1) << y;
        EXPECT_EQ(At(depth, 5, y)[1], At(depth, 5, y)[0]);
    }
    // The caller's state is back.
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 1);
    EXPECT_EQ(viewport[2], 20);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    double projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // glOrtho from 0 to 1 puts 2 / (1 - 0) = 2 in the first element; Quad's identity would have
    // left 1.
    EXPECT_DOUBLE_EQ(projection[0], 2.0);
    GLint framebuffer = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    EXPECT_NE(framebuffer, 0) << "the test's own framebuffer object";
    EXPECT_EQ(RlOGLDrvPbufferDestroy(id), 0u);
    EXPECT_EQ(RlOGLDrvPbufferIsValid(id), 0);
    // A destroyed id answers like one that never existed.
    EXPECT_EQ(RlOGLDrvPbufferDestroy(id), 0x20000012u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(PbufferTest, BindingGivesThePbufferImageToTheCallersTexture)
{
    struct Case
    {
        const char *what;
        LtInt32 kind;
        GLenum internalFormat;
    };
    // The kind given to RlOGLDrvPbufferCreate decides the internal format that the caller's
    // texture must have after the bind.
    const Case cases[] = {
        {"depth", 1, GL_DEPTH_COMPONENT24},
        {"RGB", 2, GL_RGB8},
        {"RGBA", 3, GL_RGBA8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GLuint mine = 0;
        glGenTextures(1, &mine);
        // The texture has no storage yet, so the format, width and texels read later can only come
        // from the bind.
        glBindTexture(GL_TEXTURE_2D, mine);
        const LtInt32 id = RlOGLDrvPbufferCreate(4, 4, c.kind);
        ASSERT_GT(id, 0);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), mine) << "making the pbuffer keeps the caller's binding";
        ASSERT_EQ(RlOGLDrvPbufferMakeCurrent(id), 0u);
        // The four values differ so that swapped channels would show: as bytes they are 51, 102,
        // 153 and 204.
        glClearColor(0.2f, 0.4f, 0.6f, 0.8f);
        glClearDepth(0.25);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_EQ(RlOGLDrvPbufferRestore(), 0u);
        GLint read = -1;
        // Recorded after the restore, so it is the caller's own read framebuffer that the bind
        // must leave as it was.
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
        ASSERT_EQ(RlOGLDrvPbufferBindTexture(id), 0u);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), mine);
        GLint after = -1;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &after);
        EXPECT_EQ(after, read) << "the caller's read framebuffer is back";
        GLint format = 0, width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(GLenum(format), c.internalFormat);
        EXPECT_EQ(width, 4);
        if (c.kind == 1) {
            // The first and last of the 4 * 4 texels are compared, which shows that the image was
            // filled from corner to corner.
            float depth[16] = {};
            glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
            EXPECT_NEAR(depth[0], 0.25f, 1e-4f);
            EXPECT_NEAR(depth[15], 0.25f, 1e-4f);
        } else {
            unsigned char texel[16 * 4] = {};
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
            EXPECT_NEAR(texel[0], 51, 1);
            EXPECT_NEAR(texel[1], 102, 1);
            EXPECT_NEAR(texel[2], 153, 1);
            // An RGB8 texture stores no alpha and OpenGL reads it back as 1, so kind 2 gives 255
            // although 0.8 was cleared; kind 3 keeps 0.8 * 255 = 204.
            EXPECT_NEAR(texel[3], c.kind == 3 ? 204 : 255, 1);
        }
        ASSERT_EQ(RlOGLDrvPbufferReleaseTexture(id), 0u);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), mine);
        EXPECT_EQ(RlOGLDrvPbufferDestroy(id), 0u);
        glDeleteTextures(1, &mine);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
}

TEST_F(PbufferTest, BadRequestsAreRefused)
{
    struct Case
    {
        LtInt32 width, height, kind;
    };
    // Each case breaks one rule: a zero width, a negative height, a kind just below or above 1 to
    // 3, and a width of 1048576.
    for (const Case &c : {Case{0, 4, 1}, Case{4, -1, 2}, Case{4, 4, 0}, Case{4, 4, 4}, Case{1 << 20, 4, 2}})
        EXPECT_EQ(RlOGLDrvPbufferCreate(c.width, c.height, c.kind), -1)
            << c.width << " " << c.height << " " << c.kind;
    // No pbuffer exists at this point, so 5 is as unknown as 0 and -1. MakeCurrent refuses with 2,
    // the other calls that return a status with 0x20000012.
    for (LtInt32 id : {0, 5, -1}) {
        EXPECT_EQ(RlOGLDrvPbufferMakeCurrent(id), 2u);
        EXPECT_EQ(RlOGLDrvPbufferDestroy(id), 0x20000012u);
        EXPECT_EQ(RlOGLDrvPbufferBindTexture(id), 0x20000012u);
        EXPECT_EQ(RlOGLDrvPbufferReleaseTexture(id), 0x20000012u);
        EXPECT_EQ(RlOGLDrvPbufferIsValid(id), 0);
        EXPECT_EQ(RlOGLDrvPbufferReadDepth(id), nullptr);
    }
    // Without a current context there is nothing to make a pbuffer in.
    m_gl.Release();
    EXPECT_EQ(RlOGLDrvPbufferCreate(4, 4, 1), -1);
    m_gl.MakeCurrent();
    // A pbuffer belongs to the context it was made in.
    const LtInt32 id = RlOGLDrvPbufferCreate(4, 4, 2);
    ASSERT_GT(id, 0);
    GlTestContext other;
    std::string reason;
    // Creating the second context also makes it current, so the next two calls come from a context
    // that does not own the pbuffer.
    ASSERT_TRUE(other.Create(4, 4, &reason)) << reason;
    EXPECT_EQ(RlOGLDrvPbufferMakeCurrent(id), 2u);
    // The id is known but belongs elsewhere, so the answer is 2 and not the 0x20000012 given for
    // an unknown id.
    EXPECT_EQ(RlOGLDrvPbufferBindTexture(id), 2u);
    other.Destroy();
    m_gl.MakeCurrent();
    // The refusals above left the pbuffer usable in its own context. It stays current on purpose
    // for the release that follows.
    EXPECT_EQ(RlOGLDrvPbufferMakeCurrent(id), 0u);
    // Releasing the state ends the pbuffer that is current too.
    EXPECT_EQ(LiOGLDrvReleaseState(), 0u);
    EXPECT_EQ(RlOGLDrvPbufferIsValid(id), 0);
    GLint framebuffer = -1;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    // The caller's framebuffer is bound again although RlOGLDrvPbufferRestore was not called.
    EXPECT_NE(framebuffer, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

} // namespace
