// LcOaTempPath: the working form of a path, used everywhere a path is built,
// passed or compared at run time.
#pragma once

#include "path/LcOaBasePath.h"

class LcOaTempPath : public LcOaBasePath
{
public:
    explicit LcOaTempPath(int reserve = 0) : LcOaBasePath(reserve) {}
    LcOaTempPath(const LcOaBasePath &other) : LcOaBasePath(other) {}
    LcOaTempPath(const LcOaTempPath &other) : LcOaBasePath(other) {}
    // The path of the link; empty for a null link.
    explicit LcOaTempPath(const LcOaPathLink *link);
    LcOaTempPath &operator=(const LcOaBasePath &other)
    {
        LcOaBasePath::operator=(other);
        return *this;
    }
    LcOaTempPath &operator=(const LcOaTempPath &other)
    {
        LcOaBasePath::operator=(other);
        return *this;
    }

    // One object reference of the persistent path class; the path read, or
    // null (the caller deletes it).
    static LcOaTempPath *ReadTK3(LcUReadStream *stream);
};
