// LcOpKernel: the review state of one review. It owns the review elements,
// the root partition it was given, the lock and watch records (through its
// LcOpLockTable), the undo, redo and open-context lists and the kernel's
// named events, and it keeps its own derived state in step with every
// change: modified flags, redraws of its viewers, model data and scene
// flags.
//
// Locks. Every Lock, Update, Unlock, BeginEdit and EndEdit goes through the
// lock table; the kernel answers the table's hooks. A granted write lock on
// an undo-able element class records the element's state into the open undo
// context; the context closes when the last write lock of an operation is
// released outside an edit, at the outermost EndEdit, or when an
// interactive gesture ends, and is then compressed onto the undo list (the
// redo list while an undo replays). Undo and Redo replay the newest block
// as one edit under the kernel's own write locks.
//
// The kernel is created with its main viewer (not owned, may be none);
// GetViewers is the one place that lists the viewers, so hosts with more
// viewers override it. Everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "element/LcOpElementBitmask.h"
#include "element/LcOpElementRWContext.h"
#include "kernel/LcOpApplicationCloseEvent.h"
#include "kernel/LcOpBeginEditEvent.h"
#include "kernel/LcOpEndEditEvent.h"
#include "kernel/LcOpIdleEvent.h"
#include "kernel/LcOpKernelFileEvent.h"
#include "kernel/LcOpUserPropertyEvent.h"
#include "options/LcOpGlobalProps.h"
#include "scene/LcOpSceneSet.h"
#include "selection/LcOpSelection.h"
#include "state/LcOpLockTable.h"
#include "state/LcOpNotify.h"
#include "state/LcOpState.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideString.h"
#include "undo/LcOpUndoBlockList.h"

class LcLTransform3f;
class LcOaPublishAttribute;
class LcOaViewer;
class LcOpFilePlugin;
class LcOpCacheData;
class LcOpModel;
class LcOpScenePlugin;
class LcOpScenePropsPlugin;
class LcOpSceneSetPlugin;
class LcUChunkFile;
struct LcOpKernelFileData;
class LcOpProgress;
class LcOpTarnwickScene;
class LcOpUndoWriteToken;
class LcUWideStringBuffer;

class LcOpKernel : public LcOpState, public LcOpLockTable::Host
{
public:
    // Which per-class switch a lazy initialiser fills.
    enum InitBit
    {
        eINIT_UNDO_ABLE = 0,
        eINIT_TKD_ABLE = 1,
        eINIT_TKF_ABLE = 2
    };
    // The kind of an update: outside an edit, the per-change share of one
    // inside an edit, and the delivery of an edit's collected parts.
    enum UpdateType
    {
        eUPDATE_NOW = 0,
        eUPDATE_IN_EDIT = 1,
        eUPDATE_FLUSH = 2
    };
    enum UndoStatus
    {
        eUNDO = 2,
        eREDO = 3
    };

    static constexpr unsigned kDefaultUndoBufferSize = 102400;
    // Node and fragment parts whose change alters the models' data; parts
    // that alter the set of files or the scene as a whole.
    static constexpr unsigned kModelDataParts = 0x12D10000;
    static constexpr unsigned kSceneSetParts = 0x28000;
    // Parts whose change is redrawn at once: background, scene lights and
    // the fragment parts.
    static constexpr unsigned kRedrawParts = 0x7C80002;
    // The element class flag of classes whose edits clear the undo steps.
    static constexpr unsigned kElementEditClearsUndo = 0x8;
    // The texts of the element classes' user names, in module "lcopkernel".
    static constexpr const char *kResourceModule = "lcopkernel";

    explicit LcOpKernel(LcOaViewer *viewer = nullptr);
    ~LcOpKernel() override;
    LcOpKernel(const LcOpKernel &) = delete;
    LcOpKernel &operator=(const LcOpKernel &) = delete;

    // Component "LcOpKernel": the review state, the watchers and the
    // plug-in database; names the built-in element classes that are
    // registered.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
    // Gives the built-in element classes that are registered their user
    // names (also the names of their undo steps) from the kernel's string
    // texts; the first start does it.
    static void NameElementClasses();
    // The text of a built-in element class's user name in the kernel's
    // string table; none for another class or a text the tables lack. Undo
    // steps look it up when the string tables came after the start-up.
    static const unsigned short *GetBuiltInUserName(const char *className);
    static unsigned GetDefaultUndoBufferSize() { return kDefaultUndoBufferSize; }

