// LcOaRunPath: the fragment path of one geometry instance seen from its
// core shapes. It keeps the shapes placed at the end of that scene path (not
// owned) and recomputes their transforms, priority scale and hide and force
// state when something on the path changes: a shape's traversal Update
// passes its pending bits here, and the scene's change bits in 8-15 (0x100
// transform, 0x2000 semantic priority, 0x8000 overrides) say what to redo.
#pragma once

#include "path/LcOaFragPath.h"

class LcOaCoreShape;

class LcOaRunPath : public LcOaFragPath
{
public:
    LcOaRunPath(LcOaNode *node, LcOaPathLink *parent) : LcOaFragPath(node, parent) {}
    // ClearShapes; the shapes stay with their owners.
    ~LcOaRunPath() override;

    // Appends shape; with sort, moves it forward past every shape whose
    // geometry checksum is greater, so that sorted additions stand in
    // ascending checksum order.
    void AddShape(LcOaCoreShape *shape, int sort);
    void RemoveShape(LcOaCoreShape *shape);
    // Forgets every shape (their run path becomes null), deleting none.
    void ClearShapes();
    // Deletes every shape through the static leaf that holds it; a shape
    // without a leaf is only dropped from the list.
    void DeleteShapes();
    LcOaCoreShape *GetShape(int index) const;
    int GetNumShapes() const { return GetNumFragments(); }

    // Recomputes what bits say changed for every shape, then clears those
    // bits on them.
    void Update(unsigned bits);
};
