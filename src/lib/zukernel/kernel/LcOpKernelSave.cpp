// Saving and publishing the review: a file set keeps references to the
// model files and stores the review data; a published document stores the
// models themselves with the review data. Only the element classes that the
// kind of document keeps (TKF-able, TKD-able) are written; the others are
// set aside for the time of the write and always come back.
#include <memory>
#include <vector>

#include "attribute/LcOaExPublishAttribute.h"
#include "chunk/LcUChunkFile.h"
#include "docplugin/LcOpQelPlugin.h"
#include "docplugin/LcOpQelSetPlugin.h"
#include "document/LcOpTkdFormat.h"
#include "element/LcOpElement.h"
#include "element/LcOpElementList.h"
#include "error/LcUError.h"
#include "fileurl/LcUFileURL.h"
#include "kernel/LcOpKernel.h"
#include "kernel/LcOpKernelFileData.h"
#include "kernel/LcOpKernelWriteScope.h"
#include "model/LcOpModel.h"
#include "partition/LcOaPartition.h"
#include "plugin/LcOpScenePlugin.h"
#include "plugin/LcOpSceneSetPlugin.h"
#include "plugindb/LcOpDB.h"
#include "progress/LcOpProgress.h"
#include "scene/LcOpScene.h"
#include "scene/LcOpTarnwickScene.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

// The kernel's report keys of the save statuses.
constexpr int kKeyNoSaver = 11;
constexpr int kKeyCannotCreate = 12;
constexpr int kKeyWriteFailed = 13;
constexpr int kKeyCancelled = 14;
constexpr int kKeyNotSaved = 15;
constexpr int kKeySaving = 22;
constexpr int kKeyCannotSave = 36;
constexpr int kKeyCannotPublish = 37;
constexpr int kKeyPublishNotNative = 38;
constexpr int kKeyPublishOverModel = 39;
constexpr int kKeyDocumentLost = 44;

// The write-scope parts of a save: the files, and for a document made of
// everything loaded also the model contents and the scene.
constexpr unsigned kPartFiles = 0x8000;
// 0x38000 is 0x8000 with 0x10000 and 0x20000 added, so this wider scope includes the files part.
constexpr unsigned kPartFilesModelsScene = 0x38000;

// Turns the status of a write into a report key. 0 means nothing to report, so SaveCommon tests
// the key itself. Statuses without a case of their own share one key: the starting status 4 of a
// save that found no way to write gives 15.
int KeyForStatus(int status)
{
    switch (status) {
    case 0:
        return 0;
    case 1:
        return kKeyCannotCreate;
    case 2:
        return kKeyWriteFailed;
    case 5:
        return kKeyCancelled;
    case 6:
        return kKeyDocumentLost;
    default:
        return kKeyNotSaved;
    }
}

// Moves the elements of the classes whose bit is clear out of a list for
// the time of a write, and back when it goes.
class SetAside
{
public:
    // The list must outlive this object and stay in place while it lives, because the destructor
    // puts the elements back into the same list. Empty slots are skipped.
    SetAside(LcOpElementList *list, LcOpElementBitmask *keep) : m_list(list)
    {
        for (int i = 0; i < LcOpElement::GetNumElements(); ++i)
            if (m_list->GetElement(i) && !keep->Get(i))
                m_list->SwapElement(m_aside, i);
    }
    // Runs on every way out of the block, a failed write included. Callers that swap the list
    // afterwards therefore keep this object in a block of its own, so that the list is whole again
    // before the swap.
    ~SetAside() { m_list->SwapOver(m_aside, LcOpElementList::eOVERLAY_REPLACE, nullptr); }
    SetAside(const SetAside &) = delete;
    SetAside &operator=(const SetAside &) = delete;

private:
    LcOpElementList *m_list;
    LcOpElementList m_aside;
};

// Falls back to the name as given when no display name can be made of it, and to an empty string
// for a null name, so out is set in each case.
void DisplayNameOf(const unsigned short *name, LcUWideStringBuffer *out)
{
    static const unsigned short kNone[1] = {0};
    if (!name || !LcUFileURL::CalculateURLDisplayName(name, out) || out->IsEmpty())
        out->SetString(name ? name : kNone);
}

