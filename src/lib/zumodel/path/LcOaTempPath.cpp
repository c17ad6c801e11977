#include "path/LcOaTempPath.h"

#include "object/LcOaBase.h"
#include "path/LcOaPath.h"
#include "path/LcOaPathLink.h"
#include "stream/LcUReadStream.h"

LcOaTempPath::LcOaTempPath(const LcOaPathLink *link) : LcOaBasePath(link ? link->GetLength() : 0)
{
    if (link)
        link->MakePath(this);
}

LcOaTempPath *LcOaTempPath::ReadTK3(LcUReadStream *stream)
{
    void *object = stream->ReadCheckedObject(LcOaPath::GetClassId());
    if (!object)
        return nullptr;
    return new LcOaTempPath(*static_cast<const LcOaPath *>(object));
}
