/*
 * Moves the root partition's global ambient between model and stream as one array of three
 * doubles. The value is fetched from the root at each write and set there at each read, with
 * RootPartition choosing the partition for both.
 */
#include "shadow/LcOpShadSceneLightsElement.h"

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "partition/LcOaPartition.h"
#include "shadow/LcOpShadowSupport.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

const unsigned short *LcOpShadSceneLightsElement::ClassUserName()
{
    return LcOpShadowSupport::EmptyUserName();
}

void LcOpShadSceneLightsElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    LcUWriteStream *stream = context ? context->GetStream() : nullptr;
    LcOaPartition *root = LcOpShadowSupport::RootPartition(context);
    if (!stream)
        return;
    // The reader expects three values here, so a missing root is reported on the stream rather
    // than passed over.
    if (!root) {
        stream->SetError(LcUStream::ePARSE_ERROR);
        return;
    }
    const LcLVec3f &ambient = root->GetGlobalAmbient();
    const double values[3] = {ambient[0], ambient[1], ambient[2]};
    stream->WriteFloatArray(values, 3);
}

void LcOpShadSceneLightsElement::ReadContents(LcOpElementReadContext *context, void *)
{
    LcUReadStream *stream = context ? context->GetStream() : nullptr;
    LcOaPartition *root = LcOpShadowSupport::RootPartition(context);
    if (!stream)
        return;
    double values[3] = {0.0, 0.0, 0.0};
    stream->ReadFloatArray(values, 3);
    // Tested after the read: the values are consumed even without a root, and a failed read does
    // not replace the ambient with the zeros set above.
    if (stream->IsError() || !root)
        return;
    root->SetGlobalAmbient(LcLVec3f(values[0], values[1], values[2]));
}