// The progress text of saving a document, with its name put in; without a
// text of its own the name alone.
void SavingText(const unsigned short *shown, LcUWideStringBuffer *out)
{
    const unsigned short *text = LcOpFileStatus::LookupText(kKeySaving);
    if (text)
        LcOpFileStatus::FillPlaceholder(text, shown, out);
    // Covers both a missing text and a filled text that came out empty.
    if (!text || out->IsEmpty())
        out->SetString(shown);
}

} // namespace

// Clears the modified flag of the classes the plug-in supports; the rest stay flagged. With
// classes 3 and 5 modified and a plug-in that supports just 3, class 5 is still flagged after the
// save, and CanSaveAllToPlugin goes on counting it. The plug-in must not be null.
void LcOpKernel::ForgetSavedClasses(LcOpScenePropsPlugin *plugin)
{
    LcOpElementBitmask supported = plugin->GetSupportedProps();
    for (int i = 0; i < LcOpElement::GetNumElements(); ++i)
        if (supported.Get(i))
            m_modified_classes.Set(i, 0);
}

// Tells whether a save through this plug-in is allowed at all, not whether it would keep
// everything; that is CanSaveAllToPlugin. A null plug-in answers 0.
int LcOpKernel::CanSaveToPlugin(LcOpScenePropsPlugin *plugin)
{
    if (!plugin || !(plugin->GetCapBits() & LcOpPlugin::eCAP_SAVE))
        return 0;
    // A file set stores references and not the models, so the publish flags of the models are not
    // asked.
    if (LcOpSceneSetPlugin::IsA(plugin))
        return 1;
    // A model published without leave to save it again stays unsaved.
    for (int i = 0; i < GetFileCount(); ++i) {
        LcOpModel *model = GetModel(i);
        LcOaPartition *partition = model ? model->GetPartition() : nullptr;
        auto *publish = partition ? static_cast<LcOaPublishAttribute *>(
                                        partition->FindAttribute(LcOaExPublishAttribute::GetClassType()))
                                  : nullptr;
        // One model that forbids it is enough to refuse the whole save. A model without a publish
        // attribute does not restrict anything.
        if (publish && !(publish->GetFlags() & LcOpTkdFormat::eMAY_RESAVE))
            return 0;
    }
    return 1;
}

// Tells whether a save through this plug-in would leave no change behind. The native document
// plug-in holds models and review data together, so it passes at once; the others are measured
// against the changed flags.
int LcOpKernel::CanSaveAllToPlugin(LcOpScenePropsPlugin *plugin)
{
    if (!CanSaveToPlugin(plugin))
        return 0;
    if (LcOpQelPlugin::IsQelPlugin(plugin))
        return 1;
    const int setPlugin = LcOpSceneSetPlugin::IsA(plugin);
    // From here on the plug-in keeps either the review data or the model data, so changes to both
    // cannot go into one file.
    if (m_scene_set_changed && m_model_data_changed)
        return 0;
    if (m_model_data_changed && setPlugin)
        return 0;
    if (m_scene_set_changed && !setPlugin)
        return 0;
    LcOpElementBitmask supported = plugin->GetSupportedProps();
    // A modified class counts against the plug-in only if one of the two document kinds would keep
    // it. A class that neither keeps could not be saved anywhere and does not block the answer.
    for (int i = 0; i < LcOpElement::GetNumElements(); ++i)
        if (m_modified_classes.Get(i) && (m_tkd_able.Get(i) || m_tkf_able.Get(i)) && !supported.Get(i))
            return 0;
    return 1;
}

int LcOpKernel::SaveFile(const unsigned short *name, LcOpProgress *progress)
{
    auto *plugin = dynamic_cast<LcOpScenePropsPlugin *>(FindPluginForFile(name, LcOpPlugin::eCAP_SAVE));
    if (!plugin) {
        ReportFileError(4, kKeyNoSaver, name, progress);
        return 0;
    }
    if (!CanSaveToPlugin(plugin)) {
        ReportFileError(3, kKeyCannotSave, name, progress);
        return 0;
    }
    LcUStringBuffer multi;
    LcUWideString::ExtractMultiString(name, &multi);
    LcUError::Log("LcOpKernel::SaveFile %s\n", multi.GetString() ? multi.GetString() : "");
    // The one name serves as file name, current name and display name, so errors are reported
    // under it and a successful save makes it the current file.
    LcOpKernelFileData data{name, name, name, progress};
    return SaveCommon(plugin, &data, 0);
}

