#pragma once
// LcOmOrientationOpts: the scene page of the root partition's up and north
// vectors (template 13159). It takes no part lock of the sheet but a lock
// of its own on the orientation element class, keeps the vectors the
// partition had for Cancel, and on storing makes north orthogonal to up.
// An edit that holds no number keeps the page with a message.

#include "options/LcOmScenePropertyPage.h"
#include "state/LcOpNotify.h"
#include "vector/LcLVec3f.h"

class LcOmOrientationOpts : public LcOmScenePropertyPage, public LcOpNotify
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    enum
    {
        eTEMPLATE = 13159,
        eIDC_UP_X = 13430,
        eIDC_UP_Y = 13431,
        eIDC_UP_Z = 13432,
        eIDC_NORTH_X = 13433,
        eIDC_NORTH_Y = 13434,
        eIDC_NORTH_Z = 13435,
        eIDC_DEFAULTS = 13436
    };

    LcOmOrientationOpts();
    ~LcOmOrientationOpts() override;

    void SetValues() override {}
    void SaveState() override;
    void RestoreState() override;
    int LockState() override;
    void UpdateState() override;
    void UnlockState() override;
    int OnKillActive() override;
    void OnDefaults();

    LcOpLock *GetLock() const { return m_lock; }

    void Notify(unsigned, Access) override {}
    int RevokeOk(LcOpLock *) override { return 1; }
    void Revoke(LcOpLock *lock) override;

protected:
    void CreateControls() override;
    int OnInitDialog() override;
    void DoDataExchange(LcOmDataExchange *exchange) override;

private:
    void Show(const LcLVec3f &up, const LcLVec3f &north);

    LcOpLock *m_lock = nullptr;
    LcLVec3f m_saved_up;
    LcLVec3f m_saved_north;
};
