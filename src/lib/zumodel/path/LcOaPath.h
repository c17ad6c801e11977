// LcOaPath: the persistent form of a path, a registered class whose objects
// a document holds as shared object references; only the registry makes one.
#pragma once

#include "path/LcOaBasePath.h"

class LcOaPath : public LcOaBasePath
{
public:
    LcOaPath(const LcOaPath &other) : LcOaBasePath(other) {}
    LcOaPath &operator=(const LcOaPath &other)
    {
        LcOaBasePath::operator=(other);
        return *this;
    }

    // Component "LcOaBasePath": registers the persistent class on the first
    // start, unregisters it on the last stop.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static int GetClassId() { return s_class_id; }

    // The path a stream's object reference names, for LcOaTempPath::ReadTK3:
    // the stream's base context keeps it from its first reference on, so
    // that every later reference finds it, and frees it when the context is
    // cleared. Null, with the stream's error set, when the reference names
    // something else, the stream fails or no context can keep the path.
    static const LcOaPath *ReadReference(LcUReadStream *stream);

private:
    LcOaPath() : LcOaBasePath(0) {}

    static void *CreateStub(LcUReadStream *stream, int classId);
    static int WriteStub(LcUWriteStream *stream, int classId, const void *object);
    static int ReadStub(LcUReadStream *stream, int classId, void *object);

    static int s_class_id;
    // Set once a stream's context keeps the path: a reader that refuses a
    // reference to it then leaves it to the context.
    int m_kept = 0;
};
