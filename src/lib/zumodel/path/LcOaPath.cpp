#include "path/LcOaPath.h"

#include "error/LcUComponent.h"
#include "object/LcOaBase.h"
#include "scene/LcOaNode.h"

namespace
{
LcUComponent s_component;
}

int LcOaPath::s_class_id = 0;

void *LcOaPath::CreateStub(LcUReadStream *, int)
{
    return new LcOaPath;
}

int LcOaPath::WriteStub(LcUWriteStream *stream, int, const void *object)
{
    static_cast<const LcOaPath *>(object)->WriteContents(stream);
    return 1;
}

int LcOaPath::ReadStub(LcUReadStream *stream, int, void *object)
{
    static_cast<LcOaPath *>(object)->ReadContents(stream);
    return 1;
}

int LcOaPath::Initialise()
{
    if (s_component.Initialise("LcOaBasePath", "LcOaPath.cpp")) {
        LcOaNode::Initialise();
        s_class_id = LcOaBase::RegisterPersistentClass("LcOaPath", WriteStub, CreateStub, ReadStub, 0);
        LcOaBase::SetReleaseFunction(s_class_id,
                                     [](void *object) { delete static_cast<LcOaPath *>(object); });
    }
    return 1;
}

int LcOaPath::Terminate()
{
    if (s_component.Terminate()) {
        LcOaBase::UnregisterPersistentClass(s_class_id);
        s_class_id = 0;
        LcOaNode::Terminate();
    }
    return 1;
}

int LcOaPath::IsInitialised()
{
    return s_component.IsInitialised();
}
