#pragma once
// LcOmScenePropertyPage: a page of the scene property sheet. It loads
// itself from the sheet's scene properties (SetValues), marks the parts it
// changed (SetPageModified, at once applied for sliders) and, for what the
// sheet's backup does not hold, saves and restores its own state and takes
// its own locks. OK applies the sheet and Cancel cancels it.

#include "options/LcOmPropertyPage.h"

class LcNvCamera;
class LcOaPartition;
class LcOmScenePropertySheet;
class LcOpSceneProps;
class LcOpState;

class LcOmScenePropertyPage : public LcOmPropertyPage
{
public:
    static const LcOmPageClass kClass;
    const LcOmPageClass *GetRuntimeClass() const override { return &kClass; }

    // Slider notification codes.
    enum
    {
        eSB_THUMBPOSITION = 4, // the thumb was let go
        eSB_THUMBTRACK = 5,    // the thumb is being dragged
        eSB_ENDSCROLL = 8      // a step by key or page click ended
    };
    // Sliders run from 0 to kSliderRange for values of 0 to 1.
    static constexpr int kSliderRange = 1000;

    LcOmScenePropertyPage(int templateId, unsigned parts);

    void SetScenePropertySheet(LcOmScenePropertySheet *sheet) { m_sheet = sheet; }
    LcOmScenePropertySheet *GetSheet() const { return m_sheet; }
    LcOpSceneProps *GetProps() const;
    LcOaPartition *GetPartition() const;
    const LcOpSceneProps *GetDefaultProps() const;
    LcOpState *GetState() const;
    unsigned GetParts() const { return m_parts; }

    virtual void SetValues() = 0;
    virtual void SaveState() {}
    virtual void RestoreState() {}
    virtual int LockState() { return 1; }
    virtual void UpdateState() {}
    virtual void UnlockState() {}

    void SetPageModified(unsigned parts, int applyNow);
    void OnOK() override;
    void OnCancel() override;
    void ScrollInteractive(int code);

    int m_modified = 0;
    int m_applied = 0;

protected:
    // The slider of id and a value of 0 to 1; saving takes the slider's
    // value only when it was moved away from where the value shows it, so
    // an untouched slider never rounds its value.
    static void ExchangeSlider(LcOmDataExchange *exchange, int id, double *value);
    // A slider of the sheet's range, page size and ticks.
    QWidget *MakeSlider(int id);

private:
    LcOmScenePropertySheet *m_sheet = nullptr;
    unsigned m_parts;
};
