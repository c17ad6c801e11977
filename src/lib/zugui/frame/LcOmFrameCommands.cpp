// The main frame's own commands and their states: bar toggles, toolbar
// customising, links, exports, and the frame's context menu.
#include "frame/LcOmFrame.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>

#include "app/LcOmMessageBox.h"
#include "attrdlg/LcOmEditLinkDialog.h"
#include "doc/LcOmDoc.h"
#include "doc/LcOmEditHyperlinks.h"
#include "error/LcUError.h"
#include "export/LcOmAnimationExportPlugin.h"
#include "export/LcOpExportPlugin.h"
#include "export/LcOmImageExportPlugin.h"
#include "frame/LcOmFrameStatusBar.h"
#include "frame/LcOmOperationProgress.h"
#include "hyperlink/LcOaURLDef.h"
#include "hyperlink/LcOaURLDefVector.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "plugin/LcOmPluginBar.h"
#include "plugindb/LcOpDB.h"
#include "seltree/LcOmStateSelectionTreeCtrl.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpSelectionElement.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "tool/LcOpHyperlinkTool.h"
#include "tool/LcOpTooltipTool.h"
#include "toolbar/LcOmToolBar.h"
#include "viewpoints/LcOmVPDialog.h"
#include "viewpoints/LcOmVPDialogBar.h"

namespace
{

// The commands that customise a toolbar, and the toolbar.
struct CustomizeEntry
{
    unsigned command;
    LcOmFrame::Bar bar;
};
const CustomizeEntry kCustomize[] = {
    {LcOmFrame::kCmdCustomizeStd, LcOmFrame::eBAR_STANDARD},
    {LcOmFrame::kCmdCustomizeMode, LcOmFrame::eBAR_MODE},
    {LcOmFrame::kCmdCustomizeStyle, LcOmFrame::eBAR_STYLE},
    {LcOmFrame::kCmdCustomizeCtrl, LcOmFrame::eBAR_CONTROL},
    {LcOmFrame::kCmdCustomizeNav, LcOmFrame::eBAR_NAVIGATOR},
};

// The redline bar's menu commands: disabled when no bar answers them.
const unsigned kBarCommands[] = {43358, 43359, 43361, 43362, 43360, 43357, 43356, 43363};

// The export plug-in behind a command of the selection tree's context menu:
// the tree numbers the plug-ins offered there in the plug-in database's
// order, so the same walk finds the one a command names; null for none.
LcOpExportPlugin *ContextExportPlugin(unsigned id)
{
    // Ids outside the tree's export range belong to other commands, and this is asked first for
    // each command, so they leave before the plug-in walk.
    if (id < LcOmStateSelectionTreeCtrl::kID_EXPORT_FIRST || id > LcOmStateSelectionTreeCtrl::kID_EXPORT_LAST)
        return nullptr;
    unsigned next = LcOmStateSelectionTreeCtrl::kID_EXPORT_FIRST;
    for (int i = 0; i < LcOpDB::GetNumPlugins() && next <= LcOmStateSelectionTreeCtrl::kID_EXPORT_LAST; ++i) {
        auto *plugin = dynamic_cast<LcOpExportPlugin *>(LcOpDB::GetPlugin(i));
        if (!plugin || !(plugin->GetCapBits() & LcOpPlugin::eCAP_EXPORT_CONTEXT_ITEM))
            continue;
        // A number is used up just by plug-ins that pass the filter above. If the database holds
        // an export plug-in with the context item, one without it and another with it, the first
        // answers kID_EXPORT_FIRST and the third kID_EXPORT_FIRST + 1. The filter and the order
        // must match the tree's numbering, or a menu entry would run another plug-in's export.
        if (next++ == id)
            return plugin;
    }
    return nullptr;
}

} // namespace

void LcOmFrame::contextMenuEvent(QContextMenuEvent *event)
{
    if (!ContextMenuAt(event->globalPos())) {
        // With no menu to show, the event is left unaccepted, so Qt can pass it on to a parent
        // widget.
        event->ignore();
        return;
    }
    event->accept();
}

void LcOmFrame::ShowContextMenu(const QPoint &global)
{
    ContextMenuAt(global);
}

