// Fuzz target: arbitrary bytes read as triangle-strip, line-strip and point
// sets (and geometry references holding them) at a format version and with
// a compression record chosen by the first two bytes. A read must end in a
// stream error or sets whose strip tables fit their arrays; every set read
// is then counted and replayed vertex by vertex, which reads each vertex a
// strip names (ASan reports any read beyond the arrays).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "compress/ZuglStreamContext.h"
#include "error/LcUError.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "node/ZuglDB.h"
#include "paged/ZuglGeomRef.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUStreamFormat.h"
#include "strip/ZuglLineStripSet.h"
#include "strip/ZuglPointSet.h"
#include "strip/ZuglTriStripSet.h"

namespace
{

int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

LcUStreamFormat &Format()
{
    static LcUStreamFormat format("zuglfuzzstrip", 0);
    return format;
}

int Register(const char *name, ZuglNode::WriteCallback write, ZuglNode::CreateFunction create,
             ZuglNode::ReadCallback read, int)
{
    LcUStreamFormat &format = Format();
    if (format.GetNumEntries() == 0)
        format.SetNumEntries(1);
    int entry = format.GetNumEntries();
    format.SetNumEntries(entry + 1);
    format.SetEntry(entry, write, create, read, name, LcUStreamFormatEntry::ePARENT_BASE);
    return entry;
}

void Unregister(int) {}

// Builds every vertex of every primitive (the base sink reads the arrays).
class TouchSink : public ZuglSimplePrimitives
{
public:
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b, const ZuglSimpleVertex &c) override
    {
        m_sum += a.m_coord.x + b.m_coord.y + c.m_coord.z;
    }
    void Line(const ZuglSimpleVertex &a, const ZuglSimpleVertex &b) override
    {
        m_sum += a.m_coord.x + b.m_coord.x;
    }
    void Point(const ZuglSimpleVertex &a) override { m_sum += a.m_coord.x; }
    void SnapPoint(const ZuglSimpleVertex &a) override { m_sum += a.m_coord.y; }
    float m_sum = 0;
};

void Exercise(ZuglGeometry *g, int streamFailed)
{
    if (g->IsOfType(ZuglTriStripSet::GetClassType())) {
        if (!streamFailed && !static_cast<ZuglTriStripSet *>(g)->IsValid())
            std::abort();
    } else if (g->IsOfType(ZuglLineStripSet::GetClassType())) {
        if (!streamFailed && !static_cast<ZuglLineStripSet *>(g)->IsValid())
            std::abort();
    }
    (void)g->GetTris();
    (void)g->GetBoundingBox();
    TouchSink sink;
    sink.SetVertexProps(7);
    g->GenerateSimplePrimitives(&sink);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = [] {
        LcUError::Initialise();
        LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
        ZuglDB::Initialise(&Register, &Unregister);
        return true;
    }();
    (void)started;
    if (size < 2)
        return 0;
    static const int versions[4] = {72, 20, 19, 13};
    const unsigned char bits = data[0];
    const int version = versions[data[1] & 3];
    ZuglStreamContext context;
    ZuglCompress &record = context.EditCompress();
    record.SetFlags(bits & 1 ? (unsigned)ZuglCompress::eALL : 0u);
    record.SetNormalPrecision((unsigned char)((bits >> 1) & 0x1F));
    record.SetCoordinatePrecision(bits & 2 ? 0.001f : 0.0f);

    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(data + 2), (int)size - 2, LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    reader.SetFormat(&Format());
    reader.SetFormatVersion(version);
    if (!reader.Begin(0, 0))
        return 0;
    reader.SetCurrentReadVersion(version);
    ZuglDB::SetStreamContext(&reader, &context);
    ZuglNode *nodes[4] = {};
    for (ZuglNode *&node : nodes) {
        node = ZuglNode::Read(&reader);
        if (node)
            node->Ref();
    }
    const int failed = reader.IsError();
    ZuglDB::SetStreamContext(&reader, nullptr);
    reader.End(0);
    for (ZuglNode *node : nodes) {
        if (!node)
            continue;
        if (node->IsOfType(ZuglGeometry::GetClassType()))
            Exercise(static_cast<ZuglGeometry *>(node), failed);
        else if (node->IsOfType(ZuglGeomRef::GetClassType()) &&
                 static_cast<ZuglGeomRef *>(node)->LoadedGeometry())
            Exercise(static_cast<ZuglGeomRef *>(node)->LoadedGeometry(), failed);
    }
    for (ZuglNode *node : nodes)
        if (node)
            node->Unref();
    return 0;
}
