/*
 * Holds the partition, creator, sub-scenes and scratch geometry file of a scene and prepares them
 * after loading. InitialUpdate is the main path: it may collapse composites, updates the partition
 * with the scratch file installed globally, may merge duplicate geometry and then calls the
 * IInitialUpdate hook. Partition, creator and scratch file are reference counted, while sub-scenes
 * are owned and deleted outright. View points get a default camera that a hook can replace.
 */
#include "scene/LcOpScene.h"

#include "document/LcOpScratchPageFile.h"

#include <algorithm>

#include "cache/LcOpSceneValidData.h"
#include "camera/LcNvCamera.h"
#include "collapse/LcOaCompositeCollapse.h"
#include "node/LcOcTraversable.h"
#include "error/LcUComponent.h"
#include "error/LcUError.h"
#include "paged/ZuglGeomPageFile.h"
#include "paged/ZuglGeomRef.h"
#include "partition/LcOaPartition.h"
#include "progress/LcOpProgress.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "scene/LcOpSceneCreator.h"
#include "scene/LcOpTarnwickScene.h"
#include "string/LcUString.h"
#include "string/LcUWideLiteral.h"
#include "viewpoint/LcNvViewPoint.h"

namespace
{

LcUComponent s_component;

constexpr const char *kPerformanceSection = "Performance";
constexpr const char *kCollapseValue = "Collapse Composite Objects";
constexpr const char *kMergeSection = "Merge Duplicate Geometry";
constexpr const char *kMergeOnLoadValue = "On Load";
constexpr LcUSysRegistry::Mode kRegistryMode = 11;

// The document version a partition of this release reports.
constexpr int kCurrentFileVersion = 72;

// The share of the progress the update takes when a merge follows it.
constexpr double kUpdateShareBeforeMerge = 0.5;

// Passed through Update as a void pointer; it lives on the stack of InitialUpdate, so it is valid
// only during that call.
struct UpdateProgress
{
    LcOpProgress *progress;
    int total;
};

int ReportUpdate(int handled, void *data)
{
    UpdateProgress *p = static_cast<UpdateProgress *>(data);
    // With nothing to update the step counts as complete, which avoids a division by zero; 5
    // handled of 20 gives 0.25.
    double fraction = p->total < 1 ? 1.0 : (double)handled / (double)p->total;
    return p->progress->Progress(fraction);
}

void AppendXRef(const unsigned short *name, const unsigned short *resolvedName, void *context)
{
    LcOpSceneValidData *valid = static_cast<LcOpSceneValidData *>(context);
    LcOpCacheXref *xref = new LcOpCacheXref(name, resolvedName);
    valid->AddXref(xref);
}

} // namespace

LcOpScene::LcOpScene(const char *name) : m_name(name) {}

LcOpScene::~LcOpScene()
{
    if (m_creator)
        m_creator->Unref();
    m_creator = nullptr;
    if (m_partition)
        m_partition->Unref();
    m_partition = nullptr;
    ReleaseScratch();
    DeleteSubScenes();
}

void LcOpScene::SetPartition(LcOaPartition *partition)
{
    // The new partition is referenced before the old one is released, so setting the same
    // partition again cannot drop its last reference.
    if (partition)
        partition->Ref();
    // Setting a second partition releases the first rather than losing it.
    if (m_partition)
        m_partition->Unref();
    m_partition = partition;
    // The creator is filled in only when it is empty and the file version is the current one; a
    // partition with another version keeps its empty creator.
    if (partition && partition->GetCreator().empty() && partition->GetFileVersion() == kCurrentFileVersion)
        partition->SetCreator(m_creator ? m_creator->GetName() : "LcOpScene");
}

void LcOpScene::AddSubScene(LcOpTarnwickScene *scene)
{
    if (!scene)
        return;
    LcOpScene *base = scene;
    // A scene that becomes a sub-scene gives up its own creator and partition. The pointers are
    // cleared so that its destructor does not release them again.
    if (base->m_creator)
        base->m_creator->Unref();
    base->m_creator = nullptr;
    if (base->m_partition)
        base->m_partition->Unref();
    base->m_partition = nullptr;
    m_sub_scenes.push_back(scene);
}

