// The frame's saved arrangement of its bars, taken whole or not at all.
#include "frame/LcOmDockState.h"

#include <climits>
#include <set>

#include "profile/LcOmAppProfile.h"
#include "string/LcUStringBuffer.h"

namespace
{

// Section "Docking Frames" with index 2 gives "Docking Frames-Bar2"; a null section counts as
// empty text.
std::string RecordSection(const char *section, int index)
{
    return std::string(section ? section : "") + "-Bar" + std::to_string(index);
}

// A stored number, or false when the value is missing or no number: two
// reads with different defaults agree only on a stored value.
bool ReadInt(const char *section, const char *entry, int *out)
{
    const int a = LcOmAppProfile::GetProfileInt(section, entry, INT_MIN);
    const int b = LcOmAppProfile::GetProfileInt(section, entry, INT_MIN + 1);
    // A missing value gives INT_MIN and INT_MIN + 1, which differ, and out stays untouched; a
    // stored 7 comes back as 7 twice.
    if (a != b)
        return false;
    *out = a;
    return true;
}

// Accepts exactly one side. The values are bits, so 0 or a combination such as left with right (1
// + 2 = 3) is refused.
bool IsArea(int area)
{
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ||
           area == Qt::TopDockWidgetArea || area == Qt::BottomDockWidgetArea;
}

bool IsFlag(int value)
{
    return value == 0 || value == 1;
}

// Negative places are allowed, since a screen left of or above the main one has negative
// coordinates.
bool IsPlace(int value)
{
    return value >= -LcOmAppProfile::kMaxStoredSize && value <= LcOmAppProfile::kMaxStoredSize;
}

} // namespace

// Tries all six values before judging, so that an absent record can be told from a damaged one.
// The caller's out is filled only after every check has passed.
LcOmDockState::Error LcOmDockState::CheckRecord(const std::string &section, LcOmControlBarInfo *out)
{
    const char *s = section.c_str();
    int values[6];
    static const char *const kEntries[6] = {"BarID", "Visible", "Floating", "DockArea", "XPos", "YPos"};
    int present = 0;
    bool whole = true;
    for (int i = 0; i < 6; ++i) {
        if (ReadInt(s, kEntries[i], &values[i]))
            ++present;
        else
            whole = false;
    }
    // A record with not one value is no record; one with some is cut short.
    if (present == 0) {
        // No number was read, but a "Floating" value holding other text still shows that a record
        // was written. That case falls through to eERR_TRUNCATED below.
        LcUStringBuffer text;
        LcOmAppProfile::GetProfileString(s, "Floating", nullptr, &text);
        if (text.IsNull())
            return eERR_NOT_SAVED;
    }
    if (!whole)
        return eERR_TRUNCATED;
    // Must follow the test of whole: a value that could not be read leaves its place in the array
    // unset.
    if (values[0] < 1 || values[0] > kMaxBarId || !IsFlag(values[1]) || !IsFlag(values[2]) ||
        !IsArea(values[3]) || !IsPlace(values[4]) || !IsPlace(values[5]))
        return eERR_OUT_OF_RANGE;
    if (out) {
        out->m_nBarID = values[0];
        out->m_bVisible = values[1];
        out->m_bFloating = values[2];
        out->m_nDockArea = values[3];
        out->m_pointPos = QPoint(values[4], values[5]);
    }
    return eERR_NONE;
}

LcOmDockState::Error LcOmDockState::CheckUnique(const LcOmControlBarInfoList &list)
{
    // Inserting an id already in the set reports false, so the ids 5, 7, 5 fail at the third
    // record. Null entries are passed over.
    std::set<int> ids;
    for (const auto &info : list)
        if (info && !ids.insert(info->m_nBarID).second)
            return eERR_DUPLICATE_ID;
    return eERR_NONE;
}

LcOmDockState::Error LcOmDockState::LoadState(const char *section)
{
    m_arrBarInfo.clear();
    int count = 0;
    if (!ReadInt(section, "Bars", &count)) {
        LcUStringBuffer text;
        LcOmAppProfile::GetProfileString(section, "Bars", nullptr, &text);
        return text.IsNull() ? eERR_NOT_SAVED : eERR_TRUNCATED;
    }
    // Checked before the loop, so a damaged count cannot set off a long run of reads.
    if (count < 0 || count > kMaxBars)
        return eERR_OUT_OF_RANGE;
    LcOmControlBarInfoList list;
    for (int i = 0; i < count; ++i) {
        auto info = std::make_unique<LcOmControlBarInfo>();
        const Error error = CheckRecord(RecordSection(section, i), info.get());
        // The count promised this record, so its absence is damage: with "Bars" at 3 and no
        // section for index 2, the result is eERR_TRUNCATED.
        if (error != eERR_NONE)
            return error == eERR_NOT_SAVED ? eERR_TRUNCATED : error;
        list.push_back(std::move(info));
    }
    const Error unique = CheckUnique(list);
    if (unique != eERR_NONE)
        return unique;
    // The records are gathered in a local list and moved in only here, which leaves the member
    // empty on each earlier return.
    m_arrBarInfo = std::move(list);
    return eERR_NONE;
}

int LcOmDockState::SaveState(const char *section) const
{
    LcOmAppProfileSave save;
    int old = 0;
    // An unreadable or impossible old count is taken as 0, so nothing is deleted on the strength
    // of it. With 5 old records and 3 new ones, the loop below deletes indexes 3 and 4.
    if (!ReadInt(section, "Bars", &old) || old < 0 || old > kMaxBars)
        old = 0;
    int ok = 1;
    const int count = int(m_arrBarInfo.size());
    for (int i = count; i < old; ++i)
        ok &= LcOmAppProfile::DeleteSection(RecordSection(section, i).c_str());
    ok &= LcOmAppProfile::WriteProfileInt(section, "Bars", count);
    // A failed write does not stop the others; it only clears ok. The entries must not be null
    // here.
    for (int i = 0; i < count; ++i)
        ok &= m_arrBarInfo[size_t(i)]->SaveState(section, i);
    return ok;
}

// On a 1920 by 1080 screen the place (1900, 3) becomes (1820, 10). An x of -1 is left alone, while
// -2 becomes 0. The right and bottom limits are applied last, so they win on a screen too small to
// meet both.
QPoint LcOmDockState::KeepOnScreen(QPoint place, const QSize &screen)
{
    if (place.x() < -1)
        place.setX(0);
    if (place.x() > screen.width() - kFloatingMargin)
        place.setX(screen.width() - kFloatingMargin);
    if (place.y() < kFloatingTop)
        place.setY(kFloatingTop);
    if (place.y() > screen.height() - kFloatingMargin)
        place.setY(screen.height() - kFloatingMargin);
    return place;
}

void LcOmDockState::Check(LcOmControlBarInfoList *list, const std::function<bool(int barId)> &isBar,
                          const QSize &screen)
{
    // Going backwards, an erase shifts only records already handled, so the remaining indexes stay
    // valid. A floating record is kept without asking isBar.
    for (int i = int(list->size()) - 1; i >= 0; --i) {
        LcOmControlBarInfo *info = (*list)[size_t(i)].get();
        if (info->m_bFloating)
            info->m_pointPos = KeepOnScreen(info->m_pointPos, screen);
        else if (!isBar(info->m_nBarID))
            list->erase(list->begin() + i);
    }
}