    // LcOpState.
    const LcOaPartition *GetPartition() const override { return m_root; }
    const LcOpSceneSet *GetSceneSet() const override { return &m_scene_set; }
    // The root folder of the saved views; none without the element.
    const LcOpFolderView *GetSavedViews() const override;
    // The current view's viewpoint, the element made when absent.
    const LcNvViewPoint *GetCurrentView() const override;
    // The current view's clip planes (the element made when absent), first
    // taken from the main viewer when there is one.
    const LcOaClipPlaneSet *GetCurrentClipPlane() const override;
    const LcOpAnimView *GetCurrentAnimation() const override;
    const LcOpAnonView *GetCurrentSectionView() const override;
    const LcOpAnonView *GetCurrentPlanView() const override;
    const LcOpSelection *GetSelection() const override;
    const LcOaViewer *GetViewer() const override;
    int GetNumElements() const override;
    const LcOpElement *GetElement(int index) const override;
    LcOpElement *EditElement(int index, LcOpLock *lock) override;
    int DeleteElement(int index, LcOpLock *lock) override;
    // Models: the loaded files in load order.
    int GetFileCount() const override;
    // The path link of model i's partition in the review; none for an index
    // out of range.
    const LcOaPathLink *FileToPath(int i) const override;
    // The model that holds link; -1 when the link lies outside every model.
    int PathToFile(const LcOaPathLink *link) const override;
    // The partition whose units apply to the path; none for a path outside
    // the root partition.
    LcOaPartition *PathToUnitPartition(const LcOaPathLink *link) const override;
    LcOpLock *Lock(const LcOpStateEvent *event, Access access, LcOpNotify *notify) override;
    LcOpLock *Lock(const LcOpElementClass *elementClass, Access access, LcOpNotify *notify,
                   unsigned parts) override;
    LcOpLock *Lock(const LcOaFragment *fragment, unsigned parts, Access access, LcOpNotify *notify) override;
    LcOpLock *Lock(const LcOaNode *node, unsigned parts, Access access, LcOpNotify *notify) override;
    LcOpLock *Lock(unsigned parts, Access access, LcOpNotify *notify) override;
    void Update(LcOpLock *lock, Part part) override;
    void Unlock(LcOpLock *lock) override;
    void BeginEdit(const char *name) override;
    void BeginEditW(const unsigned short *name) override;
    void EndEdit() override;

    // The review's elements.
    const LcOpElementList &GetElementList() const { return m_scene_set.GetElements(); }
    // The class that owns a part (the highest bit set counts); -1 when none.
    int ElementClassIndexForPart(unsigned part) const;

    // The root partition the review shows; one reference is held. The
    // document loaders set it under a kernel write scope.
    void SetRootPartition(LcOaPartition *root);
    LcOaPartition *EditRootPartition() const { return m_root; }

    // The root partition's linear units changed (metres, 0, without
    // models): every viewer's walking body and speed still at the defaults
    // follow the new units, and its defaults become the global properties'
    // default viewer (kept in metres) in the new units.
    virtual void ModelUnitsChanged(int oldUnits, int newUnits);