void LcOpScene::DeleteSubScenes()
{
    std::vector<LcOpTarnwickScene *> scenes;
    // The list is emptied before the first delete, so m_sub_scenes holds no dangling pointers
    // while the destructors run.
    scenes.swap(m_sub_scenes);
    for (LcOpTarnwickScene *scene : scenes)
        delete scene;
}

void LcOpScene::SwapSubScenes(LcOpScene *other)
{
    if (other)
        m_sub_scenes.swap(other->m_sub_scenes);
}

void LcOpScene::ReleaseScratch()
{
    if (!m_scratch)
        return;
    // The global pointer is cleared only if it is this scene's file; one installed by another
    // scene stays.
    if (ZuglGeomRef::GetScratchPageFile() == m_scratch)
        ZuglGeomRef::SetScratchPageFile(nullptr);
    // The page-out job holds references to geometry that holds the file:
    // without taking the job off, a scene dropped before the root update
    // (a failed load) would keep its scratch file and job for good.
    if (LcOpScratchPageFile *scratch = dynamic_cast<LcOpScratchPageFile *>(m_scratch))
        scratch->RemovePageOut();
    m_scratch->Unref();
    m_scratch = nullptr;
}

void LcOpScene::SetScratchGeomPageFile(ZuglGeomPageFile *file)
{
    // Referenced before the release, so passing the file already held does not destroy it.
    if (file)
        file->Ref();
    ReleaseScratch();
    m_scratch = file;
}

void LcOpScene::TakeScratchGeomPageFile(LcOpScene *other)
{
    // Taking from itself must do nothing, as ReleaseScratch would drop the very file to be taken.
    if (!other || other == this)
        return;
    ReleaseScratch();
    // The reference moves with the pointer, so no Ref or Unref is needed; other is cleared and
    // will not release it.
    m_scratch = other->m_scratch;
    other->m_scratch = nullptr;
}

int LcOpScene::InitialUpdate(LcOpProgress *progress)
{
    LcOaPartition *partition = m_partition;
    if (!partition)
        return 0;
    // Composites are collapsed before the update, and only while the partition has neither a
    // traversal root nor compact fragments.
    if (!partition->GetTravRoot() && partition->GetNumCompactFrags() == 0 && IsCollapseCompositeObjects())
        LcOaCompositeCollapse::CollapseCompositeObjects(partition,
                                                        LcOaCompositeCollapse::kDefaultMultiGeometryName);

    // The global scratch file is swapped for the length of the update only and put back
    // afterwards, so whatever was installed before remains in force.
    ZuglGeomPageFile *previous = ZuglGeomRef::GetScratchPageFile();
    ZuglGeomRef::SetScratchPageFile(m_scratch);
    // Decided before the update because it also sets the progress: with a merge to follow, the
    // update reports within a sub-operation of 0.5.
    int merge = !partition->HasMergedDuplicateGeometry() && IsMergeDuplicatesOnLoad();
    int updated;
    if (progress) {
        if (merge)
            progress->BeginSubOp(kUpdateShareBeforeMerge, nullptr);
        // Counted with the same mode that Update gets below, so that the total fits the number of
        // items it reports.
        UpdateProgress data{progress, partition->GetNumGeometryToUpdate(LcOaPartition::eUPDATE_IF_NEEDED)};
        updated = partition->Update(LcOaPartition::eUPDATE_IF_NEEDED, &ReportUpdate, &data);
        if (merge)
            progress->EndSubOp(1);
    } else {
        updated = partition->Update(LcOaPartition::eUPDATE_IF_NEEDED);
    }
    ZuglGeomRef::SetScratchPageFile(previous);
    // Every geometry of the model has been handed over by now.
    if (LcOpScratchPageFile *scratch = dynamic_cast<LcOpScratchPageFile *>(m_scratch))
        scratch->FinishAppend();

    if (merge) {
        static constexpr LcUWideLiteral kMergeTitle(u"zupqel_merge_duplicates");
        if (progress)
            progress->BeginSubOp(1.0, LcUResource::FindString("zupqel_merge_duplicates", kMergeTitle));
        partition->MergeDuplicateGeometry(progress);
        if (progress)
            progress->EndSubOp(1);
    }
    // A failed update is answered only here, after the global file was restored, the appending
    // finished and the sub-operations closed. The merge has run by then as well; only the hook is
    // skipped.
    if (!updated)
        return 0;
    IInitialUpdate();
    return 1;
}

