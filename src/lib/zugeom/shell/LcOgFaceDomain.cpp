/*
 * Keeps one face's trimming segments and loop records, owning each from the moment it is handed
 * in, even when the list cannot take it.
 */
#include "shell/LcOgFaceDomain.h"

LcOgFaceDomain::LcOgFaceDomain(LcOgFace *face, LcOgSurface *surface, LtOgSense sense,
                               LcOgSharedPointTable *points)
    : m_face(face), m_surface(surface), m_sense(sense), m_points(points)
{
    // A null surface is accepted; the destructor makes the same test, so Ref and Unref stay
    // paired.
    if (m_surface)
        m_surface->Ref();
}

LcOgFaceDomain::~LcOgFaceDomain()
{
    for (LcOgTrimSegment *s : m_segments)
        delete s;
    for (LcOgTrimLoop *l : m_loops)
        delete l;
    m_segments.Clear();
    m_loops.Clear();
    if (m_surface)
        m_surface->Unref();
}

int LcOgFaceDomain::AddSegment(LcOgTrimSegment *segment)
{
    if (!m_segments.Append(segment)) {
        delete segment;
        return 0;
    }
    return 1;
}

void LcOgFaceDomain::DeleteSegment(LcOgTrimSegment *segment)
{
    if (m_segments.Remove(segment))
        delete segment;
}

int LcOgFaceDomain::AddLoop(LcOgTrimLoop *loop)
{
    if (!m_loops.Append(loop)) {
        delete loop;
        return 0;
    }
    return 1;
}
