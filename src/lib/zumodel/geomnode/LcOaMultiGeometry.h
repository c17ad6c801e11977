// LcOaMultiGeometry: a geometry node that executes a list of other geometry
// nodes into one store. It holds one reference on each child; the children
// are not stored with the document.
#pragma once

#include <vector>

#include "geomnode/LcOaExGeometry.h"

class LcOaMultiGeometry : public LcOaExGeometry
{
public:
    LcOaMultiGeometry();
    // Releases every child.
    ~LcOaMultiGeometry() override;
    int GetType() const override;
    unsigned InternalSizeOf() const override;
    LcOaSceneBase *MakeExplicit(LcOaExplicitDict *dict) override;

    // Takes a reference on geometry (null is ignored) and appends it.
    void AddGeom(LcOaExGeometry *geometry);
    LcOaExGeometry *GetGeom(int index) const { return m_children[(size_t)index]; }
    int GetNumGeom() const { return (int)m_children.size(); }
    // Executes each child, in order, into the same store.
    void Execute(LcOaGeometryImpl *store) override;

    static void *Create(LcUReadStream *stream, int classId);
    static int GetClassType() { return m_class_type; }
    static int m_class_type;

private:
    std::vector<LcOaExGeometry *> m_children;
};
