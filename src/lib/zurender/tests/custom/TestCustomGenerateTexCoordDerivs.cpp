// Texture-coordinate derivatives per triangle, over the box of the custom
// render's scene (unit faces with coordinates 0 to 1 across each) and a
// degenerate triangle.
#include "custom/CustomRenderScene.h"

#include "og_texco.h"

#include "custom/ZurenderCustomCache.h"
#include "custom/ZurenderCustomGenerateTexCoordDerivs.h"
#include "fragment/LcOaFragment.h"
#include "geometry/ZuglGeometry.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "path/LcOaFragPath.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace
{

// The vector rounded to a thousandth ("-0" written as "0").
std::string Vec(const float *v)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%.3f %.3f %.3f)", v[0] + 0.0f == 0.0f ? 0.0f : v[0],
                  v[1] + 0.0f == 0.0f ? 0.0f : v[1], v[2] + 0.0f == 0.0f ? 0.0f : v[2]);
    std::string out = text;
    for (size_t at; (at = out.find("-0.000")) != std::string::npos;)
        out.replace(at, 6, "0.000");
    return out;
}

// Three triangles: the first two a unit square in the z = 0 plane with s
// along x and t along y; the third has its corners on one line.
class DerivativesNode : public LcOaGeometry
{
public:
    void Generate() override
    {
        Begin(4, 9);
        const float uv[9][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}, {0, 1}};
        const LcLPos3f p[9] = {LcLPos3f(0, 0, 0), LcLPos3f(2, 0, 0), LcLPos3f(2, 3, 0),
                               LcLPos3f(0, 0, 0), LcLPos3f(2, 3, 0), LcLPos3f(0, 3, 0),
                               LcLPos3f(5, 0, 0), LcLPos3f(6, 0, 0), LcLPos3f(7, 0, 0)};
        for (int i = 0; i < 9; ++i) {
            TexCoord(LcLVec2f(uv[i][0], uv[i][1]));
            TriangleVertex(p[i]);
        }
        End();
    }
};

} // namespace

// On a face 2 wide in x and 3 tall in y with s running 0 to 1 along x and
// t along y, the derivatives are dP/ds = (2, 0, 0) and dP/dt = (0, 3, 0)
// (by hand); the degenerate triangle's vertices keep (1, 0, 0) and (0, 1, 0).
TEST(ZurenderCustomGenerateTexCoordDerivsTest, EachTrianglesVerticesGetItsDerivatives)
{
    const std::string answer = customtest::RunWithModuleElements([] {
        texturetest::SceneClasses classes;
        LcOaPartition *partition = new LcOaPartition;
        partition->Ref();
        auto *node = new DerivativesNode;
        partition->AddChild(node);
        std::string text;
        if (partition->Update(LcOaPartition::eUPDATE_ALL) != 1) {
            partition->Unref();
            return std::string("no scene");
        }
        LcOaFragPath *path = node->GetFirstInstance()->GetImplicitFragPathBegin().Current();
        const LcOaFragment *fragment = dynamic_cast<LcOaFragment *>(path->GetFragment(0));
        const ZuglGeometry *geometry = fragment ? fragment->Geometry() : nullptr;
        ZuglVertexArrayContext arrays;
        if (geometry)
            geometry->InitArrayContext(&arrays, geometry->GetVertexProps());
        const int n = arrays.GetArraySize();
        RlOpenGLProcRenContext pass{};
        ZurenderCustomCache *cache = new ZurenderCustomCache(nullptr);
        cache->Ref();
        ZurenderCustomGenerateTexCoordDerivs derivatives(&pass, geometry, n, cache);
        text += std::to_string(n) + " " + std::to_string(derivatives.Generate());
        const ZurenderCustomCache::Array *s = cache->Find(ZurenderCustomGenerateTexCoordDerivs::kSetS);
        const ZurenderCustomCache::Array *t = cache->Find(ZurenderCustomGenerateTexCoordDerivs::kSetT);
        // The square's four corners, and the line's three.
        int square = 0, defaults = 0;
        for (int v = 0; s && t && v < n; ++v) {
            const std::string got = Vec(s->m_data + 3 * v) + Vec(t->m_data + 3 * v);
            if (got == "(2.000 0.000 0.000)(0.000 3.000 0.000)")
                ++square;
            else if (got == "(1.000 0.000 0.000)(0.000 1.000 0.000)")
                ++defaults;
            else
                text += " " + got;
        }
        text += " square " + std::to_string(square) + " default " + std::to_string(defaults);
        cache->Unref();
        partition->Unref();
        return text;
    });
    EXPECT_EQ(answer, "7 1 square 4 default 3");
}
