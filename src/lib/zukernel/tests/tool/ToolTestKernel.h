// Pieces for the tool layer tests: a tool kernel that takes box models the
// way a document load hands them over and records the cursors it is asked
// to show, and input and render handlers that log what reaches them.
#pragma once

#include <string>
#include <vector>

#include "../model/ModelTestSupport.h"
#include "tool/LcOpKernelTool.h"

namespace tooltest
{

class ToolKernel : public LcOpKernelTool
{
public:
    using LcOpKernelTool::LcOpKernelTool;

    // The models become the review as a load leaves it (see
    // modeltest::ModelKernel::Show).
    void Show(const std::vector<LcOpModel *> &models)
    {
        int view = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
        {
            LcOpAutoLock lock(LcOpElement::GetClass(view), this, 0);
            DeleteElement(view, lock);
        }
        LcOpKernelWriteScope scope(this, LcOpPluginEnum::ePART_LOAD_ALL, 1);
        for (LcOpModel *model : models) {
            model->GetPartition()->Update();
            AppendModel(model);
            AddSceneInitialView(model);
        }
        SetRootPartition(models[0]->GetPartition());
        models[0]->ApplyToPartition(models[0]->GetPartition());
        UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, 21, nullptr);
        AddDefaultSceneLights();
    }

    void SetCursor(LcOpInputEnum::Cursor cursor) override { m_cursors.push_back(cursor); }

    std::vector<LcOpInputEnum::Cursor> m_cursors;
};

// Logs every event as "<name>:<event>" into a shared log and consumes the
// events named in m_consumes; shows m_cursor.
class LogHandler : public LcOpInputHandler, public LcOpRenderHandler
{
public:
    LogHandler(const char *name, std::vector<std::string> *log) : m_name(name), m_log(log) {}

    int MouseMove(LcOpKernelViewer *, unsigned, int, int, double) override { return Seen("move"); }
    int MouseDown(LcOpKernelViewer *, unsigned, unsigned short, int, int, double) override
    {
        return Seen("down");
    }
    int MouseDrag(LcOpKernelViewer *, unsigned, int, int, double) override { return Seen("drag"); }
    int MouseUp(LcOpKernelViewer *, unsigned, unsigned short, int, int, double) override
    {
        return Seen("up");
    }
    int KeyDown(LcOpKernelViewer *, unsigned, unsigned short, double) override { return Seen("keydown"); }
    int KeyDrag(LcOpKernelViewer *, unsigned, double) override { return Seen("keydrag"); }
    int KeyUp(LcOpKernelViewer *, unsigned, unsigned short, double) override { return Seen("keyup"); }
    int WheelDrag(LcOpKernelViewer *, unsigned, unsigned short, double, double) override
    {
        return Seen("wheel");
    }
    Cursor GetCursor(LcOpKernelViewer *, unsigned) override { return m_cursor; }

    void OpenGLDraw(LcOpKernelViewer *) override { m_log->push_back(m_name + ":draw"); }
    int HasOverlayDraw(LcOpKernelViewer *) override { return m_overlay; }
    void OpenGLOverlayDraw(LcOpKernelViewer *) override { m_log->push_back(m_name + ":overlay"); }

    std::vector<std::string> m_consumes;
    Cursor m_cursor = eCURSOR_NONE;
    int m_overlay = 0;

private:
    int Seen(const char *event)
    {
        m_log->push_back(m_name + ":" + event);
        for (const std::string &c : m_consumes)
            if (c == event || c == "all")
                return 1;
        return 0;
    }

    std::string m_name;
    std::vector<std::string> *m_log;
};

} // namespace tooltest
