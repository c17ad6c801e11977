// A publish through the review kernel: the kernel loads a published
// document, the runtime watches it, and the kernel's publish of the review
// to out/plant.tkd raises the event on which the runtime fills
// out/plant_Vistrel_Maps with the images the module's materials name beside
// the loaded document.
#include "../../../zukernel/tests/document/TkdTestBoxes.h"
#include "RuntimeTestWorld.h"

#include "TkTestCommandOutput.h"
#include "attribute/LcOaExPublishAttribute.h"
#include "document/LcOpTkdFormat.h"
#include "document/LcOpTkdWriter.h"
#include "light/LcOaLight.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpStandardElements.h"
#include "util/LcOwUtil.h"
#include "viewer/LcOaViewer.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include "lisesman.h"

using runtimetest::Locator;
using runtimetest::RunWithRuntime;
using runtimetest::SearchFolders;

namespace
{

// A kit material entity whose colour is an image of that file.
_LtEntity *ImageEntity(const char *name, const std::string &file)
{
    LcOaVistrelMaterial description;
    auto *image = new LcOaShader;
    image->SetName("wrapped image");
    image->AddStringArg("file name", W(U16(file)));
    description.SetShader(LcOaVistrelMaterial::eCOLOR, image);
    // A null material from MakeMaterial makes the entity null too. The material is destroyed here
    // in either case, so the caller gets only the entity to destroy, or null.
    _LtMaterial *material = LcOwUtil::MakeMaterial(description);
    _LtEntity *entity = material ? LiEntityCreateMaterial(name, material) : nullptr;
    if (material)
        LiMaterialDestroy(material);
    return entity;
}

} // namespace

TEST(ZurenderRuntimeKernelPublishTest, TheKernelsPublishFillsTheMapsFolder)
{
    const std::string answer = RunWithRuntime([] {
        // The class registrations are undone at the end in exactly the reverse order, box classes
        // first and standard elements last.
        LcOpStandardElements::Initialise();
        LcOpShadowElements::Initialise();
        LcOaViewer::Initialise();
        LcOaLight::Initialise();
        LcOaPublishAttribute::Initialise();
        TkdStartBoxClasses();
        ScratchDir scratch;
        SearchFolders folders(scratch);
        const std::string docs = scratch / "docs";
        // The two images differ in size, so the identify output below shows which picture ended up
        // under which name.
        std::system(("mkdir -p '" + docs + "/tex' '" + (scratch / "out") + "' && cd '" + docs +
                     "' && convert -size 16x8 xc:red tex/brick.png && convert -size 8x8 xc:blue wood.png")
                        .c_str());
        std::string text;
        {
            // This block ends the lives of the document, kernel, locator and runtime before the
            // classes are terminated below.
            LcOpTkdDocument doc;
            // A failed setup step returns its own short text, so the comparison at the end shows
            // which step stopped the test.
            if (TkdFillBoxes(&doc, 2, 1) != 1)
                return std::string("no boxes");
            LcOpTkdWriter writer;
            writer.SetReadSettings(0);
            if (writer.Save(W(U16(docs + "/plant.tkd")), &doc, nullptr) != LcOpTkdWriter::eSAVED)
                return std::string("no document");
            LcOpKernel kernel;
            if (kernel.LoadFile(W(U16(docs + "/plant.tkd")), nullptr) != 0)
                return std::string("no load");
            Locator locator;
            locator.Install();
            ZurenderRuntime runtime;
            // The runtime must be active before PublishFile, because nothing here calls
            // PublishMaps directly: the maps folder is filled only if the publish event reaches
            // the runtime.
            runtime.Activate(&kernel);
            for (const auto &[name, file] : {std::pair<const char *, const char *>{"Brick", "tex\\brick.png"},
                                             std::pair<const char *, const char *>{"Wood", "wood.png"}}) {
                _LtEntity *entity = ImageEntity(name, file);
                // A null entity adds "0" without calling the kernel, so two successful additions
                // give "11".
                text += std::to_string(entity && LcOwVistrelElement::DeltaAddMaterial(&kernel, entity));
                // The entity is still this loop's to destroy after the add, whether or not the
                // kernel accepted it.
                if (entity)
                    LiEntityDestroy(entity);
            }
            LcOaExPublishAttribute publish;
            publish.SetFlags(LcOpTkdFormat::eMAY_RESAVE);
            text += " " +
                    std::to_string(kernel.PublishFile(W(U16(scratch / "out/plant.tkd")), &publish, nullptr));
            const std::string maps = scratch / "out/plant_Vistrel_Maps";
            // Errors from identify are captured as well, so a missing image appears in the
            // compared text. The backslash name tex\brick.png must arrive as plain brick.png,
            // without its subfolder.
            text += " " + TkTestCommandOutput("identify -format '%f %w×%h ' '" + maps + "/brick.png' '" +
                                              maps + "/wood.png' 2>&1");
            // Deactivated while the kernel it was activated with is still alive.
            runtime.Deactivate();
        }
        TkdEndBoxClasses();
        LcOaPublishAttribute::Terminate();
        LcOaLight::Terminate();
        LcOaViewer::Terminate();
        LcOpShadowElements::Terminate();
        LcOpStandardElements::Terminate();
        return text;
    });
    // "11" is the two additions and "1" the publish result; the trailing space comes from the
    // identify format.
    EXPECT_EQ(answer, "11 1 brick.png 16×8 wood.png 8×8 ");
}
