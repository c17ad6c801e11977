#pragma once
// What the tests of framework dialogs share: a dialog handle that records
// the handler calls its window makes and adds two plain widgets side by
// side when it runs modally, and a counter of the framework messages that
// reach a window.
#include "Api/LcDialogWindow.h"
#include "Api/LcWidget.h"
#include "CWidgets/LcCWnd.h"
#include "Managers/LcWndMgr.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "Api/LcFwMessageEvent.h"

class RecordingDialog : public LcDialogWindow
{
public:
    unsigned OnOK() override { return Record("OK"); }
    unsigned OnCancel() override { return Record("Cancel"); }
    unsigned OnApply() override { return Record("Apply"); }
    unsigned OnHelp() override { return Record("Help"); }
    unsigned OnMenuPress(unsigned id) override { return Record("Menu " + std::to_string(id)); }
    unsigned OnDestroyDialog() override { return Record("Destroy"); }
    unsigned AddModalWidgets() override
    {
        Record("AddModalWidgets");
        return AddTwoWidgets();
    }
    // Two plain windows, the second right of the first.
    unsigned AddTwoWidgets()
    {
        for (int i = 0; i < 2; ++i) {
            auto widget = std::make_unique<LcWidget>(11);
            widget->SetWindow(new LcCWnd(GetWindow()));
            widget->SetStyle(LcWndMgr::kWidgetShown | LcWndMgr::kMaySplit);
            widgets.push_back(std::move(widget));
        }
        unsigned result = AddWidget(widgets[0].get(), nullptr, 0, 0, 0.0);
        result |= AddWidget(widgets[1].get(), widgets[0].get(), LcWndMgr::kRightOf, 1, 0.0);
        return result;
    }
    unsigned Record(const std::string &call)
    {
        calls.push_back(call);
        if (onCall)
            onCall(call);
        return 0;
    }
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<LcWidget>> widgets;
    std::function<void(const std::string &)> onCall;
};

// Counts the framework messages delivered to a window.
class MessageCounter : public QObject
{
public:
    explicit MessageCounter(QObject *target) { target->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == LcFwMessageEvent::MessageType())
            ids.push_back(static_cast<LcFwMessageEvent *>(event)->Id());
        return false;
    }
    std::vector<unsigned> ids;
};

// Runs the deletions windows left for the event loop.
inline void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
