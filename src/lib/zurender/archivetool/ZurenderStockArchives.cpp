// Writes the module's stock archives with the kit's own archive writer, at
// build time: the ready-made materials, lights, backgrounds, foregrounds
// and render styles in the kit's data library (Vistrel/kivo/tessaly_data),
// each in the "#lcow_*" folder its panel looks for, and the template of the
// user archive (Vistrel/user_archive_template.rla), one empty folder for
// each panel.
//
//   zurender_stock_archives <plug-in folder> <scratch folder>
//
// The kit is started over the plug-in folder's data library as the module
// starts it; its settings, state and cache go to the scratch folder, so the
// build never touches the builder's own folders.
#include "lisesman.h"
#include "lishader.h"
#include "sn_api.h"
#include "sn_store.h"

#include "element/LcOwVistrelElement.h"
#include "error/LcUError.h"
#include "kernel/LcOpReviewComponents.h"
#include "plugindb/LcOpDB.h"
#include "util/LcOwUtil.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"
#include "string/LcUWideStringBuffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace
{

constexpr LtNat32 kMoveIn = 0x30000;
constexpr unsigned kLightClass = 0x50008, kForegroundClass = 0x50006, kBackgroundClass = 0x50007,
                   kRenderStyleClass = 0x8C0001;

struct Colour
{
    const char *name;
    double r, g, b;
    const char *reflectance;
};

_LtEntity *Directory(const char *name, std::initializer_list<_LtEntity *> children = {})
{
    _LtEntity *d = LiEntityCreateDirectory(name, nullptr);
    for (_LtEntity *child : children)
        if (d && child)
            LiEntitySetEntity(d, child, nullptr, kMoveIn);
    return d;
}

_LtEntity *Material(const Colour &c)
{
    LcOaVistrelMaterial description;
    auto *colour = new LcOaShader;
    colour->SetName("plain");
    colour->AddColorArg("colour", c.r, c.g, c.b);
    description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
    auto *reflectance = new LcOaShader;
    reflectance->SetName(c.reflectance);
    description.SetShader(LcOaVistrelMaterial::eREFLECTANCE, reflectance);
    _LtMaterial *material = LcOwUtil::MakeMaterial(description);
    _LtEntity *entity = material ? LiEntityCreateMaterial(c.name, material) : nullptr;
    if (material)
        LiMaterialDestroy(material);
    return entity;
}

_LtEntity *Folder(const char *tag, std::initializer_list<Colour> colours)
{
    _LtEntity *folder = Directory(tag);
    for (const Colour &c : colours)
        if (_LtEntity *m = Material(c))
            LiEntitySetEntity(folder, m, nullptr, kMoveIn);
    return folder;
}

_LtEntity *Light(const char *name, const char *type)
{
    // The light takes the shader.
    _LtShader *shader = LiShaderCreate(kLightClass, type);
    return shader ? LiEntityCreateLight(name, shader) : nullptr;
}

_LtEntity *WithShader(_LtEntity *(*create)(const char *, _LtShader *), const char *name, unsigned shaderClass,
                      const char *type, double r = -1, double g = 0, double b = 0)
{
    _LtShader *shader = LiShaderCreate(shaderClass, type);
    if (!shader)
        return nullptr;
    if (r >= 0) {
        LtData colour{};
        colour.type = LtTypeColour;
        colour.value.v[0] = r;
        colour.value.v[1] = g;
        colour.value.v[2] = b;
        LiShaderSetArg(shader, "colour", &colour);
    }
    // These entities keep a copy of the shader.
    _LtEntity *entity = create(name, shader);
    LiShaderDestroy(shader);
    return entity;
}

bool Save(_LtEntity *top, const std::string &path)
{
    if (!top)
        return false;
    unlink(path.c_str());
    const LtStatus status = LiEntitySave(top, path.c_str());
    unlink((path + ".bak").c_str());
    LiEntityDestroy(top);
    if (status & 2) {
        std::fprintf(stderr, "zurender_stock_archives: cannot write %s (kit status 0x%x)\n", path.c_str(),
                     unsigned(status));
        return false;
    }
    // Installed archives are read, not written: the user's own go to the
    // user archive.
    chmod(path.c_str(), 0444);
    return true;
}

bool WriteAll(const std::string &plugins)
{
    const std::string library = plugins + "/Vistrel/kivo/tessaly_data";
    bool ok = true;
    ok &= Save(Directory("Stock Materials",
                         {Folder("#lcow_material", {{"Red Plastic", 0.8, 0.1, 0.1, "plastic"},
                                                    {"Blue Plastic", 0.1, 0.2, 0.8, "plastic"},
                                                    {"Polished Steel", 0.7, 0.7, 0.72, "metal"},
                                                    {"Brushed Aluminium", 0.8, 0.8, 0.82, "metal"},
                                                    {"Concrete", 0.6, 0.6, 0.58, "matte"},
                                                    {"White Paint", 0.92, 0.92, 0.9, "matte"}})}),
               library + "/lcow_stock_materials.rla");
    // The templates are an archive of their own: a folder of materials
    // beside the materials' folder would make the whole archive the
    // materials panel's entry.
    ok &= Save(Directory("Material Templates",
                         {Folder("#lcow_material_template", {{"Plastic", 0.5, 0.5, 0.5, "plastic"},
                                                             {"Metal", 0.5, 0.5, 0.5, "metal"},
                                                             {"Matte", 0.5, 0.5, 0.5, "matte"}})}),
               library + "/lcow_material_templates.rla");
    ok &= Save(
        Directory("Stock Lighting",
                  {Directory("#lcow_lighting", {Light("Point Light", "point"), Light("Spot Light", "spot"),
                                                Light("Distant Light", "distant")})}),
        library + "/lcow_stock_lighting.rla");
    ok &= Save(
        Directory(
            "Stock Scenery",
            {Directory("#lcow_background",
                       {WithShader(LiEntityCreateBackground, "White", kBackgroundClass, "plain", 1, 1, 1),
                        WithShader(LiEntityCreateBackground, "Sky Blue", kBackgroundClass, "plain", 0.53,
                                   0.81, 0.92),
                        WithShader(LiEntityCreateBackground, "Black", kBackgroundClass, "plain", 0, 0, 0)}),
             Directory("#lcow_foreground",
                       {WithShader(LiEntityCreateForeground, "Clear", kForegroundClass, "none")})}),
        library + "/lcow_stock_scenery.rla");
    ok &= Save(
        Directory("Stock Render Styles",
                  {Directory("#lcow_render_style", {WithShader(LiEntityCreateRenderStyle, "Photorealistic",
                                                               kRenderStyleClass, "photorealistic")})}),
        library + "/lcow_stock_render_styles.rla");
    // The template stays writable beside the module only in the build tree;
    // its copies are the user's own.
    ok &= Save(Directory("#lcow_user_template", {Directory("#lcow_material"), Directory("#lcow_lighting"),
                                                 Directory("#lcow_background"), Directory("#lcow_foreground"),
                                                 Directory("#lcow_render_style")}),
               plugins + "/Vistrel/user_archive_template.rla");
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zurender_stock_archives <plug-in folder> <scratch folder>\n");
        return 2;
    }
    const std::string plugins = argv[1], scratch = argv[2];
    mkdir(scratch.c_str(), 0700);
    for (const char *variable : {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
        setenv(variable, (scratch + "/" + variable).c_str(), 1);
    LcUError::Initialise();
    LcOpReviewComponents::Initialise();
    LcUWideStringBuffer folder;
    folder.SetFromUTF8String(plugins.c_str());
    LcOpDB::LoadPlugins(folder.GetString(), 0);
    LcOwVistrelElement::Initialise();
    LcOwUtil::Initialise();
    _LtEntity *probe = LiEntityCreateDirectory("probe", nullptr);
    bool ok = probe != nullptr;
    if (!ok)
        std::fprintf(stderr, "zurender_stock_archives: the kit did not start over %s\n", plugins.c_str());
    else
        LiEntityDestroy(probe);
    if (ok)
        ok = WriteAll(plugins);
    LcOwUtil::Terminate();
    LcOwVistrelElement::Terminate();
    LcOpDB::ReleasePlugins();
    LcOpReviewComponents::Terminate();
    return ok ? 0 : 1;
}
