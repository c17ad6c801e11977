// The avatar set drawn off screen with real OpenGL and looked at pixel by
// pixel: the collision volume (ellipsoid standing, capsule crouching, red
// when the body is inside geometry) when the viewer's avatar is missing, the
// avatar's models chosen and scaled to the body's height, nothing in first
// person, and no section plane cutting the figure. The pictures are written
// to the build folder's test-pictures.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <string>

#include "avatar/LcOaAvatar.h"
#include "avatar/LcOaAvatarModel.h"
#include "avatar/LcOaAvatarSet.h"
#include "correct/LcOaViewCorrect.h"
#include "node/LcOcContext.h"
#include "partition/PartitionTestSupport.h"
#include "primitive/ZuglPrim.h"
#include "viewpoint/LcNvViewPoint.h"

using parttest::Box;
using parttest::BoxGeometry;

namespace
{

// The picture shows x from -1.5 to 1.5 and y from -0.5 to 2.5, looking down
// -z through an orthographic view: 128 / 3 pixels per metre.
constexpr int kSize = 128;
constexpr double kLeft = -1.5;
constexpr double kBottom = -0.5;
constexpr double kSpan = 3.0;

std::string PicturePath(const std::string &name)
{
    std::string folder = std::string(TK_BINARY_DIR) + "/test-pictures";
    mkdir(folder.c_str(), 0755);
    return folder + "/" + name + ".png";
}

// A viewer in third person whose feet stand at y = 0 with the given actual
// height, eye at x.
LcNvViewPoint Viewer(double x, double actual, const char *avatar, int autoCrouch = 0, double height = 1.7)
{
    LcNvViewPoint vp;
    LcNvCamera camera;
    camera.SetPosition(LcLPos3f(x, actual - 0.15, 0.0));
    vp.SetCamera(camera);
    LcNvViewer viewer;
    viewer.SetRadius(0.25);
    viewer.SetHeight(height);
    viewer.SetActualHeight(actual);
    viewer.SetEyeHeightOffset(0.15);
    viewer.SetAvatar(avatar);
    viewer.SetCameraMode(LcNvViewer::eTHIRD_PERSON);
    viewer.SetAutoCrouch(autoCrouch);
    viewer.SetCollisionDetection(1);
    vp.SetViewer(viewer);
    vp.SetParadigm(LcNvViewPoint::eWALK);
    vp.SetWorldUpVector(LcLUnitVec3f(0.0, 1.0, 0.0));
    return vp;
}

// A one-box figure model; the caller unrefs it.
LcOaPartition *FigureModel(double height)
{
    LcOaPartition *partition = new LcOaPartition;
    partition->Ref();
    partition->AddChild(new BoxGeometry(Box(-0.3, 0.0, -0.2, 0.3, height, 0.2)));
    return partition;
}

class AvatarSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUTime::Initialise();
        LcOaAvatar::Initialise();
        LcOaViewCorrect::Initialise();
        ZuglContext::Initialise();
        ZuglOffscreenContext::Initialise();
        m_correct = std::make_unique<LcOaViewCorrect>(&m_core_context);
    }

    void TearDown() override
    {
        m_set.reset();
        m_correct.reset();
        m_context.reset();
        m_zugl.reset();
        if (m_gl.IsCreated())
            m_gl.Destroy();
        ZuglOffscreenContext::Terminate();
        ZuglContext::Terminate();
        LcOaViewCorrect::Terminate();
        LcOaAvatar::Terminate();
        LcUTime::Terminate();
    }

    bool StartDrawing()
    {
        if (!m_gl.Create(kSize, kSize))
            return false;
        m_zugl.reset(new ZuglContext);
        m_context = std::make_unique<LcOaGLContext>(m_zugl.get());
        m_set = std::make_unique<LcOaAvatarSet>();
        return true;
    }

    // One frame of the set for vp on a black background, lit by a white
    // headlight; extra runs inside the render bracket before the set draws.
    void Draw(const LcNvViewPoint &vp, ZuglImage *image, const std::string &name,
              const std::function<void()> &extra = {},
              const LcLUnitVec3f &facing = LcLUnitVec3f(0.0, 0.0, -1.0))
    {
        m_zugl->Begin(1);
        glViewport(0, 0, kSize, kSize);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(kLeft, kLeft + kSpan, kBottom, kBottom + kSpan, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glEnable(GL_LIGHT0);
        if (extra)
            extra();
        m_set->Render(m_context.get(), m_correct.get(), vp, facing);
        m_zugl->End();
        ASSERT_EQ(m_gl.ReadPixels(ZuglOffscreenContext::eBACK, image), 1);
        image->WritePNG(PicturePath("avatar-" + name).c_str());
    }

    // The pixel where the point (x, y) of the picture plane shows.
    static const unsigned char *At(const ZuglImage &image, double x, double y)
    {
        const int col = int((x - kLeft) / kSpan * kSize);
        const int row = int((kBottom + kSpan - y) / kSpan * kSize);
        return image.GetPixel(col, row);
    }
    static bool IsBackground(const unsigned char *p) { return p[0] < 8 && p[1] < 8 && p[2] < 8; }
    static bool IsBlue(const unsigned char *p) { return p[2] > 100 && p[0] < 30 && p[1] < 30; }
    static bool IsRed(const unsigned char *p) { return p[0] > 100 && p[1] < 30 && p[2] < 30; }

    // The lowest and highest y of the picture's centre column that are not
    // background.
    static void VerticalExtent(const ZuglImage &image, double x, double *bottom, double *top)
    {
        const int col = int((x - kLeft) / kSpan * kSize);
        int first = -1, last = -1;
        for (int row = 0; row < kSize; ++row) {
            if (!IsBackground(image.GetPixel(col, row))) {
                if (first < 0)
                    first = row;
                last = row;
            }
        }
        ASSERT_GE(first, 0) << "nothing drawn";
        *top = kBottom + kSpan - (first + 0.5) * kSpan / kSize;
        *bottom = kBottom + kSpan - (last + 0.5) * kSpan / kSize;
    }

    LcOcContext m_core_context;
    std::unique_ptr<LcOaViewCorrect> m_correct;
    ZuglOffscreenContext m_gl;
    std::unique_ptr<ZuglContext> m_zugl;
    std::unique_ptr<LcOaGLContext> m_context;
    std::unique_ptr<LcOaAvatarSet> m_set;
};

} // namespace

