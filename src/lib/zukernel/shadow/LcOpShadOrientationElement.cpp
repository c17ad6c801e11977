/*
 * Carries the root partition's two direction vectors between model and stream, each as three
 * doubles, with up first. Both methods find the root through RootPartition. Without a root, a
 * write marks the stream as failed, while a read leaves the model alone.
 */
#include "shadow/LcOpShadOrientationElement.h"

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "partition/LcOaPartition.h"
#include "shadow/LcOpShadowSupport.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

void WriteVector(LcUWriteStream *stream, const LcLVec3f &v)
{
    const double values[3] = {v[0], v[1], v[2]};
    stream->WriteFloatArray(values, 3);
}

// The vector read, or false when the stream failed.
bool ReadVector(LcUReadStream *stream, LcLVec3f *out)
{
    double values[3] = {0.0, 0.0, 0.0};
    stream->ReadFloatArray(values, 3);
    if (stream->IsError())
        return false;
    *out = LcLVec3f(values[0], values[1], values[2]);
    return true;
}

} // namespace

const unsigned short *LcOpShadOrientationElement::ClassUserName()
{
    return LcOpShadowSupport::EmptyUserName();
}

void LcOpShadOrientationElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    LcOaPartition *root = LcOpShadowSupport::RootPartition(context);
    if (!stream)
        return;
    if (!root) {
        // Returning quietly would omit two arrays that ReadContents expects, and whatever follows
        // would be read out of step.
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    WriteVector(stream, root->GetUpVector());
    WriteVector(stream, root->GetNorthVector());
}

void LcOpShadOrientationElement::ReadContents(LcOpElementReadContext *context, void *)
{
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    LcOaPartition *root = LcOpShadowSupport::RootPartition(context);
    if (!stream)
        return;
    LcLVec3f up, north;
    // Both vectors are read before either is set, so a failure in north keeps the old up too. Root
    // is tested last, so all six values are consumed even without one.
    if (!ReadVector(stream, &up) || !ReadVector(stream, &north) || !root)
        return;
    root->SetUpVector(up);
    root->SetNorthVector(north);
}
