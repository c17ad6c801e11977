// The partition as a node: construction, sizes, explicit copies, the
// sensors that hear it, its file facts and the component that starts the
// classes it uses. Run paths, updates, drawing, compaction, overrides and
// lights live in the LcOaPartition*.cpp files beside this one.
#include "partition/LcOaPartition.h"

#include <algorithm>
#include <cstdint>

#include "attribute/LcOaBinaryAttribute.h"
#include "attribute/LcOaMaterial.h"
#include "attribute/LcOaNameAttribute.h"
#include "attribute/LcOaNat64Attribute.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "attribute/LcOaPublishAttribute.h"
#include "attribute/LcOaSemanticPriority.h"
#include "attribute/LcOaTransform.h"
#include "container/LcUVoidPtrDict.h"
#include "error/LcUComponent.h"
#include "geomnode/LcOaExGeometry.h"
#include "hierarchy/LcOcStaticBase.h"
#include "hierarchy/LcOgHierarchyBuilder.h"
#include "hyperlink/LcOaURLAttribute.h"
#include "light/LcOaLight.h"
#include "memory/LcUMemoryPool.h"
#include "object/LcOaExplicitDict.h"
#include "paging/LcUPage.h"
#include "partition/LcOaLinkTree.h"
#include "partition/LcOaPartitionTraversable.h"
#include "partition/LcOaRuntimeGroup.h"
#include "partition/LcOaRuntimeLeaf.h"
#include "registry/LcUSysRegistry.h"
#include "scene/LcOaSensor.h"
#include "shape/LcOaCoreShape.h"
#include "value/LcOaData.h"
#include "vistrel/LcOaVistrelAttribute.h"

int LcOaPartition::m_class_type = 0;
int LcOaPartition::s_split_threshold = LcOaPartition::kDefaultSplitThreshold;

namespace
{

LcUComponent s_component;

const LcUSysRegistry::Mode kRegistryMode = 11;

} // namespace

LcOaPartition::LcOaPartition(int usage) : m_usage(usage), m_anchor(new LcOaPartitionTraversable(this))
{
    MakePartition();
}

LcOaPartition::~LcOaPartition()
{
    // The model goes whole: the geometry arrays of a document's pages go
    // back to its memory pool in bulk, its regions whole when nothing else
    // holds its geometry.
    LcUMemoryPool::FreeInBulk bulk;
    DetachPropsReader();
    for (LcOaAttribute *placeholder : m_load_failed)
        placeholder->Unref();
    m_load_failed.clear();
    Invalidate();
    delete m_anchor;
    RemoveAllLights();
    for (LcOaSensor *sensor : m_owners)
        sensor->ForgetTargetInternal();
}

int LcOaPartition::GetType() const
{
    return m_class_type;
}

unsigned LcOaPartition::InternalSizeOf() const
{
    return sizeof(LcOaPartition);
}

std::uint64_t LcOaPartition::ExternalSizeOf(LcUVoidPtrDict *visited, int type, Location where) const
{
    std::uint64_t size = LcOaGroup::ExternalSizeOf(visited, type, where);
    if (IsSizeOfType(type))
        size += sizeof(LcOaLight *) * m_lights.size();
    for (const LcOaLight *light : m_lights)
        size += light->CalcSizeOf(visited, type, where);
    if (type != 0 || !m_trav_root)
        return size;
    // The runtime hierarchy: each node with its child array, each shape once.
    std::vector<const LcOcBaseTraversable *> work;
    work.push_back(m_trav_root);
    while (!work.empty()) {
        const LcOcBaseTraversable *node = work.back();
        work.pop_back();
        if (!visited->Enter(node, nullptr))
            continue;
        if (node->IsShape()) {
            size += dynamic_cast<const LcOaCoreShape *>(node) ? sizeof(LcOaCoreShape) : sizeof(LcOcShape);
            continue;
        }
        const LcOcStaticBase *base = static_cast<const LcOcStaticBase *>(node);
        size += (base->IsLeaf() ? sizeof(LcOaRuntimeLeaf) : sizeof(LcOaRuntimeGroup)) +
                sizeof(LcOcBaseTraversable *) * (std::uint64_t)base->GetNumChildren();
        for (int i = 0; i < base->GetNumChildren(); ++i)
            if (const LcOcBaseTraversable *child = base->GetChild(i))
                work.push_back(child);
    }
    return size;
}

LcOaPartition *LcOaPartition::MakeExplicit()
{
    Update(eUPDATE_IF_NEEDED);
    LcOaExplicitDict dict;
    MakeExplicit(&dict);
    return this;
}

