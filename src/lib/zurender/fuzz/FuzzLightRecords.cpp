// Hands random light records to the light page and the edit-light dialog
// (lights one by one with their tick boxes, studios of up to 10,000 lights,
// live versions, Apply and Cancel), over a review with the kit, the kernel
// and the lights element started as the module starts them. Nothing may
// crash, and no light of the review may end up with a NaN or an infinite
// number. The input's layout is LightRecordsFuzz.h's.
#include "LightRecordsFuzz.h"
#include "ZurenderFuzzKit.h"

#include "Api/LcApplication.h"
#include "element/LcOwRenderStyleElement.h"
#include "light/LcOaLight.h"
#include "panels/ZurenderWidgetLayer.h"

#include <QApplication>

#include <cstdlib>

namespace
{
struct LightFuzzReview
{
    LcOpKernel kernel;
    ZurenderLightManager manager;
    ZurenderEditLightDialog *dialog = nullptr;
};

// The review, the page and the dialog stay up to the end of the process
// (the kit's thread-local state goes before static destructors would run);
// each input's lights go with the input.
LightFuzzReview *s_review = nullptr;

int Start()
{
    ZurenderFuzzStartKit();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "lights";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    if (ZurenderWidgetLayerStart(nullptr) & 2)
        std::abort();
    LcOpKernel::Initialise();
    LcOaLight::Initialise();
    LcOwLightsElement::Initialise();
    LcOwRenderStyleElement::Initialise();
    s_review = new LightFuzzReview;
    s_review->manager.SetState(&s_review->kernel);
    _LtEntity *directory =
        LiEntityCreateDirectory("Empty Lights Entity", reinterpret_cast<_LtEntityMask *>(5));
    s_review->manager.SetListDirectory(directory);
    s_review->manager.GetList().SetContext(nullptr, nullptr, directory);
    s_review->dialog = new ZurenderEditLightDialog(&s_review->kernel, nullptr);
    return 1;
}

// Every light out of the review and the list.
void Empty()
{
    s_review->manager.GetList().Clear();
    while (const LcOwLightsElement *lights =
               LcOwLightsElement::Get(static_cast<const LcOpState *>(&s_review->kernel))) {
        if (lights->GetNum() == 0 || !LcOwLightsElement::DeltaRemoveLight(&s_review->kernel, lights->Get(0)))
            break;
    }
    s_review->kernel.ClearUndo();
}
} // namespace

// Fontconfig keeps a few blocks of its configuration parse unreachable,
// made once as Qt starts, before the first input.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int started = Start();
    (void)started;
    if (lightfuzz::Run(data, size, &s_review->kernel, &s_review->manager, s_review->dialog) < 0)
        std::abort();
    Empty();
    return 0;
}
