// FakeZurenderDialog: a stand-in for the module's dock bar in tests, until
// the dock bar exists. It has no session; it may have a window for queued
// commands, and counts the shadow-map regenerations queued to it.
#pragma once

#include "panel/ZurenderDialog.h"

class FakeZurenderDialog : public ZurenderDialog
{
public:
    explicit FakeZurenderDialog(bool has_window) : m_has_window(has_window) {}

    ZurenderSession *GetSession() override { return nullptr; }
    ZurenderSessionView *GetSessionView() override { return nullptr; }
    int SyncSessionForRender(int) override { return 0; }
    void ReleaseSessionGeometry() override {}
    int LastRenderCompleted() const override { return 1; }
    bool HasWindow() const override { return m_has_window; }
    void PostLightsRegeneration() override { ++m_regenerations; }

    bool m_has_window;
    int m_regenerations = 0;
};
