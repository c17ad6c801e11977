/*
 * Builds a run-time path either from a chain of links or as the caller's own copy of a path that a
 * stream names by reference.
 */
#include "path/LcOaTempPath.h"

#include "object/LcOaBase.h"
#include "path/LcOaPath.h"
#include "path/LcOaPathLink.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"

LcOaTempPath::LcOaTempPath(const LcOaPathLink *link) : LcOaBasePath(link ? link->GetLength() : 0)
{
    if (link)
        link->MakePath(this);
}

LcOaTempPath *LcOaTempPath::ReadTK3(LcUReadStream *stream)
{
    const LcOaPath *path = LcOaPath::ReadReference(stream);
    if (!path)
        return nullptr;
    LcOaTempPath *copy = new LcOaTempPath(*path);
    if (!copy)
        stream->SetError(LcUStream::eCREATE_FAILED);
    return copy;
}
