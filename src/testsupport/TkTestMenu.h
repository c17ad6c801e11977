// TkTestMenu: a program's menu command chosen as a user does, by keys, on
// the test display: the menu's Alt key, then, once the menu's window is up,
// the item's. The windows shown are xdotool's answer. Waiting is on
// conditions only; the cap guards against a hung test.
#pragma once

#include <chrono>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "TkTestRunProgram.h"

// The windows shown on the display.
inline std::set<std::string> TkTestVisibleWindows()
{
    std::string out;
    TkTestRunProgram({"xdotool", "search", "--onlyvisible", "--class", ""}, &out);
    std::set<std::string> ids;
    std::istringstream lines(out);
    std::string id;
    while (std::getline(lines, id))
        if (!id.empty())
            ids.insert(id);
    return ids;
}

// The menu command of window; true once the menu has closed again. An item
// key typed before the menu is shown would be lost, so it waits for it.
inline bool TkTestMenu(const std::string &window, const char *menu, const char *item, int guardSeconds = 180)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    auto waitFor = [&](auto condition) {
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    };
    const std::set<std::string> before = TkTestVisibleWindows();
    TkTestRunProgram(
        {"xdotool", "windowfocus", "--sync", window, "key", "--clearmodifiers", std::string("alt+") + menu});
    std::string popup;
    if (!waitFor([&] {
            for (const std::string &id : TkTestVisibleWindows())
                if (!before.count(id))
                    popup = id;
            return !popup.empty();
        }))
        return false;
    TkTestRunProgram({"xdotool", "key", "--clearmodifiers", item});
    return waitFor([&] { return !TkTestVisibleWindows().count(popup); });
}

// Text typed into the dialog a program has just opened over window, as a
// user types it: once the dialog has the keyboard. A dialog is shown before
// the program gives it the input focus, and keys typed in between go to the
// window under it. False when the focus never moves.
inline bool TkTestTypeIntoDialog(const std::string &window, const std::string &text, int guardSeconds = 180)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    for (;;) {
        std::string focus;
        TkTestRunProgram({"xdotool", "getwindowfocus"}, &focus);
        while (!focus.empty() && (focus.back() == '\n' || focus.back() == ' '))
            focus.pop_back();
        if (!focus.empty() && focus != window)
            break;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    TkTestRunProgram({"xdotool", "type", "--delay", "20", text});
    return true;
}