    // Loading (see LcOpKernelLoad.cpp). A load replaces the review with the
    // file's models and review data; it answers the load status's warning
    // bits on success, else the failure (LcOpFileStatus), reported through
    // progress: eCANNOT_OPEN when the file cannot be opened, eNO_LOADER
    // when no plug-in loads it.
    virtual int LoadFile(const unsigned short *name, LcOpProgress *progress);
    // With keep set, a load first reads the document beside the review (a
    // model file or published document whole, a file set's list) and
    // empties the review only once that succeeded, so a document that
    // cannot be opened or read leaves the review as it was; without it (the
    // default) every load starts by emptying the review.
    void SetKeepReviewOnFailedLoad(int keep) { m_keep_review_on_failed_load = keep; }
    int IsKeepReviewOnFailedLoad() const { return m_keep_review_on_failed_load; }
    // A published document or file set from a chunk file the caller holds
    // (name only names it in messages), or from name when there is no file;
    // eCANNOT_OPEN with neither.
    virtual int LoadTKD(LcUChunkFile *file, LcOpProgress *progress, const unsigned short *name);
    virtual int LoadTKF(LcUChunkFile *file, LcOpProgress *progress, const unsigned short *name);
    // Items of the review whose geometry could not be paged in (see
    // LcOpKernelPageIn.cpp): how many there are now. The first time a load's
    // review has any, the kernel logs it once, as a warning naming the
    // count and why (a damaged file, or for a remote document the
    // connection, a stalled server or a file changed on the server); report
    // (optional) receives that text and key (optional) its text key
    // (LcOpFileStatus::kKeyGeometryDamaged and on) whenever the count is not 0.
    int CheckGeometryPageIns(LcUWideStringBuffer *report = nullptr, int *key = nullptr);
    // The file plug-in for name: purpose LcOpPlugin::eCAP_LOAD to open,
    // eCAP_SAVE to save.
    virtual LcOpFilePlugin *FindPluginForFile(const unsigned short *name, unsigned purpose);

    // Saving and publishing (see LcOpKernelSave.cpp); 1 on success, failures
    // reported through progress. A save binds the review to the new file; a
    // publish writes a published document with the attribute and leaves
    // the review as it was. SaveTKD and SaveTKF write into a chunk file the
    // caller holds (name only names it in messages) and report nothing.
    virtual int SaveFile(const unsigned short *name, LcOpProgress *progress);
    virtual int PublishFile(const unsigned short *name, const LcOaPublishAttribute *attribute,
                            LcOpProgress *progress);
    virtual int SaveTKD(LcUChunkFile *file, LcOpProgress *progress, const unsigned short *name);
    virtual int SaveTKF(LcUChunkFile *file, LcOpProgress *progress, const unsigned short *name);
    // Whether the plug-in can take the review at all, and whether it can
    // take every change made since the last load or save.
    int CanSaveToPlugin(LcOpScenePropsPlugin *plugin);
    int CanSaveAllToPlugin(LcOpScenePropsPlugin *plugin);

    // Adding to an open review (see LcOpKernelAppend.cpp); each needs a
    // loaded review and answers 1 on success. Appending adds the files'
    // models and review data; merging adds only models not loaded yet and
    // merges the review data. A file that fails is reported and the others
    // are still added (the answer is then 0).
    enum FastMergeStatus
    {
        eFAST_MERGE_DONE = 0,
        eFAST_MERGE_NOT_DONE = 1,
        eFAST_MERGE_FAILED = 2
    };
    virtual int AppendFile(const LcUWideString &name, LcOpProgress *progress);
    virtual int AppendFiles(int count, const LcUWideString *names, LcOpProgress *progress);
    virtual int MergeFile(const LcUWideString &name, LcOpProgress *progress);
    virtual int MergeFiles(int count, const LcUWideString *names, LcOpProgress *progress);
    // Reloads the review when a model's source changed; 0 when nothing
    // changed or the reload could not start (a model file that cannot be
    // opened is reported and the review stays). The modified state stays.
    virtual int UpdateFiles(LcOpProgress *progress);
    // Removes the models whose root items are selected, when at least one
    // model remains; clears undo.
    virtual int DeleteSelection(LcOpProgress *progress);
    int IsDeleteSelectionOk() const;

    // Model i; none for an index out of range.
    LcOpModel *GetModel(int i) const;
    // The scene of model i when it is a native one; none otherwise.
    LcOpTarnwickScene *GetQelScene(int i) const;
    // Model i's statistics text into out (only native scenes keep one);
    // 0 when there is none.
    int GetSceneStats(int i, LcUWideStringBuffer *out) const;
    // Every model's partition recomputes its precise fragment-transform
    // override flags; before every save.
    void CalcPreciseFragmentTransformOverrideFlags();

