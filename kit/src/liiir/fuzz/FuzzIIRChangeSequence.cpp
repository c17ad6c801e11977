// Random sequences of scene changes between cache renderings of the lit
// road at 32 x 24, through the shipped library started as a host starts
// it, its distant light casting shadows: colours and reflectances of the
// three objects, a moved or dimmed point light, the shadow flags with an
// object half see-through or not, a light group round the point light, the
// background, a camera move (which regenerates, as the render style does
// on a view change), a sub-image of the picture, an edit of one material
// in material-edit mode, and a tone scaling the picture or none. Every
// pass must answer 0, and after each change the cache's picture must be
// the picture a fresh regeneration of the changed scene gives (a second
// IIR object's), in whole steps of 1/255 (a regeneration's colours come
// through the image driver); a rendering of part of the picture must give
// that picture there, and the next rendering of the whole picture the
// rest.
#include "KitHost.h"
#include "RoadScene.h"
#include "liiir.h"
#include "liscrbuf.h"
#include "lishader.h"
#include "sh_light.h"
#include "sh_tone.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

LI_EXPORT LtStatus LiEntryScreenBuffer(LtNat32, LtData *);

namespace
{

constexpr LtNat32 kWidth = 32, kHeight = 24;
constexpr LtNat32 kRegeneration = 0x720005, kCacheRendering = 0x720004;
constexpr LtNat32 kRegenerateFlags = 0x720064, kEditedMaterial = 0x720007, kShadowFlags = 0x50007;
constexpr LtNat32 kLightClass = 0x50008, kToneClass = 0x5000C;
// The tone's factor is on the luminance times the luminous efficacy.
constexpr double kEfficacy = 56.97746962689853;
constexpr double kShadowFrom[3] = {-5, 3, 2};
constexpr double kColours[3][3] = {{0.85, 0.3, 0.15}, {0.2, 0.7, 0.35}, {0.75, 0.75, 0.6}};
constexpr double kPointAt[3] = {-3, 4, 3};

struct Reader
{
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    double Unit() { return Byte() / 255.0; }
    bool More() const { return at < size; }
};

LtData Colour(const double *c)
{
    LtData d{};
    d.type = LtTypeColour;
    for (int k = 0; k < 3; ++k)
        d.value.v[k] = c[k];
    return d;
}

LtData Point(const double *p)
{
    LtData d{};
    d.type = LtTypePoint;
    for (int k = 0; k < 3; ++k)
        d.value.v[k] = p[k];
    return d;
}

// The kit, the road in matte under a point, a distant and the ambient
// light, the image-drawing driver, the application's screen buffer and
// the two objects, made once.
struct Scene
{
    Scene()
    {
        ok = StartKit(Modules::NoOpenGL) == 0 && LiInstallModule(LiEntryScreenBuffer) == 0 &&
             LiInstallModule(LiEntryIIR) == 0 && (LiSystemStart() & 2) == 0;
        camera.width = kWidth;
        camera.height = kHeight;
        ok = ok && StartRoadImageTarget(camera, &view, &driver, &image);
        const RoadMesh meshes[3] = {RoadBox(), RoadSphere(), RoadFloor()};
        for (int i = 0; ok && i < 3; ++i) {
            road[i] = RoadPrimitive(meshes[i]);
            materials[i] = LiMaterialCreate();
            ok = road[i] && materials[i] && LiPrimitiveSetMaterial(road[i], materials[i]) == 0;
        }
        list = ok ? LiPrimitiveListCreate(3, road) : nullptr;
        ok = list && LiPrimitiveListSet(list) == 0;
        const char *kinds[3] = {"point", "distant", "ambient"};
        for (int i = 0; ok && i < 3; ++i) {
            lights[i] = LiShaderCreate(kLightClass, kinds[i]);
            ok = lights[i] != nullptr;
            RlGenericReference *one = ok ? LiGenericReferenceCreate(lights[i]) : nullptr;
            lightList = lightList ? LiGenericReferenceAppend(lightList, one) : one;
        }
        ok = ok && LiLightListSet(reinterpret_cast<LtShaderReference *>(lightList)) == 0;
        const LtData from = Point(kShadowFrom), on = RlDataNat32(1, LtTypeBoolean);
        ok = ok && LiShaderSetArg(lights[1], "location", &from) == 0 &&
             LiShaderSetArg(lights[1], "shadows", &on) == 0;
        tone = ok ? LiShaderCreate(kToneClass, "scale") : nullptr;
        toneList = tone ? LiGenericReferenceCreate(tone) : nullptr;
        ok = toneList != nullptr;
        background = ok ? LiShaderCreate(kRlBackgroundClass, "plain") : nullptr;
        buffer = ok ? LiScreenBufferCreate() : nullptr;
        const LtData width = RlDataNat32(kWidth), height = RlDataNat32(kHeight);
        ok = buffer && background &&
             LiScreenBufferSetControl(buffer, LI_CONTROL_SCREEN_BUFFER_WIDTH, &width) == 0 &&
             LiScreenBufferSetControl(buffer, LI_CONTROL_SCREEN_BUFFER_HEIGHT, &height) == 0 &&
             LiScreenBufferAllocateData(buffer, LI_SCREEN_BUFFER_COLOUR) == 0;
        cache = ok ? LiIIRObjectCreate() : nullptr;
        fresh = cache ? LiIIRObjectCreate() : nullptr;
        ok = fresh != nullptr;
    }
    // Puts every setting a sequence may change back to the road's own.
    bool Reset()
    {
        bool done = true;
        for (int i = 0; i < 3; ++i) {
            done &= LiMaterialSetShaderByPrototype(materials[i], kRlColourClass, "plain") == 0 &&
                    LiMaterialSetShaderByPrototype(materials[i], kRlReflectanceClass, "matte") == 0 &&
                    LiMaterialSetShaderByPrototype(materials[i], kRlTransparencyClass, "none") == 0;
            const LtData c = Colour(kColours[i]);
            done &= LiShaderSetArg(LiMaterialGetShader(materials[i], kRlColourClass), "colour", &c) == 0;
        }
        const LtData at = Point(kPointAt), intensity = RlDataReal(0.6, LtTypeFloat);
        done &= LiShaderSetArg(lights[0], "location", &at) == 0 &&
                LiShaderSetArg(lights[0], "intensity", &intensity) == 0;
        const double sky[3] = {0.1, 0.2, 0.4};
        const LtData skyColour = Colour(sky);
        done &= LiShaderSetArg(background, "colour", &skyColour) == 0 && LiBackgroundSet(background) == 0;
        const LtData shadows = RlDataNat32(0, LtTypeBitfield), flags = RlDataNat32(0, LtTypeBitfield);
        LiControlSet(kShadowFlags, &shadows);
        LiControlSet(kRegenerateFlags, &flags);
        const LtData none = RlDataPointer(nullptr);
        LiControlSet(kEditedMaterial, &none);
        done &= LiToneListSet(nullptr) == 0;
        DropGroup();
        done &= Look(RoadCamera{}.from[0]);
        return done && (LiSystemUpdate() & 2) == 0;
    }
    // The camera, its eye moved across by `x`.
    bool Look(double x)
    {
        RoadCamera moved = camera;
        moved.from[0] = x;
        LtView next = RoadViewCreate(moved);
        if (!next || LiViewSetClipping(next, 0.1, 100) != 0 || LiViewSet(next) != 0 ||
            LiViewEvaluate(next) != 0) {
            if (next)
                LiViewDestroy(next);
            return false;
        }
        if (view)
            LiViewDestroy(view);
        view = next;
        return true;
    }
    void DropGroup()
    {
        if (!group)
            return;
        LiLightGroupListSet(nullptr);
        LiLightGroupReferenceDestroy(groupList, 1);
        group = nullptr;
        groupList = nullptr;
    }
    // Runs a pass with the application's buffer current; its picture in
    // bytes, empty when the pass failed.
    std::vector<uint8_t> Run(LtIIRObject object, LtNat32 pass)
    {
        LiIIRObjectSet(object);
        LiScreenBufferSet(buffer);
        const LtStatus status = LiExecute(pass);
        std::vector<uint8_t> picture;
        if (status == 0) {
            std::vector<double> row(3 * kWidth);
            for (LtNat32 y = 0; y < kHeight; ++y) {
                if (LiScreenBufferGetScanRGBFloat(buffer, y, row.data()) != 0)
                    __builtin_trap();
                for (double v : row)
                    picture.push_back(uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)));
            }
        }
        LiScreenBufferSet(nullptr);
        LiIIRObjectSet(nullptr);
        return picture;
    }
    bool ok = false;
    RoadCamera camera;
    LtView view = nullptr;
    _LtDriver *driver = nullptr;
    LtImage image = nullptr;
    LtPrimitive road[3] = {};
    LtMaterial materials[3] = {};
    LtReference *list = nullptr;
    LtShader lights[3] = {};
    RlGenericReference *lightList = nullptr;
    LtShader background = nullptr;
    LtLightGroup group = nullptr;
    LtLightGroupReference *groupList = nullptr;
    LtShader tone = nullptr;
    RlGenericReference *toneList = nullptr;
    LtScreenBuffer buffer = nullptr;
    LtIIRObject cache = nullptr, fresh = nullptr;
};