LcOaSceneBase *LcOaPartition::MakeExplicit(LcOaExplicitDict *dict)
{
    MakeContentsExplicit(dict, this);
    // A copy took its original's instance chain; the links follow.
    auto relink = [dict](LcOaPathLink *root) {
        if (!root || root->GetParent())
            return;
        LcOaForEachLinkInTree(root, [dict](LcOaPathLink *link) {
            LcOaNode *node = link->GetNode();
            if (!node)
                return;
            LcOaSceneBase *form = dict->Find(node);
            if (!form || form == node || !form->IsOfType(LcOaNode::GetClassType()))
                return;
            LcOaNode *copy = static_cast<LcOaNode *>(form);
            if (node->GetFirstInstance() && copy->GetFirstInstance() == node->GetFirstInstance())
                node->FirstInstanceInternal() = nullptr;
            link->SetNode(copy);
        });
    };
    relink(m_root_link);
    relink(m_kept_root_link);
    return this;
}

void LcOaPartition::Notify(unsigned int flags)
{
    std::vector<LcOaSensor *> owners(m_owners);
    for (LcOaSensor *sensor : owners)
        sensor->Notify(flags);
    LcOaGroup::Notify(flags);
}

void LcOaPartition::AddOwner(LcOaSensor *sensor)
{
    if (std::find(m_owners.begin(), m_owners.end(), sensor) == m_owners.end())
        m_owners.push_back(sensor);
}

void LcOaPartition::RemoveOwner(LcOaSensor *sensor)
{
    auto it = std::find(m_owners.begin(), m_owners.end(), sensor);
    if (it != m_owners.end())
        m_owners.erase(it);
}

void LcOaPartition::SetFilename(const std::u16string &name)
{
    m_filename = name;
    if (m_source_filename.empty())
        m_source_filename = name;
}

// ---------------------------------------------------------------------------
// Component

void *LcOaPartition::Create(LcUReadStream *, int)
{
    return static_cast<LcOaBase *>(new LcOaPartition(1));
}

int LcOaPartition::Initialise()
{
    if (s_component.Initialise("LcOaPartition", "LcOaPartition.cpp")) {
        LcOaGroup::Initialise();
        // Run paths and the graph reader find transforms by their class: a
        // partition started alone must still place its groups.
        LcOaTransform::Initialise();
        LcOaSensor::Initialise();
        LcOaExGeometry::Initialise();
        LcOaCoreShape::Initialise();
        LcOaLight::Initialise();
        LcOgHierarchyBuilder::Initialise();
        // Paged properties are dropped when the pager asks.
        LcUPage::Initialise();
        // Properties that cannot be read are replaced by text attributes.
        LcOaNameAttribute::Initialise();
        // Every stored attribute family: whatever reads or writes a partition
        // can then read or write the attributes its model holds.
        LcOaMaterial::Initialise();
        LcOaSemanticPriority::Initialise();
        LcOaNat64Attribute::Initialise();
        LcOaURLAttribute::Initialise();
        LcOaData::Initialise();
        LcOaPropertyAttribute::Initialise();
        LcOaPublishAttribute::Initialise();
        LcOaBinaryAttribute::Initialise();
        LcOaVistrelAttribute::Initialise();
        RegisterSubClass(&m_class_type, "LcOaPartition", LcOaGroup::GetClassType(), &LcOaPartition::Create);
        LcUSysRegistry::Initialise();
        SetSplitThreshold(LcUSysRegistry::GetInt32("Performance", "Runtime hierarchy split threshold",
                                                   kDefaultSplitThreshold, kRegistryMode));
    }
    return 1;
}

int LcOaPartition::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSubClass(&m_class_type);
        m_class_type = 0;
        LcUSysRegistry::Terminate();
        LcOaVistrelAttribute::Terminate();
        LcOaBinaryAttribute::Terminate();
        LcOaPublishAttribute::Terminate();
        LcOaPropertyAttribute::Terminate();
        LcOaData::Terminate();
        LcOaURLAttribute::Terminate();
        LcOaNat64Attribute::Terminate();
        LcOaSemanticPriority::Terminate();
        LcOaMaterial::Terminate();
        LcOaNameAttribute::Terminate();
        LcUPage::Terminate();
        LcOgHierarchyBuilder::Terminate();
        LcOaLight::Terminate();
        LcOaCoreShape::Terminate();
        LcOaExGeometry::Terminate();
        LcOaSensor::Terminate();
        LcOaTransform::Terminate();
        LcOaGroup::Terminate();
    }
    return 1;
}

int LcOaPartition::IsInitialised()
{
    return s_component.IsInitialised();
}
