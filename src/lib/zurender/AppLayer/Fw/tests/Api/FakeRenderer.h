#pragma once
// FakeRenderer: a recording stand-in for the background renderer, which a
// later part brings. It notes every call and stays busy for as many busy
// tests as it is told, so the render interface's rules can be followed.
#include "Api/LcRendererInterface.h"

#include <string>
#include <vector>

class FakeRenderer : public LcRendererInterface
{
public:
    int IsBusy() const override
    {
        if (busyAnswers > 0) {
            --busyAnswers;
            return 1;
        }
        return stuck ? 1 : 0;
    }
    int IsInterrupted() const override { return interrupted; }
    void ResetInterrupt() override { calls.push_back("reset"); }
    void Cancel() override { calls.push_back("cancel"); }
    void Wait() override { calls.push_back("wait"); }
    void SetSessionView(_LtEntity *view) override
    {
        sessionView = view;
        calls.push_back("view");
    }
    void SetProgress(LtProgressStyle s, void *t) override
    {
        style = s;
        target = t;
    }
    unsigned Execute(unsigned f, bool own) override
    {
        flags = f;
        ownThread = own;
        calls.push_back("execute");
        return 0;
    }
    unsigned ProgressBarStart(const char *) override { return 0; }
    unsigned ProgressBarSet(double p) override
    {
        percent = p;
        return 0;
    }
    unsigned ProgressBarEnd() override { return 0; }
    unsigned ProgressBarSetText(const char *, int) override { return 0; }

    mutable int busyAnswers = 0;
    bool stuck = false;
    int interrupted = 0;
    std::vector<std::string> calls;
    _LtEntity *sessionView = nullptr;
    LtProgressStyle style = LtProgressNone;
    void *target = nullptr;
    unsigned flags = 0;
    bool ownThread = false;
    double percent = -1;
};
