// The GL state context on a real OpenGL context: what reaches OpenGL is read
// back with glGet. To show that a request was NOT sent, the test changes the
// OpenGL state behind the context's back first: a request that reached
// OpenGL would undo that change, a suppressed one leaves it.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "../ZuglTestMemory.h"
#include "appearance/ZuglAppearance.h"
#include "appearance/ZuglMaterial.h"
#include "context/ZuglExtensions.h"
#include "context/ZuglImage.h"
#include "context/ZuglOffscreenContext.h"
#include "registry/LcUSysRegistry.h"
#include "state/ZuglContext.h"
#include "value/ZuglVec4f.h"

namespace
{

float GetFloat(GLenum name)
{
    GLfloat value = -1;
    glGetFloatv(name, &value);
    return value;
}

int GetInt(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

int DepthWrites()
{
    GLboolean on = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &on);
    return on == GL_TRUE;
}

// The diffuse colour OpenGL holds for front faces.
void GetDiffuse(GLfloat out[4])
{
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, out);
}

// Stores an "OpenGL" switch in the user's settings for one test.
class ScopedSwitch
{
public:
    ScopedSwitch(const char *name, int value) : m_name(name)
    {
        LcUSysRegistry::SetInt32(ZuglContext::kRegistrySection, name, value, LcUSysRegistry::eUser);
    }
    ~ScopedSwitch()
    {
        LcUSysRegistry::SetInt32(ZuglContext::kRegistrySection, m_name, 0, LcUSysRegistry::eUser);
    }

private:
    const char *m_name;
};

class ZuglContextTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ZuglOffscreenContext::Initialise();
        ZuglContext::Initialise();
    }
    static void TearDownTestSuite()
    {
        ZuglContext::Terminate();
        ZuglOffscreenContext::Terminate();
    }

    void SetUp() override
    {
        if (!m_gl.Create(64, 64))
            GTEST_SKIP() << "no off-screen OpenGL context: " << m_gl.GetErrorText();
        m_context = new ZuglContext;
        ASSERT_NE(m_context, nullptr);
    }

    void TearDown() override
    {
        if (m_context && m_context->IsRendering())
            m_context->End();
        delete m_context;
        m_context = nullptr;
    }

    // An appearance holding nothing but a material.
    static ZuglAppearance *MaterialAppearance(ZuglMaterial *material)
    {
        ZuglAppearance *a = new ZuglAppearance;
        a->Ref();
        a->SetMaterial(material);
        return a;
    }

    ZuglOffscreenContext m_gl;
    ZuglContext *m_context = nullptr;
};

} // namespace

