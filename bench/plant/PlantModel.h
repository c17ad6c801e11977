#pragma once
// PlantModel: the plant's OBJ read into items (one per `o` object), each
// with its box, its triangle count and its triangle strips, and the runtime
// hierarchy built over them the way a partition builds its own: the static
// hierarchy builder cuts the items by triangle count, each builder leaf
// becomes a static leaf holding its items as shapes, each inner node a
// static group.

#include <string>
#include <vector>

#include "box/LcLBox3f.h"

class LcOcTraversable;
class PlantContext;
class ZuglTriStripSet;

class PlantModel
{
public:
    struct Item
    {
        LcLBox3f m_box;
        unsigned m_tris = 0;
        ZuglTriStripSet *m_strips = nullptr;
    };

    PlantModel() = default;
    ~PlantModel();
    PlantModel(const PlantModel &) = delete;
    PlantModel &operator=(const PlantModel &) = delete;

    // Reads the OBJ and strips every item; false with a message on failure.
    bool Read(const std::string &path, std::string *error);
    // A new hierarchy over the items (shapes drawn through context); the
    // caller deletes the root. nodes receives the groups and leaves made.
    LcOcTraversable *BuildHierarchy(int split_threshold, PlantContext *context, unsigned *nodes) const;

    const std::vector<Item> &GetItems() const { return m_items; }
    unsigned long long GetTris() const { return m_tris; }
    unsigned long long GetStrips() const { return m_strip_count; }
    const LcLBox3f &GetBox() const { return m_box; }

private:
    void AddItem(const std::vector<float> &positions, const std::vector<int> &triangles);

    std::vector<Item> m_items;
    unsigned long long m_tris = 0;
    unsigned long long m_strip_count = 0;
    LcLBox3f m_box;
};
