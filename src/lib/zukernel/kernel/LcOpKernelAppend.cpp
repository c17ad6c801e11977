// Adding to an open review and taking models out of it. Appending adds the
// files' models beside the loaded ones with all their review data; merging
// adds only models whose file is not loaded yet and merges the review data,
// dropping what refers to models already there. A file set that lists
// exactly the loaded models is merged without reading a model again.
// Updating reloads the whole review through a temporary file set when a
// model's source changed; removing deletes the selected whole models. Each
// keeps the root partition and the review elements consistent: a review of
// one model shows that model's own partition, a review of several a root
// group of the models' partitions.
#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "action/LcOpModelAction.h"
#include "error/LcUError.h"
#include "file/LcUSysFile.h"
#include "fileurl/LcUFileURL.h"
#include "kernel/LcOpKernel.h"
#include "kernel/LcOpKernelFileData.h"
#include "kernel/LcOpKernelPlugins.h"
#include "light/LcOaLight.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "model/LcOpModel.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "plugin/LcOpScenePlugin.h"
#include "plugin/LcOpSceneSetPlugin.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpProgress.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "scene/LcOpScene.h"
#include "scene/LcOpSceneRef.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"
#include "transform/LcLTransform3f.h"
#include "unit/LcOaUnit.h"

namespace
{

// Progress texts of the kernel, module "lcopkernel".
constexpr int kKeyUpdateRoot = 21;
constexpr int kKeyRemoveModels = 23;
// Parts a removal writes: the files, the models' contents and the scene.
constexpr unsigned kRemoveParts = 0x38000;
// Shares of the enclosing progress.
constexpr double kFilesShare = 0.9;
constexpr double kRootShare = 0.5;
constexpr double kFastMergeEndShare = 0.1;
constexpr double kUpdateSaveShare = 0.4;
// Reading a changed model on the side before an update reloads the review.
constexpr double kUpdateTrialShare = 0.3;

const unsigned short kEmpty[1] = {0};
constexpr LcUWideLiteral kUpdatePrefix(u"lcop_update");
constexpr LcUWideLiteral kUpdateExtension(u"tkf");

int MergeDuplicatesOnAppend()
{
    return LcUSysRegistry::GetBoolean("Merge Duplicate Geometry", "On Append", 1, 11);
}

void DisplayName(const unsigned short *name, LcUWideStringBuffer *out)
{
    if (!name || !LcUFileURL::CalculateURLDisplayName(name, out) || out->IsEmpty())
        out->SetString(name ? name : kEmpty);
}

// A path validation that refuses every path (dropping review data of models
// that are not added) or only the paths of the given models and the path of
// exactly the given link (a root that goes).
class DropPaths : public LcOpModelAction
{
public:
    explicit DropPaths(const std::set<const LcOaPathLink *> *dropped = nullptr,
                       const LcOaPathLink *exact = nullptr)
        : LcOpModelAction(eVALIDATE), m_dropped(dropped), m_exact(exact)
    {}
    int PathValid(const LcOaPathLink *link) override
    {
        if (!m_dropped || (m_exact && link == m_exact))
            return 0;
        for (const LcOaPathLink *l = link; l; l = l->GetParent())
            if (m_dropped->count(l))
                return 0;
        return 1;
    }

private:
    const std::set<const LcOaPathLink *> *m_dropped;
    const LcOaPathLink *m_exact;
};

// The path validation of a file set's review data as it joins the review:
// a path of the set's own root is refused, for that root goes (its models
// join the review's root), and so is every path through the partition of a
// model that is not added.
class SetPathFilter : public LcOpModelAction
{
public:
    SetPathFilter(const LcOaPathLink *root, const std::set<const LcOaNode *> *dropped)
        : LcOpModelAction(eVALIDATE), m_root(root), m_dropped(dropped)
    {}
    int PathValid(const LcOaPathLink *link) override
    {
        if (!link || link == m_root)
            return 0;
        for (const LcOaPathLink *l = link; l; l = l->GetParent())
            if (m_dropped->count(l->GetNode()))
                return 0;
        return 1;
    }

private:
    const LcOaPathLink *m_root;
    const std::set<const LcOaNode *> *m_dropped;
};

LcLTransform3f Placement(const LcOpModel *model)
{
    return LcLTransform3f(model->GetMatrix(), model->GetTranslation());
}

} // namespace

