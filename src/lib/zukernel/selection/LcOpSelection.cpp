#include "selection/LcOpSelection.h"

#include "action/LcOpModelAction.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "path/LcOaPathLinkMap.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

LcOaPathLinkMap *StreamPathLinkMap(LcUStream *stream)
{
    LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
    return context ? context->GetPathLinkMap() : nullptr;
}

} // namespace

int LcOpSelection::IsSelectionSelected(const LcOpSelection &other) const
{
    for (int i = 0; i < other.m_paths.Size(); ++i)
        if (!IsPathInSet(other.m_paths[i]))
            return 0;
    return 1;
}

void LcOpSelection::TogglePath(const LcOaPathLink *path)
{
    if (IsPathInSet(path))
        RemovePathFromSet(path);
    else
        AddPathToSet(path, 0);
}

void LcOpSelection::UniteSelection(const LcOpSelection &other)
{
    if (&other == this || other.m_paths.Empty())
        return;
    if (m_paths.Empty()) {
        m_paths = other.m_paths;
        return;
    }
    if (other.m_paths.Size() == 1) {
        AddPathToSet(other.m_paths[0], 0);
        return;
    }
    if (m_paths.Size() > 1) {
        AddPathsToSet(other.m_paths, 0);
        return;
    }
    // One path here: the other's paths come first, then this path.
    const LcOaPathLink *mine = m_paths[0];
    m_paths = other.m_paths;
    AddPathToSet(mine, 0);
}

void LcOpSelection::IntersectSelection(const LcOpSelection &other)
{
    if (&other == this || m_paths.Empty())
        return;
    LcUConstPtrVector<LcOaPathLink> kept;
    for (int i = 0; i < m_paths.Size(); ++i)
        if (other.IsPathInSet(m_paths[i]))
            kept.PushBack(m_paths[i]);
    m_paths.Swap(kept);
}

void LcOpSelection::SubtractSelection(const LcOpSelection &other)
{
    if (&other == this) {
        ClearSet();
        return;
    }
    for (int i = 0; i < other.m_paths.Size(); ++i)
        RemovePathFromSet(other.m_paths[i]);
}

void LcOpSelection::UpdateModel(LcOpModelAction *action)
{
    if (action)
        action->Apply(&m_paths);
}

void LcOpSelection::WriteContents(LcUWriteStream *stream) const
{
    LcOaPathLinkMap *map = StreamPathLinkMap(stream);
    if (!map) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    map->WritePathLinks(stream, m_paths);
}

void LcOpSelection::ReadContents(LcUReadStream *stream, unsigned version)
{
    ClearSet();
    LcOaPathLinkMap *map = StreamPathLinkMap(stream);
    if (!map) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    LcUConstPtrVector<LcOaPathLink> read;
    map->ReadPathLinks(stream, &read, version);
    // A damaged document may name one link twice; the selection keeps it once.
    AddPathsToSet(read, 0);
}

int LcOpSelection::IsPathInSet(const LcOaPathLink *path) const
{
    for (int i = 0; i < m_paths.Size(); ++i)
        if (m_paths[i] == path)
            return 1;
    return 0;
}

void LcOpSelection::AddPathToSet(const LcOaPathLink *path, int knownUnique)
{
    if (path && (knownUnique || !IsPathInSet(path)))
        m_paths.PushBack(path);
}

void LcOpSelection::AddPathsToSet(const LcUConstPtrVector<LcOaPathLink> &paths, int knownUnique)
{
    for (int i = 0; i < paths.Size(); ++i)
        AddPathToSet(paths[i], knownUnique);
}

void LcOpSelection::RemovePathFromSet(const LcOaPathLink *path)
{
    if (!path)
        return;
    for (int i = 0; i < m_paths.Size(); ++i)
        if (m_paths[i] == path) {
            m_paths.Erase(m_paths.Begin() + i);
            return;
        }
}