// Writes a native document that carries the given attribute, while the review keeps its own names
// and modified flags. Passing publish as 1 to SaveCommon is what makes it put the names and models
// back even after a successful write.
int LcOpKernel::PublishFile(const unsigned short *name, const LcOaPublishAttribute *attribute,
                            LcOpProgress *progress)
{
    LcOpFilePlugin *found = FindPluginForFile(name, LcOpPlugin::eCAP_SAVE);
    auto *plugin = dynamic_cast<LcOpScenePropsPlugin *>(found);
    if (!plugin || plugin != static_cast<LcOpScenePropsPlugin *>(LcOpDB::GetTarnwickPlugin())) {
        ReportFileError(3, kKeyPublishNotNative, name, progress);
        return 0;
    }
    if (!CanSaveToPlugin(plugin)) {
        ReportFileError(3, kKeyCannotPublish, name, progress);
        return 0;
    }
    // A model's own file is never overwritten by a publish.
    const LcUWideString target(name);
    for (int i = 0; i < GetFileCount(); ++i) {
        LcOpModel *model = GetModel(i);
        // The comparison ignores case, so "Plant" and "PLANT" count as the same file.
        if (model && LcUWideString::Stricmp(model->GetFilename().GetString(), target.GetString()) == 0) {
            ReportFileError(3, kKeyPublishOverModel, name, progress);
            return 0;
        }
    }
    if (!m_root || !attribute) {
        ReportFileError(3, kKeyCannotPublish, name, progress);
        return 0;
    }
    m_publish_file_event.m_file_name = target;
    LcUStringBuffer multi;
    LcUWideString::ExtractMultiString(name, &multi);
    LcUError::Log("LcOpKernel::PublishFile %s\n", multi.GetString() ? multi.GetString() : "");
    // The root carries the attribute for the time of the write only.
    // The caller's count on it is left as it was.
    auto *carried = static_cast<LcOaAttribute *>(const_cast<LcOaPublishAttribute *>(attribute));
    // This reference is taken before the root gets the attribute, so that removing it from the
    // root cannot delete the caller's object. UnrefNoDelete gives the reference back without
    // deleting, even if the count falls to zero.
    carried->Ref();
    // Inserted at index 0 so that the removal below can name it by the same index. The attributes
    // at the front of the root must keep their order until then.
    m_root->InsertAttribute(0, carried);
    LcOpKernelFileData data{name, name, name, progress};
    int result = SaveCommon(plugin, &data, 1);
    // The root is tested again because SaveCommon deletes the kernel's contents when the write
    // ends with status 6.
    if (m_root)
        m_root->RemoveAttributeIndex(0);
    carried->UnrefNoDelete();
    // Raised whatever the result was. The event holds the target name from before the write until
    // this call, and is emptied afterwards.
    RaiseEvent(&m_publish_file_event);
    m_publish_file_event.m_file_name = LcUWideString();
    return result;
}

// Writes into a file the caller has already opened. It is a template because SetForcedFile is
// called on the concrete plug-in type; a failed cast in SaveTKD or SaveTKF arrives here as null
// and answers 0.
template <class Plugin>
int LcOpKernel::SaveNative(Plugin *plugin, LcUChunkFile *file, LcOpProgress *progress,
                           const unsigned short *name)
{
    if (!file || !plugin || !CanSaveToPlugin(plugin))
        return 0;
    LcUWideStringBuffer display;
    MakeProgressFilename(name, &display);
    // Without a file name and a current name, SaveCommon reports no error and leaves the current
    // file name alone, so the caller learns of a failure from the result. The display buffer must
    // live until SaveCommon returns, since data just points into it.
    LcOpKernelFileData data{nullptr, nullptr, display.GetString(), progress};
    plugin->SetForcedFile(file);
    int result = SaveCommon(plugin, &data, 0);
    // Reset after success and failure alike, so that the plug-in does not hold on to the caller's
    // file past this call.
    plugin->SetForcedFile(nullptr);
    return result;
}

