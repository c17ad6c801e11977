// LcOpKernelTool: the review kernel that hosts interactive tools. It adds to
// the kernel core:
// - the current tool, kept in the tool element so that a change of tool is
//   undone, saved and watched like any review data, and cached here;
// - three ordered handler lists through which every viewer passes input and
//   drawing: override input handlers (they see every event first), tool
//   input handlers (they see events while a tool other than eNORMAL is
//   current) and render handlers (every frame);
// - state watchers and page-out objects that the kernel owns;
// - a cache of captured element records, one per element class, that saved
//   views share; any change that reaches a class drops its record.
//
// Handlers are not owned: each tool removes itself from the lists when it
// is destroyed, so tools go before their kernel. The host shows cursors
// through SetCursor. Everything runs on the user-interface thread.
#pragma once

#include <vector>

#include "kernel/LcOpKernel.h"
#include "paging/LcUPageOutObserver.h"
#include "tool/LcOpInputHandlerVector.h"
#include "tool/LcOpRenderHandlerVector.h"

class LcOpElementClass;
class LcOpElementRecord;
class LcOpElementRecordList;
class LcOpKernelPageOut;
class LcOpKernelViewer;
class LcOpNotify;
class LcOpStateWatcher;

class LcOpKernelTool : public LcOpKernel, public LcUPageOutObserver
{
public:
    // The tools. The values are also the automation model's navigation
    // modes. eUSER1 to eUSER3 and eCUSTOM are the host's; no kernel tool
    // reacts to them. Any value from 200 to 207 is a redline tool.
    enum Tool
    {
        eNORMAL = 0,
        eSELECT = 1,
        eUSER1 = 2,
        eUSER2 = 3,
        eUSER3 = 4,
        eCUSTOM = 5,
        eADV_SELECT_BOX = 100,
        eREDLINE_PEN = 200,
        eREDLINE_LINE = 201,
        eREDLINE_ELLIPSE = 202,
        eREDLINE_CLOUD = 203,
        eREDLINE_LINESTRING = 204,
        eREDLINE_TAG = 205,
        eREDLINE_TEXT = 206,
        eREDLINE_ERASE = 207,
        eMEASURE_POINT_TO_POINT = 300,
        eMEASURE_POINT_TO_MANY_POINTS = 301,
        eMEASURE_POINT_STRING = 302,
        eMEASURE_ACCUMULATIVE_POINTS = 303,
        eMEASURE_ANGLE = 304,
        eMEASURE_AREA = 305
    };
    // The part the model's replacement or change posts: the tool is read
    // again and every captured record dropped.
    static constexpr unsigned kModelChangedPart = LcOpPluginEnum::ePART_17;

    explicit LcOpKernelTool(LcOpKernelViewer *viewer = nullptr);
    // Deletes the owned watchers and page-outs and releases the records.
    ~LcOpKernelTool() override;

    // Component "LcOpKernelTool": the kernel, the input and render handler
    // components and the tool element class.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();
    static LcUComponent *GetComponent();
    static const LcOpElementClass *GetToolElementClass();

    Tool GetTool() const { return m_tool; }
    // Writes the tool into the tool element as one edit: through watcher's
    // write lock when one is given (the write is made on its behalf), else
    // under the kernel's own. A tool other than eNORMAL also puts the
    // current view into the application paradigm (6), so that navigation
    // leaves the mouse to the tool. The same tool again changes nothing.
    void SetTool(Tool tool, LcOpStateWatcher *watcher);

    LcOpInputHandlerVector &EditOverrideInputHandlers() { return m_override_handlers; }
    LcOpInputHandlerVector &EditToolInputHandlers() { return m_tool_handlers; }
    LcOpRenderHandlerVector &EditRenderHandlers() { return m_render_handlers; }

    // The kernel takes ownership.
    void AddStateWatcher(LcOpStateWatcher *watcher);
    // Registered with the base library; the kernel takes ownership.
    void AddPageOut(LcOpKernelPageOut *pageOut);

    // The record of the element of a class as it is now, captured once and
    // kept until a change reaches the class; the cache keeps the reference
    // (a caller that keeps the record takes its own). None for a negative
    // index or without a root partition.
    LcOpElementRecord *CaptureElement(int classIndex);
    // Puts the recorded state back into the review under a write lock on
    // the record's class (notify's, or the kernel's own without one); the
    // record then becomes the cached one of its class. Applying the cached
    // record itself does nothing.
    void ApplyElementRecord(LcOpElementRecord *record, LcOpNotify *notify);
    // Every record in list order.
    void ApplyElementRecordList(const LcOpElementRecordList &records, LcOpNotify *notify);

    // The host shows cursor (the measure tool asks while it snaps).
    virtual void SetCursor(LcOpInputEnum::Cursor cursor) = 0;

    // LcUPageOutObserver: a memory sample of the main viewer around each
    // page-out.
    void BeginPageOut() override;
    void EndPageOut(LcUPage::PageOutStatus status) override;

    // For tests: the record cached for a class, none when there is none.
    const LcOpElementRecord *GetCachedRecord(int classIndex) const;

protected:
    // Every change the kernel accepts passes here first: a change of the
    // tool element or of the model reads the tool again, and the records
    // of the classes the change reaches are dropped.
    int AcceptUpdate(const LcOpLock *lock, unsigned mask) override;

private:
    void ReadTool();
    void DropRecord(int classIndex);
    void DropAllRecords();
    void CacheRecord(int classIndex, LcOpElementRecord *record);
    // Puts the current view into the application paradigm unless it is.
    void SetAppParadigm(LcOpStateWatcher *watcher);

    Tool m_tool = eNORMAL;
    LcOpInputHandlerVector m_override_handlers;
    LcOpInputHandlerVector m_tool_handlers;
    LcOpRenderHandlerVector m_render_handlers;
    std::vector<LcOpStateWatcher *> m_state_watchers;
    std::vector<LcOpKernelPageOut *> m_page_outs;
    // Indexed by element class; each record held once.
    std::vector<LcOpElementRecord *> m_records;
    int m_applying_record = 0;
};
