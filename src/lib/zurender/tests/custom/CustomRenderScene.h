// The custom render's test scene: a box of side 1 at the origin standing on
// a square plane of side 6 (z = -0.5), each with normals and texture
// coordinates, in a real review kernel whose main viewer is an off-screen
// viewer of 96 × 96 pixels looking down -z from (0, 0, 5).
#pragma once

#include "element/VistrelElementTestKit.h"

#include "context/ZuglImage.h"
#include "custom/ZurenderCustomRender.h"
#include "driver/LcNvNavigator.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "geomnode/LcOaGeometry.h"
#include "time/LcUTime.h"
#include "viewer/LcOaOffscreenViewer.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace customtest
{

// Runs body in a child with the kit folders entered and the kernel's, the
// viewer's and the module's element components started.
inline std::string RunWithModuleElements(const std::function<std::string()> &body)
{
    KitFolders folders;
    if (!folders.Ready())
        return "no data library";
    return RunInChild([&] {
        folders.Enter();
        LcUTime::Initialise();
        LcOaViewer::Initialise();
        LcOpKernel::Initialise();
        LcOwVistrelElement::Initialise();
        LcOwLightsElement::Initialise();
        LcOwPrimitiveFlagsElement::Initialise();
        const std::string text = body();
        LcOwPrimitiveFlagsElement::Terminate();
        LcOwLightsElement::Terminate();
        LcOwVistrelElement::Terminate();
        LcOpKernel::Terminate();
        LcOaViewer::Terminate();
        LcUTime::Terminate();
        return text;
    });
}

// An axis-aligned quad facing +z at height z, from (x0, y0) to (x1, y1),
// with texture coordinates 0 to 1 across it, or a box's six faces.
class QuadsNode : public LcOaGeometry
{
public:
    // A box of half-size h at centre (0, 0, cz), or a plane of half-size h
    // at height cz.
    QuadsNode(int box, double h, double cz, double ox = 0.0, double oy = 0.0)
        : m_box(box), m_h(h), m_cz(cz), m_ox(ox), m_oy(oy)
    {}

    void Generate() override
    {
        Begin(m_box ? 5 : 7, m_box ? 36 : 6);
        const double h = m_h;
        auto face = [&](LcLPos3f a, LcLPos3f b, LcLPos3f c, LcLPos3f d, LcLUnitVec3f n) {
            const LcLPos3f *p[6] = {&a, &b, &c, &a, &c, &d};
            const float uv[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
            for (int i = 0; i < 6; ++i) {
                // The plane is blue-green, so that the box stands out of it
                // in the viewer's own picture.
                if (!m_box)
                    Color(0.25, 0.75, 0.5, 1.0);
                Normal(n);
                TexCoord(LcLVec2f(uv[i][0], uv[i][1]));
                TriangleVertex(*p[i]);
            }
        };
        const double x0 = m_ox - h, x1 = m_ox + h, y0 = m_oy - h, y1 = m_oy + h;
        const double z1 = m_cz + (m_box ? h : 0.0), z0 = m_cz - h;
        face(LcLPos3f(x0, y0, z1), LcLPos3f(x1, y0, z1), LcLPos3f(x1, y1, z1), LcLPos3f(x0, y1, z1),
             LcLUnitVec3f(0, 0, 1));
        if (m_box) {
            face(LcLPos3f(x0, y1, z0), LcLPos3f(x1, y1, z0), LcLPos3f(x1, y0, z0), LcLPos3f(x0, y0, z0),
                 LcLUnitVec3f(0, 0, -1));
            face(LcLPos3f(x0, y0, z0), LcLPos3f(x1, y0, z0), LcLPos3f(x1, y0, z1), LcLPos3f(x0, y0, z1),
                 LcLUnitVec3f(0, -1, 0));
            face(LcLPos3f(x1, y1, z0), LcLPos3f(x0, y1, z0), LcLPos3f(x0, y1, z1), LcLPos3f(x1, y1, z1),
                 LcLUnitVec3f(0, 1, 0));
            face(LcLPos3f(x1, y0, z0), LcLPos3f(x1, y1, z0), LcLPos3f(x1, y1, z1), LcLPos3f(x1, y0, z1),
                 LcLUnitVec3f(1, 0, 0));
            face(LcLPos3f(x0, y1, z0), LcLPos3f(x0, y0, z0), LcLPos3f(x0, y0, z1), LcLPos3f(x0, y1, z1),
                 LcLUnitVec3f(-1, 0, 0));
        }
        End();
    }

private:
    int m_box;
    double m_h, m_cz, m_ox, m_oy;
};

class Scene
{
public:
    static constexpr int kSize = 96;

    // The box and plane (far from the origin when offset is given, the
    // view following them).
    explicit Scene(double offset = 0.0, int with_box = 1, int size = kSize) : m_offset(offset), m_size(size)
    {
        // Without the box, it stands far behind the eye.
        m_box = with_box ? new QuadsNode(1, 0.5, 0.0, offset, offset)
                         : new QuadsNode(1, 0.5, 50.0, offset, offset);
        m_plane = new QuadsNode(0, 3.0, -0.5, offset, offset);
        m_partition = new LcOaPartition;
        m_partition->Ref();
        m_partition->AddChild(m_plane);
        m_partition->AddChild(m_box);
        m_ok = m_partition->Update(LcOaPartition::eUPDATE_ALL) == 1;
        m_viewer = std::make_unique<LcOaOffscreenViewer>();
        m_ok = m_ok && m_viewer->Create(size, size);
        if (!m_ok)
            return;
        m_kernel = std::make_unique<LcOpKernel>(m_viewer.get());
        m_kernel->SetRootPartition(m_partition);
        m_viewer->SetPartition(m_partition);
        SetView(LcNvViewPoint::eLIGHTING_HEADLIGHT, LcNvViewPoint::eTEXTURED);
    }
    ~Scene()
    {
        if (m_viewer)
            m_viewer->SetCustomRender(nullptr);
        m_render.reset();
        m_kernel.reset();
        m_viewer.reset();
        m_partition->Unref();
    }
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    void SetView(LcNvViewPoint::Lighting lighting, LcNvViewPoint::RenderStyle style)
    {
        SetView(m_viewer.get(), lighting, style);
    }
    void SetView(LcOaViewer *viewer, LcNvViewPoint::Lighting lighting, LcNvViewPoint::RenderStyle style)
    {
        LcNvNavigator *nav = viewer->GetNavigator();
        LcNvViewPoint vp = nav->GetViewPoint();
        LcNvCamera camera;
        camera.SetPosition(LcLPos3f(m_offset, m_offset, 5.0));
        camera.SetHeightField(0.5);
        camera.SetAspectRatio(1.0);
        camera.SetNear(0.1);
        camera.SetFar(100.0);
        vp.SetCamera(camera);
        vp.SetLighting(lighting);
        vp.SetRenderStyle(style);
        nav->SetViewPoint(vp);
    }

    // Attaches a new custom render as the module's runtime does.
    ZurenderCustomRender *Attach()
    {
        m_render = std::make_unique<ZurenderCustomRender>(m_kernel.get());
        m_viewer->SetCustomRender(m_render.get());
        return m_render.get();
    }
    void Detach() { m_viewer->SetCustomRender(nullptr); }

    // A material of a plain colour (or a shader of the caller's) for the
    // box.
    int AddMaterial(const char *name, double r, double g, double b, LcOaNode *node = nullptr)
    {
        _LtEntity *entity = vistreltest::MaterialEntity(name, r, g, b);
        int done = LcOwVistrelElement::DeltaAddMaterial(m_kernel.get(), entity);
        LiEntityDestroy(entity);
        LcOaNode *target = node ? node : m_box;
        done = done && LcOwVistrelElement::DeltaAddMapping(m_kernel.get(), name, target->GetFirstInstance());
        return done;
    }

    // A material whose colour is the image file (the kit's "wrapped
    // image"), for the box.
    int AddImageMaterial(const char *name, const std::string &file)
    {
        LcOaVistrelMaterial description;
        auto *image = new LcOaShader;
        image->SetName("wrapped image");
        const std::u16string wide = U16(file);
        image->AddStringArg("file name", W(wide));
        description.SetShader(LcOaVistrelMaterial::eCOLOR, image);
        _LtMaterial *material = LcOwUtil::MakeMaterial(description);
        _LtEntity *entity = material ? LiEntityCreateMaterial(name, material) : nullptr;
        if (material)
            LiMaterialDestroy(material);
        if (!entity)
            return 0;
        int done = LcOwVistrelElement::DeltaAddMaterial(m_kernel.get(), entity);
        LiEntityDestroy(entity);
        return done && LcOwVistrelElement::DeltaAddMapping(m_kernel.get(), name, m_box->GetFirstInstance());
    }

    // A plane texture space ("arbitrary plane" facing +z through the box's
    // top, one image per scale units) for the box.
    int AddPlaneTextureSpace(double scale)
    {
        _LtShader *shader = LiShaderCreate(0x50005, "arbitrary plane");
        if (!shader)
            return 0;
        auto vector = [&](const char *name, LtNat32 type, double x, double y, double z) {
            LtData d{};
            d.type = type;
            d.value.v[0] = x;
            d.value.v[1] = y;
            d.value.v[2] = z;
            LiShaderSetArg(shader, name, &d);
        };
        vector("origin", LtTypePoint, m_offset - 0.5, m_offset - 0.5, 0.5);
        vector("normal vector", LtTypeVector, 0, 0, 1);
        vector("up", LtTypeVector, 0, 1, 0);
        const LtData d = RlDataReal(scale, LtTypeFloat);
        LiShaderSetArg(shader, "scale", &d);
        _LtEntity *entity = LiEntityCreateTextureSpace("Texture Space", shader);
        LiShaderDestroy(shader);
        if (!entity)
            return 0;
        const int done = LcOwVistrelElement::DeltaAddTextureSpaceMapping(
            m_kernel.get(), dynamic_cast<LcOaExGeometry *>(m_box), 1, entity);
        LiEntityDestroy(entity);
        return done;
    }

    // A material of the kit's "plain coverage" transparency, for the box.
    int AddCoverageMaterial(const char *name, double coverage)
    {
        LcOaVistrelMaterial description = vistreltest::Plain(0, 0, 1);
        auto *transparency = new LcOaShader;
        transparency->SetName("plain coverage");
        transparency->AddFloatArg("coverage", coverage);
        description.SetShader(LcOaVistrelMaterial::eTRANSPARENCY, transparency);
        _LtMaterial *material = LcOwUtil::MakeMaterial(description);
        _LtEntity *entity = material ? LiEntityCreateMaterial(name, material) : nullptr;
        if (material)
            LiMaterialDestroy(material);
        if (!entity)
            return 0;
        int done = LcOwVistrelElement::DeltaAddMaterial(m_kernel.get(), entity);
        LiEntityDestroy(entity);
        return done && LcOwVistrelElement::DeltaAddMapping(m_kernel.get(), name, m_box->GetFirstInstance());
    }

    // Draws what is pending and reads the picture.
    int Draw(ZuglImage *image)
    {
        m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_WINDOW);
        m_viewer->DrawPending(20);
        return m_viewer->ReadPicture(image);
    }

    // Writes the picture as a binary PPM, with the pixels where mask (when
    // given) differs from unmasked blacked out.
    static int WritePPM(const std::string &path, const ZuglImage &image, const ZuglImage *mask = nullptr,
                        const ZuglImage *unmasked = nullptr)
    {
        FILE *file = std::fopen(path.c_str(), "wb");
        if (!file)
            return 0;
        std::fprintf(file, "P6\n%d %d\n255\n", image.GetWidth(), image.GetHeight());
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const unsigned char *p = image.GetPixel(x, y);
                unsigned char rgb[3] = {p[0], p[1], p[2]};
                if (mask && unmasked && std::memcmp(mask->GetPixel(x, y), unmasked->GetPixel(x, y), 3) != 0)
                    rgb[0] = rgb[1] = rgb[2] = 0;
                std::fwrite(rgb, 1, 3, file);
            }
        return std::fclose(file) == 0;
    }

    static std::string Pixel(const ZuglImage &image, int x, int y)
    {
        const unsigned char *p = image.GetPixel(x, y);
        char text[48];
        std::snprintf(text, sizeof text, "(%d %d %d)", p[0], p[1], p[2]);
        return text;
    }

    double m_offset;
    int m_size;
    LcOaNode *m_box = nullptr;
    LcOaNode *m_plane = nullptr;
    LcOaPartition *m_partition = nullptr;
    std::unique_ptr<LcOaOffscreenViewer> m_viewer;
    std::unique_ptr<LcOpKernel> m_kernel;
    std::unique_ptr<ZurenderCustomRender> m_render;
    bool m_ok = false;
};

} // namespace customtest
