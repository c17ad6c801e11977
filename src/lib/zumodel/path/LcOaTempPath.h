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

    // One object reference of the persistent path class: a new copy of the
    // path it names, which the caller deletes, and a new copy for every
    // reference to the same path. The persistent path itself belongs to the
    // stream's base context. Null, with nothing to free, when the reference
    // is null or refused (another class, a damaged stream, a stream without
    // a base context: the stream's error is set).
    static LcOaTempPath *ReadTK3(LcUReadStream *stream);
};
