// ZugLoop: a closed ring of coedges bounding a face. The loop holds every
// coedge of its ring; coedges join the ring at the end, just before the
// first one, which never changes.
#pragma once

#include "mesh/LcOgBase.h"

class LcOgCoedge;
class LcOgFace;

class ZugLoop : public LcOgBase
{
public:
    ZugLoop() = default;
    // Loops are rings of links owned by one loop: a copy starts empty.
    ZugLoop(const ZugLoop &other);
    ZugLoop &operator=(const ZugLoop &other);
    // Releases each coedge of the ring once.
    ~ZugLoop() override;

    // Takes a reference to c, makes this its loop and links it in at the end.
    void AddCoedge(LcOgCoedge *c);
    LcOgCoedge *FirstCoedge() const { return m_first; }
    LcOgFace *Face() const { return m_face; }
    void SetFace(LcOgFace *face) { m_face = face; }

private:
    LcOgCoedge *m_first = nullptr;
    LcOgFace *m_face = nullptr;
};