TEST_F(ZuglContextTest, BeginSetsAKnownState)
{
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glShadeModel(GL_FLAT);
    glEnableClientState(GL_VERTEX_ARRAY);
    m_context->Begin(7);
    EXPECT_EQ(m_context->IsRendering(), 1);
    EXPECT_EQ(m_context->GetContextId(), 7u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(DepthWrites());
    EXPECT_EQ(GetInt(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CCW);
    EXPECT_EQ(GetInt(GL_LIGHT_MODEL_TWO_SIDE), 1);
    EXPECT_EQ(GetInt(GL_LIGHT_MODEL_LOCAL_VIEWER), 1);
    EXPECT_EQ(GetInt(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(GetInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(m_context->GetTranspMode(), 1);
    EXPECT_EQ(m_context->GetVertexProps(), 3u);
    m_context->End();
    EXPECT_EQ(m_context->IsRendering(), 0);
    EXPECT_EQ(m_context->GetContextId(), 0xFFFFFFFFu);
}

// Out of memory, new gives null as for every class of the layer, instead of
// throwing across the library's boundary.
TEST_F(ZuglContextTest, NewGivesNullWhenMemoryRunsOut)
{
    ZuglContext *context = reinterpret_cast<ZuglContext *>(1);
    {
        ZuglTestExhaustedSize exhausted(sizeof(ZuglContext), alignof(ZuglContext));
        if (!exhausted.IsExhausted())
            GTEST_SKIP() << "the memory manager serves from the heap; nothing can run out";
        context = new ZuglContext;
    }
    EXPECT_EQ(context, nullptr);
    delete context;
}

// A context that found no memory for its default appearance, or for that
// appearance's material, still begins, draws and ends a frame, leaving those
// parts to OpenGL's defaults.
TEST_F(ZuglContextTest, ContextWithoutItsDefaultAppearanceStillDraws)
{
    struct Case
    {
        const char *what;
        unsigned bytes;
        int appearance;
    } cases[] = {
        {"no appearance", unsigned(sizeof(ZuglAppearance)), 0},
        {"no material", unsigned(sizeof(ZuglMaterial)), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ZuglContext *context = nullptr;
        {
            ZuglTestExhaustedSize exhausted(c.bytes);
            if (!exhausted.IsExhausted())
                GTEST_SKIP() << "the memory manager serves from the heap; nothing can run out";
            context = new ZuglContext;
        }
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->GetDefaultAppearance() != nullptr, c.appearance);
        if (context->GetDefaultAppearance()) {
            EXPECT_EQ(context->GetDefaultAppearance()->GetMaterial(), nullptr);
        }
        context->Begin(1);
        EXPECT_EQ(context->GetMaterial(), nullptr);
        EXPECT_EQ(GetInt(GL_SHADE_MODEL), GL_SMOOTH);
        context->BeginGeometry(ZuglContext::eNORMALS | ZuglContext::eCOLORS, GL_AMBIENT_AND_DIFFUSE);
        glBegin(GL_TRIANGLES);
        glVertex3f(-1, -1, 0);
        glVertex3f(1, -1, 0);
        glVertex3f(0, 1, 0);
        glEnd();
        context->End();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        delete context;
    }
}

TEST_F(ZuglContextTest, SendsNoRedundantState)
{
    // The first point size always reaches OpenGL.
    glPointSize(3.0f);
    m_context->SendPointSize(1.0f);
    EXPECT_EQ(GetFloat(GL_POINT_SIZE), 1.0f);
    m_context->SendPointSize(2.0f);
    glPointSize(5.0f);
    m_context->SendPointSize(2.0f);
    EXPECT_EQ(GetFloat(GL_POINT_SIZE), 5.0f);

    m_context->Begin(1);
    m_context->SendCullFace(GL_BACK);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_BACK);
    glDisable(GL_CULL_FACE);
    m_context->SendCullFace(GL_FRONT); // only glCullFace
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_FRONT);
    glEnable(GL_CULL_FACE);
    m_context->SendCullFace(0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));

    m_context->SendEnableNormalize(1);
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    glDisable(GL_NORMALIZE);
    m_context->SendEnableNormalize(1);
    EXPECT_FALSE(glIsEnabled(GL_NORMALIZE));

    m_context->SendFrontFace(GL_CW);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CW);
    glFrontFace(GL_CCW);
    m_context->SendFrontFace(GL_CW);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CCW);

    // Colour material goes through once invalidated.
    m_context->SendColorMaterial(GL_DIFFUSE);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(GetInt(GL_COLOR_MATERIAL_PARAMETER), GL_DIFFUSE);
    glColorMaterial(GL_FRONT_AND_BACK, GL_SPECULAR);
    m_context->SendColorMaterial(GL_DIFFUSE);
    EXPECT_EQ(GetInt(GL_COLOR_MATERIAL_PARAMETER), GL_SPECULAR);
    m_context->InvalidateColorMaterial();
    m_context->SendColorMaterial(GL_DIFFUSE);
    EXPECT_EQ(GetInt(GL_COLOR_MATERIAL_PARAMETER), GL_DIFFUSE);
}

