#pragma once
// PlantModel: the plant's OBJ read into items (one per `o` object), each
// with its box, its triangle count and its triangle strips ready to draw,
// and the partition that holds them: one geometry node per item, in groups
// of consecutive items as a file reader would make them. The partition's
// update turns every node into a core shape and builds the runtime
// hierarchy over them.

#include <string>
#include <vector>

#include "box/LcLBox3f.h"
#include "vector/LcLVec3f.h"

class LcOaPartition;
class ZuglTriStripSet;

class PlantModel
{
public:
    struct Item
    {
        LcLBox3f m_box;
        unsigned m_tris = 0;
        // Coordinates relative to the centre of the box, as the geometry
        // store keeps a mesh; the offset places them.
        ZuglTriStripSet *m_strips = nullptr;
        LcLVec3f m_offset;
    };

    // Starts the libraries that read and draw the plant off screen; posts
    // are accepted without a word.
    static void StartLibraries();

    PlantModel() = default;
    ~PlantModel();
    PlantModel(const PlantModel &) = delete;
    PlantModel &operator=(const PlantModel &) = delete;

    // Reads the OBJ and strips every item; false with a message on failure.
    bool Read(const std::string &path, std::string *error);
    // A new partition holding the items (one reference, the caller's); not
    // yet updated.
    LcOaPartition *MakePartition() const;
    // Lets the items' strips go (the partition's nodes hold their own
    // counts); boxes, offsets and counts stay. MakePartition needs them.
    void ReleaseStrips();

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