    // The publish passwords of the documents opened in this review, so that
    // they are not asked for again. They only keep the documents' own
    // obfuscation out of the user's way; they are wiped from memory when
    // the kernel ends. Adding a password held already does nothing.
    void AddCachedPassword(const unsigned short *password);
    int GetNumCachedPasswords() const { return (int)m_cached_passwords.size(); }
    // None for an index out of range.
    const unsigned short *GetCachedPassword(int i) const;

    // The file status of the current file operation; see LcOpFileStatus.
    void ClearLoadStatus() { m_file_status.ClearLoadStatus(); }
    int GetLoadStatus() const { return m_file_status.GetLoadStatus(); }
    int IsOutOfMemoryReported() const { return m_file_status.IsOutOfMemoryReported(); }
    int CheckFileCanOpen(const unsigned short *name, LcOpProgress *progress)
    {
        return m_file_status.CheckFileCanOpen(name, progress);
    }
    int CheckLoadStatus(int status, const unsigned short *name, LcOpProgress *progress)
    {
        return m_file_status.CheckLoadStatus(status, name, progress);
    }
    void ReportFileError(int code, int key, const unsigned short *name, LcOpProgress *progress)
    {
        m_file_status.ReportFileError(code, key, name, progress);
    }
    void ReportUpdateCancel(LcOpProgress *progress) { m_file_status.ReportUpdateCancel(progress); }

    // Viewers.
    virtual void SetViewer(LcOaViewer *viewer) { m_viewer = viewer; }
    LcOaViewer *GetMainViewer() const { return m_viewer; }
    // Clears the vector and appends the main viewer when there is one.
    virtual void GetViewers(std::vector<LcOaViewer *> *viewers) const;
    // Unless skip is set the main viewer is asked first; then every other.
    virtual void RedrawViewers(int skip, unsigned bits);
    // Every kernel viewer of GetViewers takes the global properties.
    virtual void ApplyGlobalPropsToViewers();

    // Named events; watchers lock their addresses.
    const LcOpKernelFileEvent *GetLoadFileEvent() const { return &m_load_file_event; }
    const LcOpKernelFileEvent *GetPublishFileEvent() const { return &m_publish_file_event; }
    const LcOpUserPropertyEvent *GetUserPropertyEvent() const { return &m_user_property_event; }
    const LcOpIdleEvent *GetIdleEvent() const { return &m_idle_event; }
    const LcOpBeginEditEvent *GetBeginEditEvent() const { return &m_begin_edit_event; }
    const LcOpEndEditEvent *GetEndEditEvent() const { return &m_end_edit_event; }
    const LcOpApplicationCloseEvent *GetApplictionCloseEvent() const { return &m_application_close_event; }
    // Copies data into the user-property event, raises it and clears it.
    void NotifyUserPropertyChanged(const LcOpUserPropertyData &data);
    // Raises the idle event and logs the locks still held; 0.
    virtual int OnIdle(int);

    // State.
    int IsUpdating() const { return m_lock_table.GetNotifyDepth() > 0; }
    int IsEditing() const { return m_lock_table.GetEditDepth() > 0; }
    int IsEmpty() const { return m_root == nullptr; }
    int IsModified();
    void ClearModifiedFlags();
    int IsElementModified(int classIndex) { return m_modified_classes.Get(classIndex); }
    // The global properties in force at the last write lock on exactly them.
    const LcOpGlobalProps &GetLastGlobalProps() const { return m_last_global_props; }
    // The identifier of the next comment: read as it is, or taken (the
    // stored value then rises by one) under a lock on its element.
    std::uint64_t GetNextCommentId(int increment);
    int IsSceneSetChanged() const { return m_scene_set_changed; }
    int IsModelDataChanged() const { return m_model_data_changed; }
    int IsModelTransformChanged() const { return m_model_transform_changed; }
    const unsigned short *GetCurrentFilename() const { return m_current_file_name.GetString(); }
    const unsigned short *GetLoadFilename() const { return m_load_file_event.GetFilename(); }
    const unsigned short *GetPublishFilename() const { return m_publish_file_event.GetFilename(); }
    const unsigned short *GetSaveFilename() const { return m_save_file_name.GetString(); }
    // Every lock and watch the review holds.
    int IsRevokeOk() const;
    int GetNumHeldLocks() const { return m_lock_table.GetNumHeldLocks(); }
    int GetNumWatchLocks() const { return m_lock_table.GetNumWatchLocks(); }