TEST_F(ZuglContextTest, BackfaceCullingByModeAndSolidity)
{
    struct Case
    {
        ZuglContext::BackfaceCull mode;
        int solid;
        int culled;
    } cases[] = {
        {ZuglContext::eBACKFACE_SOLID, 0, 0}, {ZuglContext::eBACKFACE_SOLID, 1, 1},
        {ZuglContext::eBACKFACE_ON, 0, 1},    {ZuglContext::eBACKFACE_ON, 1, 1},
        {ZuglContext::eBACKFACE_OFF, 0, 0},   {ZuglContext::eBACKFACE_OFF, 1, 0},
    };
    m_context->Begin(1);
    for (const Case &c : cases) {
        m_context->SetBackfaceCull(c.mode);
        m_context->SendBackfaceCull(c.solid);
        EXPECT_EQ(glIsEnabled(GL_CULL_FACE), c.culled ? GL_TRUE : GL_FALSE) << c.mode << " " << c.solid;
        if (c.culled) {
            EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_BACK);
        }
        EXPECT_EQ(GetInt(GL_LIGHT_MODEL_TWO_SIDE), c.culled ? 0 : 1) << c.mode << " " << c.solid;
    }
    EXPECT_EQ(ZuglContext::ShouldBackfaceCull(ZuglContext::BackfaceCull(7), 1), 0);
}

TEST_F(ZuglContextTest, BeginGeometryDecidesLightingAndVertexColours)
{
    m_context->Begin(1);
    EXPECT_EQ(m_context->BeginGeometry(3, GL_AMBIENT_AND_DIFFUSE), 3u);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(GetInt(GL_COLOR_MATERIAL_PARAMETER), GL_AMBIENT_AND_DIFFUSE);

    ZuglAppearance *unlit = new ZuglAppearance;
    unlit->Ref();
    unlit->SetEnableLighting(0);
    m_context->SetCurrentAppearance(unlit);
    EXPECT_EQ(m_context->BeginGeometry(3, GL_AMBIENT_AND_DIFFUSE), 2u);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));

    ZuglAppearance *noColours = new ZuglAppearance;
    noColours->Ref();
    noColours->SetNoVertexColor(1);
    m_context->SetCurrentAppearance(noColours);
    EXPECT_EQ(m_context->BeginGeometry(3, GL_AMBIENT_AND_DIFFUSE), 1u);
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    m_context->SetCurrentAppearance(nullptr);

    // Texture coordinates are outside the mask until it allows them.
    EXPECT_EQ(m_context->BeginGeometry(4, 0), 0u);
    m_context->SendVertexProps(7);
    EXPECT_EQ(m_context->BeginGeometry(4, 0), 4u);

    // Without appearance sending nothing is sent and the masked properties come back.
    m_context->SetEnableAppearance(0);
    glDisable(GL_LIGHTING);
    EXPECT_EQ(m_context->BeginGeometry(7, GL_AMBIENT_AND_DIFFUSE), 7u);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    m_context->End();
    unlit->Unref();
    noColours->Unref();
}

TEST_F(ZuglContextTest, SameMaterialTwiceIsSentOnce)
{
    ZuglMaterial *red = new ZuglMaterial;
    red->SetDiffuse(1, 0, 0);
    ZuglAppearance *first = MaterialAppearance(red);
    ZuglAppearance *second = MaterialAppearance(red);
    m_context->Begin(1);
    m_context->SetCurrentAppearance(first);
    m_context->BeginGeometry(1, 0);
    GLfloat d[4];
    GetDiffuse(d);
    EXPECT_EQ(d[0], 1.0f);
    EXPECT_EQ(d[1], 0.0f);
    EXPECT_EQ(m_context->GetMaterial(), red);

    // The same object again, through another appearance, even after its
    // values changed: nothing is sent.
    const GLfloat blue[4] = {0, 0, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, blue);
    red->SetDiffuse(0, 1, 0);
    m_context->SetCurrentAppearance(second);
    m_context->BeginGeometry(1, 0);
    GetDiffuse(d);
    EXPECT_EQ(d[2], 1.0f);

    // Another object with equal values sends no colour either.
    ZuglMaterial *twin = red->Copy();
    ZuglAppearance *third = MaterialAppearance(twin);
    m_context->SetCurrentAppearance(third);
    m_context->BeginGeometry(1, 0);
    GetDiffuse(d);
    EXPECT_EQ(d[2], 1.0f);
    EXPECT_EQ(m_context->GetMaterial(), twin);
    m_context->End();
    first->Unref();
    second->Unref();
    third->Unref();
}