int LcOpKernel::AppendFile(const LcUWideString &name, LcOpProgress *progress)
{
    return DoAppendOrMergeFiles(0, 1, &name, progress);
}

int LcOpKernel::AppendFiles(int count, const LcUWideString *names, LcOpProgress *progress)
{
    return DoAppendOrMergeFiles(0, count, names, progress);
}

int LcOpKernel::MergeFile(const LcUWideString &name, LcOpProgress *progress)
{
    return DoAppendOrMergeFiles(1, 1, &name, progress);
}

int LcOpKernel::MergeFiles(int count, const LcUWideString *names, LcOpProgress *progress)
{
    return DoAppendOrMergeFiles(1, count, names, progress);
}

int LcOpKernel::FindModelByFilename(const LcUWideString &name) const
{
    for (int i = 0; i < GetFileCount(); ++i)
        if (LcOpModel *model = GetModel(i))
            if (LcUWideString::Equal(model->GetFilename().GetString(), name.GetString()))
                return i;
    return -1;
}

void LcOpKernel::RetransformModel(LcOpModel *model, const LcLTransform3f &t, LcOpElementList *elements)
{
    LcLTransform3f change = Placement(model).Inverse();
    change *= t;
    if (!change.IsIdentity() && elements) {
        LcOpModelAction action(change, model->GetReverses());
        elements->UpdateModel(&action);
    }
    model->EditMatrix() = t.GetLinear();
    model->EditTranslation() = t.GetTranslation();
}

int LcOpKernel::DoAppendOrMergeFiles(int merge, int count, const LcUWideString *names, LcOpProgress *progress)
{
    if (count <= 0)
        return 1;
    if (!names || !m_root)
        return 0;
    if (merge && count == 1) {
        LcOpFilePlugin *plugin = FindPluginForFile(names[0].GetString(), LcOpPlugin::eCAP_LOAD);
        LcOpKernelFileData data{names[0].GetString(), names[0].GetString(), names[0].GetString(), progress};
        FastMergeStatus status = TryFastMergeTkf(plugin, &data, LcOpElementList::eOVERLAY_MERGE, progress);
        if (status != eFAST_MERGE_NOT_DONE) {
            if (progress && progress->WasCanceled())
                ReportUpdateCancel(progress);
            if (status == eFAST_MERGE_FAILED)
                return 0;
            m_scene_set_changed = 1;
            return 1;
        }
    }

    SetSelNone();
    LcOpKernelWriteScope scope(this, ePART_LOAD_ALL, 0);
    if (!scope.IsLocked())
        return 0;
    ClearLoadStatus();

    const int before = GetFileCount();
    if (progress)
        progress->BeginSubOp(kFilesShare, nullptr);
    int result = 1;
    for (int i = 0; i < count; ++i) {
        const unsigned short *name = names[i].GetString();
        if (progress) {
            progress->BeginSubOp(1.0 / (double)(count - i), name);
        }
        LcUWideString kept(progress ? progress->GetWorkingFilename() : nullptr);
        if (progress)
            progress->SetWorkingFilename(name);
        LcOpKernelFileData data{name, name, name, progress};
        if (!DoAppendOrMergeFile(merge, &data))
            result = 0;
        if (progress) {
            progress->SetWorkingFilename(kept.GetString());
            progress->EndSubOp(1);
        }
    }
    if (progress)
        progress->EndSubOp(1);

    const int after = GetFileCount();
    if (after > before) {
        LcOaPartition *old = m_root;
        old->Ref();
        old->SetUpdateLock(1);
        old->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
        int start = before;
        if (before == 1) {
            // The single model's own partition was the root: a new group
            // root takes it and the added models as children.
            auto *root = new LcOaPartition(1);
            root->SetLinearUnits(old->GetLinearUnits());
            root->SetUpVector(old->GetUpVector());
            root->SetNorthVector(old->GetNorthVector());
            SetRootPartition(root);
            start = 0;
        }
        AddModelPartition(start, after, m_root, &m_scene_set, 1);
        const int mergeDuplicates = MergeDuplicatesOnAppend();
        // The stored forms the merge compares decode on other threads from
        // now on, while the root partition is brought up to date, and stay
        // expected until the merge has run. The root holds the compacted
        // fragments of models added before, each model added now its own.
        std::unique_ptr<LcOaPartition::MergeReadAhead> mergeReads;
        if (mergeDuplicates) {
            std::vector<const LcOaPartition *> partitions{m_root};
            for (int i = 0; i < after; ++i)
                if (LcOpModel *model = GetModel(i))
                    if (model->GetPartition() && model->GetPartition() != m_root)
                        partitions.push_back(model->GetPartition());
            mergeReads = LcOaPartition::ExpectMergeDuplicateGeometry(partitions);
        }
        if (mergeDuplicates && progress)
            progress->BeginSubOp(kRootShare, nullptr);
        UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, kKeyUpdateRoot, progress);
        if (mergeDuplicates && progress)
            progress->EndSubOp(1);
        for (int i = start; i < after; ++i)
            if (LcOpModel *model = GetModel(i))
                if (model->GetPartition() && model->GetPartition() != m_root)
                    model->GetPartition()->Invalidate();
        old->SetUpdateLock(0);
        old->Unref();
        if (mergeDuplicates) {
            if (progress)
                progress->BeginSubOp(1.0, LcUResource::FindString("zupqel_merge_duplicates", kEmpty));
            m_root->SetMergedDuplicateGeometry(0);
            m_root->MergeDuplicateGeometry(progress, mergeReads.get());
            if (progress)
                progress->EndSubOp(1);
            if (progress && progress->WasCanceled())
                ReportUpdateCancel(progress);
        }
    }
    scope.Close();
    return result;
}

