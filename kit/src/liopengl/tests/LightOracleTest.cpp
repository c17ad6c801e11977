// The software lighting against OpenGL's own: the same lights and material
// set once as OpenGL lights and drawn as points in feedback mode (Mesa's
// fixed-function colours per vertex, GL_3D_COLOR), and once lit in software
// (every light in software); the vertex colours (A + D) x base + S agree
// within 1e-5 for distant lights, point lights with each fall-off and spot
// lights.
#include "LightMaterialFixture.h"

#include <cmath>
#include <cstdint>

using namespace lmtest;

namespace
{

// Colours agree to this; OpenGL computes in single precision.
constexpr double kTolerance = 1e-5;

struct Vertex
{
    double p[3], n[3];
};

struct Scene
{
    const char *name;
    std::vector<std::pair<const char *, LightValues>> lights;
};

class LightOracleTest : public LightMaterialTest
{
protected:
    // Points in front of the eye with normals roughly towards it, from a
    // fixed generator; points whose angle to a spot's axis lies within
    // 1e-4 of its cone edge are left out (single and double precision may
    // decide them apart).
    static std::vector<Vertex> Vertices(const Scene &scene)
    {
        std::vector<Vertex> out;
        uint32_t state = 12345;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) / double(1u << 24);
        };
        while (out.size() < 200) {
            Vertex v{};
            v.p[0] = -3 + 6 * next();
            v.p[1] = -3 + 6 * next();
            v.p[2] = -8 + 6 * next();
            double n[3] = {-0.6 + 1.2 * next(), -0.6 + 1.2 * next(), 0.3 + 0.7 * next()};
            const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (int i = 0; i < 3; ++i)
                v.n[i] = n[i] / l;
            bool nearEdge = false;
            for (const auto &[kind, values] : scene.lights) {
                if (std::string(kind) != "spot")
                    continue;
                double axis[3], to[3], la = 0, lt = 0, dot = 0;
                for (int i = 0; i < 3; ++i) {
                    axis[i] = values.to[i] - values.location[i];
                    to[i] = v.p[i] - values.location[i];
                    la += axis[i] * axis[i];
                    lt += to[i] * to[i];
                    dot += axis[i] * to[i];
                }
                const double c = dot / std::sqrt(la * lt);
                nearEdge |= std::fabs(c - std::cos(values.cone / 2 * M_PI / 180)) < 1e-4;
            }
            if (!nearEdge)
                out.push_back(v);
        }
        return out;
    }

    // Mesa's colours of the vertices, from feedback mode.
    static std::vector<std::array<double, 4>> FeedbackColours(const std::vector<Vertex> &vertices)
    {
        std::vector<GLfloat> buffer(vertices.size() * 8 + 16);
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
        glRenderMode(GL_FEEDBACK);
        glBegin(GL_POINTS);
        for (const Vertex &v : vertices) {
            glNormal3dv(v.n);
            glVertex3dv(v.p);
        }
        glEnd();
        const GLint used = glRenderMode(GL_RENDER);
        std::vector<std::array<double, 4>> colours;
        for (GLint i = 0; i + 7 < used;) {
            EXPECT_EQ(buffer[i], float(GL_POINT_TOKEN));
            colours.push_back({buffer[i + 4], buffer[i + 5], buffer[i + 6], buffer[i + 7]});
            i += 8;
        }
        return colours;
    }
};

TEST_F(LightOracleTest, SoftwareLightingMatchesFixedFunctionColours)
{
    using V = LightValues;
    std::vector<Scene> scenes = {
        {"distant",
         {{"distant", V{.colour = {0.6, 0.5, 0.4}, .location = {1, 2, 3}, .to = {0, 0, 0}}},
          {"distant", V{.colour = {0.2, 0.3, 0.5}, .location = {-1, 0, 1}, .to = {0, 0, 0}}}}},
        {"spot",
         {{"spot", V{.colour = {0.9, 0.8, 0.7}, .location = {0, 0, 2}, .to = {0, 0, -5}, .cone = 60}},
          {"spot",
           V{.colour = {0.5, 0.6, 0.7}, .location = {2, 1, 1}, .to = {0, 0, -5}, .cone = 90, .beam = 3}}}},
        // OpenGL gets a light's colour divided by its peak above 1, so the
        // colours stay within 1 here.
        {"spot fall-off 5",
         {{"spot", V{.location = {1, -1, -1}, .to = {0, 0, -6}, .fallOff = 5, .cone = 80, .beam = 1}}}},
    };
    for (LtInt32 code = 0; code <= 5; ++code) {
        scenes.push_back(
            {"point",
             {{"point", V{.colour = {0.9, 0.7, 0.5}, .location = {1, 2, 3}, .fallOff = code}},
              {"point",
               V{.colour = {0.3, 0.5, 0.7}, .intensity = 0.5, .location = {-2, 1, 0}, .fallOff = code}}}});
    }

    // The view: eye at the origin looking down -z; OpenGL sees the same
    // eye (a local viewer).
    s->projection = 2;
    s->eye[0] = s->eye[1] = s->eye[2] = 0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-10, 10, -10, 10, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);

    LtOpenGLMaterialRep *rep = LiOpenGLMaterialCreate(Material({0.6, 0.5, 0.4}, "plastic",
                                                               {{"ambient factor", Real(0.5)},
                                                                {"diffuse factor", Real(0.75)},
                                                                {"specular factor", Real(0.5)},
                                                                {"roughness", Real(0.1)}}));
    ASSERT_NE(rep, nullptr);
    LtShader ambient = Light("ambient", {.colour = {0.1, 0.1, 0.1}});
    for (const Scene &scene : scenes) {
        SCOPED_TRACE(std::string(scene.name) + " " + std::to_string(scene.lights[0].second.fallOff));
        std::vector<LtShader> lights = {ambient};
        for (const auto &[kind, values] : scene.lights)
            lights.push_back(Light(kind, values));
        LtShaderReference *list = List(lights);
        const std::vector<Vertex> vertices = Vertices(scene);

        s->lightingOption = 0;
        ASSERT_EQ(LiOpenGLLightListSet(list), 0u);
        ASSERT_EQ(s->glLightCount, scene.lights.size());
        ASSERT_EQ(LiOpenGLMaterialGetNumPasses(rep), 1);
        LiOpenGLMaterialBeginPass(rep, nullptr, 0, nullptr);
        ASSERT_TRUE(glIsEnabled(GL_LIGHTING));
        const std::vector<std::array<double, 4>> mesa = FeedbackColours(vertices);
        LiOpenGLMaterialEndPass(rep);
        ASSERT_EQ(mesa.size(), vertices.size());
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        s->lightingOption = 2;
        ASSERT_EQ(LiOpenGLLightListSet(list), 0u);
        ASSERT_EQ(s->softwareLightCount, scene.lights.size());
        s->currentMaterialRep = rep;
        int lit = 0;
        for (size_t i = 0; i < vertices.size(); ++i) {
            double a[3], d[3], sp[3];
            ASSERT_EQ(RlOpenGLLightingEvaluate(vertices[i].p, vertices[i].n, 2, 0, a, d, sp), 0u);
            for (int k = 0; k < 3; ++k) {
                const double colour = std::fmin(1.0, (a[k] + d[k]) * rep->plain_colour[k] + sp[k]);
                ASSERT_NEAR(colour, mesa[i][k], kTolerance) << "vertex " << i << " channel " << k;
            }
            lit += d[0] > 0;
        }
        // The cases light most vertices, and some stay dark.
        EXPECT_GT(lit, 20);
    }
    LiOpenGLMaterialDestroy(rep);
}

} // namespace