// Returns 0 when the menu resource is absent, empty or does not begin with a popup, and 1 once the
// menu has been shown, whether or not an item was chosen. The entries come from inside the first
// popup, since the resource's top level is just its holder.
int LcOmFrame::ContextMenuAt(const QPoint &global)
{
    LcOmDesktopResourceModule::Menu resource;
    if (!m_module || !m_module->LoadMenu(kContextMenu, &resource) || resource.items.empty() ||
        !resource.items.front().popup)
        return 0;
    QMenu menu(this);
    LcOmDesktopResourceModule::BuildMenu(resource.items.front().items, &menu);
    // Bound to the router, the chosen item runs its command as it triggers.
    BindActions(&menu);
    // The states are brought up to date after binding and before exec(), which blocks until the
    // menu closes, so the items open with their present checks and enabling.
    m_router.UpdateAll();
    menu.exec(global);
    return 1;
}

void LcOmFrame::CustomizeToolBar(Bar bar)
{
    LcOmToolBar *toolBar = GetToolBar(bar);
    if (!toolBar)
        return;
    // The menu belongs to this method: exec() returns when it closes, and it is deleted below
    // instead of staying a child of the frame until the frame goes.
    QMenu *menu = toolBar->CreateCustomizeMenu(this);
    menu->exec(toolBar->mapToGlobal(QPoint(0, toolBar->height())));
    delete menu;
    // A fresh state taken from the bar and put back, then the layout.
    LcOmToolBarState state(toolBar);
    state.RestoreState(toolBar);
    // Binding comes after the restore, so it works on the actions the toolbar ends up with.
    BindActions(toolBar);
}

// Returns 1 when the command was taken, even if there was nothing to act on, and 0 when it was
// not. The checks run in order and the first match ends the search, so an id claimed by an earlier
// group does not reach a later one. Command 43168, for example, finds the tree bar's row in kBars
// and toggles that bar before the switch is looked at.
int LcOmFrame::OnCmdMsg(unsigned id)
{
    // An entry an export plug-in put into the selection tree's context
    // menu runs that export on the context selection (the tree sends the
    // command before it restores the selection).
    if (LcOpExportPlugin *plugin = ContextExportPlugin(id)) {
        LcOpState *state = GetState();
        if (state && plugin->CanExport(LcOpPlugin::eCAP_EXPORT_CONTEXT_ITEM, state))
            plugin->Export(LcOpPlugin::eCAP_EXPORT_CONTEXT_ITEM, state, nullptr, nullptr);
        // The id belongs to the export plug-in, so it counts as handled even when there is no
        // state or the plug-in declines.
        return 1;
    }
    if (const BarEntry *entry = FindToggleEntry(id)) {
        // A table row whose bar was not made leaves the command unhandled; OnUpdateCmdUI disables
        // it in the same case.
        if (!m_bars[entry->bar])
            return 0;
        ToggleBar(entry->bar);
        return 1;
    }
    for (const CustomizeEntry &c : kCustomize)
        if (c.command == id) {
            CustomizeToolBar(c.bar);
            return 1;
        }
    if (OnCollabCmd(id))
        return 1;
    // A plug-in's bar is shown and hidden by the command of its bar id.
    for (int i = 0; i < m_plugin_bars.GetCount(); ++i)
        if (const LcOmPluginBar *record = m_plugin_bars.GetAt(i); record->m_id == id && record->m_bar) {
            // isHidden() is the opposite of the present state, so passing it to setVisible() flips
            // the bar.
            record->m_bar->setVisible(record->m_bar->isHidden());
            return 1;
        }
    // The saved viewpoints commands are the bar's.
    if (id == LcOmVPDialogBar::kCmdNewViewpoint || id == LcOmVPDialogBar::kCmdNewFolder ||
        id == LcOmVPDialogBar::kCmdEditViewpoint || id == LcOmVPDialogBar::kCmdUpdateViewpoint) {
        auto *viewpoints = dynamic_cast<LcOmVPDialogBar *>(m_bars[eBAR_VIEWPOINTS]);
        return viewpoints ? viewpoints->OnCommand(id) : 0;
    }
    // So are the redline tag commands.
    int tagEnabled = 0;
    // Here the return value matters, as it tells whether the id is one of the tag commands. The
    // enabled flag is used in OnUpdateCmdUI.
    if (LcOmVPDialog::OnUpdateCommand(id, &tagEnabled)) {
        auto *viewpoints = dynamic_cast<LcOmVPDialogBar *>(m_bars[eBAR_VIEWPOINTS]);
        return viewpoints ? viewpoints->OnCommand(id) : 0;
    }
    LcOpState *state = GetState();
    switch (id) {
    case kCmdActivateHyperlinks:
        if (m_document && m_document->EditHyperLinkTool()) {
            LcOpHyperlinkTool *tool = m_document->EditHyperLinkTool();
            tool->SetHyperlinksEnabled(tool->GetHyperlinksEnabled() ? 0 : 1);
        }
        return 1;
    case kCmdActivateSmartTags:
        if (m_document && m_document->EditTooltipTool()) {
            LcOpTooltipTool *tool = m_document->EditTooltipTool();
            tool->SetTooltipsEnabled(tool->GetTooltipsEnabled() ? 0 : 1);
        }
        return 1;
    case kCmdEditHyperlinks:
        if (state) {
            const LcOpSelectionElement *selection = LcOpSelectionElement::Get(state);
            // The first selected path is the one edited. OnUpdateCmdUI enables this command for
            // exactly one path, but a call that comes another way may find more.
            if (selection && selection->Get().GetNumPaths() > 0)
                LcOmEditHyperlinks(state, selection->Get().GetPath(0));
        }
        return 1;
    case kCmdAddLink:
        OnAddLink();
        return 1;
    case kCmdExportAnimation:
        // The export's status is dropped here: a cancelled or failed export is still a handled
        // command.
        OnExportAnimation();
        return 1;
    case kCmdExportImage:
        OnExportImage();
        return 1;
    case kCmdExportRendered:
        OnExportRendered();
        return 1;
    default:
        return 0;
    }
}

