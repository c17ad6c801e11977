// The road's scene drawn by the renderer into a 320 × 240 framebuffer and
// by POV-Ray from the same meshes and camera: each object's silhouette, the
// pixels it covers seen alone, agrees between the two on all but 1 % of
// the image.
#include "PrimitiveDrawFixture.h"
#include "RoadPovMask.h"
#include "RoadScene.h"
#include "og_prim.h"
#include "TkTestRunProgram.h"

#include <GL/gl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

class RoadPictureTest : public PrimitiveDrawTest
{
protected:
    int Width() const override { return 320; }
    int Height() const override { return 240; }

    // The pixels the renderer covers with the primitive alone, top row
    // first: drawn in plain white without lights on a black background.
    std::vector<bool> KitMask(LtPrimitive p, LtView view)
    {
        EXPECT_EQ(LiOpenGLViewSet(view), 0u);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        EXPECT_EQ(LiOpenGLPrimitiveRender(p), 0u);
        glFinish();
        const std::vector<uint8_t> rgba = m_gl.ReadPixels();
        std::vector<bool> mask(size_t(Width()) * Height());
        for (int y = 0; y < Height(); ++y)
            for (int x = 0; x < Width(); ++x) {
                const uint8_t *px = &rgba[4 * (size_t(Height() - 1 - y) * Width() + x)];
                mask[size_t(y) * Width() + x] = px[0] > 25 || px[1] > 25 || px[2] > 25;
            }
        return mask;
    }
};


TEST_F(RoadPictureTest, EachObjectCoversThePixelsPovRayGivesIt)
{
    LtView view = RoadViewCreate();
    ASSERT_NE(view, nullptr);
    const RoadMesh meshes[] = {RoadBox(), RoadSphere(), RoadFloor()};
    for (const RoadMesh &mesh : meshes) {
        SCOPED_TRACE(mesh.name);
        std::string why;
        const std::vector<bool> pov = RoadPovMask(mesh, Width(), Height(), &why);
        if (pov.empty()) {
            LiViewDestroy(view);
            FAIL() << "povray cannot be run here: " << why;
        }
        LtPrimitive p = RoadPrimitive(mesh);
        ASSERT_NE(p, nullptr);
        const std::vector<bool> kit = KitMask(p, view);
        size_t differ = 0, covered = 0;
        for (size_t i = 0; i < kit.size(); ++i) {
            differ += kit[i] != pov[i];
            covered += pov[i];
        }
        EXPECT_GT(covered, 400u);
        if (const char *keep = std::getenv("TK_KEEP_ROAD_MASKS")) {
            std::ofstream out(std::string(keep) + "-" + mesh.name + ".pgm", std::ios::binary);
            out << "P5\n" << Width() << " " << 2 * Height() << "\n255\n";
            for (bool v : kit)
                out.put(v ? char(255) : char(0));
            for (bool v : pov)
                out.put(v ? char(255) : char(0));
        }
        EXPECT_LE(double(differ), 0.01 * double(kit.size())) << differ << " of " << kit.size();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        EXPECT_EQ(LiPrimitiveDestroy(p), 0u);
    }
    LiViewDestroy(view);
}

} // namespace
