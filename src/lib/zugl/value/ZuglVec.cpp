// Stream forms of the drawing layer's small vectors: their components as one
// array of the base type.
#include "value/ZuglVec2f.h"
#include "value/ZuglVec3f.h"
#include "value/ZuglVec3i.h"
#include "value/ZuglVec4f.h"
#include "value/ZuglVec4ui.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

void ZuglVec2f::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteSingleArray(GetValue(), 2);
}
void ZuglVec2f::ReadContents(LcUReadStream *stream)
{
    stream->ReadSingleArray(GetValue(), 2);
}
void ZuglVec3f::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteSingleArray(GetValue(), 3);
}
void ZuglVec3f::ReadContents(LcUReadStream *stream)
{
    stream->ReadSingleArray(GetValue(), 3);
}
void ZuglVec4f::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteSingleArray(v, 4);
}
void ZuglVec4f::ReadContents(LcUReadStream *stream)
{
    stream->ReadSingleArray(v, 4);
}
void ZuglVec3i::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteInt32Array(v, 3);
}
void ZuglVec3i::ReadContents(LcUReadStream *stream)
{
    stream->ReadInt32Array(v, 3);
}
void ZuglVec4ui::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteNat32Array(v, 4);
}
void ZuglVec4ui::ReadContents(LcUReadStream *stream)
{
    stream->ReadNat32Array(v, 4);
}