    // Empties the review: undo, the elements (back to the defaults) and
    // the root partition, under one forced write scope on every part.
    virtual void DeleteKernelContents();
    // Selects nothing (a forced write of the selection), before a document
    // operation that changes what the selected paths point at.
    void SetSelNone();
    // The paths whose fragments are drawn highlighted.
    const LcOpSelection &GetHighlightedSelection() const { return m_highlighted; }

    // Undo and redo.
    virtual void SetUndoBufferSize(unsigned bytes);
    unsigned GetUndoBufferSize() const { return m_undo_buffer_size; }
    unsigned GetUndoBufferUsed() const { return m_undo.GetSize() + m_redo.GetSize(); }
    virtual void SetUndoAble(int index, int on);
    virtual void SetTkdAble(int index, int on);
    virtual void SetTkfAble(int index, int on);
    int IsUndoAble(int index) { return m_undo_able.Get(index); }
    int IsTkdAble(int index) { return m_tkd_able.Get(index); }
    int IsTkfAble(int index) { return m_tkf_able.Get(index); }
    void SetOverrideUndoNone(int on);
    int isOverrideUndoNone() const { return m_lock_table.IsUndoOff(); }
    virtual void ClearUndo();
    virtual int Undo();
    virtual int Redo();
    // The name of the step Undo or Redo would replay; 0 when none or while
    // an undo context is open.
    int GetNextUndo(LcUWideStringBuffer *name) const;
    int GetNextRedo(LcUWideStringBuffer *name) const;
    void StartInteractive() { ++m_interactive_depth; }
    void EndInteractive();
    int IsUndoContextOpen() const { return m_token != nullptr; }
    // For tests and statistics.
    const LcOpUndoBlockList &GetUndoList() const { return m_undo; }
    const LcOpUndoBlockList &GetRedoList() const { return m_redo; }
    const LcOpUndoBlockList &GetContextList() const { return m_context; }

protected:
    // The default of a per-class switch from the class's flags; hosts may
    // answer from stored settings instead.
    virtual int InitElementBit(InitBit bit, int index);
    // Brings the highlighted fragments in step with the selection element:
    // those below the selected paths are drawn highlighted, the others not.
    virtual void UpdateSelectionHighlight();
    // The elements every review has: one of each shadow class.
    virtual void AddDefaultSceneProps();
    void ClearSceneSet();

    // Models and the root partition, as the document loaders assemble them.
    // Appends a loaded model to the scene set, which owns it from then on.
    void AppendModel(LcOpModel *model);
    // After a model is loaded, while its scene still holds its elements:
    // the current view the model brings or makes, and the model's and the
    // scene set's orientation.
    void AddSceneInitialView(LcOpModel *model);
    // Places the partitions of the set's models first to last - 1 under
    // root: each model applied to its partition, compacted and added as a
    // child; their lights joined without duplicates and the brightest
    // ambient colour kept.
    static void AddModelPartition(int first, int last, LcOaPartition *root, LcOpSceneSet *set, int compact);
    void AddModelPartition(int first, int last);
    // Brings the root partition up to date and forgets what pointed into
    // the old contents (the selection and the highlighted copy).
    void UpdateRootPartition(int style, int key, LcOpProgress *progress);
    // Two distant lights and an ambient colour for a root that has none.
    void AddDefaultSceneLights();
    // Told of the plug-in after each successful load or save; nothing here.
    virtual void UsedPlugin(LcOpScenePropsPlugin *plugin);
    // An edit is over: its undo context closed (the step went onto the undo
    // list, or the redo list while an undo replays), or, with modifies set,
    // its writes recorded no step because the user switched undo off for
    // their classes. Writes made for the user (with ePART_UNDO) are no step.
    // modifies: one of its updates marked the review modified (as
    // IsModified counts). Called once per step, not per write; nothing
    // here. A host's document keeps its modified flag by it.
    virtual void OnUndoStep(int modifies);
    // The save through one plug-in: a file set, one model through its scene
    // plug-in, or one published document made of everything loaded.
    int SaveCommon(LcOpScenePropsPlugin *plugin, LcOpKernelFileData *data, int publish);
    // The last: the status, or -1 when the write scope was refused.
    int SaveAsOneDocument(LcOpScenePlugin *plugin, const unsigned short *display, LcOpProgress *progress,
                          LcOpProgress *pluginProgress, int publish, int *saved);
    // The plug-in's supported classes are no longer modified.
    void ForgetSavedClasses(LcOpScenePropsPlugin *plugin);

