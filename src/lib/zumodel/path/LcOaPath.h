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

private:
    LcOaPath() : LcOaBasePath(0) {}

    static void *CreateStub(LcUReadStream *stream, int classId);
    static int WriteStub(LcUWriteStream *stream, int classId, const void *object);
    static int ReadStub(LcUReadStream *stream, int classId, void *object);

    static int s_class_id;
};