int LcOpKernel::DoAppendOrMergeFile(int merge, LcOpKernelFileData *data)
{
    LcOpProgress *progress = data->m_progress;
    if (progress && progress->WasCanceled())
        return 0;
    if (data->m_file_name && !CheckFileCanOpen(data->m_file_name, progress))
        return 0;
    const unsigned short *current = data->m_current_name   ? data->m_current_name
                                    : data->m_display_name ? data->m_display_name
                                                           : data->m_file_name;
    const unsigned short *display = data->m_display_name ? data->m_display_name : kEmpty;
    {
        LcUStringBuffer multi;
        LcUWideString::ExtractMultiString(current ? current : kEmpty, &multi);
        LcUError::Log("LcOpKernel::%s %s\n", merge ? "MergeFile" : "AppendFile",
                      current && multi.GetString() ? multi.GetString() : "???");
    }
    LcOpFilePlugin *plugin = FindPluginForFile(current, LcOpPlugin::eCAP_LOAD);
    if (!plugin) {
        ReportFileError(LcOpFileStatus::eNO_LOADER, LcOpFileStatus::kKeyNoPlugin, display, progress);
        return 0;
    }
    LcUWideStringBuffer displayText;
    DisplayName(display, &displayText);

    int result = 0;
    if (LcOpSceneSetPlugin::IsA(plugin)) {
        LcOpSceneSet set;
        LcOaPartition *setRoot = nullptr;
        result = LoadSceneSet(static_cast<LcOpSceneSetPlugin *>(plugin), data, &set, &setRoot, 1);
        if (result && progress && progress->WasCanceled()) {
            ReportUpdateCancel(progress);
            result = 0;
        }
        if (result && setRoot) {
            const int count = set.GetSceneRefs().GetSize();
            // Which of the set's models stay out: when merging, those whose
            // file is loaded already, or added by the set before them.
            std::vector<char> skip((size_t)count, 0);
            std::set<const LcOaNode *> skipped;
            std::vector<LcUWideString> added;
            for (int i = 0; merge && i < count; ++i) {
                auto *model = dynamic_cast<LcOpModel *>(set.EditSceneRefs().Edit(i));
                if (!model)
                    continue;
                const LcUWideString &name = model->GetFilename();
                skip[(size_t)i] = FindModelByFilename(name) >= 0 ||
                                  std::any_of(added.begin(), added.end(), [&](const LcUWideString &a) {
                                      return LcUWideString::Equal(a.GetString(), name.GetString());
                                  });
                if (skip[(size_t)i] && model->GetPartition())
                    skipped.insert(model->GetPartition());
                else if (!skip[(size_t)i])
                    added.push_back(name);
            }
            // The set's review data is sorted out while every link of the
            // set's root still stands: the root's own link goes with the
            // fragments pushed to the children below.
            LcOpElementList &setElements = set.EditElements();
            {
                SetPathFilter filter(count >= 2 ? setRoot->GetRootLink() : nullptr, &skipped);
                setElements.UpdateModel(&filter);
            }
            setRoot->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
            if (count >= 2)
                setRoot->PushCompactFragsToChildren();
            std::vector<std::unique_ptr<LcOpModel>> dropped;
            int first = 1;
            for (int i = 0; i < count; ++i) {
                LcOpSceneRef *ref = set.EditSceneRefs().Release(0);
                auto *model = dynamic_cast<LcOpModel *>(ref);
                if (!model) {
                    delete ref;
                    continue;
                }
                if (skip[(size_t)i]) {
                    // Deleted once the set's root has let its partition go.
                    dropped.emplace_back(model);
                    continue;
                }
                LcOaPartition *partition = model->GetPartition();
                LcLTransform3f t = Placement(model);
                auto setUnits = (LcOaUnit::Linear)setRoot->GetLinearUnits();
                auto ownUnits = (LcOaUnit::Linear)(partition ? partition->GetLinearUnits() : setUnits);
                auto rootUnits = (LcOaUnit::Linear)m_root->GetLinearUnits();
                LcOaUnit::ChangeTransformUnits(&t, ownUnits, ownUnits, setUnits, rootUnits);
                RetransformModel(model, t, &setElements);
                if (!merge && partition) {
                    // The set's lighting comes along once, with its first
                    // model.
                    partition->RemoveAllLights();
                    if (first) {
                        partition->SetGlobalAmbient(setRoot->GetGlobalAmbient());
                        for (int l = 0; l < setRoot->GetNumLights(); ++l)
                            partition->AddLight(setRoot->GetLight(l));
                    } else {
                        partition->SetGlobalAmbient(LcLVec3f(0.0, 0.0, 0.0));
                    }
                }
                first = 0;
                if (partition)
                    partition->SetCompactFragsOnce(1);
                AppendModel(model);
            }
            setRoot->Unref();
            setRoot = nullptr;
            dropped.clear();
            m_scene_set.EditElements().SwapOver(
                setElements, merge ? LcOpElementList::eOVERLAY_MERGE : LcOpElementList::eOVERLAY_APPEND,
                displayText.GetString());
        }
        if (setRoot)
            setRoot->Unref();
    } else if (LcOpScenePlugin::IsA(plugin)) {
        auto *model = new LcOpModel;
        result = LoadScene(static_cast<LcOpScenePlugin *>(plugin), data, model);
        if (result && progress && progress->WasCanceled()) {
            ReportUpdateCancel(progress);
            result = 0;
        }
        if (!result) {
            delete model;
            return 0;
        }
        LcOpElementList &elements = model->GetScene()->EditProps().EditElements();
        if (merge && FindModelByFilename(model->GetFilename()) >= 0) {
            // The model is loaded already: only the review data that does
            // not refer to it is merged.
            DropPaths none;
            elements.UpdateModel(&none);
            m_scene_set.EditElements().SwapOver(elements, LcOpElementList::eOVERLAY_MERGE,
                                                model->GetName().GetString());
            delete model;
        } else {
            LcOaPartition *partition = model->GetPartition();
            if (partition && partition->GetLinearUnits() != m_root->GetLinearUnits()) {
                LcLTransform3f t = Placement(model);
                auto own = (LcOaUnit::Linear)partition->GetLinearUnits();
                LcOaUnit::ChangeTransformUnits(&t, own, own, own, (LcOaUnit::Linear)m_root->GetLinearUnits());
                RetransformModel(model, t, &elements);
            }
            AppendModel(model);
            m_scene_set.EditElements().SwapOver(
                elements, merge ? LcOpElementList::eOVERLAY_MERGE : LcOpElementList::eOVERLAY_APPEND,
                model->GetName().GetString());
            AddSceneInitialView(model);
            elements.Clear();
        }
    } else {
        ReportFileError(LcOpFileStatus::eNO_LOADER, LcOpFileStatus::kKeyNoPlugin, display, progress);
        return 0;
    }
    if (result)
        m_scene_set_changed = 1;
    return result;
}

