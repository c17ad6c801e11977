// The Vistrel element's tests: work run in a child with the kit and the
// element's component started as the module starts them, a small real
// review (the material tests' model with a geometry node, in a real review
// kernel), the element's bytes and a readable summary of what it holds.
#pragma once

#include "KitTestFolders.h"
#include "MaterialTestModel.h"
#include "texture/TextureTestScene.h"

#include "lisesman.h"
#include "lishaddb.h"
#include "sn_api.h"

#include "element/LcOwVistrelElement.h"
#include "geomnode/LcOaExGeometry.h"
#include "kernel/LcOpKernel.h"
#include "material/LcOwMaterial.h"
#include "state/LcOpAutoLock.h"
#include "util/LcOwUtil.h"
#include "vistrel/LcOaShader.h"
#include "vistrel/LcOaVistrelMaterial.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vistreltest
{

using Action = LcOpElementRWContext::Action;
constexpr Action kDo = LcOpElementRWContext::eACTION_DO, kPublished = LcOpElementRWContext::eACTION_TKD,
                 kFileSet = LcOpElementRWContext::eACTION_TKF, kCopy = LcOpElementRWContext::eACTION_COPY;

// Runs body in a child with the kit folders entered and the kernel's and
// the element's components started, stopped after.
inline std::string RunWithElement(const std::function<std::string()> &body)
{
    KitFolders folders;
    if (!folders.Ready())
        return "no data library";
    return RunInChild([&] {
        folders.Enter();
        LcOpKernel::Initialise();
        LcOwVistrelElement::Initialise();
        const std::string text = body();
        LcOwVistrelElement::Terminate();
        LcOpKernel::Terminate();
        return text;
    });
}

// A plain colour for a material slot or a background.
inline LcOaVistrelMaterial Plain(double r, double g, double b)
{
    LcOaVistrelMaterial description;
    auto *colour = new LcOaShader;
    colour->SetName("plain");
    colour->AddColorArg("colour", r, g, b);
    description.SetShader(LcOaVistrelMaterial::eCOLOR, colour);
    return description;
}

// A kit material entity of that name with a plain colour.
inline _LtEntity *MaterialEntity(const char *name, double r, double g, double b)
{
    _LtMaterial *material = LcOwUtil::MakeMaterial(Plain(r, g, b));
    _LtEntity *entity = LiEntityCreateMaterial(name, material);
    if (material)
        LiMaterialDestroy(material);
    return entity;
}

// A kit background entity of a plain colour (class 0x50007); the caller
// destroys it.
inline _LtEntity *BackgroundEntity(double r, double g, double b)
{
    LcOaShader description;
    description.SetName("plain");
    description.AddColorArg("colour", r, g, b);
    _LtShader *shader = LcOwUtil::MakeShader(description, 0x50007);
    // The entity keeps a copy of the shader.
    _LtEntity *entity = shader ? LiEntityCreateBackground("Background", shader) : nullptr;
    if (shader)
        LiShaderDestroy(shader);
    return entity;
}

// A described background of a plain colour, as a model file brings one.
inline void DescribeBackground(LcOwShaderEntity *background, double r, double g, double b)
{
    background->Clear();
    background->EditShader().SetName("plain");
    background->EditShader().AddColorArg("colour", r, g, b);
}

// The material tests' model (a, b, c) with a geometry node g, a box of
// side 2 without texture coordinates, in a real review kernel.
class World
{
public:
    World() { kernel.SetRootPartition(model.m_partition); }

    const LcOwVistrelElement *Element() const
    {
        return LcOwVistrelElement::Get(static_cast<const LcOpState *>(&kernel));
    }
    // The element edited directly under a write lock of its class, as a
    // test sets up what edits then change.
    void Edit(const std::function<void(LcOwVistrelElement *)> &edit)
    {
        LcOpAutoLock lock(LcOwVistrelElement::GetClass(), &kernel, 0);
        if (LcOwVistrelElement *e = LcOwVistrelElement::Edit(&kernel, lock))
            edit(e);
    }
    const LcOaExGeometry *Geometry() const { return m_geometry; }

    std::string Bytes(const LcOwVistrelElement &e, int version = 72, Action action = kCopy) const
    {
        return model.Write(version, action,
                           [&](LcOpElementWriteContext *context) { e.WriteContents(context, nullptr); });
    }
    int Read(LcOwVistrelElement *e, const std::string &bytes, Action action = kCopy) const
    {
        return model.Read(bytes, action,
                          [&](LcOpElementReadContext *context) { e->ReadContents(context, nullptr); });
    }

    // "materials | assignments | background | texture spaces": Name/type
    // in list order; item>material sorted ("*" every instance, "-" none);
    // the background's colour (its shader's name when only described,
    // "none" when empty) and type; g:mapping/type.
    std::string Show(const LcOwVistrelElement &e) const
    {
        std::string text;
        for (int i = 0; i < e.GetNumMaterials(); ++i)
            text += Utf8(e.GetMaterial(i)->GetWideName()) + "/" +
                    std::to_string(e.GetMaterial(i)->GetType()) + " ";
        std::vector<std::unique_ptr<LcOwMaterialMapping>> mappings;
        e.GetMappings(&mappings);
        std::vector<std::string> items;
        for (const auto &m : mappings) {
            const void *key = m->GetPath() ? static_cast<const void *>(m->GetPath()) : m->GetNode();
            items.push_back(model.NameOf(key) + (m->IsAllInstances() ? "*" : "") + ">" +
                            (m->GetMaterial() ? Utf8(m->GetMaterial()->GetWideName()) : "-"));
        }
        std::sort(items.begin(), items.end());
        text += "|";
        for (const std::string &item : items)
            text += " " + item;
        text += " | ";
        const LcOwShaderEntity &background = e.GetBackground();
        double colour[3] = {0, 0, 0};
        if (background.IsEmpty())
            text += "none";
        else if (!background.IsEntityRep())
            text += std::string("described ") + background.GetShader().GetName();
        else if (LcOwVistrelElement::GetColour(const_cast<LcOwShaderEntity &>(background).GetEntity(0),
                                               &colour)) {
            char number[64];
            std::snprintf(number, sizeof number, "(%g %g %g)", colour[0], colour[1], colour[2]);
            text += number;
        } else {
            text += "shader";
        }
        text += "/" + std::to_string(background.GetType()) + " |";
        if (const LcOwTextureSpace *space = e.GetTextureSpaceDict().Find(m_geometry))
            text += " g:" + std::to_string(space->GetMapping()) + "/" + std::to_string(space->GetType());
        return text;
    }

private:
    texturetest::SceneClasses m_classes;
    std::vector<LcLPos3f> m_corners =
        texturetest::BoxCorners(LcLPos3f(0, 0, 0), LcLVec3f(1, 1, 1), texturetest::Identity());
    LcOaExGeometry *m_geometry = new texturetest::MeshNode(&m_corners);

public:
    // Before the kernel: the kernel and its elements go before the model.
    MaterialTestModel model{0, m_geometry};
    LcOpKernel kernel;
};

} // namespace vistreltest
