// A review's render style brings its post-process list: a published plant
// whose render-style element holds a style with a "linear scale" entry,
// rendered by tkrender --rendered, is the plain plant's picture (the same
// style without the entry) with its levels taken from 20 %..60 % to the
// whole range, as ImageMagick's -level 20%,60% takes them.
#include "../element/ModuleElementsTestRun.h"

#include "TkPlantBuilder.h"
#include "TkTestCommandOutput.h"
#include "TkTestRunProgram.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdDocument.h"
#include "document/LcOpTkdWriter.h"
#include "standard/LcOpStandardElements.h"
#include "session/ZurenderSession.h"
#include "shadow/LcOpShadowElements.h"
#include "viewer/LcOaViewer.h"

#include "liitface.h"
#include "lishader.h"
#include "lishpost.h"
#include "lisesman.h"
#include "si_slist.h"
#include "sn_api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

// A "photorealistic" style entity; with the entry, its post-process list
// is one "linear scale" from low to high.
_LtEntity *Style(bool entry, double low, double high)
{
    _LtShader *interface = LiInterfaceCreate(0x8C0001, "photorealistic");
    _LtEntity *style = interface ? LiEntityCreateRenderStyle("style", interface) : nullptr;
    if (interface)
        LiShaderDestroy(interface);
    if (!style || !entry)
        return style;
    _LtShader *scale = LiShaderCreate(kLiPostprocessClass, "linear scale");
    const LtData from = RlDataReal(low, LtTypeFloat), to = RlDataReal(high, LtTypeFloat);
    LtShaderReference *list = nullptr;
    if (scale &&
        !(LiShaderSetArg(scale, "min intensity", &from) | LiShaderSetArg(scale, "max intensity", &to)))
        list = LiShaderReferenceCreate(scale);
    else if (scale)
        LiShaderDestroy(scale);
    LtData value = RlDataPointer(list);
    value.type = LtTypeGenericPtr;
    const LtStatus status =
        list ? LiEntitySetVariable(style, ZurenderSession::kRenderStylePostprocessVariable, &value) : 2;
    if (list)
        LiShaderReferenceDestroy(list, 1);
    if (status) {
        LiEntityDestroy(style);
        return nullptr;
    }
    return style;
}

// The plant published at path with style as its review's render style;
// "" when written, else what failed.
std::string Publish(const std::string &path, _LtEntity *style)
{
    if (!style)
        return "no style";
    TkPlantBuilder builder;
    LcOaPartition *root = builder.Build(2000);
    LcOpTkdDocument doc;
    doc.SetPartition(root);
    root->Unref();
    if (root->Update() != 1)
        return "no plant";
    LcOwRenderStyleElement::Require(doc.EditSceneProps().EditElements())->Set(style);
    const std::u16string wide(path.begin(), path.end());
    LcOpTkdWriter writer;
    writer.SetReadSettings(0);
    return writer.Save(reinterpret_cast<const unsigned short *>(wide.c_str()), &doc, nullptr) ==
                   LcOpTkdWriter::eSAVED
               ? ""
               : "not saved";
}

} // namespace

TEST(RenderStylePostprocessRendered, TheDocumentsStyleBringsItsListToTheRenderedPicture)
{
    ScratchDir scratch;
    const std::string folder = scratch.Path();
    const std::string answer = RunWithElements([&] {
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaPublishAttribute::Initialise();
        std::string text;
        for (const bool entry : {false, true}) {
            _LtEntity *style = Style(entry, 0.2, 0.6);
            const std::string failed = Publish(folder + (entry ? "/styled.tkd" : "/plain.tkd"), style);
            text += failed.empty() ? "1" : failed;
            if (style)
                LiEntityDestroy(style);
        }
        LcOaPublishAttribute::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        return text;
    });
    ASSERT_EQ(answer, "11");

    const std::string program = std::string(TK_BINARY_DIR) + "/bin/tkrender";
    for (const char *name : {"plain", "styled"}) {
        std::string printed;
        ASSERT_EQ(TkTestRunProgram({program, "--rendered", "--size", "96x64", folder + "/" + name + ".tkd",
                                    folder + "/" + name + ".tif"},
                                   &printed),
                  0)
            << printed;
    }
    const std::string plain = folder + "/plain.tif", styled = folder + "/styled.tif";
    EXPECT_EQ(TkTestCommandOutput("identify -format '%m %w %h' '" + styled + "'"), "TIFF 96 64");
    // The entry changes the picture: the plant's lit faces brighten.
    const int apart = std::atoi(
        TkTestCommandOutput("compare -metric AE '" + plain + "' '" + styled + "' null: 2>&1").c_str());
    EXPECT_GT(apart, 96 * 64 / 20);
    // Within a level of ImageMagick's levels on the plain picture.
    const std::string expected = folder + "/expected.tif";
    TkTestCommandOutput("convert '" + plain + "' -level 20%,60% '" + expected + "'");
    EXPECT_EQ(
        TkTestCommandOutput("compare -metric AE -fuzz 0.5% '" + expected + "' '" + styled + "' null: 2>&1"),
        "0");
}