LcOpKernel::FastMergeStatus LcOpKernel::TryFastMergeTkf(LcOpFilePlugin *plugin, LcOpKernelFileData *data,
                                                        int operation, LcOpProgress *progress)
{
    if (!LcUSysRegistry::GetBoolean("Kernel", "Try Fast Merge TKF", 1, 11) || !plugin ||
        !LcOpSceneSetPlugin::IsA(plugin) || !m_root)
        return eFAST_MERGE_NOT_DONE;
    auto *setPlugin = static_cast<LcOpSceneSetPlugin *>(plugin);
    ClearLoadStatus();
    if (data->m_file_name && !CheckFileCanOpen(data->m_file_name, progress))
        return eFAST_MERGE_FAILED;
    const unsigned short *display = data->m_display_name ? data->m_display_name : kEmpty;
    const unsigned short *file = data->m_file_name ? data->m_file_name : display;

    LcOpSceneSet read;
    void *context = nullptr;
    // The set's own download (a remote set) reports to the progress, which
    // can cancel it.
    LcOpProgress *setProgress =
        (setPlugin->GetCapBits() & LcOpPlugin::eCAP_LOAD_PROGRESS) ? progress : nullptr;
    int status = setPlugin->LoadBegin(LcUWideString(file), &read, &context, setProgress);
    // A set whose header cannot be read fails here for good: its callers
    // take the failure as reported, so it is reported like every other. A
    // read that began (a cancel seen after its header) is ended first.
    if (!CheckLoadStatus(status, display, progress)) {
        if (context)
            setPlugin->LoadEnd(context, nullptr, nullptr, nullptr);
        return eFAST_MERGE_FAILED;
    }

    int match = read.GetSceneRefs().GetSize() == GetFileCount();
    for (int i = 0; match && i < GetFileCount(); ++i) {
        LcOpSceneRef ref = *read.GetSceneRefs().Get(i);
        ref.Resolve(file, display);
        ref.EditValidData().UpdateResolvedData(nullptr);
        // The loaded model as a plain reference, compared field by field.
        const LcOpSceneRef &loaded = *GetModel(i);
        match = ref == loaded;
    }
    if (!match) {
        setPlugin->LoadEnd(context, nullptr, nullptr, nullptr);
        return eFAST_MERGE_NOT_DONE;
    }
    if (setPlugin->GetCapBits() & LcOpPlugin::eCAP_LOAD_PROGRESS) {
        if (progress)
            progress->BeginSubOp(kFastMergeEndShare, nullptr);
        status = setPlugin->LoadEnd(context, &read, m_root, progress);
        if (progress)
            progress->EndSubOp(1);
    } else {
        status = setPlugin->LoadEnd(context, &read, m_root, nullptr);
    }
    if (!CheckLoadStatus(status, display, progress))
        return eFAST_MERGE_FAILED;
    if (operation == LcOpElementList::eOVERLAY_OVERLAY &&
        !m_scene_set.EditElements().PrepareForAlternativeOverlay(read.GetElements()))
        return eFAST_MERGE_NOT_DONE;
    LcOpKernelWriteScope scope(this, ePART_LOAD_ALL, 0);
    if (!scope.IsLocked())
        return eFAST_MERGE_NOT_DONE;
    LcUWideStringBuffer displayText;
    DisplayName(display, &displayText);
    m_scene_set.EditElements().SwapOver(read.EditElements(), (LcOpElementList::OverlayOp)operation,
                                        displayText.GetString());
    return eFAST_MERGE_DONE;
}

