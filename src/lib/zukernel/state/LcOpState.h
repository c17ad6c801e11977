// LcOpState: the one object through which every tool, viewer, bar, plug-in
// and automation object reads and changes the data of a review: the loaded
// scene, the review elements and the named events of the kernel.
//
// Every change takes the same road: a write lock on the parts, node,
// fragment, element class or event that will change; the change; Update;
// Unlock. Watchers whose watch locks cover the change are then told, in the
// order their watch locks were taken, and never of their own change. This
// class fixes the interface and is inert: every lock request is refused.
// The review kernel derives from it and carries the protocol out through
// LcOpLockTable. The state also owns the review's name dictionary, its
// file-access object and the stack of nested progress reports.
//
// Wide texts are UTF-16 (unsigned short), as everywhere in the system.
#pragma once

#include "container/LcUInt32Vector.h"
#include "name/LcOaNameDict.h"
#include "state/LcOpPluginEnum.h"

class LcNvViewPoint;
class LcOaClipPlaneSet;
class LcOaFragment;
class LcOaName;
class LcOaNode;
class LcOaPartition;
class LcOaPathLink;
class LcOaViewer;
class LcOpAnimView;
class LcOpAnonView;
class LcOpElement;
class LcOpElementClass;
class LcOpFolderView;
class LcOpGlobalProps;
class LcOpLock;
class LcOpNotify;
class LcOpProgress;
class LcOpSceneSet;
class LcOpSelection;
class LcOpStateEvent;
class LcOpStateXBase;
class LcUComponent;
class LcUFileURL;
class LcUXMLStream;

// The automation layer's per-state object; released through its first
// virtual operation.
class LcOpStateXBase
{
public:
    virtual void Release() = 0;

protected:
    virtual ~LcOpStateXBase() = default;
};

class LcOpState : public LcOpPluginEnum
{
public:
    // What EndProgress does when its last level closes.
    enum ProgressEnd
    {
        ePROGRESS_END_FINISH = 0, // destroy the progress
        ePROGRESS_END_KEEP = 1    // keep it for a later BeginProgress
    };

    // The resource key of the default progress title.
    static constexpr const char *kProgressTitleKey = "lcopstate_progress";

    LcOpState();
    virtual ~LcOpState();
    LcOpState(const LcOpState &) = delete;
    LcOpState &operator=(const LcOpState &) = delete;

    virtual const LcOaPartition *GetPartition() const { return nullptr; }
    virtual const LcOpSceneSet *GetSceneSet() const { return nullptr; }
    virtual const LcOpFolderView *GetSavedViews() const { return nullptr; }
    virtual const LcNvViewPoint *GetCurrentView() const { return nullptr; }
    virtual const LcOaClipPlaneSet *GetCurrentClipPlane() const { return nullptr; }
    virtual const LcOpAnimView *GetCurrentAnimation() const { return nullptr; }
    virtual const LcOpAnonView *GetCurrentSectionView() const { return nullptr; }
    virtual const LcOpAnonView *GetCurrentPlanView() const { return nullptr; }
    virtual const LcOaViewer *GetViewer() const { return nullptr; }
    virtual const LcOpSelection *GetSelection() const { return nullptr; }
    virtual int GetNumElements() const { return 0; }
    virtual const LcOpElement *GetElement(int) const { return nullptr; }
    // The element for change, created when absent; none unless the lock is
    // a write lock that covers the class.
    virtual LcOpElement *EditElement(int, LcOpLock *) { return nullptr; }
    virtual int DeleteElement(int, LcOpLock *) { return 0; }
    virtual int GetFileCount() const { return -1; }
    virtual const LcOaPathLink *FileToPath(int) const { return nullptr; }
    virtual int PathToFile(const LcOaPathLink *) const { return -1; }
    virtual LcOaPartition *PathToUnitPartition(const LcOaPathLink *) const { return nullptr; }
    virtual LcOpLock *Lock(const LcOpStateEvent *, Access, LcOpNotify *) { return nullptr; }
    virtual LcOpLock *Lock(const LcOpElementClass *, Access, LcOpNotify *, unsigned) { return nullptr; }
    virtual LcOpLock *Lock(const LcOaFragment *, unsigned, Access, LcOpNotify *) { return nullptr; }
    virtual LcOpLock *Lock(const LcOaNode *, unsigned, Access, LcOpNotify *) { return nullptr; }
    virtual LcOpLock *Lock(unsigned, Access, LcOpNotify *) { return nullptr; }
    virtual void Update(LcOpLock *, Part) {}
    virtual void Unlock(LcOpLock *) {}
    virtual void BeginEdit(const char *) {}
    // The kernel converts the name to 8 bits and calls BeginEdit.
    virtual void BeginEditW(const unsigned short *) {}
    virtual void EndEdit() {}
    virtual const LcOpGlobalProps *GetGlobalProps() const { return nullptr; }

    LcOaName *FindName(const unsigned short *userName, const char *name) const;
    LcOaNameDict *EditNameDict() { return &m_name_dict; }
    LcUFileURL *GetFileURL() const { return m_file_url; }

    // The automation layer's object; the previous one is released.
    void SetCOMxtension(LcOpStateXBase *extension);
    LcOpStateXBase *GetCOMxtension() const { return m_extension; }

    LcOpProgress *GetProgress() const { return m_progress; }
    int WasProgressCanceled() const;
    ProgressEnd GetProgressEnd() const { return m_progress_end; }
    // The number of open progress levels.
    int GetProgressDepth() const { return m_progress_stack.Size(); }
    LcOpProgress *BeginProgress(ProgressEnd mode, const unsigned short *title);
    LcOpProgress *BeginSubProgress(double weight, const unsigned short *title);
    void EndSubProgress();
    void EndProgress();
    void FinishProgress();

    // The state stored as user data of an XML stream.
    static LcOpState *GetFromXMLStream(LcUXMLStream *stream);

    // Component "LcOpState".
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();

protected:
    // Makes the progress for BeginProgress: an LcOpDummyProgress here.
    virtual LcOpProgress *CreateProgress(const unsigned short *title);
    virtual void DestroyProgress(LcOpProgress *progress);

private:
    mutable LcOaNameDict m_name_dict;
    LcUFileURL *m_file_url;
    LcOpProgress *m_progress = nullptr;
    LcUInt32Vector m_progress_stack;
    ProgressEnd m_progress_end = ePROGRESS_END_FINISH;
    LcOpStateXBase *m_extension = nullptr;
};