void LcOpScene::Describe(LcOpSceneValidData *validData)
{
    if (!validData)
        return;
    // A scene without a creator is described with a null plug-in name.
    validData->SetPluginName(m_creator ? m_creator->GetName() : nullptr);
    IDescribeXRefs(&AppendXRef, validData);
}

int LcOpScene::IsTarnwickScene() const
{
    return m_creator ? m_creator->IsTarnwickPlugin() : 0;
}

void LcOpScene::InitializeViewPoint(LcNvViewPoint *viewpoint)
{
    if (!viewpoint)
        return;
    // The defaults go in first so that the hook starts from a usable view. The hook may overwrite
    // the whole view point, so a result without a camera gets the defaults a second time.
    DefaultInitializeViewPoint(viewpoint);
    IInitializeViewPoint(viewpoint);
    if (!viewpoint->HasPart(LcNvViewPoint::eCAMERA))
        DefaultInitializeViewPoint(viewpoint);
}

void LcOpScene::DefaultInitializeViewPoint(LcNvViewPoint *viewpoint)
{
    // Without a partition or a traversal root there is no bounding box to fit, and the view point
    // is left as it is.
    if (!viewpoint || !m_partition || !m_partition->GetTravRoot())
        return;
    LcNvCamera camera;
    // A view point with its own world up vector gets a camera turned from the default up direction
    // towards that vector.
    if (viewpoint->HasPart(LcNvViewPoint::eWORLD_UP_VECTOR)) {
        LcLUnitVec3f up(camera.UpVector());
        LcLRotation3f turn(up, viewpoint->GetWorldUpVector());
        camera.SetRotation(camera.GetRotation() * turn);
    }
    viewpoint->SetCamera(camera);
    // ViewAll fits the camera stored in the view point, so SetCamera has to come first.
    viewpoint->EditCamera()->ViewAll(m_partition->GetTravRoot()->GetBoundingBox(), 0.0);
    // Clears the focal distance bit alone; the other parts stay marked as present.
    viewpoint->SetParts(viewpoint->GetParts() & ~(unsigned)LcNvViewPoint::eFOCAL_DISTANCE);
}

void LcOpScene::IInitializeViewPoint(LcNvViewPoint *viewpoint)
{
    // With no current view point the defaults set by InitializeViewPoint remain.
    if (const LcNvViewPoint *current = m_props.GetCurrentViewPoint())
        *viewpoint = *current;
}

void LcOpScene::SetCollapseCompositeObjects(int collapse)
{
    // Kept in the registry and not in the scene, so it applies to every scene whose InitialUpdate
    // reads it later.
    LcUSysRegistry::SetBoolean(kPerformanceSection, kCollapseValue, collapse ? 1 : 0, kRegistryMode);
}

int LcOpScene::IsCollapseCompositeObjects()
{
    return LcUSysRegistry::GetBoolean(kPerformanceSection, kCollapseValue, 1, kRegistryMode) ? 1 : 0;
}

int LcOpScene::IsMergeDuplicatesOnLoad()
{
    return LcUSysRegistry::GetBoolean(kMergeSection, kMergeOnLoadValue, 1, kRegistryMode) ? 1 : 0;
}

int LcOpScene::Initialise()
{
    // When the component answers zero the classes below are not started, yet the result is still
    // 1, so a caller cannot tell the two cases apart.
    if (!s_component.Initialise("LcOpScene", ""))
        return 1;
    LcUError::Initialise();
    LcUString::Initialise();
    LcOaPartition::Initialise();
    LcOpSceneProps::Initialise();
    return 1;
}

int LcOpScene::Terminate()
{
    if (!s_component.Terminate())
        return 1;
    // The reverse order of Initialise, so that the classes started last are stopped first.
    LcOpSceneProps::Terminate();
    LcOaPartition::Terminate();
    LcUString::Terminate();
    LcUError::Terminate();
    return 1;
}

int LcOpScene::IsInitialised()
{
    return s_component.IsInitialised();
}
