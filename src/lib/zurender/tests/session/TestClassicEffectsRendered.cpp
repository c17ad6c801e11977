// A review's classic lights, foregrounds and backgrounds reach tkrender's
// rendered picture: published plants whose lights element holds a "sun"
// (placed by date and place, or by angles), a "projector" with a slide, a
// point light in a "fog light", whose foreground element holds a "ground
// fog", the "fog light" or the non-photorealistic "npr atmospheric", or
// whose background is "two planes" or "ray cube", each rendered by
// tkrender --rendered with the scan-line renderer and the ray tracer. Users
// set these through the light, foreground and background pages; the
// documents here are made through the same elements.
#include "../element/ModuleElementsTestRun.h"

#include "TkPlantBuilder.h"
#include "TkTestCommandOutput.h"
#include "TkTestRunProgram.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "element/LcOwVistrelElement.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "viewer/LcOaViewer.h"

#include "lishader.h"
#include "lisesman.h"
#include "lisystem.h"
#include "sn_api.h"
#include "sn_shidx.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

constexpr LtNat32 kLightClass = 0x50008, kForegroundClass = 0x50006, kBackgroundClass = 0x50007;

LtData Triple(LtNat32 type, double x, double y, double z)
{
    LtData d{};
    d.type = type;
    d.value.v[0] = x;
    d.value.v[1] = y;
    d.value.v[2] = z;
    return d;
}

// Sets each argument; the names of those the shader refused.
std::string Set(LtShader shader, const std::vector<std::pair<const char *, LtData>> &arguments)
{
    std::string refused;
    for (const auto &[name, value] : arguments)
        if (!shader || LiShaderSetArg(shader, name, &value))
            refused += std::string(" ") + name;
    return refused;
}

// What a document of the plant holds besides it: its lights (an ambient
// light always, so no review falls back to the eye light), foreground and
// background, each a shader made by a function that can also refuse.
struct Effects
{
    std::vector<std::function<LtShader(std::string *)>> lights;
    std::function<LtShader(std::string *)> foreground = {}, background = {};
    // Plain backgrounds of these colours under these argument names of the
    // background, each an entity of its own as the background page sets
    // them.
    std::vector<std::pair<const char *, LtData>> nested = {};
};

LtShader Ambient(std::string *refused)
{
    LtShader s = LiShaderCreate(kLightClass, "ambient");
    *refused += Set(s, {{"intensity", RlDataReal(0.25, LtTypeFloat)}});
    return s;
}

// The plant stands on the z axis with y as north; the sun over 51.5 N, 0 E.
LtShader Sun(std::string *refused, LtNat32 mode, int hours, double altitude = 90, double azimuth = 0)
{
    LtShader s = LiShaderCreate(kLightClass, "sun");
    LtTimeDate *time = LiTimeDateCreate();
    if (!time || LiTimeDateSetDate(time, 2000, 6, 21) || LiTimeDateSetTime(time, hours, 0, 0, 0))
        *refused += " date";
    *refused += Set(s, {{"mode", RlDataNat32(mode, LtTypeBitfield)},
                        {"latitude", RlDataReal(51.5, LtTypeFloat)},
                        {"longitude", RlDataReal(0, LtTypeFloat)},
                        {"altitude", RlDataReal(altitude, LtTypeFloat)},
                        {"azimuth", RlDataReal(azimuth, LtTypeFloat)},
                        {"north", Triple(LtTypeVector, 0, 1, 0)},
                        {"up", Triple(LtTypeVector, 0, 0, 1)},
                        {"time", RlDataPointer(time)}});
    return s;
}

LtShader Point(std::string *refused)
{
    LtShader s = LiShaderCreate(kLightClass, "point");
    *refused += Set(s, {{"location", Triple(LtTypePoint, 30, -40, 12)},
                        {"intensity", RlDataReal(1, LtTypeFloat)},
                        {"scattering", RlDataNat32(1, LtTypeBoolean)}});
    return s;
}

// A shader of class and name with those arguments.
std::function<LtShader(std::string *)> Made(LtNat32 shaderClass, const char *name,
                                            std::vector<std::pair<const char *, LtData>> arguments)
{
    return [=](std::string *refused) {
        LtShader s = LiShaderCreate(shaderClass, name);
        *refused += Set(s, arguments);
        return s;
    };
}

// Sets the background entity's argument to a plain background entity of
// that colour through the entity's set-argument action (0x8009), which
// makes the entity the argument's own; 0 when taken.
LtStatus SetNested(_LtEntity *background, const char *type, const char *argument, const LtData &colour,
                   std::string *refused)
{
    LtShader plain = LiShaderCreate(kBackgroundClass, "plain");
    *refused += Set(plain, {{"colour", colour}});
    _LtEntity *entity = plain ? LiEntityCreateBackground(argument, plain) : nullptr;
    if (!entity)
        return 2;
    struct
    {
        LtNat32 number, kind;
        LtData *value;
    } block{};
    LtData value{};
    value.type = LtTypeShader;
    value.value.ptr = entity;
    block.number = LiShaderStringGetIndex("background", type, argument) & 0xFFFF;
    block.value = &value;
    const LtStatus status = LiEntityAction(background, 0x8009, reinterpret_cast<LtData *>(&block));
    if (status & 2)
        LiEntityDestroy(entity);
    return status;
}