Scene &TheScene()
{
    static Scene scene;
    return scene;
}

// The cache's picture against a fresh regeneration's, over the rows and
// columns given (inclusive).
void ExpectFresh(Scene &s, const std::vector<uint8_t> &cached, const LtNat32 area[4])
{
    const std::vector<uint8_t> fresh = s.Run(s.fresh, kRegeneration);
    if (cached.size() != fresh.size())
        __builtin_trap();
    for (LtNat32 y = area[2]; y <= area[3]; ++y)
        for (LtNat32 x = area[0]; x <= area[1]; ++x)
            for (LtNat32 k = 0; k < 3; ++k) {
                const size_t at = 3 * (size_t{y} * kWidth + x) + k;
                if (cached[at] != fresh[at])
                    __builtin_trap();
            }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Scene &s = TheScene();
    if (!s.ok || !s.Reset())
        __builtin_trap();
    Reader r{data, size};
    if (s.Run(s.cache, kRegeneration).empty())
        __builtin_trap();
    const LtNat32 whole[4] = {0, kWidth - 1, 0, kHeight - 1};
    for (int step = 0; step < 12 && r.More(); ++step) {
        const uint8_t op = r.Byte() % 11;
        const int object = r.Byte() % 3;
        LtShader colourShader = LiMaterialGetShader(s.materials[object], kRlColourClass);
        LtNat32 area[4] = {whole[0], whole[1], whole[2], whole[3]};
        bool regenerate = false, edit = false;
        switch (op) {
        case 0: {
            const double c[3] = {r.Unit(), r.Unit(), r.Unit()};
            const LtData colour = Colour(c);
            LiShaderSetArg(colourShader, "colour", &colour);
            break;
        }
        case 1: {
            const char *looks[] = {"matte", "plastic", "constant"};
            LiMaterialSetShaderByPrototype(s.materials[object], kRlReflectanceClass, looks[r.Byte() % 3]);
            break;
        }
        case 2: {
            const double at[3] = {r.Unit() * 8 - 4, 1 + r.Unit() * 5, r.Unit() * 8 - 4};
            const LtData location = Point(at);
            LiShaderSetArg(s.lights[0], "location", &location);
            break;
        }
        case 3: {
            const LtData intensity = RlDataReal(r.Unit(), LtTypeFloat);
            LiShaderSetArg(s.lights[0], "intensity", &intensity);
            break;
        }
        case 4: {
            // Transparent shadows on or off, and the object half
            // see-through or not.
            const uint8_t choice = r.Byte();
            const LtData shadows = RlDataNat32(choice & 1, LtTypeBitfield);
            LiControlSet(kShadowFlags, &shadows);
            const bool through = (choice & 2) != 0;
            LiMaterialSetShaderByPrototype(s.materials[object], kRlTransparencyClass,
                                           through ? "plain" : "none");
            if (through) {
                const double half[3] = {0.5, 0.5, 0.5};
                const LtData opaque = Colour(half);
                LiShaderSetArg(LiMaterialGetShader(s.materials[object], kRlTransparencyClass), "colour",
                               &opaque);
            }
            break;
        }
        case 5: {
            if (!s.group) {
                s.group = LiLightGroupCreate();
                RlGenericReference *point = s.group ? LiGenericReferenceCreate(s.lights[0]) : nullptr;
                if (!point ||
                    LiLightGroupAddLights(s.group, reinterpret_cast<LtShaderReference *>(point)) != 0)
                    __builtin_trap();
                LiGenericReferenceDestroy(point, nullptr);
                s.groupList = LiLightGroupReferenceListCreate(1, &s.group);
                if (!s.groupList || LiLightGroupListSet(s.groupList) != 0)
                    __builtin_trap();
            }
            const uint8_t level = r.Byte();
            const LtData intensity = RlDataReal(level < 64 ? 0.0 : level / 255.0, LtTypeFloat);
            LiLightGroupSetArg(s.group, 0, &intensity);
            break;
        }
        case 6: {
            const double c[3] = {r.Unit(), r.Unit(), r.Unit()};
            const LtData colour = Colour(c);
            LiShaderSetArg(s.background, "colour", &colour);
            break;
        }
        case 7:
            regenerate = s.Look(r.Unit() * 2 - 1);
            break;
        case 8: {
            area[0] = r.Byte() % kWidth;
            area[1] = std::min(kWidth - 1, area[0] + r.Byte() % kWidth);
            area[2] = r.Byte() % kHeight;
            area[3] = std::min(kHeight - 1, area[2] + r.Byte() % kHeight);
            const double c[3] = {r.Unit(), r.Unit(), r.Unit()};
            const LtData colour = Colour(c);
            LiShaderSetArg(colourShader, "colour", &colour);
            break;
        }
        case 10: {
            // A tone of a factor from 0.25 to 1.75, or none.
            const uint8_t level = r.Byte();
            const LtData factor = RlDataReal((0.25 + 1.5 * level / 255.0) / kEfficacy, LtTypeFloat);
            LiShaderSetArg(s.tone, "scale factor", &factor);
            LiToneListSet(level < 32 ? nullptr : s.toneList);
            break;
        }
        default: {
            edit = true;
            const LtData flags = RlDataNat32(2, LtTypeBitfield);
            LtData material = RlDataPointer(s.materials[object]);
            material.type = LtTypeGenericPtr;
            LiControlSet(kRegenerateFlags, &flags);
            LiControlSet(kEditedMaterial, &material);
            const double c[3] = {r.Unit(), r.Unit(), r.Unit()};
            const LtData colour = Colour(c);
            LiShaderSetArg(colourShader, "colour", &colour);
            break;
        }
        }
        if ((LiSystemUpdate() & 2) != 0)
            __builtin_trap();
        if (op == 8 && LiViewSetSubImage(s.view, area) != 0)
            __builtin_trap();
        const std::vector<uint8_t> cached = s.Run(s.cache, regenerate ? kRegeneration : kCacheRendering);
        if (cached.empty())
            __builtin_trap();
        if (op == 8 && LiViewSetSubImage(s.view, whole) != 0)
            __builtin_trap();
        ExpectFresh(s, cached, area);
        // The rest of the picture is finished by a rendering of the whole.
        if (op == 8) {
            const std::vector<uint8_t> finished = s.Run(s.cache, kCacheRendering);
            if (finished.empty())
                __builtin_trap();
            ExpectFresh(s, finished, whole);
        }
        if (edit) {
            const LtData flags = RlDataNat32(0, LtTypeBitfield), none = RlDataPointer(nullptr);
            LiControlSet(kRegenerateFlags, &flags);
            LiControlSet(kEditedMaterial, &none);
        }
    }
    return 0;
}
