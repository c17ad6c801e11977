// LcOpTooltipTool: the kernel part of the tooltip tool. It sits in the
// kernel's override input handlers and render handlers and keeps what the
// host's subclass fills in: whether tooltips are shown, the text, the
// pointer position and the fragment under the pointer.
#pragma once

#include "string/LcUStringBuffer.h"
#include "tool/LcOpInputHandler.h"
#include "tool/LcOpRenderHandler.h"

class LcOaFragment;
class LcOpKernelTool;

class LcOpTooltipTool : public LcOpInputHandler, public LcOpRenderHandler
{
public:
    explicit LcOpTooltipTool(LcOpKernelTool *kernel);
    ~LcOpTooltipTool() override;
    LcOpTooltipTool(const LcOpTooltipTool &) = delete;
    LcOpTooltipTool &operator=(const LcOpTooltipTool &) = delete;

    LcOpKernelTool *GetKernel() const { return m_kernel; }
    int GetTooltipsEnabled() const { return m_enabled; }
    void SetTooltipsEnabled(int enabled) { m_enabled = enabled; }

    // Counted component "LcOpTooltipTool": the input and render handlers.
    static int Initialise();
    static int Terminate();
    static int IsInitialised();

protected:
    int m_enabled = 0;
    LcUStringBuffer m_text;
    int m_x = 0;
    int m_y = 0;
    LcOaFragment *m_fragment = nullptr;

private:
    LcOpKernelTool *m_kernel;
};
