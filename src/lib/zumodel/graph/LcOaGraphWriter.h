// LcOaGraphWriter: where the graph reader's fragment records go. With a
// hierarchy builder (a full build) new shapes are appended to the builder;
// with the root of an existing static hierarchy they are inserted into it by
// box, and the shapes a geometry instance already has are updated in place
// or, when its geometry changed, matched to the new ones by nearest box so
// that the hierarchy changes as little as possible.
#pragma once

#include <vector>

class LcLBox3f;
class LcLTransform3f;
class LcOaCoreShape;
class LcOaGraphFragData;
class LcOaRunPath;
class LcOcStaticBase;
class LcOgStaticHierarchyBuilder;

class LcOaGraphWriter
{
public:
    explicit LcOaGraphWriter(LcOgStaticHierarchyBuilder *builder) : m_builder(builder) {}
    explicit LcOaGraphWriter(LcOcStaticBase *root) : m_root(root) {}
    virtual ~LcOaGraphWriter() = default;
    LcOaGraphWriter(const LcOaGraphWriter &) = delete;
    LcOaGraphWriter &operator=(const LcOaGraphWriter &) = delete;

    // Takes every shape out of record, applies the record to each and hands
    // it to the builder or inserts it into the hierarchy.
    virtual void AddShapes(LcOaGraphFragData *record, int unused);
    // The geometry is unchanged, its state changed: applies the kinds of the
    // record's changed mask to shapes.
    virtual void UpdateShapes(const std::vector<LcOaCoreShape *> &shapes, LcOaGraphFragData *record);
    // The geometry changed: the shapes of path take the new shapes' geometry
    // (each new shape the nearest old one by box); new shapes left over are
    // inserted, old shapes left over are deleted.
    virtual void ReplaceShapes(LcOaRunPath *path, LcOaGraphFragData *record);

    // Puts shape into the hierarchy below node: into a static leaf, else
    // into the first child whose box contains box, else into a new leaf
    // under the last node reached. 0 when out of node memory, with the
    // hierarchy unchanged and the shape still the caller's.
    static int InsertShape(LcOaCoreShape *shape, const LcLBox3f &box, LcOcStaticBase *node);
    // InsertShape, or the shape deleted and the pager told when it fails.
    static void PlaceOrDrop(LcOaCoreShape *shape, LcOcStaticBase *root);
    // Applies the state of record to a new shape.
    static void ApplyToNewShape(LcOaCoreShape *shape, const LcOaGraphFragData &record);

    LcOgStaticHierarchyBuilder *GetBuilder() const { return m_builder; }
    LcOcStaticBase *GetRoot() const { return m_root; }

private:
    LcOgStaticHierarchyBuilder *m_builder = nullptr;
    LcOcStaticBase *m_root = nullptr;
};