TEST_F(AvatarSetTest, AMissingAvatarShowsTheCollisionVolume)
{
    if (!StartDrawing())
        GTEST_SKIP() << "no OpenGL: " << m_gl.GetErrorText();
    ZuglImage image;

    // Standing, no auto crouch: an ellipsoid from the feet to the top of the
    // head, 0.25 wide each side.
    Draw(Viewer(0.0, 1.7, "missing"), &image, "volume-ellipsoid");
    EXPECT_TRUE(IsBlue(At(image, 0.0, 0.85)));
    EXPECT_TRUE(IsBlue(At(image, 0.0, 1.6)));
    EXPECT_TRUE(IsBlue(At(image, 0.2, 0.85)));
    EXPECT_TRUE(IsBackground(At(image, 0.0, 1.8)));
    EXPECT_TRUE(IsBackground(At(image, 0.35, 0.85)));
    EXPECT_TRUE(IsBackground(At(image, 0.0, -0.1)));
    // The ellipsoid narrows towards the feet.
    EXPECT_TRUE(IsBackground(At(image, 0.22, 0.25)));

    // With auto crouch: a capsule, as wide near the feet as at the middle.
    Draw(Viewer(0.0, 1.7, "missing", 1), &image, "volume-capsule");
    EXPECT_TRUE(IsBlue(At(image, 0.0, 0.85)));
    EXPECT_TRUE(IsBlue(At(image, 0.22, 0.3)));
    EXPECT_TRUE(IsBackground(At(image, 0.0, 1.8)));

    // Crouched to 1.2: the capsule is 1.2 tall, feet still on the floor.
    Draw(Viewer(0.0, 1.2, "missing", 1), &image, "volume-crouched");
    double bottom = 0.0, top = 0.0;
    VerticalExtent(image, 0.0, &bottom, &top);
    EXPECT_NEAR(bottom, 0.0, 0.03);
    EXPECT_NEAR(top, 1.2, 0.03);

    // No taller than two radii: a sphere of the radius around the middle.
    Draw(Viewer(0.0, 0.4, "missing", 1), &image, "volume-sphere");
    VerticalExtent(image, 0.0, &bottom, &top);
    EXPECT_NEAR(top - bottom, 0.5, 0.05);

    // The render offset moves the drawing: an eye at x = 5 drawn with an
    // offset of -5 shows where an eye at x = 0 does.
    m_context->SetRenderOffset(LcLVec3f(-5.0, 0.0, 0.0));
    Draw(Viewer(5.0, 1.7, "missing"), &image, "volume-offset");
    EXPECT_TRUE(IsBlue(At(image, 0.0, 0.85)));
    EXPECT_TRUE(IsBackground(At(image, 0.35, 0.85)));
}