// The counterpart of OnCmdMsg: sets the enabling and check mark of one command and returns 1, or
// returns 0 for an id it does not know. A command added to the switch there needs its state here
// too.
int LcOmFrame::OnUpdateCmdUI(LcOmCmdUI *cmdUI)
{
    const unsigned id = cmdUI->GetID();
    int tagEnabled = 0;
    if (LcOmVPDialog::OnUpdateCommand(id, &tagEnabled)) {
        cmdUI->Enable(tagEnabled && m_bars[eBAR_VIEWPOINTS] != nullptr);
        return 1;
    }
    if (const BarEntry *entry = FindToggleEntry(id)) {
        cmdUI->Enable(m_bars[entry->bar] != nullptr);
        cmdUI->SetCheck(IsBarVisible(entry->bar) ? 1 : 0);
        return 1;
    }
    for (const CustomizeEntry &c : kCustomize)
        if (c.command == id) {
            cmdUI->Enable(m_bars[c.bar] != nullptr);
            return 1;
        }
    for (int i = 0; i < m_plugin_bars.GetCount(); ++i)
        if (const LcOmPluginBar *record = m_plugin_bars.GetAt(i); record->m_id == id) {
            cmdUI->Enable(record->m_bar != nullptr);
            cmdUI->SetCheck(record->m_bar && !record->m_bar->isHidden() ? 1 : 0);
            return 1;
        }
    // This comes after the tag check at the top, so any of these ids that LcOmVPDialog answers has
    // already returned with its real state.
    for (unsigned command : kBarCommands)
        if (command == id) {
            cmdUI->Enable(false);
            cmdUI->SetCheck(0);
            return 1;
        }
    // This does more than set a command's state: for the drive command it also runs
    // UpdateFollowing, which writes the driver's name to the message pane and enables or disables
    // the other windows. Following therefore keeps up through these updates.
    if (OnUpdateCollabCmd(cmdUI))
        return 1;
    LcOpState *state = GetState();
    const LcOpSelectionElement *selection = state ? LcOpSelectionElement::Get(state) : nullptr;
    // No state and no selection element both count as zero paths, so the cases below need no null
    // test of their own for the selection.
    const int selected = selection ? selection->Get().GetNumPaths() : 0;
    switch (id) {
    case kCmdActivateHyperlinks:
        cmdUI->SetCheck(m_document && m_document->GetHyperLinkTool() &&
                                m_document->GetHyperLinkTool()->GetHyperlinksEnabled()
                            ? 1
                            : 0);
        return 1;
    case kCmdActivateSmartTags:
        cmdUI->SetCheck(m_document && m_document->GetTooltipTool() &&
                                m_document->GetTooltipTool()->GetTooltipsEnabled()
                            ? 1
                            : 0);
        return 1;
    case kCmdEditHyperlinks:
        cmdUI->Enable(selected == 1);
        return 1;
    case kCmdAddLink:
        cmdUI->Enable(state != nullptr && selected > 0);
        return 1;
    case kCmdExportImage:
        // The export commands depend on their plug-in being registered under its name, the same
        // lookup the export methods make before they run.
        cmdUI->Enable(state != nullptr && LcOpDB::GetPluginByName(LcOmImageExportPlugin::kName) != nullptr);
        return 1;
    case kCmdExportAnimation:
        cmdUI->Enable(state != nullptr &&
                      LcOpDB::GetPluginByName(LcOmAnimationExportPlugin::kName) != nullptr);
        return 1;
    case kCmdExportRendered:
        cmdUI->Enable(state != nullptr && LcOpDB::GetPluginByName(kRenderedExportName) != nullptr);
        return 1;
    // 59410 is the animation bar's control id in kBars, not its toggle command 43197, so the
    // toggle lookup above does not catch it.
    case 59410:
    case 59411:
        cmdUI->Enable(true);
        return 1;
    default:
        return 0;
    }
}