// Publishes the plant with the effects at path: "" when written, else what
// failed.
std::string Publish(const std::string &path, const Effects &effects)
{
    std::string refused;
    LcOpKernel kernel;
    int added = 1;
    for (size_t i = 0; i < effects.lights.size(); ++i) {
        LtShader light = effects.lights[i](&refused);
        const std::u16string name = u"Light " + std::u16string(1, char16_t(u'1' + i));
        added &= light ? LcOwLightsElement::DeltaAddLight(
                             &kernel, reinterpret_cast<const unsigned short *>(name.c_str()), light)
                       : 0;
    }
    if (!added)
        return "a light was not added";
    TkPlantBuilder builder;
    LcOaPartition *root = builder.Build(2000);
    LcOpTkdDocument doc;
    doc.SetPartition(root);
    root->Unref();
    if (root->Update() != 1)
        return "no plant";
    LcOpElementList &elements = doc.EditSceneProps().EditElements();
    LcOwLightsElement::Require(elements)->CopyFrom(LcOwLightsElement::Get(&kernel));
    std::vector<_LtEntity *> entities;
    if (effects.foreground) {
        entities.push_back(LiEntityCreateForeground("Foreground", effects.foreground(&refused)));
        LcOwForegroundElement::Require(elements)->Set(entities.back());
    }
    if (effects.background) {
        LtShader background = effects.background(&refused);
        const char *type = nullptr;
        LiShaderEnquire(background, nullptr, &type, nullptr, nullptr);
        const std::string name = type ? type : "";
        entities.push_back(LiEntityCreateBackground("Background", background));
        for (const auto &[argument, colour] : effects.nested)
            if (entities.back() && (SetNested(entities.back(), name.c_str(), argument, colour, &refused) & 2))
                refused += std::string(" nested ") + argument;
        LcOwVistrelElement::Require(elements)->SetBackgroundShader(entities.back());
    }
    for (_LtEntity *entity : entities)
        if (!entity)
            return "an entity was not made";
    const std::u16string wide(path.begin(), path.end());
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    const bool saved = writer.Save(reinterpret_cast<const unsigned short *>(wide.c_str()), &doc, nullptr) ==
                       LcOpTkdWriter::eSAVED;
    for (_LtEntity *entity : entities)
        LiEntityDestroy(entity);
    if (!refused.empty())
        return "refused:" + refused;
    return saved ? "" : "not saved";
}

// An ImageMagick figure of a picture.
double Figure(const std::string &picture, const std::string &format)
{
    return std::atof(TkTestCommandOutput("convert '" + picture + "' -format '" + format + "' info:").c_str());
}

// The share of pixels of two pictures more than 3 % apart.
double Apart(const std::string &a, const std::string &b, double pixels)
{
    return std::atof(TkTestCommandOutput("compare -metric AE -fuzz 3% '" + a + "' '" + b + "' null: 2>&1")
                         .c_str()) /
           pixels;
}

} // namespace