int LcOpKernel::UpdateFiles(LcOpProgress *progress)
{
    const int count = GetFileCount();
    if (count == 0)
        return 0;
    int changed = 0;
    for (int i = 0; i < count && !changed; ++i)
        if (LcOpModel *model = GetModel(i))
            changed = model->GetValidData().CheckResolvedValid(
                          model->GetFilename().GetString(), model->GetFilename().GetString(), nullptr) != 0;
    if (!changed)
        return 0;
    // The reload reads every model again from its file; a model whose file
    // has gone would drop out of the review unannounced, with the review
    // data that refers to it. Such a file is reported and the review stays.
    for (int i = 0; i < count; ++i)
        if (LcOpModel *model = GetModel(i))
            if (!CheckFileCanOpen(model->GetFilename().GetString(), progress))
                return 0;
    LcOpSceneSetPlugin *setPlugin = LcOpDB::GetTarnwickSetPlugin();
    if (!setPlugin)
        return 0;
    // The reload starts from an empty review: a changed model that no
    // longer reads would leave it with its review data. Each changed model
    // is read on the side first (which also writes its new cache, so the
    // reload reads it quickly); one that fails is reported and the review
    // stays as it was.
    for (int i = 0; i < count; ++i) {
        LcOpModel *model = GetModel(i);
        if (!model || model->GetValidData().CheckResolvedValid(
                          model->GetFilename().GetString(), model->GetFilename().GetString(), nullptr) == 0)
            continue;
        const unsigned short *name = model->GetFilename().GetString();
        LcOpPlugin *named = LcOpDB::GetPluginByName(model->GetPluginName().GetString());
        LcOpFilePlugin *plugin =
            LcOpScenePlugin::IsA(named) &&
                    static_cast<LcOpScenePlugin *>(named)->UnderstandsFile(LcUWideString(name))
                ? static_cast<LcOpFilePlugin *>(named)
                : FindPluginForFile(name, LcOpPlugin::eCAP_LOAD);
        if (!LcOpScenePlugin::IsA(plugin)) {
            ReportFileError(LcOpFileStatus::eNO_LOADER, LcOpFileStatus::kKeyNoPlugin, name, progress);
            return 0;
        }
        LcOpModel trial;
        LcOpKernelFileData trialData{name, name, name, progress};
        if (progress)
            progress->BeginSubOp(kUpdateTrialShare, nullptr);
        const int read = LoadScene(static_cast<LcOpScenePlugin *>(plugin), &trialData, &trial);
        if (progress)
            progress->EndSubOp(1);
        if (!read)
            return 0;
    }
    // The temporary file is made by exclusive creation, so that no other
    // file of that name is ever written over or read.
    LcUWideStringBuffer temp;
    if (!LcUSysFile::MakeTempFileW(nullptr, kUpdatePrefix, kUpdateExtension, 0, &temp))
        return 0;
    const LcUWideString tempName(temp.GetString());

    if (progress)
        progress->BeginSubOp(kUpdateSaveShare, nullptr);
    LcUWideString keptSaved = m_scene_set.GetSavedFilename();
    m_scene_set.EditSavedFilename() = m_current_file_name;
    int saved = setPlugin->SaveSet(tempName, &m_scene_set, m_root, progress);
    m_scene_set.EditSavedFilename() = keptSaved;
    if (progress)
        progress->EndSubOp(1);
    if (saved != 0) {
        LcUSysFile::RemoveW(tempName.GetString(), 1);
        return 0;
    }

    LcOpElementBitmask keptClasses = m_modified_classes;
    const int keptSceneSet = m_scene_set_changed;
    const int keptData = m_model_data_changed;
    const int keptTransform = m_model_transform_changed;
    LcUWideString current = m_current_file_name;
    LcOpKernelFileData data{tempName.GetString(), current.GetString(), current.GetString(), progress};
    LoadCommon(setPlugin, &data, 0);
    LcUSysFile::RemoveW(tempName.GetString(), 1);
    m_modified_classes = keptClasses;
    m_scene_set_changed = keptSceneSet;
    m_model_data_changed = keptData;
    m_model_transform_changed = keptTransform;
    return 1;
}