// Asks for one name and address and adds that link to each selected path within a single edit of
// the state. Nothing is changed when there is no selection, when the dialog is cancelled or when
// both fields are empty.
void LcOmFrame::OnAddLink()
{
    LcOpState *state = GetState();
    const LcOpSelectionElement *element = state ? LcOpSelectionElement::Get(state) : nullptr;
    if (!element || element->Get().GetNumPaths() == 0)
        return;
    QString name, url;
    // The new link: the link dialog's (its category and attachment points)
    // with the name and address entered.
    LcOaURLDef made;
    int ok = 0;
    // When m_link_dialog is set it answers in place of the dialog. It gives just a name and an
    // address, so the link keeps the defaults of LcOaURLDef for the rest.
    if (m_link_dialog) {
        ok = m_link_dialog(this, &name, &url);
    } else {
        LcOmEditLinkDialog dialog(this);
        dialog.m_state = state;
        dialog.m_path = element->Get().GetPath(0);
        ok = dialog.exec() == QDialog::Accepted ? 1 : 0;
        name = dialog.m_name;
        url = dialog.m_url;
        made = dialog.m_link;
    }
    // One of the two is enough: a link with a name and no address, or the reverse, is still added.
    if (!ok || (name.isEmpty() && url.isEmpty()))
        return;
    // The paths, copied: the edit changes the state the selection lives in.
    std::vector<const LcOaPathLink *> paths;
    for (int i = 0; i < element->Get().GetNumPaths(); ++i)
        paths.push_back(element->Get().GetPath(i));
    LcUWideStringBuffer wideName, wideUrl;
    wideName.SetFromUTF8String(name.toUtf8().constData());
    wideUrl.SetFromUTF8String(url.toUtf8().constData());
    // The part after the last line break is taken as the title: "Adds a link\nAdd Link" gives "Add
    // Link", and a text without a break is used whole.
    QString title = LcOmDesktopResourceModule::FindText(m_module, kCmdAddLink).section(u'\n', -1);
    if (title.isEmpty())
        title = QStringLiteral("Add Hyperlink");
    // BeginEdit is matched by the EndEdit after the loop, so nothing in between may return early.
    state->BeginEdit(title.toUtf8().constData());
    // Each path keeps the links it has and gains the new one.
    for (const LcOaPathLink *path : paths) {
        // The path's present links are read through a const pointer, so they are copied and the
        // copy is extended and set back. A path with two links ends with three; one with none,
        // where the pointer is null, ends with one.
        LcOaURLDefVector links;
        if (const LcOaURLDefVector *own = LcOpHyperlinksOverrideElement::GetHyperlinks(state, path, 1))
            links = *own;
        // Each path gets its own link object, since Append takes a pointer and sharing one would
        // tie the paths' lists together.
        auto *link = new LcOaURLDef(made);
        link->SetName(wideName.GetString());
        link->SetURL(wideUrl.GetString());
        links.Append(link);
        LcOpHyperlinksOverrideElement::SetHyperlinks(state, path, links);
    }
    state->EndEdit();
}