int LcOpKernel::SaveTKD(LcUChunkFile *file, LcOpProgress *progress, const unsigned short *name)
{
    return SaveNative(dynamic_cast<LcOpQelPlugin *>(LcOpDB::GetTarnwickPlugin()), file, progress, name);
}

int LcOpKernel::SaveTKF(LcUChunkFile *file, LcOpProgress *progress, const unsigned short *name)
{
    return SaveNative(dynamic_cast<LcOpQelSetPlugin *>(LcOpDB::GetTarnwickSetPlugin()), file, progress, name);
}

// The common end of all saves. It picks one of three ways to write: the scene set as a file set,
// the single model's scene in place, or everything joined into one native document. Names,
// modified flags and the current file change only when the write succeeded and was no publish. The
// plug-in must not be null; the callers have checked it.
int LcOpKernel::SaveCommon(LcOpScenePropsPlugin *plugin, LcOpKernelFileData *data, int publish)
{
    // The save file name is the one in hand while the save runs and is put
    // back on every way out.
    struct SaveName
    {
        LcUWideString *m_name;
        LcUWideString m_kept;
        ~SaveName() { *m_name = m_kept; }
    } saveName{&m_save_file_name, m_save_file_name};
    if (data->m_file_name)
        m_save_file_name = data->m_file_name;
    static const unsigned short kEmpty[1] = {0};
    const unsigned short *display = data->m_display_name ? data->m_display_name : kEmpty;
    LcOpProgress *progress = data->m_progress;
    LcOpProgress *pluginProgress =
        (plugin->GetCapBits() & LcOpPlugin::eCAP_SAVE_PROGRESS) ? progress : nullptr;
    // Stays 4 when none of the ways below fits, for instance three models and a foreign
    // single-scene plug-in, and is then reported as not saved.
    int status = 4;
    int saved = 0;

    CalcPreciseFragmentTransformOverrideFlags();

    const int native = LcOpQelPlugin::IsQelPlugin(plugin);
    LcOpModel *only = GetFileCount() == 1 ? GetModel(0) : nullptr;
    // False only for the native plug-in when the kernel holds something other than one native
    // model that did not come from a cache. Three models saved natively give 0 and are joined into
    // one document; one such native model gives 1 and is written in place.
    const int pathA = !native || (only && only->IsNative() && !only->IsFromCache());
    if (pathA && LcOpSceneSetPlugin::IsA(plugin) &&
        static_cast<LcOpSceneSetPlugin *>(plugin)->CanSave(&m_scene_set)) {
        auto *setPlugin = static_cast<LcOpSceneSetPlugin *>(plugin);
        LcUWideString keptName = m_scene_set.GetSavedFilename();
        {
            SetAside aside(&m_scene_set.EditElements(), &m_tkf_able);
            m_scene_set.EditSavedFilename() = display;
            status = setPlugin->SaveSet(LcUWideString(display), &m_scene_set, m_root, pluginProgress);
        }
        // A publish gives the old name back even after a successful write, since the review still
        // belongs to its earlier file.
        if (status != 0 || publish)
            m_scene_set.EditSavedFilename() = keptName;
        if (status == 0 && !publish) {
            // The models' own data is not in a file set: that flag stays.
            m_scene_set_changed = 0;
            m_model_transform_changed = 0;
            ForgetSavedClasses(plugin);
            saved = 1;
        }
    } else if (pathA && only && LcOpScenePlugin::IsA(plugin)) {
        LcOpKernelWriteScope scope(this, kPartFiles, 0);
        // Without the lock nothing has been changed yet, so the save ends here with 0 and no
        // report.
        if (!scope.IsLocked())
            return 0;
        auto *scenePlugin = static_cast<LcOpScenePlugin *>(plugin);
        LcOpScene *scene = only->GetScene();
        if (scene && scenePlugin->CanSave(scene)) {
            SetSelNone();
            LcUWideString keptName = scene->GetFilename();
            LcOpElementList &sceneElements = scene->EditProps().EditElements();
            // The scene borrows the kernel's review elements for the write, so that they go into
            // the document with it. The second swap below returns them whatever the status.
            sceneElements.Swap(m_scene_set.EditElements());
            {
                SetAside aside(&sceneElements, &m_tkd_able);
                status = scenePlugin->Save(scene, LcUWideString(display), pluginProgress);
            }
            sceneElements.Swap(m_scene_set.EditElements());
            if (status != 0 || publish) {
                scene->SetFilename(keptName.GetString());
            } else {
                scene->SetFilename(display);
                only->SetFilename(display);
                LcUWideStringBuffer shown;
                DisplayNameOf(display, &shown);
                only->SetName(shown.GetString());
                saved = 1;
                m_model_data_changed = 0;
                // Just the native document also holds the review data; after a save through
                // another plug-in the scene set still counts as changed.
                if (native)
                    m_scene_set_changed = 0;
                m_model_transform_changed = 0;
                ForgetSavedClasses(plugin);
            }
        }
    } else if (!pathA) {
        // Only the native plug-in gets here, because pathA is true for every other one.
        status = SaveAsOneDocument(static_cast<LcOpScenePlugin *>(plugin), display, progress, pluginProgress,
                                   publish, &saved);
        // A negative status means that the write scope was not locked. Nothing was touched, and no
        // error is reported.
        if (status < 0)
            return 0;
    }

    const int key = KeyForStatus(status);
    if (data->m_file_name && key) {
        // The contents go before the report is made. Callers must not rely on m_root after a save
        // that ended this way.
        if (status == 6)
            DeleteKernelContents();
        ReportFileError(status, key, data->m_file_name, progress);
    }
    // Not reached by a publish, which leaves saved at 0 even when status is 0. The result below
    // follows status, so a publish can still answer 1.
    if (saved) {
        UsedPlugin(plugin);
        if (data->m_current_name)
            m_current_file_name = data->m_current_name;
    }
    return status == 0 ? 1 : 0;
}

