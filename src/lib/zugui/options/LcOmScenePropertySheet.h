#pragma once
// LcOmScenePropertySheet: the sheet that edits the open document's scene
// properties (background, headlight, speed, culling) and its root
// partition's scene light while it is open. The pages write straight into
// the state's scene set; the sheet holds a write lock on every part its
// pages edit and tells the state of the parts applied (Apply, OK, leaving a
// page that says so, every slider move). Cancel copies back what was there
// when the sheet was built and tells the state of exactly the parts applied
// so far; a sheet with nothing changed cancels without touching anything.
//
// Abstract: the host supplies what happens while the user drags a slider
// (OnStartInteractive, OnEndInteractive). The host adds the pages, calls
// Init and runs the sheet only when it succeeds, and calls Term after it
// closed. A lock the state revokes cancels the sheet.

#include "options/LcOmOptionsSheet.h"
#include "scene/LcOpSceneProps.h"
#include "state/LcOpNotify.h"
#include "state/LcOpState.h"

#include <vector>

class LcOaPartition;
class LcOmScenePropertyPage;

class LcOmScenePropertySheet : public LcOmOptionsSheet, public LcOpNotify
{
public:
    static constexpr int kLockSlots = 32;

    explicit LcOmScenePropertySheet(LcOpState *state, QWidget *parent = nullptr);
    ~LcOmScenePropertySheet() override;

    LcOpState *GetState() const { return m_state; }
    LcOpSceneProps *GetProps() const { return m_props; }
    LcOaPartition *GetPartition() const { return m_partition; }
    const LcOpSceneProps *GetDefaultProps() const { return &m_default_props; }

    // Sets the page's sheet, loads it (SetValues, SaveState), adds it and
    // its parts.
    void AddScenePage(LcOmScenePropertyPage *page, const QString &title = QString());
    // Takes the locks of the parts and of the pages; on failure releases
    // every one taken and answers 0.
    int Init();
    // Releases every lock.
    void Term();

    void SetSheetModified(unsigned parts);
    void OnApplySheet();
    void OnCancelSheet();
    void StartInteractive();
    void EndInteractive();
    // Puts back what the sheet was built with (see the class comment).
    virtual void OnCancel();

    unsigned GetParts() const { return m_parts; }
    unsigned GetModifiedParts() const { return m_modified_parts; }
    unsigned GetAppliedParts() const { return m_applied_parts; }
    int IsApplyPending() const { return m_apply_pending; }
    int IsCancelPending() const { return m_cancel_pending; }
    int IsInteractive() const { return m_interactive; }
    LcOpLock *GetLock(int bit) const { return bit >= 0 && bit < kLockSlots ? m_locks[bit] : nullptr; }

    // LcOpNotify: changes are of no interest; a lock is always given up,
    // and losing one cancels the sheet.
    void Notify(unsigned, Access) override {}
    int RevokeOk(LcOpLock *) override { return 1; }
    void Revoke(LcOpLock *lock) override;

protected:
    virtual void OnStartInteractive() = 0;
    virtual void OnEndInteractive() = 0;

private:
    LcOmScenePropertyPage *ScenePage(int index) const;
    void UnlockAll();
    void UpdateAll(unsigned parts);

    int m_apply_pending = 0;
    int m_cancel_pending = 0;
    int m_interactive = 0;
    unsigned m_parts = 0;
    unsigned m_modified_parts = 0;
    unsigned m_applied_parts = 0;
    LcOpState *m_state;
    LcOpLock *m_locks[kLockSlots] = {};
    LcOpSceneProps *m_props;
    LcOaPartition *m_partition;
    LcOpSceneProps m_backup;
    double m_scene_light[3] = {};
    LcOpSceneProps m_default_props;
    std::vector<LcOmScenePropertyPage *> m_scene_pages;
};
