// Qt key codes to the framework's key numbers, in one table.
#include "Utils/LfVirtualKey.h"

#include <QKeyEvent>

#include <algorithm>
#include <iterator>
#include <utility>

namespace
{
constexpr std::pair<int, int> kNamed[] = {
    {Qt::Key_Backspace, 8},   {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},  {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},      {Qt::Key_Shift, 16},    {Qt::Key_Control, 17}, {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},      {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},  {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},     {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},     {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},       {Qt::Key_Up, 38},       {Qt::Key_Right, 39},   {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},     {Qt::Key_Delete, 46},   {Qt::Key_Menu, 93},    {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145}};
} // namespace

int LfVirtualKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return 112 + (qtKey - Qt::Key_F1);
    const auto found = std::find_if(std::begin(kNamed), std::end(kNamed),
                                    [qtKey](const std::pair<int, int> &row) { return row.first == qtKey; });
    return found == std::end(kNamed) ? 0 : found->second;
}

int LfVirtualKey(const QKeyEvent &event)
{
    return LfVirtualKey(event.key());
}
