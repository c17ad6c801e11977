// Writing objects of classes the program only reads (the layouts of early
// documents) for the tests: the object's contents are written by a body
// given here, under the class's own registry entry.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "object/LcOaBase.h"
#include "stream/LcUStreamFormat.h"
#include "stream/LcUWriteStream.h"

using Body = std::function<void(LcUWriteStream *)>;

// The bodies of the early objects being written, by the address that stands
// for each object in the stream.
inline std::vector<std::pair<const void *, Body>> &EarlyBodies()
{
    static std::vector<std::pair<const void *, Body>> bodies;
    return bodies;
}

inline int WriteEarlyBody(LcUWriteStream *stream, int, const void *object)
{
    // Copied first: the body may write further objects, which add bodies.
    Body body;
    for (auto &b : EarlyBodies())
        if (b.first == object)
            body = b.second;
    if (body)
        body(stream);
    return 1;
}

// Writes one object of an early class with the given contents. The program
// never writes these classes: the test lends the entry a writer meanwhile.
// Every call is a new object, unless object names one that later references
// in the stream must find (a partition whose stored paths start at it). The
// stored form of run paths, which the program writes from a run path, is
// written from a node list this way.
inline void WriteEarly(LcUWriteStream *stream, const char *name, Body body, const void *object = nullptr)
{
    static int tokens[4096];
    static int next = 0;
    if (!object)
        object = &tokens[next++ % 4096];
    LcUStreamFormat *format = const_cast<LcUStreamFormat *>(LcOaBase::GetStreamFormat());
    const int entry = format->FindEntry(name);
    ASSERT_GT(entry, 0) << name;
    EarlyBodies().emplace_back(object, std::move(body));
    const LcUStreamFormatEntry::WriteMethod own = format->EditEntry(entry)->m_write;
    format->EditEntry(entry)->m_write = &WriteEarlyBody;
    stream->WriteObjectExt(object, entry, nullptr);
    format->EditEntry(entry)->m_write = own;
}
