// Work run over the kit as the module starts it, in a child process of its
// own, with the module's conversion messages under their component.
#pragma once

#include "KitTestFolders.h"
#include "ZurenderTestSupport.h"

#include "util/LcOwUtil.h"

#include <functional>
#include <string>

// body's text, or why it could not run ("no data library", "no start",
// "child died").
inline std::string RunWithKit(const std::function<std::string()> &body)
{
    KitFolders folders;
    if (!folders.Ready())
        return "no data library";
    return RunInChild([&] {
        folders.Enter();
        LcOwUtil::Initialise();
        if (StartKit() != 0)
            return std::string("no start");
        const std::string text = body();
        LcOwVistrelElementKitAccess::Terminate();
        LcOwUtil::Terminate();
        return text;
    });
}
