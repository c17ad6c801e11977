// Copies and stream forms of the background, headlight, speed and culling
// elements: plain values, so a copy assigns them.

#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "standard/LcOpBackgroundElement.h"
#include "standard/LcOpCullingElement.h"
#include "standard/LcOpHeadlightElement.h"
#include "standard/LcOpSpeedElement.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// The first format version whose culling element carries its back-face mode.
constexpr int kBackfaceCullVersion = 65;

// Assigns only from an element of the same class: the type data comparison is what makes the
// static_cast valid. A null source, the element itself or another class leaves the target
// unchanged.
template <class T>
void CopySame(T *to, const LcOpElement *from)
{
    if (from && from != to && from->GetTypeData() == to->GetTypeData())
        *to = *static_cast<const T *>(from);
}

} // namespace

void LcOpBackgroundElement::CopyFrom(const LcOpElement *other)
{
    CopySame(this, other);
}

void LcOpBackgroundElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    // The array call takes doubles, so the three colour components are copied into a local array
    // first.
    const double rgb[3] = {m_color[0], m_color[1], m_color[2]};
    context->GetStream()->WriteFloatArray(rgb, 3);
}

void LcOpBackgroundElement::ReadContents(LcOpElementReadContext *context, void *)
{
    double rgb[3] = {0.0, 0.0, 0.0};
    // The colour is replaced only when the array was read, so a failed read keeps the former
    // colour.
    if (context->GetStream()->ReadFloatArray(rgb, 3))
        m_color = LcLVec3f(rgb[0], rgb[1], rgb[2]);
}

void LcOpHeadlightElement::CopyFrom(const LcOpElement *other)
{
    CopySame(this, other);
}

void LcOpHeadlightElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    LcUWriteStream *stream = context->GetStream();
    // The values carry no tags in the stream, so ReadContents must take ambient before intensity,
    // as written here.
    stream->WriteFloat(m_ambient);
    stream->WriteFloat(m_intensity);
}

void LcOpHeadlightElement::ReadContents(LcOpElementReadContext *context, void *)
{
    LcUReadStream *stream = context->GetStream();
    m_ambient = stream->ReadFloat();
    m_intensity = stream->ReadFloat();
}

void LcOpSpeedElement::CopyFrom(const LcOpElement *other)
{
    CopySame(this, other);
}

void LcOpSpeedElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    context->GetStream()->WriteFloat(m_target_frame_time);
}

void LcOpSpeedElement::ReadContents(LcOpElementReadContext *context, void *)
{
    m_target_frame_time = context->GetStream()->ReadFloat();
}

void LcOpCullingElement::CopyFrom(const LcOpElement *other)
{
    CopySame(this, other);
}

void LcOpCullingElement::WriteContents(LcOpElementWriteContext *context, void *) const
{
    LcUWriteStream *stream = context->GetStream();
    stream->WriteFloat(m_area_cull_threshold);
    stream->WriteFloat(m_max_near_distance);
    stream->WriteFloat(m_min_far_distance);
    // The mode is left out for older formats. ReadContents tests the same constant; if the two
    // differed, the reader would take a value that was not written, or leave one behind, and what
    // follows would be misread.
    if (stream->GetFormatVersion() >= kBackfaceCullVersion)
        stream->WriteEnum((unsigned)m_backface_cull);
}

void LcOpCullingElement::ReadContents(LcOpElementReadContext *context, void *)
{
    LcUReadStream *stream = context->GetStream();
    m_area_cull_threshold = stream->ReadFloat();
    m_max_near_distance = stream->ReadFloat();
    m_min_far_distance = stream->ReadFloat();
    // The default is set before the version test, so data of version 64 yields this mode and not
    // whatever the element held earlier; from 65 on the stored mode may replace it.
    m_backface_cull = ZuglContext::eBACKFACE_SOLID;
    if (stream->GetCurrentReadVersion() >= kBackfaceCullVersion) {
        // A mode the drawing layer does not know reads as the default.
        unsigned mode = stream->ReadEnum();
        // The comparison is unsigned and made before the cast, so no value above the last accepted
        // mode reaches the enum.
        if (mode <= (unsigned)ZuglContext::eBACKFACE_ON)
            m_backface_cull = (ZuglContext::BackfaceCull)mode;
    }
}