TEST_F(AvatarSetTest, ABodyInsideGeometryIsDrawnRed)
{
    if (!StartDrawing())
        GTEST_SKIP() << "no OpenGL: " << m_gl.GetErrorText();
    // A wall straight through the body: the correction of a step finds the
    // body inside it.
    LcOaPartition *partition = new LcOaPartition;
    partition->Ref();
    partition->AddChild(new BoxGeometry(Box(-0.05, -1.0, -5.0, 0.05, 3.0, 5.0)));
    m_correct->SetPartition(partition);
    LcNvViewPoint from = Viewer(0.0, 1.7, "missing");
    LcNvViewPoint to = from;
    to.EditCamera()->SetPosition(LcLPos3f(0.0, 1.55, -0.1));
    m_correct->CorrectView(from, &to, 0);
    ASSERT_EQ(m_correct->IsEmbedded(), 1);

    ZuglImage image;
    Draw(to, &image, "volume-embedded");
    EXPECT_TRUE(IsRed(At(image, 0.0, 0.85)));

    // The same override colours an avatar's own figure.
    LcOaPartition *figure = FigureModel(1.7);
    auto *avatar = new LcOaAvatar;
    avatar->SetName("walker");
    ASSERT_EQ(avatar->AddModel(figure), 1);
    ASSERT_EQ(avatar->Init(), 1);
    m_set->AddOwn(avatar);
    to.EditViewer()->SetAvatar("walker");
    Draw(to, &image, "figure-embedded");
    EXPECT_TRUE(IsRed(At(image, 0.0, 0.85)));

    m_correct->SetPartition(nullptr);
    figure->Unref();
    partition->Unref();
}

TEST_F(AvatarSetTest, FirstPersonDrawsNothing)
{
    if (!StartDrawing())
        GTEST_SKIP() << "no OpenGL: " << m_gl.GetErrorText();
    LcNvViewPoint vp = Viewer(0.0, 1.7, "missing");
    vp.EditViewer()->SetCameraMode(LcNvViewer::eFIRST_PERSON);
    ZuglImage image;
    Draw(vp, &image, "first-person");
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_TRUE(IsBackground(image.GetPixel(x, y))) << x << ", " << y;
}

TEST_F(AvatarSetTest, SectionPlanesDoNotCutTheFigure)
{
    if (!StartDrawing())
        GTEST_SKIP() << "no OpenGL: " << m_gl.GetErrorText();
    // A plane that keeps only x < 0, as a section of the scene would.
    // The scene left normalizing on; the set draws with it off.
    auto section = [this] {
        const GLdouble plane[4] = {-1.0, 0.0, 0.0, 0.0};
        glClipPlane(GL_CLIP_PLANE0, plane);
        glEnable(GL_CLIP_PLANE0);
        m_zugl->SendEnableNormalize(1);
    };
    ZuglImage image;
    Draw(Viewer(0.0, 1.7, "missing"), &image, "section", section);
    EXPECT_TRUE(IsBlue(At(image, 0.15, 0.85)));
    EXPECT_TRUE(IsBlue(At(image, -0.15, 0.85)));
    // The scene's plane is on again after the set has drawn.
    m_gl.MakeCurrent();
    EXPECT_TRUE(glIsEnabled(GL_CLIP_PLANE0));
    glDisable(GL_CLIP_PLANE0);
    // The drawing layer's picture of the normalizing switch is still right.
    EXPECT_TRUE(glIsEnabled(GL_NORMALIZE));
    EXPECT_EQ(m_zugl->GetEnableNormalize(), 1);
}

TEST_F(AvatarSetTest, TheModelThatFitsTheBodyIsDrawnAtItsFeet)
{
    if (!StartDrawing())
        GTEST_SKIP() << "no OpenGL: " << m_gl.GetErrorText();
    LcOaPartition *tall = FigureModel(1.8);
    LcOaPartition *small = FigureModel(1.0);

    auto *one = new LcOaAvatar;
    one->SetName("one");
    ASSERT_EQ(one->AddModel(tall), 1);
    ASSERT_EQ(one->Init(), 1);
    auto *two = new LcOaAvatar;
    two->SetName("two");
    ASSERT_EQ(two->AddModel(tall), 1);
    ASSERT_EQ(two->AddModel(small), 1);
    ASSERT_EQ(two->Init(), 1);
    EXPECT_NEAR(two->GetHeight(), 1.8, 1e-6);
    EXPECT_NEAR(two->GetRadius(), 0.3, 1e-6);
    m_set->AddOwn(one);
    m_set->AddOwn(two);

    const struct
    {
        const char *avatar;
        double actual;
        double wantTop; // the figure's feet are always on the floor
    } cases[] = {
        // One model of the full height, body crouched to 1.0: squeezed.
        {"one", 1.0, 1.0},
        // Standing: the taller model.
        {"two", 1.8, 1.8},
        // Crouched to 1.0: the short model fits at scale 1.
        {"two", 1.0, 1.0},
        // Crouched to 1.4: the short model, at scale 1 on the floor.
        {"two", 1.4, 1.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.avatar) + " at " + std::to_string(c.actual));
        ZuglImage image;
        Draw(Viewer(0.0, c.actual, c.avatar, 1, 1.8), &image,
             std::string("figure-") + c.avatar + "-" + std::to_string(int(c.actual * 10)));
        double bottom = 0.0, top = 0.0;
        VerticalExtent(image, 0.0, &bottom, &top);
        EXPECT_NEAR(bottom, 0.0, 0.03);
        EXPECT_NEAR(top, c.wantTop, 0.03);
        // Scaled across to the viewer's radius: 0.25 each side, not 0.3.
        EXPECT_FALSE(IsBackground(At(image, 0.22, 0.5)));
        EXPECT_TRUE(IsBackground(At(image, 0.28, 0.5)));
    }
    tall->Unref();
    small->Unref();
}