// Returns -1 when no export was started, because the state or plug-in is missing or the plug-in's
// dialog was refused, and otherwise the plug-in's own status. The two exports below keep to the
// same rule.
int LcOmFrame::OnExportImage()
{
    LcOpState *state = GetState();
    auto *plugin = dynamic_cast<LcOpExportPlugin *>(LcOpDB::GetPluginByName(LcOmImageExportPlugin::kName));
    if (!state || !plugin)
        return -1;
    if (!plugin->Dialog(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, state))
        return -1;
    return int(plugin->Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, state, nullptr, nullptr));
}

int LcOmFrame::OnExportAnimation()
{
    LcOpState *state = GetState();
    auto *plugin =
        dynamic_cast<LcOpExportPlugin *>(LcOpDB::GetPluginByName(LcOmAnimationExportPlugin::kName));
    if (!state || !plugin)
        return -1;
    if (!plugin->Dialog(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, state))
        return -1;
    // A movie takes a while: how far it has come shows in the message pane,
    // and Escape cancels it.
    QString title = LcOmDesktopResourceModule::FindText(m_module, kCmdExportAnimation).section(u'\n', -1);
    if (title.isEmpty())
        title = QStringLiteral("Export Animation");
    // The callback captures the frame, which is sound because progress is a local that ends with
    // this call. The pane is painted with repaint(), which draws at once, because an ordinary
    // update would wait for the event loop while Export is still at work.
    LcOmOperationProgress progress(title, [this](const QString &text) {
        SetStatusPaneText(ePANE_MESSAGE, text);
        if (m_status_bar)
            m_status_bar->repaint();
    });
    return int(plugin->Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, state, &progress, nullptr));
}

int LcOmFrame::OnExportRendered()
{
    LcOpState *state = GetState();
    auto *plugin = dynamic_cast<LcOpExportPlugin *>(LcOpDB::GetPluginByName(kRenderedExportName));
    if (!state || !plugin)
        return -1;
    if (!plugin->Dialog(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, state))
        return -1;
    const int status = int(plugin->Export(LcOpExportPlugin::eCAP_EXPORT_EXPLICIT, state, nullptr, nullptr));
    // Any status but success is reported, a cancelled export included. The early returns of -1
    // above show no message.
    if (status != LcOpPluginEnum::eEXPORT_OK)
        LcOmMessageBox::Show(RenderedExportFailure(status), LcUError::eMB_OK | LcUError::eMB_ICONWARNING,
                             this);
    return status;
}

// Each reason is put in the middle of a sentence, so it starts in lower case and has no full stop.
// eEXPORT_CANCELED gives "The rendered image was not exported (status N): it was cancelled.", with
// N the status number. A status without a case of its own gets the general reason, and the number
// still tells it apart.
QString LcOmFrame::RenderedExportFailure(int status)
{
    QString why;
    switch (status) {
    case LcOpPluginEnum::eEXPORT_CANT_OPEN:
        why = QStringLiteral("no output file was chosen");
        break;
    case LcOpPluginEnum::eEXPORT_UNIMPLEMENTED:
        why = QStringLiteral("the materials module's dock bar, whose view it renders, is not part of this "
                             "version yet");
        break;
    case LcOpPluginEnum::eEXPORT_CANCELED:
        why = QStringLiteral("it was cancelled");
        break;
    default:
        why = QStringLiteral("the picture could not be rendered or written (see the log for the reason)");
        break;
    }
    return QStringLiteral("The rendered image was not exported (status %1): %2.").arg(status).arg(why);
}
