// LcOaAvatarModel: one small model of an avatar figure, a loaded partition
// with its visible core shapes in drawing order and its size. The model's
// frame is y up and the figure faces along minus z; drawing scales it to the
// viewer's body and stands it at the viewpoint.
//
// The shapes belong to the partition's runtime hierarchy; the model keeps a
// reference to the partition, so they live as long as the model does as
// long as nobody updates the partition again (the avatar set never does).
#pragma once

#include <vector>

#include "box/LcLBox3f.h"
#include "vector/LcLUnitVec3f.h"

class LcNvViewPoint;
class LcOaCoreShape;
class LcOaGLContext;
class LcOaPartition;
class ZuglAppearance;

class LcOaAvatarModel
{
public:
    LcOaAvatarModel();
    // Releases the partition reference.
    ~LcOaAvatarModel();
    LcOaAvatarModel(const LcOaAvatarModel &) = delete;
    LcOaAvatarModel &operator=(const LcOaAvatarModel &) = delete;

    // Takes a reference to the partition (updating it when it has no
    // runtime hierarchy yet), measures it and collects its visible shapes,
    // sorted by the highest z of their boxes. 0, and nothing kept, for a
    // null partition or one with nothing in it to draw a figure from.
    int Init(LcOaPartition *partition);

    // Draws the figure at the viewpoint: the top centre of its box goes to
    // the eye raised by the eye height offset plus offset, scaled by
    // horizontal across and vertical along the world up vector, facing
    // along facing. With override, every shape draws with it; without,
    // each shape's material gets transparency 1 minus the viewer's
    // third-person parameter.
    void Render(LcOaGLContext *context, const LcNvViewPoint &vp, ZuglAppearance *override,
                const LcLUnitVec3f &facing, double horizontal, double vertical, double offset);

    LcOaPartition *GetPartition() const { return m_partition; }
    const std::vector<LcOaCoreShape *> &GetShapes() const { return m_shapes; }
    const LcLBox3f &GetBox() const { return m_box; }
    // The box's y size, raised to twice the radius when smaller.
    double GetHeight() const { return m_height; }
    // Half the larger of the box's x and z sizes.
    double GetRadius() const { return m_radius; }

private:
    LcOaPartition *m_partition;
    std::vector<LcOaCoreShape *> m_shapes;
    LcLBox3f m_box;
    double m_height;
    double m_radius;
};
