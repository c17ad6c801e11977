// LcOaGraphFragData: what the graph reader hands the graph writer for one
// instance of one geometry node: the core shapes made for its geometry (new
// geometry only) and the state along its path, with which kinds of that
// state changed and which the writer is to apply.
#pragma once

#include <vector>

class LcOaCoreShape;
class LcOaRunPath;
class LcOaRunTransform;
class ZuglAppearance;

class LcOaGraphFragData
{
public:
    // Bits of the record's node bits: how the record's shapes are placed
    // (their geometry has its own offset) and weighted (its own scale). The
    // writer puts them into bits 8-13 of every shape it makes or replaces,
    // and a shape is stored with them; a shape added again from a compacted
    // partition hands them back through its record.
    enum NodeBits
    {
        eNODE_USER_OFFSET = 0x1,
        eNODE_USER_SCALE = 0x20
    };
    static constexpr int kNodeBitsShift = 8;
    static constexpr int kExtraBitsShift = 16;
    // Shape flag bits the records move.
    static constexpr unsigned kShapeReverses = 0x20;
    static constexpr unsigned kShapeMark = 0x80;
    static constexpr unsigned kShapeNodeBits = 0x3Fu << kNodeBitsShift;
    static constexpr unsigned kShapeExtraBits = 0x3u << kExtraBitsShift;
    // A shape whose geometry reference carries a user offset.
    static constexpr unsigned kShapeUserOffset = unsigned(eNODE_USER_OFFSET) << kNodeBitsShift;
    // A shape that keeps its own appearance through material changes.
    static constexpr unsigned kShapeOwnAppearance = 0x200;
    // A shape drawn without any appearance.
    static constexpr unsigned kShapeNoAppearance = 0x8;

    LcOaGraphFragData() = default;
    // Releases the run transform and the appearance and deletes the shapes
    // still in the record.
    ~LcOaGraphFragData();
    LcOaGraphFragData(const LcOaGraphFragData &) = delete;
    LcOaGraphFragData &operator=(const LcOaGraphFragData &) = delete;

    // Every shape of the record gets path as its run path.
    void SetRunPath(LcOaRunPath *path);
    // Takes a reference on transform (may be null), releasing the old one.
    void SetRunTransform(LcOaRunTransform *transform);
    // Takes a reference on appearance (may be null), releasing the old one.
    void SetAppearance(ZuglAppearance *appearance);
    // Hands the shapes over: the record no longer deletes them.
    std::vector<LcOaCoreShape *> TakeShapes();

    int m_changed = 0;
    int m_changed_mask = 0;
    int m_overrides = 0;
    int m_node_bits = 0;
    int m_extra_bits = 0;
    int m_reverses = 0;
    int m_mark = 0;
    double m_weight = 1.0;
    LcOaRunTransform *m_run_transform = nullptr;
    ZuglAppearance *m_appearance = nullptr;
    std::vector<LcOaCoreShape *> m_shapes;
};