// Joins everything loaded under the root into one new native model and writes that. After a save
// the new model replaces the old ones in the kernel; after a failure or a publish the old ones
// return. Answers -1 when the scope is not locked and 4 when there is no root or no scene could be
// made.
int LcOpKernel::SaveAsOneDocument(LcOpScenePlugin *plugin, const unsigned short *display,
                                  LcOpProgress *progress, LcOpProgress *pluginProgress, int publish,
                                  int *saved)
{
    *saved = 0;
    LcOpKernelWriteScope scope(this, kPartFilesModelsScene, 0);
    if (!scope.IsLocked())
        return -1;
    if (!m_root)
        return 4;
    LcUWideStringBuffer shown;
    DisplayNameOf(display, &shown);
    const LcUWideString keptWorking = progress ? progress->GetWorkingFilename() : nullptr;
    if (progress) {
        LcUWideStringBuffer text;
        SavingText(shown.GetString(), &text);
        // Preparation is the first of two progress steps, the write the second. Both early returns
        // lie above this line, so each begun step is also ended.
        progress->BeginSubOp(0.05, text.GetString());
        progress->SetWorkingFilename(display);
    }
    SetSelNone();

    // The statistics of every model, headed by its name. A model read by
    // an outside plug-in may still hold geometry that only its reader can
    // unfold: it is made explicit so that the document holds all of it.
    LcUWideStringBuffer stats;
    for (int i = 0; i < GetFileCount(); ++i) {
        LcOpModel *model = GetModel(i);
        if (!model)
            continue;
        LcOpScene *modelScene = model->GetScene();
        if ((!model->IsNative() || !modelScene || !modelScene->IsTarnwickScene()) && model->GetPartition())
            model->GetPartition()->MakeExplicit();
        LcUWideStringBuffer one;
        // Leaves the buffer alone for a model without a scene, which then adds its heading and no
        // statistics. A model named "a" with the statistics "x" adds a line break, "a", two line
        // breaks and "x".
        GetSceneStats(i, &one);
        stats.Append((unsigned short)'\n');
        if (model->GetName().GetString())
            stats.Append(model->GetName().GetString());
        stats.Append((unsigned short)'\n');
        stats.Append((unsigned short)'\n');
        if (one.GetString())
            stats.Append(one.GetString());
    }

    // The review elements and the models leave the kernel; the root stays.
    LcOaPartition *root = m_root;
    // Holds the root while the models that share it are taken out, replaced and perhaps put back.
    // Unref near the end is its counterpart, and no return lies between the two.
    root->Ref();
    // Copies, taken before the root is renamed below, for a failed write or a publish to put back.
    const std::u16string keptRootName = root->GetFilename();
    const LcUWideString keptRootUserName(root->GetUserNameEx());
    LcOpElementList elements;
    // Elements and models move into local lists before ClearSceneSet runs, which keeps them out of
    // its reach and leaves them ready to be restored.
    elements.Swap(m_scene_set.EditElements());
    LcOpSceneRefList oldModels;
    m_scene_set.SwapSceneRefs(oldModels);
    ClearSceneSet();

    // One native model over the root partition.
    auto *model = new LcOpModel;
    LcOpScene *scene = plugin->CreateScene(this);
    // Without a scene the model is still built, but nothing is written: status stays 4 and the old
    // models return below.
    if (scene) {
        scene->SetPartition(root);
        scene->SetFilename(display);
        if (auto *native = dynamic_cast<LcOpTarnwickScene *>(scene))
            native->ISetSceneStats(LcUWideString(stats.GetString()));
    }
    model->SetScene(scene);
    model->SetPartition(root);
    // Together with being the only model, this lets a later native save take the in-place way in
    // SaveCommon, unless the model counts as coming from a cache.
    model->SetNative(1);
    model->SetFilename(display);
    model->SetName(shown.GetString());
    model->SetPluginName(plugin->GetName());
    model->SetLinearUnits((LcOaUnit::Linear)root->GetLinearUnits());
    LcLUnitVec3f up, north;
    up.SetUnitValue(root->GetUpVector()[0], root->GetUpVector()[1], root->GetUpVector()[2]);
    north.SetUnitValue(root->GetNorthVector()[0], root->GetNorthVector()[1], root->GetNorthVector()[2]);
    model->SetUpVector(up);
    model->SetNorthVector(north);
    const unsigned short *nameText = display;
    std::u16string rootName;
    // Copied unit by unit because the root takes a char16_t string while names here are unsigned
    // short. A null name gives an empty one.
    for (const unsigned short *c = nameText; c && *c; ++c)
        rootName.push_back((char16_t)*c);
    root->SetFilename(rootName);
    root->SetUserName(shown.GetString());
    AppendModel(model);

    if (progress) {
        progress->SetWorkingFilename(keptWorking.GetString());
        progress->EndSubOp(1);
        progress->BeginSubOp(1.0, shown.GetString());
        progress->SetWorkingFilename(display);
    }
    int status = 4;
    if (scene) {
        LcOpElementList &sceneElements = scene->EditProps().EditElements();
        sceneElements.Swap(elements);
        {
            SetAside aside(&sceneElements, &m_tkd_able);
            status = plugin->Save(scene, LcUWideString(display), pluginProgress);
        }
        // The set-aside elements are back by now, so the kernel regains the complete list. What
        // the scene received in exchange is cleared, and the new scene keeps no review elements of
        // its own.
        m_scene_set.EditElements().Swap(sceneElements);
        sceneElements.Clear();
    } else {
        m_scene_set.EditElements().Swap(elements);
    }

    if (status != 0 || publish) {
        // The models come back; the root keeps none of the new names.
        LcOpSceneRefList made;
        // The first swap moves the new model out and leaves the set empty; the second puts the old
        // models in. The list with the new model goes at the end of this block, while the extra
        // reference still holds the root.
        m_scene_set.SwapSceneRefs(made);
        m_scene_set.SwapSceneRefs(oldModels);
        root->SetFilename(keptRootName);
        root->SetUserName(keptRootUserName.GetString());
    } else {
        *saved = 1;
    }
    root->Unref();
    if (progress) {
        progress->SetWorkingFilename(keptWorking.GetString());
        progress->EndSubOp(1);
    }
    // Closed by hand and not left to the destructor, so that the modified flags are cleared after
    // the scope has ended.
    scope.Close();
    if (*saved)
        ClearModifiedFlags();
    return status;
}
