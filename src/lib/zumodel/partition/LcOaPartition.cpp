// The partition's run paths and sensors.
#include "partition/LcOaPartition.h"

#include <algorithm>
#include <unordered_map>

#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "path/LcOaFragPath.h"
#include "scene/LcOaSensor.h"

int LcOaPartition::m_class_type = 0;

namespace {

LcUComponent s_component;

LcOaPathLink *NewLink(LcOaNode *node, LcOaPathLink *parent)
{
    if (node->IsGeometry())
        return new LcOaFragPath(node, parent);
    return new LcOaPathLink(node, parent);
}

} // namespace

LcOaPartition::LcOaPartition() { MakePartition(); }

LcOaPartition::~LcOaPartition()
{
    DropRunPaths();
    for (LcOaSensor *sensor : m_owners)
        sensor->ForgetTargetInternal();
}

int LcOaPartition::GetType() const { return m_class_type; }

unsigned LcOaPartition::InternalSizeOf() const { return sizeof(LcOaPartition); }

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

int LcOaPartition::BuildRunPaths()
{
    DropRunPaths();
    // The last link of each node's chain, so that instances chain in the
    // order of a depth-first walk.
    std::unordered_map<LcOaNode *, LcOaPathLink *> lastInstance;
    auto chain = [&lastInstance](LcOaPathLink *link) {
        LcOaPathLink *&last = lastInstance[link->GetNode()];
        if (last)
            last->SetNextInstance(link);
        else
            link->GetNode()->FirstInstanceInternal() = link;
        last = link;
    };
    m_root_link = NewLink(this, nullptr);
    struct Frame
    {
        LcOaPathLink *m_link;
        int m_depth;
    };
    std::vector<Frame> work;
    work.push_back({m_root_link, 1});
    while (!work.empty()) {
        Frame frame = work.back();
        work.pop_back();
        // Chained when visited, so that the chains follow the walk's order.
        chain(frame.m_link);
        LcOaNode *node = frame.m_link->GetNode();
        if (!node->IsGroup())
            continue;
        const std::vector<LcOaNode *> &children = static_cast<LcOaGroup *>(node)->GetChildren();
        if (children.empty())
            continue;
        if (frame.m_depth >= kMaxRunPathDepth) {
            LcUError::Log("LcOaPartition::BuildRunPaths: instances deeper than %d links refused\n",
                          kMaxRunPathDepth);
            DropRunPaths();
            return 0;
        }
        LcOaPathLink **slot = &frame.m_link->EditFirstChild();
        size_t first = work.size();
        for (LcOaNode *child : children) {
            LcOaPathLink *link = NewLink(child, frame.m_link);
            *slot = link;
            slot = &link->EditNextSibling();
            work.push_back({link, frame.m_depth + 1});
        }
        // Visit the children in list order.
        std::reverse(work.begin() + (std::ptrdiff_t)first, work.end());
    }
    return 1;
}

void LcOaPartition::DeleteLinkTree(LcOaPathLink *top)
{
    std::vector<LcOaPathLink *> work;
    work.push_back(top);
    while (!work.empty()) {
        LcOaPathLink *link = work.back();
        work.pop_back();
        for (LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
            work.push_back(child);
        if (LcOaNode *node = link->GetNode()) {
            for (LcOaPathLink **slot = &node->FirstInstanceInternal(); *slot; slot = &(*slot)->EditNextInstance())
                if (*slot == link) {
                    *slot = link->GetNextInstance();
                    break;
                }
        }
        delete link;
    }
}

void LcOaPartition::DropRunPaths()
{
    if (!m_root_link)
        return;
    // Every chain is emptied as a whole, so the links go without the
    // per-link unchaining of DeleteLinkTree.
    std::vector<LcOaPathLink *> work;
    work.push_back(m_root_link);
    m_root_link = nullptr;
    while (!work.empty()) {
        LcOaPathLink *link = work.back();
        work.pop_back();
        for (LcOaPathLink *child = link->GetFirstChild(); child; child = child->GetNextSibling())
            work.push_back(child);
        if (LcOaNode *node = link->GetNode())
            node->FirstInstanceInternal() = nullptr;
        delete link;
    }
}

void LcOaPartition::PreRemove(LcOaGroup *group, LcOaNode *child)
{
    for (LcOaPathLink *instance = group->GetFirstInstance(); instance; instance = instance->GetNextInstance())
        if (LcOaPathLink *link = instance->RemoveChild(child))
            DeleteLinkTree(link);
}

int LcOaPartition::Initialise()
{
    if (s_component.Initialise("LcOaPartition", "LcOaPartition.cpp")) {
        LcOaGroup::Initialise();
        LcOaSensor::Initialise();
        RegisterSubClass(&m_class_type, "LcOaPartition", LcOaGroup::GetClassType(), nullptr);
    }
    return 1;
}

int LcOaPartition::Terminate()
{
    if (s_component.Terminate()) {
        UnregisterSubClass(&m_class_type);
        m_class_type = 0;
        LcOaSensor::Terminate();
        LcOaGroup::Terminate();
    }
    return 1;
}

int LcOaPartition::IsInitialised() { return s_component.IsInitialised(); }
