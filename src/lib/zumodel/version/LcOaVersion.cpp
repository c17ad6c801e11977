#include "version/LcOaVersion.h"

#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{
// The first format version with full lighting.
constexpr int kFullLightingVersion = 19;
} // namespace

unsigned LcOaVersion::ViewPointParts(int version)
{
    if (version <= 0)
        return 0x3FD;
    if (version <= 10)
        return 0x7FD;
    if (version <= 45)
        return 0xFFD;
    return 0xFFF;
}

void LcOaVersion::WriteContents(LcUWriteStream *stream, const LcNvViewPoint &viewPoint)
{
    int version = stream->GetFormatVersion();
    unsigned mask = ViewPointParts(version);
    if (version < kFullLightingVersion && (viewPoint.GetParts() & LcNvViewPoint::eLIGHTING) &&
        viewPoint.GetLighting() == LcNvViewPoint::eLIGHTING_FULL) {
        // Written from a copy, so the caller's viewpoint keeps full lighting.
        LcNvViewPoint older(viewPoint);
        older.SetLighting(LcNvViewPoint::eLIGHTING_USER);
        older.Write(stream, mask);
        return;
    }
    viewPoint.Write(stream, mask);
}

void LcOaVersion::ReadContents(LcUReadStream *stream, LcNvViewPoint *viewPoint)
{
    viewPoint->Read(stream, ViewPointParts(stream->GetCurrentReadVersion()));
}
