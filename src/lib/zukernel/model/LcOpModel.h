// LcOpModel: one file the kernel has loaded, as it stands in the kernel's
// scene set: the scene reference's names, placement, units and orientation,
// plus the scene its plug-in built (owned) and that scene's partition (one
// counted reference). ApplyToPartition carries the model's settings onto
// the partition that the kernel draws for it.
#pragma once

#include "scene/LcOpSceneRef.h"

class LcOaPartition;
class LcOpScene;

class LcOpModel : public LcOpSceneRef
{
public:
    // Both flags 0, no scene, no partition, identity placement.
    LcOpModel();
    // Deletes the scene and releases the partition.
    ~LcOpModel() override;
    LcOpModel(const LcOpModel &) = delete;
    LcOpModel &operator=(const LcOpModel &) = delete;

    LcOpModel *AsModel() override { return this; }

    // The scene is a native one (its document is in the system's format).
    int IsNative() const { return m_native; }
    void SetNative(int on) { m_native = on ? 1 : 0; }
    // The scene was read from, or written to, the model's automatic cache.
    int IsFromCache() const { return m_from_cache; }
    void SetFromCache(int on) { m_from_cache = on ? 1 : 0; }

    LcOpScene *GetScene() const { return m_scene; }
    // Takes ownership; a different scene held before is deleted.
    void SetScene(LcOpScene *scene);
    // Hands the scene to the caller, who owns it from now on.
    LcOpScene *ReleaseScene()
    {
        LcOpScene *scene = m_scene;
        m_scene = nullptr;
        return scene;
    }
    LcOaPartition *GetPartition() const { return m_partition; }
    // Releases the old reference and takes one on the new partition.
    void SetPartition(LcOaPartition *partition);

    // The model's settings onto partition (the model's own): override flags
    // still pending from an old document (applied once, then cleared), the
    // names, units and orientation, and the placement.
    void ApplyToPartition(LcOaPartition *partition);

private:
    int m_native = 0;
    int m_from_cache = 0;
    LcOpScene *m_scene = nullptr;
    LcOaPartition *m_partition = nullptr;
};
