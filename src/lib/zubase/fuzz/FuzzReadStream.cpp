// Fuzz target: a read stream over a memory buffer, configured by the data's
// own configuration line, reading values, arrays, strings and objects.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "error/LcUError.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamExtData.h"
#include "stream/LcUStreamBuffer.h"
#include "stream/LcUStreamFormat.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{
int Accept(int, const LcUComponent *, int, const void *, const char *)
{
    return 1;
}

struct Node
{
    int value;
};
// Must write just what ReadNode reads, one 32-bit integer, as both serve the same format entries.
int WriteNode(LcUWriteStream *s, int, const void *o)
{
    s->WriteInt32(static_cast<const Node *>(o)->value);
    return 1;
}
// The value starts at 0, so it is defined even if ReadNode never runs. The object comes from new
// to match the delete at the end of the target.
void *CreateNode(LcUReadStream *, int)
{
    return new Node{0};
}
int ReadNode(LcUReadStream *s, int, void *o)
{
    static_cast<Node *>(o)->value = s->ReadInt32();
    return 1;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Set up once, on the first input; the readers and writers of later inputs share this one
    // format, which is never freed.
    static LcUStreamFormat *format = [] {
        LcUError::Initialise();
        LcUError::SetHandler(Accept, -1, nullptr, -1);
        LcUStream::Initialise();
        auto *f = new LcUStreamFormat("fuzz:1", 1);
        f->SetNumEntries(2);
        // Both entries use the same three functions, so whichever one the data names yields a
        // Node, which the cast in the final delete relies on.
        f->SetEntry(0, WriteNode, CreateNode, ReadNode, "Node", -1);
        f->SetEntry(1, WriteNode, CreateNode, ReadNode, "Leaf", 0);
        return f;
    }();
    if (size > (1u << 20))
        return 0;
    LcUStreamBuffer buffer;
    buffer.SetBuffer(const_cast<unsigned char *>(data), (int)size, LcUStreamBuffer::eHINT_COPY);
    LcUReadStream reader(&buffer);
    reader.AddAvailableFormat(format);
    if (!reader.Begin(1, 1))
        return 0;
    std::vector<void *> objects;
    LcUStringBuffer text;
    LcUWideStringBuffer wide;
    for (int round = 0; round < 64 && !reader.IsError(); ++round) {
        // One byte of data chooses each operation: 16 % 12 is 4, an array of floats, while
        // remainder 11 falls to the default. A failed read ends the loop only at its next test.
        switch (reader.ReadNat8() % 12) {
        case 0:
            reader.ReadInt32();
            break;
        case 1:
            reader.ReadDouble();
            break;
        case 2:
            reader.ReadString(&text);
            break;
        case 3:
            reader.ReadWideString(&wide);
            break;
        case 4: {
            // The mask keeps the length between 0 and 255 whatever the sign: -1 becomes 255 and
            // 0x1234 becomes 52, and the vector is sized to match.
            int n = reader.ReadInt16() & 0xff;
            std::vector<float> v((size_t)n);
            reader.ReadSingleArray(v.data(), n);
            break;
        }
        case 5:
            reader.ReadNat64();
            break;
        case 6: {
            int entry = -1;
            LcUStreamExtData *ext = nullptr;
            void *o = reader.ReadObjectExt(&entry, &ext);
            if (o)
                objects.push_back(o);
            if (ext) {
                ext->Ref();
                ext->Unref();
            }
            break;
        }
        case 7:
            // 13 bits are one byte and five bits of the next, so EndBits is reached with a byte
            // only partly used.
            reader.BeginBits();
            reader.ReadBits(13);
            reader.EndBits();
            break;
        case 8: {
            LcUStreamBuffer out;
            LcUWriteStream writer(&out);
            writer.SetDebug(1);
            writer.SetFormat(format);
            if (writer.Begin(0, 0)) {
                reader.CopyDebugToEnd(&writer);
                writer.End();
            }
            break;
        }
        case 9:
            reader.ReadFloat();
            break;
        case 10: {
            std::uint64_t v[5];
            reader.ReadNat64Array(v, 5);
            break;
        }
        default:
            reader.ReadNat16();
            break;
        }
    }
    reader.End(1);
    // Objects are deleted once: a reference hands back the same pointer.
    std::sort(objects.begin(), objects.end());
    // std::unique drops only neighbouring repeats, hence the sort: p, q, p becomes p, p, q and
    // then p, q.
    objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
    for (void *o : objects)
        delete static_cast<Node *>(o);
    return 0;
}
