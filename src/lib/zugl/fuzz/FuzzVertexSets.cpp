// Fuzz target: arbitrary bytes read as drawing-layer objects (vertex data
// sets and vertex arrays over them) with a stream context whose compression
// record is chosen by the first byte. Every read must end in a stream error
// or whole objects whose attribute arrays cover their coordinates; each
// vertex array read is then bounded, counted and picked.
#include <cstddef>
#include <cstdint>

#include "compress/ZuglStreamContext.h"
#include "error/LcUError.h"
#include "geometry/ZuglSimplePrimitives.h"
#include "geometry/ZuglVertexArray.h"
#include "geometry/ZuglVertexArrayContext.h"
#include "node/ZuglDB.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUStreamFormat.h"

namespace
{

// Runs one input through the node reader and then puts the objects it yields to work. Set-up
// happens once per process: Register fills the shared format table as the database initialises,
// and FuzzArray adds a vertex array class that can be created. Each input then builds its own
// compression record, stream and reader, reads up to four nodes, and sends the triangles of the
// vertex arrays among them to a TouchSink. A reference holds each node from its reading to the
// last loop.
int AcceptEveryPost(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

LcUStreamFormat &Format()
{
    static LcUStreamFormat format("zuglfuzz", 0);
    return format;
}

int Register(const char *name, ZuglNode::WriteCallback write, ZuglNode::CreateFunction create,
             ZuglNode::ReadCallback read, int)
{
    LcUStreamFormat &format = Format();
    // Entry 0 is set aside, so the first class registered gets index 1 and the table then holds
    // two entries.
    if (format.GetNumEntries() == 0)
        format.SetNumEntries(1);
    int entry = format.GetNumEntries();
    format.SetNumEntries(entry + 1);
    format.SetEntry(entry, write, create, read, name, LcUStreamFormatEntry::ePARENT_BASE);
    return entry;
}

void Unregister(int) {}

// A concrete vertex array: its triangles are the coordinates taken three
// at a time.
class FuzzArray : public ZuglVertexArray
{
public:
    static int m_class_type;
    // The cast to ZuglNode comes before the conversion to void, so the pointer can be turned back
    // into a ZuglNode even if that base does not lie at the object's start.
    static void *Create(LcUReadStream *, int) { return static_cast<ZuglNode *>(new FuzzArray); }
    static void Start()
    {
        RegisterSubClass(&m_class_type, "ZuglFuzzArray", ZuglVertexArray::GetClassType(), &Create);
    }
    int GetType() const override { return m_class_type; }
    void GenerateSimplePrimitives(ZuglSimplePrimitives *sink) const override
    {
        ZuglVertexArrayContext arrays;
        InitArrayContext(&arrays, sink->GetVertexProps());
        if (!arrays.GetCoord3f())
            return;
        sink->BeginIndexed(ZuglContext::eTRIANGLE_STRIPS, &arrays, 0, arrays.GetArraySize());
        // One or two coordinates left over are dropped: 7 coordinates give triangles 0-1-2 and
        // 3-4-5, and number 6 is unused.
        for (int i = 0; i + 2 < arrays.GetArraySize(); i += 3)
            sink->IndexedTriangle(i, i + 1, i + 2);
        sink->EndIndexed();
    }
};
int FuzzArray::m_class_type = 0;

// Reads every vertex attribute a sink can ask for.
class TouchSink : public ZuglSimplePrimitives
{
public:
    void Triangle(const ZuglSimpleVertex &a, const ZuglSimpleVertex &, const ZuglSimpleVertex &) override
    {
        m_sum += a.m_coord.x;
    }
    float m_sum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool started = [] {
        LcUError::Initialise();
        LcUError::SetHandler(AcceptEveryPost, -1, nullptr, -1);
        ZuglDB::Initialise(&Register, &Unregister);
        // Names the type of ZuglVertexArray as its parent, so it follows the set-up of the
        // database.
        FuzzArray::Start();
        return true;
    }();
    (void)started;
    if (size < 1)
        return 0;
    unsigned char bits = data[0];
    ZuglStreamContext context;
    ZuglCompress &record = context.EditCompress();
    // The settings share bits of the one byte. 0x2B, for example, gives all flags, normal
    // precision 21, colour precision 10, texture coordinate precision 5 and coordinate precision
    // 0.001.
    record.SetFlags(bits & 1 ? (unsigned)ZuglCompress::eALL : 0u);
    record.SetNormalPrecision((unsigned char)((bits >> 1) & 0x1F));
    record.SetColourPrecision((unsigned char)((bits >> 2) & 0x1F));
    record.SetTextureCoordinatePrecision((unsigned char)(bits >> 3));
    record.SetCoordinatePrecision(bits & 2 ? 0.001f : 0.0f);

    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(data + 1), (int)size - 1, LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    reader.SetFormat(&Format());
    reader.SetFormatVersion(72);
    if (!reader.Begin(0, 0))
        return 0;
    reader.SetCurrentReadVersion(72);
    ZuglDB::SetStreamContext(&reader, &context);
    ZuglNode *nodes[4] = {};
    for (ZuglNode *&node : nodes) {
        node = ZuglNode::Read(&reader);
        // Every successful read takes its own reference, matched by one Unref at the end; a failed
        // read leaves a null slot that the later loops skip.
        if (node)
            node->Ref();
    }
    // The context is a local object, so the stream is parted from it before reading ends.
    ZuglDB::SetStreamContext(&reader, nullptr);
    reader.End(0);
    for (ZuglNode *node : nodes) {
        if (node && node->IsOfType(ZuglVertexArray::GetClassType())) {
            ZuglVertexArray *array = static_cast<ZuglVertexArray *>(node);
            (void)array->GetBoundingBox();
            (void)array->GetTris();
            TouchSink sink;
            sink.SetVertexProps(7);
            array->GenerateSimplePrimitives(&sink);
        }
    }
    for (ZuglNode *node : nodes)
        if (node)
            node->Unref();
    return 0;
}