TEST_F(ZuglContextTest, TransparencyTogglesBlendingOnlyWhenItChanges)
{
    ZuglMaterial *opaque = new ZuglMaterial;
    opaque->SetDiffuse(0, 1, 0);
    ZuglMaterial *glass = new ZuglMaterial;
    glass->SetTransparency(0.5f);
    ZuglMaterial *glass2 = new ZuglMaterial;
    glass2->SetTransparency(0.25f);
    ZuglAppearance *a = MaterialAppearance(opaque);
    ZuglAppearance *b = MaterialAppearance(glass);
    ZuglAppearance *c = MaterialAppearance(glass2);
    m_context->Begin(1);
    m_context->SetCurrentAppearance(a);
    m_context->BeginGeometry(1, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    m_context->SetCurrentAppearance(b);
    m_context->BeginGeometry(1, 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(DepthWrites());
    GLfloat d[4];
    GetDiffuse(d);
    EXPECT_FLOAT_EQ(d[3], 0.5f);

    // A second transparent material changes neither blending nor depth
    // writes: undone behind the context's back, they stay undone.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    m_context->SetCurrentAppearance(c);
    m_context->BeginGeometry(1, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(DepthWrites());
    GetDiffuse(d);
    EXPECT_FLOAT_EQ(d[3], 0.75f);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);

    m_context->SetCurrentAppearance(a);
    m_context->BeginGeometry(1, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(DepthWrites());
    GetDiffuse(d);
    EXPECT_FLOAT_EQ(d[3], 1.0f);

    // Modes 0 and 2 never blend.
    m_context->SendTranspMode(0);
    m_context->SetCurrentAppearance(b);
    m_context->BeginGeometry(1, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    m_context->End();
    a->Unref();
    b->Unref();
    c->Unref();
}

TEST_F(ZuglContextTest, TransparentAfterTransparentBlendsAgainOnceTheModeWasReset)
{
    // Mode 1 switched off blending when it was sent again; the next
    // transparent material must switch it back on even though the one
    // before it was transparent too.
    ZuglMaterial *glass = new ZuglMaterial;
    glass->SetTransparency(0.5f);
    ZuglMaterial *glass2 = new ZuglMaterial;
    glass2->SetTransparency(0.5f);
    ZuglAppearance *a = MaterialAppearance(glass);
    ZuglAppearance *b = MaterialAppearance(glass2);
    m_context->Begin(1);
    m_context->SetCurrentAppearance(a);
    m_context->BeginGeometry(1, 0);
    ASSERT_TRUE(glIsEnabled(GL_BLEND));
    m_context->InvalidateTranspMode();
    m_context->SendTranspMode(1);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    m_context->SetCurrentAppearance(b);
    m_context->BeginGeometry(1, 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(DepthWrites());
    m_context->End();
    a->Unref();
    b->Unref();
}

TEST_F(ZuglContextTest, TranslucentVertexColoursBlendAsATransparentMaterialDoes)
{
    ZuglMaterial *opaque = new ZuglMaterial;
    ZuglMaterial *glass = new ZuglMaterial;
    glass->SetTransparency(0.5f);
    ZuglAppearance *a = MaterialAppearance(opaque);
    ZuglAppearance *b = MaterialAppearance(glass);
    ZuglAppearance *noColours = MaterialAppearance(opaque);
    noColours->SetNoVertexColor(1);
    const unsigned lit = ZuglContext::eNORMALS | ZuglContext::eCOLORS;
    m_context->Begin(1);

    // Which geometry blends: the translucent colours must be sent and,
    // lit, drive the diffuse colour whose alpha lighting keeps.
    const struct
    {
        const ZuglAppearance *appearance;
        unsigned props;
        unsigned component;
        int translucent;
        bool blends;
    } cases[] = {
        {a, lit, GL_AMBIENT_AND_DIFFUSE, 1, true},
        {a, lit, GL_AMBIENT_AND_DIFFUSE, 0, false},
        {a, lit, GL_DIFFUSE, 1, true},
        {a, lit, GL_EMISSION, 1, false},
        {a, ZuglContext::eCOLORS, GL_EMISSION, 1, true}, // unlit: the colour is the picture's
        {a, ZuglContext::eNORMALS, GL_AMBIENT_AND_DIFFUSE, 1, false},
        {noColours, lit, GL_AMBIENT_AND_DIFFUSE, 1, false},
        // The transparent material blends whatever the colours; back to the
        // opaque one, translucent colours keep blending on.
        {b, lit, GL_AMBIENT_AND_DIFFUSE, 0, true},
        {b, lit, GL_AMBIENT_AND_DIFFUSE, 1, true},
        {a, lit, GL_AMBIENT_AND_DIFFUSE, 1, true},
        {b, lit, GL_AMBIENT_AND_DIFFUSE, 1, true},
        {a, lit, GL_AMBIENT_AND_DIFFUSE, 0, false},
    };
    int step = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(step++);
        m_context->SetCurrentAppearance(c.appearance);
        m_context->BeginGeometry(c.props, c.component, c.translucent);
        EXPECT_EQ(glIsEnabled(GL_BLEND) != GL_FALSE, c.blends);
        EXPECT_EQ(DepthWrites() != 0, !c.blends);
    }

    // Blending changed behind the context's back is put right.
    m_context->SetCurrentAppearance(a);
    m_context->BeginGeometry(lit, GL_AMBIENT_AND_DIFFUSE, 1);
    glDisable(GL_BLEND);
    m_context->InvalidateTranspMode();
    m_context->BeginGeometry(lit, GL_AMBIENT_AND_DIFFUSE, 1);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    // Modes 0 and 2 never blend.
    m_context->SendTranspMode(2);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    m_context->BeginGeometry(lit, GL_AMBIENT_AND_DIFFUSE, 1);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(DepthWrites());
    m_context->End();
    a->Unref();
    b->Unref();
    noColours->Unref();
}

TEST_F(ZuglContextTest, ShininessAndUnlitColour)
{
    ZuglMaterial *shiny = new ZuglMaterial;
    shiny->SetShininess(0.5f);
    shiny->SetDiffuse(0.25f, 0.5f, 0.75f);
    shiny->SetTransparency(0.5f);
    ZuglAppearance *a = MaterialAppearance(shiny);
    m_context->Begin(1);
    m_context->BeginGeometry(1, 0); // lit: the default material is sent whole
    GLfloat s = 0;
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &s);
    EXPECT_FLOAT_EQ(s, 0.2f * 128.0f); // the default material's 25.6
    m_context->SetCurrentAppearance(a);
    m_context->BeginGeometry(1, 0);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &s);
    EXPECT_FLOAT_EQ(s, 64.0f);
    // Unlit geometry takes the diffuse colour and alpha as its colour.
    m_context->BeginGeometry(0, 0);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    EXPECT_FLOAT_EQ(colour[3], 0.5f);
    m_context->End();
    a->Unref();
}

TEST_F(ZuglContextTest, AppearanceLayers)
{
    ZuglMaterial *red = new ZuglMaterial;
    red->SetDiffuse(1, 0, 0);
    ZuglMaterial *green = new ZuglMaterial;
    green->SetDiffuse(0, 1, 0);
    ZuglAppearance *current = MaterialAppearance(red);
    ZuglAppearance *highlight = MaterialAppearance(green);
    ZuglAppearance *flat = new ZuglAppearance;
    flat->Ref();
    flat->SetShadeModel(GL_FLAT);
    ZuglAppearance *smooth = new ZuglAppearance;
    smooth->Ref();
    smooth->SetShadeModel(GL_SMOOTH);
    const ZuglMaterial *defaultMaterial = m_context->GetDefaultAppearance()->GetMaterial();

    m_context->Begin(1);
    GLfloat d[4];
    m_context->SetCurrentAppearance(current);
    m_context->BeginGeometry(1, 0);
    GetDiffuse(d);
    EXPECT_EQ(d[0], 1.0f);

    // The override's material wins; removing it brings the current one back.
    m_context->SetOverrideAppearance(highlight);
    m_context->BeginGeometry(1, 0);
    GetDiffuse(d);
    EXPECT_EQ(d[1], 1.0f);
    m_context->SetOverrideAppearance(nullptr);
    m_context->BeginGeometry(1, 0);
    GetDiffuse(d);
    EXPECT_EQ(d[0], 1.0f);
    EXPECT_EQ(d[1], 0.0f);

    // A shade-model-only appearance sends GL_FLAT and gives the material
    // part back to the default appearance.
    m_context->SetCurrentAppearance(flat);
    m_context->BeginGeometry(1, 0);
    EXPECT_EQ(GetInt(GL_SHADE_MODEL), GL_FLAT);
    EXPECT_EQ(m_context->GetMaterial(), defaultMaterial);
    GetDiffuse(d);
    EXPECT_FLOAT_EQ(d[0], 0.8f);

    // GL_SMOOTH after the default's own GL_SMOOTH: nothing to send.
    m_context->SetCurrentAppearance(nullptr);
    m_context->BeginGeometry(1, 0);
    EXPECT_EQ(GetInt(GL_SHADE_MODEL), GL_SMOOTH);
    glShadeModel(GL_FLAT);
    m_context->SetCurrentAppearance(smooth);
    m_context->BeginGeometry(1, 0);
    EXPECT_EQ(GetInt(GL_SHADE_MODEL), GL_FLAT);

    // An invalidated appearance is sent whole again.
    m_context->InvalidateAppearance();
    m_context->BeginGeometry(1, 0);
    EXPECT_EQ(GetInt(GL_SHADE_MODEL), GL_SMOOTH);
    m_context->End();
    current->Unref();
    highlight->Unref();
    flat->Unref();
    smooth->Unref();
}

TEST_F(ZuglContextTest, ScratchColoursGrowAndAreFreedAtEnd)
{
    m_context->Begin(1);
    ZuglVec4f *a = m_context->ScratchColor4fArray(10);
    ASSERT_NE(a, nullptr);
    a[499].SetValue(1, 2, 3, 4); // 500 colours
    EXPECT_EQ(m_context->ScratchColor4fArray(499), a);
    ZuglVec4f *b = m_context->ScratchColor4fArray(800);
    ASSERT_NE(b, nullptr);
    b[799].SetValue(1, 2, 3, 4);
    EXPECT_EQ(m_context->ScratchColor4fArray(799), b);
    EXPECT_EQ(m_context->ScratchColor4fArray(0x7FFFFFFF), nullptr);
    m_context->End();
}

TEST_F(ZuglContextTest, OcclusionQueriesCountSamples)
{
    m_context->Begin(1);
    int bits = m_context->GetQueryCounterBitsARB();
    if (bits == 0)
        GTEST_SKIP() << "the driver has no occlusion queries";
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    unsigned query = m_context->GenQueryARB();
    EXPECT_NE(query, 0u);
    m_context->BeginSamplesPassedQueryARB(query);
    glRectf(-1, -1, 0, 0); // a quarter of 64 × 64
    m_context->EndSamplesPassedQueryARB();
    glFinish();
    EXPECT_TRUE(m_context->IsQueryResultAvailableARB(query));
    EXPECT_EQ(m_context->GetQueryResultARB(query), 32u * 32u);
    m_context->DeleteQueryARB(query);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_GT(m_context->GetMaxTextureUnitsARB(), 1);
    m_context->End();
}

// A fence is passed once the drawing before it is done, never before a
// finish makes it wait; a deleted fence is no sync object any more.
TEST_F(ZuglContextTest, FencesArePassedOnceTheDrawingBeforeThemIsDone)
{
    m_context->Begin(1);
    if (!m_context->HasFencesARB())
        GTEST_SKIP() << "the driver has no fences";
    auto is_sync = reinterpret_cast<GLboolean (*)(GLsync)>(ZuglExtensions::GetProcAddress("glIsSync"));
    ASSERT_NE(is_sync, nullptr);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glRectf(-1, -1, 1, 1);
    void *fence = m_context->FenceSyncARB();
    ASSERT_NE(fence, nullptr);
    EXPECT_EQ(is_sync(static_cast<GLsync>(fence)), GL_TRUE);
    glFinish();
    EXPECT_EQ(m_context->IsFenceSignaledARB(fence), 1);
    m_context->DeleteFenceARB(fence);
    EXPECT_EQ(is_sync(static_cast<GLsync>(fence)), GL_FALSE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    m_context->End();
}

TEST_F(ZuglContextTest, RegistrySwitchesTurnExtensionsOff)
{
    struct Case
    {
        const char *name;
        int value;
        int queries; // counter bits expected non-zero
        int multitexture;
        int fences;
    } cases[] = {
        {"Disable Extensions", 1, 0, 0, 0},
        {"Disable Extensions", 2, 1, 1, 1},
        {"Disable Occlusion Query", 2, 0, 1, 1},
        {"Disable Occlusion Query", 0, 1, 1, 1},
    };
    for (const Case &c : cases) {
        ScopedSwitch on(c.name, c.value);
        ZuglContext *context = new ZuglContext;
        context->Begin(1);
        EXPECT_EQ(context->GetQueryCounterBitsARB() != 0, c.queries != 0) << c.name << " " << c.value;
        EXPECT_EQ(context->GetMaxTextureUnitsARB() > 1, c.multitexture != 0) << c.name << " " << c.value;
        EXPECT_EQ(context->HasFencesARB(), c.fences) << c.name << " " << c.value;
        // Unbound entry points are never called: these do nothing.
        context->LockArraysEXT(0, 4);
        context->UnlockArraysEXT();
        context->ClientActiveTextureARB(0);
        context->End();
        delete context;
    }
    // A missing value was written back as its default.
    EXPECT_EQ(LcUSysRegistry::GetInt32("OpenGL", "Enable LockArrays", -1, LcUSysRegistry::eUser), 0);
}

// Clears, draws a lit quad through the state cache and writes the picture.
TEST_F(ZuglContextTest, OffscreenRenderWritesPNG)
{
    ASSERT_EQ(m_gl.Resize(96, 64), 1);
    ZuglMaterial *orange = new ZuglMaterial;
    orange->SetDiffuse(1.0f, 0.5f, 0.0f);
    orange->SetAmbient(0.2f, 0.1f, 0.0f);
    ZuglAppearance *appearance = MaterialAppearance(orange);

    m_context->Begin(1);
    glViewport(0, 0, 96, 64);
    glClearColor(0.0f, 0.0f, 0.25f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.5, 1.5, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat direction[4] = {0, 0, 1, 0};
    const GLfloat white[4] = {1, 1, 1, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, direction);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glEnable(GL_LIGHT0);
    m_context->SetCurrentAppearance(appearance);
    unsigned props = m_context->BeginGeometry(ZuglContext::eNORMALS, 0);
    ASSERT_EQ(props, 1u);
    ASSERT_TRUE(glIsEnabled(GL_LIGHTING));
    glBegin(GL_QUADS);
    glNormal3f(0, 0, 1);
    glVertex2f(-0.5f, -0.5f);
    glVertex2f(0.5f, -0.5f);
    glVertex2f(0.5f, 0.5f);
    glVertex2f(-0.5f, 0.5f);
    glEnd();
    m_context->EndGeometry();
    m_context->End();

    ZuglImage image;
    ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, &image), 1);
    const char *tmp = std::getenv("TMPDIR");
    std::string path =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/zugl-render-" + std::to_string(getpid()) + ".png";
    ASSERT_EQ(image.WritePNG(path.c_str()), 1) << image.GetErrorText();

    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str()));
    png.format = PNG_FORMAT_RGBA;
    EXPECT_EQ(png.width, 96u);
    EXPECT_EQ(png.height, 64u);
    ZuglImage back;
    ASSERT_EQ(back.SetSize(int(png.width), int(png.height)), 1);
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, back.EditData(), 0, nullptr));
    if (!std::getenv("ZUGL_KEEP_PNG"))
        std::remove(path.c_str());

    // Centre: lit orange (ambient plus diffuse under a white light).
    const unsigned char *centre = back.GetPixel(48, 32);
    EXPECT_GT(centre[0], 200);
    EXPECT_GT(centre[1], 100);
    EXPECT_LT(centre[2], 10);
    // Corners: the clear colour.
    for (const unsigned char *corner : {back.GetPixel(0, 0), back.GetPixel(95, 63)}) {
        EXPECT_EQ(corner[0], 0);
        EXPECT_EQ(corner[1], 0);
        EXPECT_NEAR(corner[2], 64, 1);
        EXPECT_EQ(corner[3], 255);
    }
    appearance->Unref();
}

