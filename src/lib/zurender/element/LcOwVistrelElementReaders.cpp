// What model readers bring to the Vistrel element: the material and
// texture-space attributes of a scene's nodes, turned into the element's
// materials, assignments and texture spaces, and the installation of the
// module's reader interface.
#include "element/LcOwKIVOInterface.h"
#include "element/LcOwVistrelElement.h"

#include "geomnode/LcOaExGeometry.h"
#include "material/LcOwMaterial.h"
#include "plugin/LcOpScenePlugin.h"
#include "scene/LcOaGroup.h"
#include "vistrel/LcOaVistrelMaterialAttribute.h"
#include "vistrel/LcOaVistrelTextureSpaceAttribute.h"

#include <unordered_map>
#include <unordered_set>
#include <vector>

bool LcOwVistrelElement::RegisterVistrelInterface()
{
    // Installed once per process and never removed: readers may keep the
    // pointer for as long as they run.
    if (!LcOpScenePlugin::GetVistrelInterface())
        LcOpScenePlugin::SetVistrelInterface(new LcOwKIVOInterface);
    return true;
}

void LcOwVistrelElement::AddTKVistrelAttributes(LcOaNode *node)
{
    // One material per attribute object for the whole walk, so that nodes
    // sharing an attribute share the material even when its name was
    // already taken by a different description.
    std::unordered_map<const LcOaAttribute *, LcOwMaterial *> madeFor;
    // A node reached again through another instance adds nothing new; it
    // is visited once, so that a model sharing deep subtrees is walked in
    // time proportional to its nodes. The walk keeps its own stack: a
    // model's depth is the reader's to choose.
    std::unordered_set<const LcOaNode *> visited;
    std::vector<LcOaNode *> pending;
    if (node)
        pending.push_back(node);
    const int materialType = LcOaVistrelMaterialAttribute::GetClassType();
    const int textureSpaceType = LcOaVistrelTextureSpaceAttribute::GetClassType();
    while (!pending.empty()) {
        LcOaNode *current = pending.back();
        pending.pop_back();
        if (!visited.insert(current).second)
            continue;
        for (int i = 0; i < current->GetNumAttributes(); ++i) {
            const LcOaAttribute *attribute = current->GetAttribute(i);
            if (!attribute)
                continue;
            const int type = attribute->GetType();
            if (LcOaBase::IsTypeOfType(type, materialType)) {
                LcOwMaterial *&material = madeFor[attribute];
                // A material made from a description belongs to the model
                // (a file set keeps only its stub); one found keeps its type.
                if (!material) {
                    const auto *source = static_cast<const LcOaVistrelMaterialAttribute *>(attribute);
                    material = m_materials.AddTKMaterialNonLossy(source->GetUserNameEx(),
                                                                 source->GetMaterial(), nullptr);
                }
                if (material)
                    m_materials.AddMaterialMapping(static_cast<const LcOaNode *>(current), material);
            } else if (LcOaBase::IsTypeOfType(type, textureSpaceType) && current->IsGeometry()) {
                AddTKTextureSpace(
                    static_cast<const LcOaExGeometry *>(current),
                    static_cast<const LcOaVistrelTextureSpaceAttribute *>(attribute)->GetTextureSpace());
            }
        }
        if (current->IsGroup()) {
            const std::vector<LcOaNode *> &children = static_cast<LcOaGroup *>(current)->GetChildren();
            // Pushed last to first, so the first child is visited first.
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                if (*child)
                    pending.push_back(*child);
        }
    }
    m_materials.ResolveFilenames();
    m_background.ResolveFilenames(kBackgroundClass);
}

LcOwMaterial *LcOwVistrelElement::AddTKUserMaterial(const LcOaPathLink *path, const unsigned short *name,
                                                    const LcOaVistrelMaterial &description)
{
    if (!path)
        return nullptr;
    LcOwMaterial *material = m_materials.AddTKMaterial(name, description);
    m_materials.AddMaterialMapping(path, material);
    return material;
}

LcOwMaterial *LcOwVistrelElement::AddTKUserMaterial(const LcOaNode *node, const unsigned short *name,
                                                    const LcOaVistrelMaterial &description)
{
    if (!node)
        return nullptr;
    LcOwMaterial *material = m_materials.AddTKMaterial(name, description);
    m_materials.AddMaterialMapping(node, material);
    return material;
}

LcOwTextureSpace *LcOwVistrelElement::AddTKTextureSpace(const LcOaExGeometry *geometry,
                                                        const LcOaVistrelTextureSpace &textureSpace)
{
    if (!geometry)
        return nullptr;
    LcOwTextureSpace *space = m_texture_spaces.Enter(geometry);
    if (space)
        space->SetValue(textureSpace);
    return space;
}
