/*
 * Gives one link its value behaviour: copying, exact comparison and storage in a versioned stream.
 * The category is a shared, reference-counted name, and copying, reading and destruction all
 * change it through SetCategory, which keeps the count balanced. The points sit in a vector that
 * exists only once a point is added, read or copied. WriteContents and ReadContents mirror each
 * other field by field and switch on the same two version constants, so a change to one needs the
 * same change in the other.
 */
#include "hyperlink/LcOaURLDef.h"

#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "object/LcOaBase.h"
#include "object/LcOaBaseStreamContext.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideString.h"

namespace
{

// Links carry their category from this format version on, and their
// attachment points from the second.
constexpr int kVersionCategory = 5;
constexpr int kVersionPoints = 7;
// Room reserved for a point count read from a document.
constexpr int kMaxReservePoints = 100;

} // namespace

// The member initialisers run first, so the assignment finds a null category and has nothing to
// release.
LcOaURLDef::LcOaURLDef(const LcOaURLDef &other)
{
    *this = other;
}

LcOaURLDef &LcOaURLDef::operator=(const LcOaURLDef &other)
{
    if (this == &other)
        return *this;
    m_name = other.m_name;
    m_url = other.m_url;
    SetCategory(other.m_category);
    // The points are cloned, so adding a point to one link leaves its copy alone; a source without
    // points also drops the ones held here.
    if (other.m_points)
        m_points = std::make_unique<std::vector<LcLPos3f>>(*other.m_points);
    else
        m_points.reset();
    return *this;
}

// Gives back the one reference this link holds on its category; the other members free themselves.
LcOaURLDef::~LcOaURLDef()
{
    SetCategory(nullptr);
}

void LcOaURLDef::SetCategory(LcOaName *category)
{
    if (category == m_category)
        return;
    // The new name is referenced before the old one is released, so it stays alive even if the old
    // one held the last other reference to it.
    if (category)
        category->Ref();
    if (m_category)
        m_category->Unref();
    m_category = category;
}

void LcOaURLDef::AddAttachmentPoint(const LcLPos3f &point)
{
    if (!m_points)
        m_points = std::make_unique<std::vector<LcLPos3f>>();
    m_points->push_back(point);
}

bool LcOaURLDef::operator==(const LcOaURLDef &other) const
{
    if (!LcUWideString::Equal(m_name.GetString(), other.m_name.GetString()) ||
        !LcUWideString::Equal(m_url.GetString(), other.m_url.GetString()))
        return false;
    // Past this test both links have a vector or neither has, so the other's can be dereferenced
    // below.
    if ((m_points == nullptr) != (other.m_points == nullptr))
        return false;
    if (m_points) {
        if (m_points->size() != other.m_points->size())
            return false;
        for (size_t i = 0; i < m_points->size(); ++i)
            for (int k = 0; k < 3; ++k)
                if ((*m_points)[i][k] != (*other.m_points)[i][k])
                    return false;
    }
    // Two categories are compared through the names' own operator, not by address; a link with a
    // category never equals one without.
    if (m_category && other.m_category)
        return *m_category == *other.m_category;
    return !m_category && !other.m_category;
}

void LcOaURLDef::WriteContents(LcUWriteStream *stream) const
{
    stream->WriteWideString(m_name.GetString());
    stream->WriteWideString(m_url.GetString());
    int version = stream->GetFormatVersion();
    // An older target version loses data silently: versions 5 and 6 keep the category but no
    // points, and below 5 neither is written.
    if (version >= kVersionCategory)
        LcOaName::Write(stream, m_category);
    if (version >= kVersionPoints) {
        int count = GetNumAttachmentPoints();
        stream->WriteInt32(count);
        for (int i = 0; i < count; ++i) {
            const LcLPos3f &p = GetAttachmentPoint(i);
            double xyz[3] = {p[0], p[1], p[2]};
            stream->WriteFloatArray(xyz, 3);
        }
    }
}

void LcOaURLDef::ReadContents(LcUReadStream *stream)
{
    stream->ReadWideString(&m_name);
    stream->ReadWideString(&m_url);
    if (stream->IsError())
        return;
    int version = stream->GetCurrentReadVersion();
    // Old streams hold no category, so it follows from the link text just read: an empty text
    // gives the tag category, anything else the hyperlink category. The text must therefore be
    // read first.
    if (version < kVersionCategory) {
        LcOaName::StandardNameEnum which =
            m_url.IsEmpty() ? LcOaName::eURL_CATEGORY_TAG : LcOaName::eURL_CATEGORY_HYPERLINK;
        const char *internal = LcOaName::StandardInternalName(which);
        LcOaBaseStreamContext *context = LcOaBase::GetBaseStreamContext(stream);
        // With a stream context the name comes from that context's dictionary; without one a
        // separate name is made, and SetCategory takes this link's reference on it.
        LcOaName *category = context ? LcOaNameDict::Find(nullptr, internal, context->EditNameDict())
                                     : new LcOaName(internal, (const unsigned short *)nullptr);
        SetCategory(category);
    } else {
        SetCategory(LcOaName::Read(stream));
    }
    if (stream->IsError() || version < kVersionPoints)
        return;
    int count = stream->ReadInt32();
    if (stream->IsError())
        return;
    if (count == 0) {
        ClearAttachmentPoints();
        return;
    }
    // A new vector replaces any earlier points. The count is not trusted for the allocation: a
    // count of 1000000 reserves 100 entries, and the vector grows further only as points really
    // arrive.
    m_points = std::make_unique<std::vector<LcLPos3f>>();
    if (count > 0)
        m_points->reserve((size_t)std::min(count, kMaxReservePoints));
    for (int i = 0; i < count && !stream->IsError(); ++i) {
        double xyz[3] = {0, 0, 0};
        stream->ReadFloatArray(xyz, 3);
        // A point whose read failed is dropped, and the loop condition then ends the reading.
        if (!stream->IsError())
            m_points->push_back(LcLPos3f(xyz[0], xyz[1], xyz[2]));
    }
}