// An offset splits into an anchor on the nearest multiple of the step a
// geometry's size allows (the largest power of two within 64 sizes, at most
// 1024) and a rest within half a step either way, anchor plus rest giving
// the offset back exactly: a small part just below zero or below a multiple
// keeps a rest as small as the part, far from the origin too, while a large
// part shares the coarsest step. A geometry without a size, an offset that
// is not a number and one too large for its step keep the whole offset as
// their anchor.
TEST(ZuglContextPlacement, SplitsOffsetsIntoAnchorAndSmallRest)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    constexpr double kMillimetre = 0.0005; // coordinates of a 1 mm part about its centre
    struct Case
    {
        const char *what;
        double offset[3];
        double size;
        double anchor[3]; // a rest of 0 where the anchor is the offset
    } cases[] = {
        {"a small part just below the origin", {-0.0001, -0.0001, -0.0001}, kMillimetre, {0, 0, 0}},
        {"mixed signs about the origin", {-0.0001, 0.0002, -0.0003}, kMillimetre, {0, 0, 0}},
        {"a large part just below multiples", {1023.9999, -1024.0001, 2047.9999}, 16, {1024, -1024, 2048}},
        {"a large part just above multiples", {1024.0001, -1023.9999, 0.0001}, 16, {1024, -1024, 0}},
        {"a small part just below multiples",
         {1023.9999, -1024.0001, 2047.9999},
         kMillimetre,
         {1024, -1024, 2048}},
        // Steps of 2^-5 for a 1 mm part.
        {"a small part half-way between multiples",
         {511.9999, -512.0001, 1535.98},
         kMillimetre,
         {512, -512, 1535.96875}},
        {"a large part half-way between multiples", {511.9999, -512.0001, 1535.98}, 16, {0, -1024, 1024}},
        {"half a step rounds away from zero", {512, -512, 1536}, 16, {1024, -1024, 2048}},
        {"a part of 1000 units takes the coarsest step", {511.9999, -1535.0, 700}, 1000, {0, -1024, 1024}},
        {"a part of 1.5 units, steps of 64", {95.9, -96.1, 31.9}, 1.5, {64, -128, 0}},
        {"a small part far negative",
         {-1000000.3, -250000.77, -30000.123},
         kMillimetre,
         {-1000000.3125, -250000.78125, -30000.125}},
        {"a large part far positive", {1000000.3, 250000.77, 30000.123}, 16, {1000448, 249856, 29696}},
        {"no size", {-0.0001, 5.5, -1e6}, 0, {-0.0001, 5.5, -1e6}},
        {"a size that is not a number", {-0.0001, 5.5, -1e6}, nan, {-0.0001, 5.5, -1e6}},
        {"an infinite size", {-0.0001, 5.5, -1e6}, inf, {-0.0001, 5.5, -1e6}},
        {"offsets beyond 2^52 steps", {3e17, -3e17, 0x1p60}, kMillimetre, {3e17, -3e17, 0x1p60}},
        {"a size below the offsets' precision", {1.0, -1.0, 0.0}, 1e-310, {1.0, -1.0, 0.0}},
        {"offsets that are not numbers", {nan, inf, -inf}, 16, {nan, inf, -inf}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        double anchor[3] = {-7, -7, -7}, rest[3] = {-7, -7, -7};
        ZuglContext::SplitPlacement(c.offset, c.size, anchor, rest);
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            if (std::isnan(c.anchor[k])) {
                EXPECT_TRUE(std::isnan(anchor[k]));
                EXPECT_EQ(rest[k], 0.0);
                continue;
            }
            EXPECT_EQ(anchor[k], c.anchor[k]);
            if (!std::isfinite(c.offset[k])) {
                EXPECT_EQ(rest[k], 0.0);
                continue;
            }
            EXPECT_EQ(rest[k], c.offset[k] - c.anchor[k]);
            EXPECT_EQ(anchor[k] + rest[k], c.offset[k]) << "the rest is not exact";
            EXPECT_LE(std::fabs(rest[k]), ZuglContext::kPlacementGrid / 2);
        }
    }
}