TEST(ClassicEffectsRendered, TheReviewsSunProjectorFogsAndBackgroundsReachThePicture)
{
    ScratchDir scratch;
    const std::string folder = scratch.Path();
    // The slide: red on the left half, blue on the right.
    ASSERT_EQ(TkTestCommandOutput("convert -size 64x64 xc:red -fill blue -draw 'rectangle 32,0 63,63' '" +
                                  folder + "/slide.tif' 2>&1"),
              "");
    const std::string slide = folder + "/slide.tif";
    const std::map<std::string, Effects> documents = {
        {"ambient", {{Ambient}}},
        // 2000-06-21 12:00 UTC: the sun at altitude 61.94, azimuth 179.3
        // (ephem); by date and place, and by those angles.
        {"noon", {{Ambient, [](std::string *r) { return Sun(r, 1, 12); }}}},
        {"angles", {{Ambient, [](std::string *r) { return Sun(r, 0, 0, 61.94, 179.3); }}}},
        {"midnight", {{Ambient, [](std::string *r) { return Sun(r, 1, 0); }}}},
        {"projector",
         {{Ambient, Made(kLightClass, "projector",
                         {{"location", Triple(LtTypePoint, 10, 10, 200)},
                          {"to", Triple(LtTypePoint, 10, 10, 0)},
                          {"angle", RlDataReal(30, LtTypeFloat)},
                          {"intensity", RlDataReal(2, LtTypeFloat)},
                          {"file name", RlDataText(slide.c_str())}})}}},
        {"fog",
         {{Ambient, [](std::string *r) { return Sun(r, 0, 0, 61.94, 179.3); }},
          Made(kForegroundClass, "ground fog", {{"fog distance", RlDataReal(20, LtTypeFloat)}})}},
        // The non-photorealistic renderer's atmosphere, its fog alone.
        {"npr fog",
         {{Ambient, [](std::string *r) { return Sun(r, 0, 0, 61.94, 179.3); }},
          Made(kForegroundClass, "npr atmospheric",
               {{"fog half distance", RlDataReal(20, LtTypeFloat)},
                {"fog min half distance", RlDataReal(10, LtTypeFloat)},
                {"fog noise", RlDataReal(0, LtTypeFloat)},
                {"snow amount", RlDataReal(0, LtTypeFloat)}})}},
        {"point", {{Ambient, Point}}},
        {"fog light",
         {{Ambient, Point},
          Made(kForegroundClass, "fog light", {{"fog density", RlDataReal(0.5, LtTypeFloat)}})}},
        {"two planes",
         {{Ambient},
          {},
          Made(kBackgroundClass, "two planes", {}),
          {{"front shader", Triple(LtTypeColour, 1, 0, 0)}, {"back shader", Triple(LtTypeColour, 0, 0, 1)}}}},
        {"ray cube",
         {{Ambient},
          {},
          Made(kBackgroundClass, "ray cube", {}),
          {{"primary shader", Triple(LtTypeColour, 0, 1, 0)}}}},
    };
    const std::string answer = RunWithElements([&] {
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaPublishAttribute::Initialise();
        std::string text;
        for (const auto &[name, effects] : documents) {
            const std::string failed = Publish(folder + "/" + name + ".tkd", effects);
            if (!failed.empty())
                text += name + ": " + failed + "\n";
        }
        LcOaPublishAttribute::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        return text;
    });
    ASSERT_EQ(answer, "");

    const std::string program = std::string(TK_BINARY_DIR) + "/bin/tkrender";
    constexpr int kWidth = 160, kHeight = 120;
    const double pixels = kWidth * kHeight;
    for (const char *renderer : {"scanline", "raytrace"}) {
        SCOPED_TRACE(renderer);
        auto picture = [&](const std::string &name) { return folder + "/" + name + "-" + renderer + ".tif"; };
        for (const auto &[name, effects] : documents) {
            std::string printed;
            ASSERT_EQ(TkTestRunProgram({program, "--rendered", "--renderer", renderer, "--size",
                                        std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                        folder + "/" + name + ".tkd", picture(name)},
                                       &printed),
                      0)
                << name << ": " << printed;
        }
        // The sun lights the plant; placed by the date it stands where the
        // angles put it; at midnight it stands below the ground and lights
        // the plant from below, another picture.
        EXPECT_GT(Apart(picture("ambient"), picture("noon"), pixels), 0.1);
        EXPECT_LT(Apart(picture("angles"), picture("noon"), pixels), 0.005);
        EXPECT_GT(Apart(picture("midnight"), picture("noon"), pixels), 0.1);
        // The slide's red and blue halves both land on the plant.
        const double reds = Figure(picture("projector"), "%[fx:mean.r]") -
                            Figure(picture("ambient"), "%[fx:mean.r]"),
                     blues = Figure(picture("projector"), "%[fx:mean.b]") -
                             Figure(picture("ambient"), "%[fx:mean.b]"),
                     greens = Figure(picture("projector"), "%[fx:mean.g]") -
                              Figure(picture("ambient"), "%[fx:mean.g]");
        EXPECT_GT(reds, 0.01) << "the red half";
        EXPECT_GT(blues, 0.01) << "the blue half";
        EXPECT_LT(greens, 0.25 * std::min(reds, blues)) << "no green in the slide";
        // The ground fog takes the plant towards its white; the background
        // is left as it was.
        EXPECT_GT(Figure(picture("fog"), "%[fx:mean]"), Figure(picture("angles"), "%[fx:mean]") + 0.02);
        EXPECT_EQ(Figure(picture("fog"), "%[fx:p{0,0}.r*255]"),
                  Figure(picture("angles"), "%[fx:p{0,0}.r*255]"));
        EXPECT_GT(Figure(picture("npr fog"), "%[fx:mean]"), Figure(picture("angles"), "%[fx:mean]") + 0.02);
        // The fog around the point light glows, over the background too.
        EXPECT_GT(Figure(picture("fog light"), "%[fx:mean]"), Figure(picture("point"), "%[fx:mean]") + 0.01);
        EXPECT_GT(Figure(picture("fog light"), "%[fx:p{0,0}.r*255]"),
                  Figure(picture("point"), "%[fx:p{0,0}.r*255]"));
        // Primary rays, running along the view, meet the front plane (the
        // back one lies behind the eye) and the cube's primary shader.
        EXPECT_EQ(
            TkTestCommandOutput("convert '" + picture("two planes") + "' -format '%[pixel:p{0,0}]' info:"),
            "srgb(255,0,0)");
        EXPECT_EQ(
            TkTestCommandOutput("convert '" + picture("ray cube") + "' -format '%[pixel:p{0,0}]' info:"),
            "srgb(0,255,0)");
    }
}
