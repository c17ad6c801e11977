// Fragment paths: the geometry instances and their fragments.
#include "path/LcOaFragPath.h"

#include <algorithm>

#include "node/LcOcShape.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaBasePath.h"

LcOaFragPath::~LcOaFragPath() = default;

void LcOaFragPath::Notify(unsigned bits)
{
    for (LcOcShape *fragment : m_fragments)
        fragment->Notify(bits);
}

void LcOaFragPath::RemoveFragment(LcOcShape *fragment)
{
    // The erase shifts the later fragments down one index and keeps their order, in which their
    // checksums are listed.
    auto it = std::find(m_fragments.begin(), m_fragments.end(), fragment);
    if (it != m_fragments.end())
        m_fragments.erase(it);
}

LcLBox3f LcOaFragPath::GetBoundingBox() const
{
    LcLBox3f box;
    box.MakeEmpty();
    // Null entries add nothing, so a list of nulls alone gives the same empty box as no fragments
    // at all.
    for (const LcOcShape *fragment : m_fragments)
        if (fragment)
            box.ExtendBy(fragment->CalcShapeBox());
    return box;
}

LcOaFragPath *LcOaFragPath::Find(const LcOaBasePath &path)
{
    const int length = path.GetLength();
    if (length < 1)
        return nullptr;
    LcOaNode *head = path.GetHead();
    LcOaNode *tail = path.GetTail();
    // These tests must come before the cast below: static_cast checks nothing, so the head has to
    // report itself a partition first.
    if (!head || !tail || !head->IsPartition() || !tail->IsGeometry())
        return nullptr;
    std::vector<LcOaNode *> nodes;
    nodes.reserve((size_t)length);
    for (int i = 0; i < length; ++i)
        nodes.push_back(path.GetNode(i));
    return static_cast<LcOaPartition *>(head)->GetFragPath(nodes);
}
