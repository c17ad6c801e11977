#pragma once
// LcOmToolBarState: a snapshot of a toolbar's buttons, in order, and the
// largest picture index among them. Toolbars keep two (the layout they were
// created with and the one that counts as unchanged) and take one to save or
// restore the user's arrangement in the application profile.
//
// In the application profile a layout is the section's "NumButtons" and one
// "Button<i>" per button, "bitmap,command,state,separator". Read takes a
// saved layout only whole: a missing or malformed entry, a negative picture,
// a command outside 1 to 65535 or one that comes twice leaves the state as
// it was. Two states are equal when they hold the same buttons with the
// same pictures and separators; state bytes (pressed, enabled) do not count.

#include <vector>

#include "bars/LcOmControlBarInfo.h"
#include "toolbar/LcOmToolBarButton.h"

class LcOmBasicToolBar;

class LcOmToolBarState
{
public:
    // Empty; with a toolbar, a snapshot of it. The flag has no effect.
    explicit LcOmToolBarState(const LcOmBasicToolBar *bar = nullptr, bool flag = false);
    ~LcOmToolBarState() = default;

    void SaveState(const LcOmBasicToolBar *bar, bool flag = false);
    // Deletes the toolbar's buttons, the last first, and adds the held ones.
    void RestoreState(LcOmBasicToolBar *bar) const;

    // Saves the bar's docking record under section (index 0) when the list is
    // given, dropping the list's records of this bar; then the layout. One
    // save of the application profile (a batch, unless a larger save is open).
    // 1 when every value was written.
    int Write(const char *section, const LcOmBasicToolBar *bar, LcOmControlBarInfoList *barInformation);
    // Reads a saved layout; see above.
    void Read(const char *section);

    // From the last button to the first: the picture of reference's first
    // button with the same command, or the button goes when reference has none.
    void RemapBitmaps(const LcOmToolBarState &reference);

    bool operator==(const LcOmToolBarState &other) const;
    bool operator!=(const LcOmToolBarState &other) const { return !(*this == other); }

    const LcOmToolBarButton *GetButton(int index) const;
    int GetNumButtons() const { return int(m_buttons.size()); }
    int GetMaxBitmap() const { return m_maxBitmap; }

private:
    LcOmToolBarState(const LcOmToolBarState &) = delete;
    LcOmToolBarState &operator=(const LcOmToolBarState &) = delete;
    void Clear();

    std::vector<LcOmToolBarButton> m_buttons;
    int m_maxBitmap = 0;
};
