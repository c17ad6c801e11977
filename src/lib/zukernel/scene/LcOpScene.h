// LcOpScene: one loaded model: the partition a scene plug-in built from a
// model file, the plug-in that created it, the file name and load status, a
// scratch geometry page file, the review properties that came with the
// file, and any sub-scenes. Scene kinds derive from it; the kernel moves its
// parts between scenes with the swap and take operations, never copies it.
//
// Every operation that asks the creating plug-in refuses a scene without
// one instead of following a null creator.
#pragma once

#include <cstddef>
#include <vector>

#include "scene/LcOpSceneProps.h"
#include "string/LcUString.h"
#include "string/LcUWideString.h"

class LcNvViewPoint;
class LcOaPartition;
class LcOpProgress;
class LcOpSceneCreator;
class LcOpSceneValidData;
class LcOpState;
class LcOpTarnwickScene;
class LcUWideStringBuffer;
class ZuglGeomPageFile;

class LcOpScene
{
public:
    // The load status of a scene that no plug-in has loaded yet.
    static constexpr int kDefaultLoadStatus = 1024;

    // Receives a cross-reference's name and where it was found.
    using XRefCallback = void (*)(const unsigned short *name, const unsigned short *resolvedName,
                                  void *context);

    virtual ~LcOpScene();
    LcOpScene(const LcOpScene &) = delete;
    LcOpScene &operator=(const LcOpScene &) = delete;

    const LcOpSceneProps &GetProps() const { return m_props; }
    LcOpSceneProps &EditProps() { return m_props; }
    const char *GetName() const { return m_name.GetString(); }
    LcOaPartition *GetPartition() const { return m_partition; }
    LcOpSceneCreator *GetCreator() const { return m_creator; }
    LcOpState *GetState() const { return m_state; }
    const LcUWideString &GetFilename() const { return m_filename; }
    int GetLoadStatus() const { return m_load_status; }
    ZuglGeomPageFile *GetScratchGeomPageFile() const { return m_scratch; }

    void SetFilename(const unsigned short *name) { m_filename = name; }
    void SetLoadStatus(int status) { m_load_status = status; }
    // The pointer is stored as given; no reference is taken.
    void SetCreator(LcOpSceneCreator *creator) { m_creator = creator; }
    void SetState(LcOpState *state) { m_state = state; }
    // Takes one reference on the partition and releases the one held before.
    // A partition of the current version without a creator name is given the
    // creating plug-in's name, or "LcOpScene" for a scene without one.
    void SetPartition(LcOaPartition *partition);

    // Exchanges the element lists only.
    void SwapProps(LcOpSceneProps &props) { m_props.SwapProps(props); }

    // The scene takes ownership; the sub-scene's creator and partition are
    // released first.
    void AddSubScene(LcOpTarnwickScene *scene);
    void DeleteSubScenes();
    void SwapSubScenes(LcOpScene *other);
    int GetNumSubScenes() const { return (int)m_sub_scenes.size(); }
    LcOpTarnwickScene *GetSubScene(int index) const { return m_sub_scenes[(std::size_t)index]; }

    // Holds one reference on file and releases the one held before.
    void SetScratchGeomPageFile(ZuglGeomPageFile *file);
    // Moves the other scene's file here.
    void TakeScratchGeomPageFile(LcOpScene *other);

    // Completes a loaded scene: collapses composite objects when that
    // setting is on, updates the partition (progress reported), merges
    // duplicate geometry when the setting asks for it, then IInitialUpdate.
    // 0 when the partition update failed.
    int InitialUpdate(LcOpProgress *progress);
    void PostMakeExplicit() { IPostMakeExplicit(); }
    void DescribeXRefs(XRefCallback callback, void *context) { IDescribeXRefs(callback, context); }
    // The plug-in's name and the scene's cross-references, for caching.
    void Describe(LcOpSceneValidData *validData);
    int SceneStats(LcUWideStringBuffer *out) { return ISceneStats(out); }
    int WriteCache() { return 0; }
    // The creator's answer; 0 for a scene without a creator.
    int IsTarnwickScene() const;

    // The first viewpoint: the default one, then the scene's own (by default
    // the current view of its properties), the default again when that left
    // no camera.
    void InitializeViewPoint(LcNvViewPoint *viewpoint);
    // With a built partition: a default camera turned onto the viewpoint's
    // world-up vector (when it holds one), viewing all of the model, and no
    // focal distance.
    void DefaultInitializeViewPoint(LcNvViewPoint *viewpoint);

    // "Collapse Composite Objects" in section "Performance", default on.
    static void SetCollapseCompositeObjects(int collapse);
    static int IsCollapseCompositeObjects();
    // "On Load" in section "Merge Duplicate Geometry", default on.
    static int IsMergeDuplicatesOnLoad();

    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    explicit LcOpScene(const char *name);

    virtual void IInitialUpdate() {}
    virtual void IPostMakeExplicit() {}
    virtual int IWriteExternalCache(const LcUWideString &) { return 0; }
    virtual void IInitializeViewPoint(LcNvViewPoint *viewpoint);
    virtual void IDescribeXRefs(XRefCallback, void *) {}
    virtual int ISceneStats(LcUWideStringBuffer *) { return 0; }

private:
    void ReleaseScratch();

    LcOpSceneProps m_props;
    LcUString m_name;
    LcOpSceneCreator *m_creator = nullptr;
    LcOpState *m_state = nullptr;
    LcOaPartition *m_partition = nullptr;
    LcUWideString m_filename;
    int m_load_status = kDefaultLoadStatus;
    ZuglGeomPageFile *m_scratch = nullptr;
    std::vector<LcOpTarnwickScene *> m_sub_scenes;
};
