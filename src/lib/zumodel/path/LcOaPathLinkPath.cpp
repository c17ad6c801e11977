// The path-valued questions of a path link: comparing the link's instance
// with a path, and making the path of the instance.
#include "path/LcOaBasePath.h"
#include "path/LcOaPathLink.h"

bool LcOaPathLink::operator==(const LcOaBasePath &path) const
{
    return path == this;
}

int LcOaPathLink::Contains(const LcOaBasePath &path) const
{
    // The path cut after the last occurrence of this link's node.
    int end = path.GetLength();
    while (end > 0 && path.GetNode(end - 1) != m_node)
        --end;
    if (end == 0 || end != GetLength())
        return 0;
    const LcOaPathLink *link = this;
    for (int i = end - 1; i >= 0; --i, link = link->m_parent)
        if (!link || link->m_node != path.GetNode(i))
            return 0;
    return link == nullptr;
}

void LcOaPathLink::MakePath(LcOaBasePath *path) const
{
    int length = GetLength();
    path->Clear();
    path->Reserve(length);
    for (int i = 0; i < length; ++i)
        path->Push(nullptr);
    const LcOaPathLink *link = this;
    for (int i = length - 1; i >= 0; --i, link = link->m_parent)
        path->SetNode(i, link->m_node);
}
