// The module's smaller elements (lights, foreground, render style,
// primitive flags) started as the module starts them, in a child process
// over a fresh plug-in folder: each element's start starts the Vistrel
// element's component and with it the kit. The review kernel is started
// too, for the tests' states.
#pragma once

#include "KitTestFolders.h"
#include "ZurenderTestSupport.h"

#include "element/LcOwForegroundElement.h"
#include "element/LcOwLightsElement.h"
#include "element/LcOwPrimitiveFlagsElement.h"
#include "element/LcOwRenderStyleElement.h"
#include "kernel/LcOpKernel.h"
#include "light/LcOaLight.h"
#include "partition/LcOaPartition.h"

#include <functional>
#include <string>

inline std::string RunWithElements(const std::function<std::string()> &body)
{
    KitFolders folders;
    if (!folders.Ready())
        return "no data library";
    return RunInChild([&] {
        folders.Enter();
        LcOpKernel::Initialise();
        LcOaPartition::Initialise();
        LcOaLight::Initialise();
        LcOwLightsElement::Initialise();
        LcOwForegroundElement::Initialise();
        LcOwRenderStyleElement::Initialise();
        LcOwPrimitiveFlagsElement::Initialise();
        const std::string text = body();
        LcOwPrimitiveFlagsElement::Terminate();
        LcOwRenderStyleElement::Terminate();
        LcOwForegroundElement::Terminate();
        LcOwLightsElement::Terminate();
        LcOaLight::Terminate();
        LcOaPartition::Terminate();
        LcOpKernel::Terminate();
        return text;
    });
}
