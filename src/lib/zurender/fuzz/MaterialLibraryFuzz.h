// The reading road of the material library fuzz target, shared with the
// test that reads the target's seeds and their cuts.
//
// Input: byte 0 chooses the command (0 load, 1 append, 2 merge); the rest
// is a material library file. It is read into a review whose materials
// element holds two materials; a library that is refused must leave them
// as they were, which the road checks itself.
// The kit, the kernel and the materials element must be started.
#pragma once

#include "dictionary/LcOwMaterialDict.h"
#include "element/LcOwVistrelElement.h"
#include "kernel/LcOpKernel.h"
#include "lisesman.h"
#include "material/LcOwMaterial.h"
#include "panels/ZurenderMaterialLibrary.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <cstddef>
#include <cstdint>
#include <string>

// A review with the materials "Brick" and "Slate".
struct MaterialLibraryFuzzReview
{
    LcOpKernel kernel;
    void Reset()
    {
        LcOpAutoLock lock(LcOwVistrelElement::GetClass(), &kernel, 0);
        LcOwVistrelElement *e = LcOwVistrelElement::Edit(&kernel, lock);
        if (!e)
            return;
        LcOwMaterialDict &dict = e->EditMaterialDict();
        dict.RemoveAllMaterials();
        static constexpr unsigned short kBrick[] = {'B', 'r', 'i', 'c', 'k', 0};
        static constexpr unsigned short kSlate[] = {'S', 'l', 'a', 't', 'e', 0};
        for (const unsigned short *name : {kBrick, kSlate}) {
            LcOaVistrelMaterial description;
            auto *colour = new LcOaShader;
            colour->SetName("plain");
            colour->AddColorArg("colour", 0.5, 0.25, name == kBrick ? 0.0 : 1.0);
            description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
            dict.AddTKMaterial(name, description)->RequireEntity();
        }
    }
    // Takes every material out, so that nothing of an input outlives it.
    void Empty()
    {
        LcOpAutoLock lock(LcOwVistrelElement::GetClass(), &kernel, 0);
        if (LcOwVistrelElement *e = LcOwVistrelElement::Edit(&kernel, lock))
            e->EditMaterialDict().RemoveAllMaterials();
    }
    std::string Names() const
    {
        const LcOwVistrelElement *e = LcOwVistrelElement::Get(&kernel);
        std::string text;
        for (int i = 0; e && i < e->GetNumMaterials(); ++i) {
            LcUStringBuffer name;
            LcUWideString::ExtractUTF8String(e->GetMaterial(i)->GetWideName(), &name);
            text += std::string(name.IsNull() ? "" : name.GetString()) + ";";
        }
        return text;
    }
};

// Reads the input into the review, reset first; the command's status, or
// -1 when a refused library changed the review's materials.
inline int MaterialLibraryFuzzRead(const uint8_t *data, size_t size, MaterialLibraryFuzzReview *review)
{
    if (size < 1)
        return ZurenderMaterialLibrary::eDAMAGED;
    review->Reset();
    const std::string before = review->Names();
    const auto kind = static_cast<ZurenderMaterialLibrary::Kind>(data[0] % 3);
    const std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
    const int status =
        ZurenderMaterialLibrary::ReadLibrary(&review->kernel, bytes, "fuzz.tkp", nullptr, kind);
    if (status != ZurenderMaterialLibrary::eOK && review->Names() != before)
        return -1;
    return status;
}
