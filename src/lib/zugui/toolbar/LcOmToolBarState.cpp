// Snapshots of a toolbar's buttons and their form in the application profile.
#include "toolbar/LcOmToolBarState.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "profile/LcOmAppProfile.h"
#include "string/LcUStringBuffer.h"
#include "toolbar/LcOmBasicToolBar.h"

namespace
{

// Saved buttons a layout may hold; a larger count is a damaged profile.
constexpr int kMaxSavedButtons = 1000;
// Command ids are 16-bit.
constexpr int kMaxCommandId = 0xFFFF;

// Parses "%d,%d,%d,%d" and nothing more.
bool ParseButton(const char *text, int values[4])
{
    if (!text)
        return false;
    // %n stores how many characters were read and is not counted in the result of sscanf, hence
    // the comparison with 4.
    int used = 0;
    if (std::sscanf(text, "%d,%d,%d,%d%n", &values[0], &values[1], &values[2], &values[3], &used) != 4)
        return false;
    // For "3,100,4,0" used is 9 and the text ends there. In "3,100,4,0x" an x stands at that
    // place, so the entry is refused.
    return text[used] == '\0';
}

} // namespace

LcOmToolBarState::LcOmToolBarState(const LcOmBasicToolBar *bar, bool flag)
{
    if (bar)
        SaveState(bar, flag);
}

void LcOmToolBarState::Clear()
{
    m_buttons.clear();
}

void LcOmToolBarState::SaveState(const LcOmBasicToolBar *bar, bool)
{
    Clear();
    // Clear empties only the buttons, so the largest picture is reset here. It never falls below
    // 0, and an empty snapshot has 0.
    m_maxBitmap = 0;
    if (!bar)
        return;
    const int count = bar->GetButtonCount();
    for (int i = 0; i < count; ++i) {
        LcOmToolBarButton button;
        // A button the bar cannot give is left out, so from there on an index in the snapshot may
        // be lower than the one in the bar.
        if (!bar->GetButton(i, &button))
            continue;
        m_buttons.push_back(button);
        m_maxBitmap = std::max(m_maxBitmap, button.iBitmap);
    }
}

void LcOmToolBarState::RestoreState(LcOmBasicToolBar *bar) const
{
    if (!bar)
        return;
    // Deleting from the end keeps the indexes of the remaining buttons valid.
    for (int i = bar->GetButtonCount() - 1; i >= 0; --i)
        bar->DeleteButton(i);
    bar->AddButtons(int(m_buttons.size()), m_buttons.data());
}

int LcOmToolBarState::Write(const char *section, const LcOmBasicToolBar *bar,
                            LcOmControlBarInfoList *barInformation)
{
    // Opens the batch that EndSave closes below. Don't return between the two, or the batch stays
    // open. Failures are gathered in ok instead, and the remaining values are still written.
    LcOmAppProfile::BeginSave();
    int ok = 1;
    if (barInformation && bar) {
        // Has to come before the list is pruned only in meaning, not in data: the record is taken
        // fresh from the bar, so the list's older records of it are superseded and dropped.
        ok &= LcOmControlBarInfo::FromBar(bar).SaveState(section, 0);
        barInformation->erase(std::remove_if(barInformation->begin(), barInformation->end(),
                                             [bar](const std::unique_ptr<LcOmControlBarInfo> &info) {
                                                 return info && info->m_pBar == bar;
                                             }),
                              barInformation->end());
    }
    // Read stops at this count. If a layout shrinks from 10 buttons to 8, entries Button8 and
    // Button9 that may still be in the section are ignored.
    ok &= LcOmAppProfile::WriteProfileInt(section, "NumButtons", GetNumButtons());
    for (int i = 0; i < GetNumButtons(); ++i) {
        const LcOmToolBarButton &b = m_buttons[size_t(i)];
        char name[32];
        char value[64];
        std::snprintf(name, sizeof name, "Button%d", i);
        // Of the style only the separator bit is kept, as 0 or 1, and Read accepts no other value
        // there.
        std::snprintf(value, sizeof value, "%d,%d,%d,%d", b.iBitmap, b.idCommand, int(b.fsState),
                      b.IsSeparator() ? 1 : 0);
        ok &= LcOmAppProfile::WriteProfileString(section, name, value);
    }
    ok &= LcOmAppProfile::EndSave();
    return ok;
}