TEST_F(AvatarSetTest, ModelsAndAvatarsWithoutAnythingToDraw)
{
    // An empty partition gives no model; an avatar without models fails.
    LcOaPartition *empty = new LcOaPartition;
    empty->Ref();
    LcOaAvatar avatar;
    EXPECT_EQ(avatar.AddModel(empty), 0);
    EXPECT_EQ(avatar.AddModel(nullptr), 0);
    EXPECT_EQ(avatar.Init(), 0);
    EXPECT_TRUE(avatar.GetModels().empty());
    empty->Unref();

    // A model keeps its partition and its visible shapes, sorted by depth.
    LcOaPartition *figure = new LcOaPartition;
    figure->Ref();
    figure->AddChild(new BoxGeometry(Box(-0.2, 0.0, 0.1, 0.2, 1.0, 0.3)));
    figure->AddChild(new BoxGeometry(Box(-0.2, 1.0, -0.3, 0.2, 1.5, -0.1)));
    LcOaAvatarModel model;
    ASSERT_EQ(model.Init(figure), 1);
    EXPECT_EQ(model.GetPartition(), figure);
    ASSERT_EQ(model.GetShapes().size(), 2u);
    EXPECT_LT(model.GetShapes()[0]->CalcShapeBox().GetMax()[2],
              model.GetShapes()[1]->CalcShapeBox().GetMax()[2]);
    EXPECT_TRUE(model.GetShapes()[0]->IsGeometryUnnormalized());
    EXPECT_NEAR(model.GetHeight(), 1.5, 1e-6);
    EXPECT_NEAR(model.GetRadius(), 0.3, 1e-6);
    figure->Unref();

    // A flat figure is raised to twice its radius.
    LcOaPartition *flat = new LcOaPartition;
    flat->Ref();
    flat->AddChild(new BoxGeometry(Box(-1.0, 0.0, -1.0, 1.0, 0.5, 1.0)));
    LcOaAvatarModel wide;
    ASSERT_EQ(wide.Init(flat), 1);
    EXPECT_NEAR(wide.GetHeight(), 2.0, 1e-6);
    flat->Unref();
}

TEST_F(AvatarSetTest, WithZUpTheFigureAndTheVolumeStandAlongZ)
{
    if (!StartDrawing())
        GTEST_SKIP() << "no OpenGL: " << m_gl.GetErrorText();
    LcOaPartition *tall = FigureModel(1.8);
    auto *avatar = new LcOaAvatar;
    avatar->SetName("walker");
    ASSERT_EQ(avatar->AddModel(tall), 1);
    ASSERT_EQ(avatar->Init(), 1);
    m_set->AddOwn(avatar);

    // Feet at z = 0; the picture looks along +y at the figure, which faces
    // the camera, with world z running up the picture.
    auto lookAlongY = [] { glRotated(-90.0, 1.0, 0.0, 0.0); };
    for (const char *name : {"walker", "missing"}) {
        SCOPED_TRACE(name);
        LcNvViewPoint vp = Viewer(0.0, 1.8, name, 0, 1.8);
        vp.EditCamera()->SetPosition(LcLPos3f(0.0, 0.0, 1.65));
        vp.SetWorldUpVector(LcLUnitVec3f(0.0, 0.0, 1.0));
        ZuglImage image;
        Draw(vp, &image, std::string("z-up-") + name, lookAlongY, LcLUnitVec3f(0.0, -1.0, 0.0));
        double bottom = 0.0, top = 0.0;
        VerticalExtent(image, 0.0, &bottom, &top);
        EXPECT_NEAR(bottom, 0.0, 0.03);
        EXPECT_NEAR(top, 1.8, 0.03);
        EXPECT_FALSE(IsBackground(At(image, 0.2, 0.9)));
        EXPECT_TRUE(IsBackground(At(image, 0.3, 0.9)));
    }
    tall->Unref();
}
