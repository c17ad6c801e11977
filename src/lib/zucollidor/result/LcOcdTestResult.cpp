/*
 * Computes, frames and streams a single interference. Path links do not enter the stream as
 * pointers: WriteLink and ReadLink pass each one through a selection of at most one path, and
 * UpdateLink hands a link to a model action as a list of one that may come back empty.
 * ReadContents takes the fields in exactly the order WriteContents puts them, so a change to
 * either needs the same change in the other. ViewResult works on a copy of the box and changes
 * only the navigator it is given.
 */
#include "result/LcOcdTestResult.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "action/LcOpModelAction.h"
#include "container/LcUConstPtrVector.h"
#include "driver/LcNvNavDriver.h"
#include "error/LcUError.h"
#include "selection/LcOpSelection.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"

namespace
{

// A box that has no size (touching items, a single point) is grown by this
// fraction of the items' distance, or by one unit, so a view can frame it.
constexpr double kMinViewExtent = 1.0;

// The one link as a selection of one path, through which links enter and
// leave a document's path link map.
void WriteLink(LcUWriteStream *stream, const LcOaPathLink *link)
{
    // A null link is written as an empty selection, so the stream still holds something in its
    // place and ReadLink gets zero paths and returns null.
    LcOpSelection one;
    if (link)
        one.AddPath(link);
    one.WriteContents(stream);
}

LcOaPathLink *ReadLink(LcUReadStream *stream, unsigned version)
{
    LcOpSelection one;
    one.ReadContents(stream, version);
    if (stream->IsError() || one.GetNumPaths() != 1)
        return nullptr;
    return const_cast<LcOaPathLink *>(one.GetPath(0));
}

void UpdateLink(LcOpModelAction *action, LcOaPathLink **link)
{
    if (!*link)
        return;
    LcUConstPtrVector<LcOaPathLink> one;
    one.PushBack(*link);
    // The action may take the link out of the list; unless exactly one is left, the member becomes
    // null rather than keep a link the action dropped.
    action->Apply(&one);
    *link = one.Size() == 1 ? const_cast<LcOaPathLink *>(one[0]) : nullptr;
}

} // namespace

LcOcdTestResult::~LcOcdTestResult() = default;

LcLPos3f LcOcdTestResult::GetCollidorCenter() const
{
    return LcLPos3f((m_pos1[0] + m_pos2[0]) / 2, (m_pos1[1] + m_pos2[1]) / 2, (m_pos1[2] + m_pos2[2]) / 2);
}

void LcOcdTestResult::ViewResult(LcNvNavDriver *nav) const
{
    if (!nav)
        return;
    // The two nearest points are added because they may lie outside the stored box, and both
    // should be in the picture.
    LcLBox3f box = m_box;
    box.ExtendBy(m_pos1);
    box.ExtendBy(m_pos2);
    const LcLPos3f centre = box.GetCenter();
    double extent = 0.0;
    for (int k = 0; k < 3; ++k)
        extent = std::max(extent, box.GetMax()[k] - box.GetMin()[k]);
    // Only a box without size on all three axes is replaced; a flat one with a single non-zero
    // side is framed as it is. Two points that meet at x = 2 with no box around them give a cube
    // from 1.5 to 2.5 along x.
    if (!(extent > 0.0)) {
        const double half = kMinViewExtent / 2;
        box = LcLBox3f(LcLPos3f(centre[0] - half, centre[1] - half, centre[2] - half),
                       LcLPos3f(centre[0] + half, centre[1] + half, centre[2] + half));
    }
    // Frame the interference's box, then give the navigator back the
    // model's box for its later moves.
    const LcLBox3f model = nav->GetBoundingBox();
    nav->SetBoundingBox(box);
    nav->ViewAll();
    nav->SetBoundingBox(model);
}

void LcOcdTestResult::UpdateModel(LcOpModelAction *action)
{
    if (!action)
        return;
    UpdateLink(action, &m_path1);
    UpdateLink(action, &m_path2);
}

std::int32_t LcOcdTestResult::StoredTime(std::int64_t when, bool *clamped)
{
    const std::int64_t top = std::numeric_limits<std::int32_t>::max();
    // For example, -5 becomes 0 and 2147483648 becomes 2147483647, both reported as clamped, while
    // 0 and 2147483647 pass unchanged.
    const std::int64_t stored = std::clamp<std::int64_t>(when, 0, top);
    if (clamped)
        *clamped = stored != when;
    return (std::int32_t)stored;
}

void LcOcdTestResult::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteWideString(m_name.GetString());
    stream->WriteDouble(m_distance);
    WriteLink(stream, m_path1);
    WriteLink(stream, m_path2);
    stream->WriteDoubleArray(m_pos1.GetValue(), 3);
    stream->WriteDoubleArray(m_pos2.GetValue(), 3);
    stream->WriteDoubleArray(m_box.GetMin().GetValue(), 3);
    stream->WriteDoubleArray(m_box.GetMax().GetValue(), 3);
    for (std::int64_t when : {m_created_time, m_approved_time}) {
        bool clamped = false;
        stream->WriteInt32(StoredTime(when, &clamped));
        if (clamped)
            LcUError::Post(LcUError::eWARNING, nullptr,
                           "Interference result time %lld does not fit the document's 32 bits; stored as %d",
                           (long long)when, (int)StoredTime(when, nullptr));
    }
    stream->WriteWideString(m_approved_by.GetString());
    stream->WriteInt32(m_status);
    // The flag goes ahead of the viewpoint so the reader knows whether one follows. A viewpoint
    // without a camera part is not stored and reads back as a default one.
    const int stored = m_viewpoint.HasPart(LcNvViewPoint::eCAMERA);
    stream->WriteBoolean(stored);
    if (stored)
        m_viewpoint.Write(stream, LcNvViewPoint::eALL);
    m_comments.WriteContents(stream);
}

void LcOcdTestResult::ReadContents(LcUReadStream *stream, unsigned version)
{
    LcUWideStringBuffer text;
    // No read is checked here; the caller must look at the stream's error state afterwards, as
    // LcOcdCollidorTest::ReadContents does, before it keeps the result.
    stream->ReadWideString(&text);
    m_name.SetString(text.GetString());
    m_distance = stream->ReadDouble();
    m_path1 = ReadLink(stream, version);
    m_path2 = ReadLink(stream, version);
    double v[3];
    stream->ReadDoubleArray(v, 3);
    m_pos1 = LcLPos3f(v);
    stream->ReadDoubleArray(v, 3);
    m_pos2 = LcLPos3f(v);
    double lo[3], hi[3];
    stream->ReadDoubleArray(lo, 3);
    stream->ReadDoubleArray(hi, 3);
    m_box = LcLBox3f(LcLPos3f(lo), LcLPos3f(hi));
    // Stored as signed 32 bits; a negative time is before 1970 and taken as
    // none.
    m_created_time = std::max(0, stream->ReadInt32());
    m_approved_time = std::max(0, stream->ReadInt32());
    stream->ReadWideString(&text);
    m_approved_by = text.GetString();
    m_status = stream->ReadInt32();
    // Reset first, so a result that is read into again does not keep its earlier viewpoint when
    // the flag says none was stored.
    m_viewpoint = LcNvViewPoint();
    if (stream->ReadBoolean())
        m_viewpoint.Read(stream, LcNvViewPoint::eALL);
    m_comments.ReadContents(stream);
}
