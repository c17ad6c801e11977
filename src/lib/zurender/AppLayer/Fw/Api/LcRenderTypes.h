#pragma once
// How a render shows its progress: nowhere, in a status bar, in a pop-up
// window of the renderer's own, or inside a given window.
enum LtProgressStyle
{
    LtProgressNone = 0,
    LtProgressStatusBar = 1,
    LtProgressPopup = 2,
    LtProgressInWindow = 3
};