    // LcOpLockTable::Host.
    int IsCopyingCurrentView() override { return m_applying_view; }
    void KeepGlobalProps() override;
    int RecordUndo(LcOpLock *lock, const LcOpElementClass *elementClass, int noUndo) override;
    LcOpElement *GetHostElement(int classIndex) override;
    void CloseUndoRecord() override;
    void ReactToUpdate(const LcOpLock *lock, unsigned mask) override;
    int AcceptUpdate(const LcOpLock *lock, unsigned mask) override;
    void BeginEditEvent(const char *name) override;
    void EndEditEvent() override;

private:
    friend class LcOpKernelWriteScope;

    // The current load's failed page-ins were reported.
    int m_page_in_failures_reported = 0;
    int m_keep_review_on_failed_load = 0;

    // A file set whose list was read (its plug-in's LoadBegin) before the
    // review was emptied, waiting for its models to be loaded.
    struct BegunSceneSet
    {
        LcOpSceneSet m_read;
        void *m_context = nullptr;
    };

    // The kernel's replaying and event-raising hand: it never gives a lock
    // up and is told of nothing.
    class OwnNotify : public LcOpNotify
    {
    public:
        void Notify(unsigned, Access) override {}
        int RevokeOk(LcOpLock *) override { return 0; }
        void Revoke(LcOpLock *) override {}
    };

    static int InitUndoAble(int index, void *kernel);
    static int InitTkdAble(int index, void *kernel);
    static int InitTkfAble(int index, void *kernel);
    void SetSwitch(LcOpElementBitmask *mask, int index, int on, unsigned optionFlag);
    // An event lock taken, posted and released at once.
    void RaiseEvent(const LcOpStateEvent *event);
    void LogHeldLocks() const;
    // The element of a standard class found by name; none when the class
    // is not registered or the review has none.
    const LcOpElement *FindElementNamed(const char *className) const;
    LcOpElement *RequireElementNamed(const char *className) const;
    // Puts the current view element's view into the main viewer when they
    // differ, and the view the navigator made of it back.
    void ApplyCurrentView();
    static void SetHighlight(const LcOpSelection &selection, int on);
    // A node change: 1 when the node lies inside the root partition.
    int IsNodeInReview(const void *node) const;
    // 1 for the root partition and the model partitions placed in it.
    int IsModelPartition(const void *node) const;
    int HasHeldWrite() const;
    // Overwrites the cached passwords in memory and forgets them.
    void WipeCachedPasswords();
    // Loading: the common steps, one model through a scene plug-in, a file
    // set's models through a scene-set plug-in, and a model's cache.
    int LoadCommon(LcOpScenePropsPlugin *plugin, LcOpKernelFileData *data, int fastMerge);
    // The chunk-file forms of loading and saving through one of the native
    // plug-ins (published documents, file sets): the caller's chunk file is
    // handed to the plug-in for the time of the load or save.
    template <class Plugin>
    int LoadNative(Plugin *plugin, LcUChunkFile *file, LcOpProgress *progress, const unsigned short *name);
    template <class Plugin>
    int SaveNative(Plugin *plugin, LcUChunkFile *file, LcOpProgress *progress, const unsigned short *name);
    // The end of every load: the plug-in's last word, no modification, no
    // undo, the load-file event; the load status's warnings.
    int FinishLoad(LcOpScenePropsPlugin *plugin);
    int LoadScene(LcOpScenePlugin *plugin, LcOpKernelFileData *data, LcOpModel *model);
    // With begun, the set's list was read already (BeginSceneSet).
    int LoadSceneSet(LcOpSceneSetPlugin *plugin, LcOpKernelFileData *data, LcOpSceneSet *set,
                     LcOaPartition **root, int invalidate, BegunSceneSet *begun = nullptr);
    // Reads a file set's list into begun through its plug-in; 0 after
    // reporting the failure.
    int BeginSceneSet(LcOpSceneSetPlugin *plugin, LcOpKernelFileData *data, BegunSceneSet *begun);
    // DeleteKernelContents without cancelling the reads asked for ahead:
    // they belong to the document just read beside the review.
    void EmptyReview();
    // Reads name's cache (name itself when isCacheFile) into model; the
    // read's load status, kept in data too. Without isCacheFile nothing is
    // read while reading caches is switched off.
    int LoadAutoCache(LcOpScenePlugin *plugin, const unsigned short *name, LcOpModel *model,
                      LcOpProgress *progress, LcOpCacheData *data, int isCacheFile);
    // Writes the cache of a model loaded through an outside plug-in; the
    // model then holds the native scene the cache was written from.
    void MakeAutoCache(LcOpModel *model, LcOpProgress *progress);
    int DoAppendOrMergeFiles(int merge, int count, const LcUWideString *names, LcOpProgress *progress);
    int DoAppendOrMergeFile(int merge, LcOpKernelFileData *data);
    FastMergeStatus TryFastMergeTkf(LcOpFilePlugin *plugin, LcOpKernelFileData *data, int operation,
                                    LcOpProgress *progress);
    // A loaded model with exactly this file name; -1 when none.
    int FindModelByFilename(const LcUWideString &name) const;
    // Moves model i (or a model not yet appended) to the placement t; the
    // review data stored in model coordinates follows.
    static void RetransformModel(LcOpModel *model, const LcLTransform3f &t, LcOpElementList *elements);
    // The name messages give a file held by the caller: name, else the
    // current file name, else empty.
    void MakeProgressFilename(const unsigned short *name, LcUWideStringBuffer *out) const;
    void EndCurrUndoContext();
    void ClearCurrUndoContext();
    void LimitUndoBuffer();
    int RestoreUndoData(LcOpUndoBlockList *list, UndoStatus action);
    // The replay's write lock of a recorded state.
    LcOpLock *LockForReplay(const LcOpElementClass *elementClass, LockType type, void *object);