void LcOmToolBarState::Read(const char *section)
{
    const int count = LcOmAppProfile::GetProfileInt(section, "NumButtons", 0);
    // An absent section reads as 0 and leaves the state alone, as does a count above the limit.
    if (count <= 0 || count > kMaxSavedButtons)
        return;
    // The buttons gather in a local list, so each early return below leaves the held layout as it
    // was.
    std::vector<LcOmToolBarButton> buttons;
    int maxBitmap = 0;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Button%d", i);
        LcUStringBuffer text;
        LcOmAppProfile::GetProfileString(section, name, nullptr, &text);
        int values[4];
        if (text.IsNull() || !ParseButton(text.GetString(), values))
            return;
        // A button no toolbar can hold, or a command a second time: the
        // layout is damaged, not the user's.
        const bool separator = values[3] == 1;
        // Separators are exempt from the command range: "0,0,4,1" is accepted, while "0,0,4,0", an
        // ordinary button with command 0, is not.
        if (values[0] < 0 || (values[3] != 0 && values[3] != 1) ||
            (!separator && (values[1] <= 0 || values[1] > kMaxCommandId)))
            return;
        // Looks only at ordinary buttons, since separators may repeat a command id.
        if (!separator && std::any_of(buttons.begin(), buttons.end(), [&](const LcOmToolBarButton &b) {
                return !b.IsSeparator() && b.idCommand == values[1];
            }))
            return;
        LcOmToolBarButton button;
        button.iBitmap = values[0];
        button.idCommand = values[1];
        button.fsState = static_cast<unsigned char>(values[2]);
        button.fsStyle = static_cast<unsigned char>(values[3]);
        buttons.push_back(button);
        maxBitmap = std::max(maxBitmap, button.iBitmap);
    }
    // Only a layout read to its end gets here. The buttons and their largest picture are replaced
    // together, so they keep matching.
    m_buttons = std::move(buttons);
    m_maxBitmap = maxBitmap;
}

void LcOmToolBarState::RemapBitmaps(const LcOmToolBarState &reference)
{
    // Going backwards, an erase moves only buttons that were already handled. If command 100 was
    // saved with picture 3 and the reference has it with 5, it becomes 5. Separators are matched
    // by command as well, so one with command 0 stays only if the reference holds a button with
    // command 0.
    for (int i = GetNumButtons() - 1; i >= 0; --i) {
        LcOmToolBarButton &button = m_buttons[size_t(i)];
        auto found =
            std::find_if(reference.m_buttons.begin(), reference.m_buttons.end(),
                         [&](const LcOmToolBarButton &r) { return r.idCommand == button.idCommand; });
        if (found != reference.m_buttons.end())
            button.iBitmap = found->iBitmap;
        else
            m_buttons.erase(m_buttons.begin() + i);
    }
}

bool LcOmToolBarState::operator==(const LcOmToolBarState &other) const
{
    if (m_buttons.size() != other.m_buttons.size())
        return false;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const LcOmToolBarButton &a = m_buttons[i];
        const LcOmToolBarButton &b = other.m_buttons[i];
        // Compares position by position: the same buttons in another order make a different
        // layout.
        if (a.iBitmap != b.iBitmap || a.idCommand != b.idCommand || a.IsSeparator() != b.IsSeparator())
            return false;
    }
    return true;
}

const LcOmToolBarButton *LcOmToolBarState::GetButton(int index) const
{
    if (index < 0 || index >= GetNumButtons())
        return nullptr;
    // The pointer goes into the vector, so it holds only until the state is next saved, read or
    // remapped.
    return &m_buttons[size_t(index)];
}
