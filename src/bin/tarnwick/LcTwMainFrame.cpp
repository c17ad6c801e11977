#include "LcTwMainFrame.h"

#include <QAction>
#include <QMenuBar>

#include <set>

#include "LcTwApp.h"
#include "app/LcOmMessageBox.h"
#include "attrdlg/LcOmTransformAttributeDialog.h"
#include "doc/LcOmDoc.h"
#include "error/LcUError.h"
#include "partition/LcOaPartition.h"
#include "path/LcOaPathLink.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpSelectionElement.h"
#include "text/LcOmDesktopResourceModule.h"

LcTwMainFrame::LcTwMainFrame(LcTwApp *app, LcOmDoc *document, const LcOmDesktopResourceModule *module)
    : LcOmFrame(document, module), m_app(app)
{
    setObjectName(QStringLiteral("LcTwMainFrame"));
}

int LcTwMainFrame::CreateFrame()
{
    LcOmDesktopResourceModule::Menu menu;
    if (GetModule() && GetModule()->LoadMenu(kMainMenu, &menu)) {
        auto *bar = new QMenuBar(this);
        LcOmDesktopResourceModule::BuildMenuBar(menu, bar);
        setMenuBar(bar);
    }
    if (Create() != 0)
        return -1;
    UpdateRecentFiles();
    return 0;
}

void LcTwMainFrame::UpdateRecentFiles()
{
    const QStringList &files = m_app->GetRecentFiles().Get();
    for (int i = 0; i < LcTwApp::kRecentFiles; ++i)
        for (QAction *action : GetRouter()->GetActions(unsigned(LcTwApp::kIdRecentFirst + i))) {
            const bool used = i < files.size();
            action->setVisible(used);
            if (used)
                action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]));
        }
}

void LcTwMainFrame::UpdateTitle(const QString &document, bool modified)
{
    // The window's own placeholder carries the mark, so a name holding
    // "[*]" is shown as it is.
    QString name = document;
    name.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    setWindowTitle(document.isEmpty() ? QStringLiteral("Tarnwick") : name + QStringLiteral("[*] - Tarnwick"));
    setWindowModified(modified && !document.isEmpty());
}

LcOaPartition *LcTwMainFrame::TransformTarget() const
{
    LcOpState *state = GetState();
    if (!state || !state->GetPartition())
        return nullptr;
    const LcOaPathLink *path = state->FileToPath(0);
    if (const LcOpSelectionElement *selection = LcOpSelectionElement::Get(state))
        if (selection->Get().GetNumPaths() > 0)
            path = selection->Get().GetPath(0);
    // The model is the partition on the path's link just below the root.
    const LcOaPathLink *below = path;
    while (below && below->GetParent() && below->GetParent()->GetParent())
        below = below->GetParent();
    LcOaNode *node = below && below->GetParent() ? below->GetNode() : nullptr;
    if (node && node->IsPartition())
        return static_cast<LcOaPartition *>(node);
    return const_cast<LcOaPartition *>(state->GetPartition());
}

void LcTwMainFrame::OnTransform()
{
    if (LcOaPartition *model = TransformTarget()) {
        LcOmTransformAttributeDialog dialog(GetState(), model, nullptr, this);
        dialog.exec();
    }
}

void LcTwMainFrame::OnDeleteModels()
{
    LcOmDoc *document = GetDocument();
    if (!document || document->IsEmpty())
        return;
    if (!document->IsDeleteSelectionOk()) {
        SetStatusPaneText(ePANE_MESSAGE, QStringLiteral("Delete takes whole models out of the review: select "
                                                        "the top items of the models to remove; one "
                                                        "model stays."));
        return;
    }
    std::set<int> models;
    if (const LcOpSelection *selection = document->GetSelection())
        for (int i = 0; i < selection->GetNumPaths(); ++i)
            models.insert(document->PathToFile(selection->GetPath(i)));
    const QString which = models.size() == 1 ? QStringLiteral("the selected model")
                                             : QStringLiteral("the %1 selected models").arg(models.size());
    const QString question = QStringLiteral("Remove %1 from the review?\nThis cannot be undone.").arg(which);
    if (LcOmMessageBox::Show(question, LcUError::eMB_YESNO | LcUError::eMB_ICONQUESTION, this) !=
        LcUError::eID_YES)
        return;
    if (document->DeleteSelection(nullptr) != 1) {
        SetStatusPaneText(ePANE_MESSAGE,
                          QStringLiteral("The models could not be removed: the review is being changed "
                                         "elsewhere; try again when that is done."));
        return;
    }
    // No undo step marks this change: the flag is set here.
    document->SetModifiedFlag(1);
    SetStatusPaneText(ePANE_MESSAGE, QString());
}

int LcTwMainFrame::OnCmdMsg(unsigned id)
{
    if (id == kIdTransform) {
        OnTransform();
        return 1;
    }
    if (id == kIdDelete) {
        OnDeleteModels();
        return 1;
    }
    if (m_app->OnCommand(id))
        return 1;
    return LcOmFrame::OnCmdMsg(id);
}

int LcTwMainFrame::OnUpdateCmdUI(LcOmCmdUI *cmdUI)
{
    if (m_app->OnUpdateCommand(cmdUI))
        return 1;
    const unsigned id = cmdUI->GetID();
    if (id == LcTwApp::kIdFileOpen || id == LcTwApp::kIdOpenURL || id == LcTwApp::kIdExit ||
        id == LcTwApp::kIdRules || id == LcTwApp::kIdHelpTopics ||
        (id >= LcTwApp::kIdRecentFirst && id < LcTwApp::kIdRecentFirst + LcTwApp::kRecentFiles)) {
        cmdUI->Enable(true);
        return 1;
    }
    if (id == kIdTransform) {
        cmdUI->Enable(TransformTarget() != nullptr);
        return 1;
    }
    if (id == kIdDelete) {
        cmdUI->Enable(GetDocument() && GetDocument()->IsDeleteSelectionOk());
        return 1;
    }
    if (id == LcTwApp::kIdSceneProperties || id == LcTwApp::kIdOptions) {
        cmdUI->Enable(id == LcTwApp::kIdOptions || m_app->GetDocument() != nullptr);
        return 1;
    }
    return LcOmFrame::OnUpdateCmdUI(cmdUI);
}