    LcOaViewer *m_viewer;
    // The review's elements; the element getters of the state make missing
    // standard elements, so it changes behind const.
    mutable LcOpSceneSet m_scene_set;
    LcOaPartition *m_root = nullptr;
    LcUWideString m_current_file_name;
    LcOpKernelFileEvent m_load_file_event;
    LcOpKernelFileEvent m_publish_file_event;
    LcOpUserPropertyEvent m_user_property_event;
    LcOpIdleEvent m_idle_event;
    LcOpBeginEditEvent m_begin_edit_event;
    LcOpEndEditEvent m_end_edit_event;
    LcOpApplicationCloseEvent m_application_close_event;
    LcUWideString m_save_file_name;
    LcOpLockTable m_lock_table;
    int m_part_table[32];
    LcOpElementBitmask m_undo_able;
    LcOpElementBitmask m_tkd_able;
    LcOpElementBitmask m_tkf_able;
    unsigned m_undo_buffer_size = kDefaultUndoBufferSize;
    LcOpUndoBlockList m_undo;
    LcOpUndoBlockList m_redo;
    LcOpUndoBlockList m_context;
    LcOpUndoWriteToken *m_token = nullptr;
    LcOpElementBitmask m_context_classes;
    std::string m_context_name;
    int m_interactive_depth = 0;
    int m_applying_view = 0;
    // Since the last step ended: an update marked the review modified; a
    // write of a class whose undo is switched off was granted.
    int m_step_modifies = 0;
    int m_step_unrecorded = 0;
    LcOpSelection m_highlighted;
    LcOpGlobalProps m_last_global_props;
    LcOpElementBitmask m_modified_classes;
    int m_scene_set_changed = 0;
    int m_model_data_changed = 0;
    int m_model_transform_changed = 0;
    OwnNotify m_own_notify;
    // Set while a kernel write scope tells the watchers.
    int m_closing_scope = 0;
    LcOpFileStatus m_file_status;
    // Held by pointer so that growing the list never leaves copies behind.
    std::vector<std::unique_ptr<LcUWideString>> m_cached_passwords;
};