int LcOpKernel::IsDeleteSelectionOk() const
{
    const LcOpSelection *selection = GetSelection();
    if (!selection || selection->IsEmptySet())
        return 0;
    std::set<int> models;
    for (int i = 0; i < selection->GetNumPaths(); ++i) {
        const LcOaPathLink *path = selection->GetPath(i);
        int index = PathToFile(path);
        if (index < 0 || FileToPath(index) != path)
            return 0;
        models.insert(index);
    }
    return (int)models.size() < GetFileCount();
}

int LcOpKernel::DeleteSelection(LcOpProgress *progress)
{
    if (!IsDeleteSelectionOk())
        return 0;
    const int keptData = m_model_data_changed;
    const int oldUnits = m_root->GetLinearUnits();
    LcOpKernelWriteScope scope(this, kRemoveParts, 0);
    if (!scope.IsLocked())
        return 0;
    // Undo steps name paths into models that go.
    ClearUndo();

    std::vector<int> indexes;
    std::set<const LcOaPathLink *> dropped;
    const LcOpSelection *selection = GetSelection();
    for (int i = 0; i < selection->GetNumPaths(); ++i) {
        int index = PathToFile(selection->GetPath(i));
        if (std::find(indexes.begin(), indexes.end(), index) == indexes.end())
            indexes.push_back(index);
        dropped.insert(selection->GetPath(i));
    }
    SetSelNone();
    const int remaining = GetFileCount() - (int)indexes.size();
    {
        // When one model remains, its own partition becomes the root and
        // the group root goes with its links: review data naming the whole
        // review by that root's link cannot follow.
        DropPaths filter(&dropped, remaining == 1 ? m_root->GetRootLink() : nullptr);
        m_scene_set.EditElements().UpdateModel(&filter);
    }
    if (remaining == 1) {
        m_root->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
        m_root->PushCompactFragsToChildren();
    }
    std::sort(indexes.begin(), indexes.end());
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        m_scene_set.EditSceneRefs().DeleteSceneRef(*it);
        m_root->RemoveChild(*it);
    }
    if (remaining > 1) {
        m_root->Compact(LcOaPartition::eCOMPACT_FRAGMENTS, 1);
    } else if (LcOpModel *model = GetModel(0)) {
        LcOaPartition *partition = model->GetPartition();
        // The remaining model's partition becomes the root; without lights
        // of its own it keeps the review's lighting.
        LcOaPartition *old = m_root;
        old->Ref();
        if (partition->GetNumLights() == 0) {
            for (int l = 0; l < old->GetNumLights(); ++l)
                partition->AddLight(old->GetLight(l));
            partition->SetGlobalAmbient(old->GetGlobalAmbient());
        }
        old->RemoveChild(0);
        SetRootPartition(partition);
        old->Unref();
        if (partition->GetLinearUnits() != oldUnits) {
            LcLTransform3f t = Placement(model);
            LcOaUnit::ChangeTransformUnits(&t, (LcOaUnit::Linear)oldUnits, (LcOaUnit::Linear)oldUnits,
                                           (LcOaUnit::Linear)oldUnits,
                                           (LcOaUnit::Linear)partition->GetLinearUnits());
            RetransformModel(model, t, &m_scene_set.EditElements());
            partition->UpdateTransform(t, 0, partition);
        }
    }
    UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, kKeyRemoveModels, progress);
    scope.Close();
    if (m_root->GetLinearUnits() != oldUnits)
        ModelUnitsChanged(oldUnits, m_root->GetLinearUnits());
    m_scene_set_changed = 1;
    m_model_data_changed = keptData;
    ClearUndo();
    return 1;
}
