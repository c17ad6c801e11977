// Work run over the kit as the module starts it, in a child process of its
// own, with the module's conversion messages under their component.
#pragma once

#include "KitTestFolders.h"
#include "ZurenderTestSupport.h"

#include "util/LcOwUtil.h"

#include <functional>
#include <string>

// Runs body as RunWithKit does, with the module's conversion helpers
// started after the kit and stopped before it.
inline std::string RunWithModule(const std::function<std::string()> &body)
{
    return RunWithKit([&] {
        LcOwUtil::Initialise();
        const std::string text = body();
        LcOwUtil::Terminate();
        return text;
    });
}
