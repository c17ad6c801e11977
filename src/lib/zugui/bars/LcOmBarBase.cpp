// The plumbing the main frame's bars share: their texts, their counted
// components and the pieces of their templates.
#include "bars/LcOmBarBase.h"

#include <QAction>

#include "cmd/LcOmCmdRouter.h"
#include "error/LcUComponent.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"
#include "toolbar/LcOmEmbeddedToolBar.h"

QString LcOmBarBase::ModuleText(unsigned id, const char *fallback) const
{
    // An empty default makes a missing text and an empty one look alike, and both give the
    // fallback, which is read as UTF-8.
    const QString text = LcOmDesktopResourceModule::FindText(m_module, id, QString());
    return text.isEmpty() ? QString::fromUtf8(fallback) : text;
}

QString LcOmBarBase::LayerText(unsigned id, const char *fallback)
{
    LcUWideStringBuffer text;
    // A string that loads but is empty also falls through to the fallback.
    if (LcOmWin32BasicString::LoadResString(id, &text) && text.GetLength() > 0)
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString()),
                                  qsizetype(text.GetLength()));
    return QString::fromUtf8(fallback);
}

int LcOmBarBase::StartComponent(LcUComponent *component, const char *name, const char *source,
                                const std::function<void()> &start)
{
    // The scope object lives until the return, so the start function runs while this component's
    // start is still open. Later calls return 0 without running it.
    LcUComponent::Start scope(component, name, source);
    if (!scope.IsFirst())
        return 0;
    if (start)
        start();
    return 1;
}

int LcOmBarBase::StopComponent(LcUComponent *component, const std::function<void()> &stop)
{
    // The stop function runs after the count has dropped, and only for the call that Terminate
    // answers with nonzero. An empty function is allowed here, as in StartComponent.
    if (!component->Terminate())
        return 0;
    if (stop)
        stop();
    return 1;
}

LcOmEmbeddedToolBar *LcOmBarBase::MakeToolBar(QWidget *client, unsigned resource, int id,
                                              const char *objectName, const QRect &rect,
                                              const std::function<bool(unsigned)> &checkable,
                                              const std::function<void(unsigned)> &command) const
{
    // The client is the parent and owns the tool bar; the caller gets a plain pointer, or null
    // when the resource does not load.
    auto *toolBar = new LcOmEmbeddedToolBar(m_module, client);
    toolBar->setObjectName(QString::fromUtf8(objectName));
    LcOmDesktopResourceModule::SetControlId(toolBar, id);
    if (!toolBar->LoadToolBar(resource)) {
        delete toolBar;
        return nullptr;
    }
    toolBar->setGeometry(rect);
    for (QAction *action : toolBar->actions()) {
        const unsigned commandId = action->data().toUInt();
        // Actions without a command number, such as separators, are left unconnected.
        if (commandId == 0)
            continue;
        if (checkable && checkable(commandId))
            action->setCheckable(true);
        // The function is captured by value, so the caller's copy may go away, but whatever it
        // refers to must outlive the tool bar. Unlike checkable it is not tested, so it must not
        // be empty. With the tool bar as context, the connection ends when the tool bar is
        // deleted.
        QObject::connect(action, &QAction::triggered, toolBar, [command, commandId] { command(commandId); });
    }
    return toolBar;
}

void LcOmBarBase::UpdateToolBar(LcOmEmbeddedToolBar *toolBar, const std::function<int(LcOmCmdUI *)> &update)
{
    if (!toolBar)
        return;
    for (QAction *action : toolBar->actions()) {
        const unsigned id = action->data().toUInt();
        if (id == 0 || action->isSeparator())
            continue;
        LcOmCmdUI ui(id);
        // A command the update function does not handle keeps its present state. For a handled
        // one, only the states it has set are carried over, so enabling and checking are
        // independent.
        if (!update(&ui))
            continue;
        if (ui.m_enable_set)
            action->setEnabled(ui.m_enabled);
        if (ui.m_check_set) {
            // An action that is not checkable ignores setChecked, hence the order. Checking it
            // from here does not emit triggered, so refreshing the bar does not run the command.
            action->setCheckable(true);
            action->setChecked(ui.m_checked != 0);
        }
    }
}
