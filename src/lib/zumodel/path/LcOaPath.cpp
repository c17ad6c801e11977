#include "path/LcOaPath.h"

#include <vector>

#include "error/LcUComponent.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStream.h"
#include "scene/LcOaNode.h"
#include "shape/LcOaEarlyShapeClasses.h"

namespace
{
LcUComponent s_component;
}

int LcOaPath::s_class_id = 0;

void *LcOaPath::CreateStub(LcUReadStream *stream, int)
{
    LcOaPath *path = new LcOaPath;
    // With a context, the path lives as long as the context from the moment
    // it is made: a later reference in the stream may name it again even
    // when the place that read it first refused it.
    if (LcOaBaseStreamContext *context = stream ? LcOaBase::GetBaseStreamContext(stream) : nullptr) {
        path->m_kept = 1;
        context->KeepReadObject(path, [](void *kept) { delete static_cast<LcOaPath *>(kept); });
    }
    return path;
}

int LcOaPath::WriteStub(LcUWriteStream *stream, int, const void *object)
{
    static_cast<const LcOaPath *>(object)->WriteContents(stream);
    return 1;
}

int LcOaPath::ReadStub(LcUReadStream *stream, int, void *object)
{
    LcOaPath *path = static_cast<LcOaPath *>(object);
    if (!LcOaBase::GetBaseStreamContext(stream)) {
        path->ReadContents(stream);
        return 1;
    }
    // Stored paths start at the root partition, whose record is still being
    // read when the shapes below it name their paths: the nodes are taken as
    // the references they are, and the context holds every other node.
    std::vector<LcOaNode *> nodes;
    path->Clear();
    if (!LcOaEarlyShapeClasses::ReadNodePath(stream, &nodes))
        return 1;
    for (LcOaNode *node : nodes)
        path->Push(node);
    return 1;
}

const LcOaPath *LcOaPath::ReadReference(LcUReadStream *stream)
{
    int entry = -1;
    void *object = stream->ReadObject(&entry);
    if (!object)
        return nullptr;
    if (entry != s_class_id || !s_class_id) {
        if (!stream->IsError())
            stream->SetError(LcUStream::eWRONG_ENTRY);
        LcOaBase::ReleaseRefusedObject(stream, entry, object);
        return nullptr;
    }
    LcOaPath *path = static_cast<LcOaPath *>(object);
    if (!path->m_kept) {
        // The first reference made the path; later ones name the same
        // object, so it lives as long as the stream's context.
        LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
        if (!context) {
            if (!stream->IsError())
                stream->SetError(LcUStream::eUNREADABLE_ENTRY);
            delete path;
            return nullptr;
        }
        path->m_kept = 1;
        context->KeepReadObject(path, [](void *kept) { delete static_cast<LcOaPath *>(kept); });
    }
    return stream->IsError() ? nullptr : path;
}

int LcOaPath::Initialise()
{
    if (s_component.Initialise("LcOaBasePath", "LcOaPath.cpp")) {
        LcOaNode::Initialise();
        s_class_id = LcOaBase::RegisterPersistentClass("LcOaPath", WriteStub, CreateStub, ReadStub, 0);
        // A path a context keeps is freed by the context.
        LcOaBase::SetReleaseFunction(s_class_id, [](void *object) {
            LcOaPath *path = static_cast<LcOaPath *>(object);
            if (!path->m_kept)
                delete path;
        });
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
