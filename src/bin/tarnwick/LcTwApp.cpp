#include "LcTwApp.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

#include "LcTwLoadProgress.h"
#include "LcTwMainFrame.h"
#include "TkDesktopProgram.h"
#include "TkLoadReports.h"
#include "TkMemoryShortage.h"
#include "TkProgramArgs.h"
#include "app/LcOmApp.h"
#include "cmd/LcOmCmdRouter.h"
#include "control/ControlLoadPump.h"
#include "control/ControlStartup.h"
#include "dialog/LcOmOpenURLDlg.h"
#include "doc/LcOmDoc.h"
#include "filedialog/LcOmFileDialog.h"
#include "filedialog/LcOmFileDialogFilter.h"
#include "frame/LcOmFrame.h"
#include "frame/LcOmFrameStatusBar.h"
#include "options/LcOmEnableListDialog.h"
#include "options/LcOmOptionsCommands.h"
#include "plugin/LcOmGUIPlugin.h"
#include "plugin/LcOpFilePlugin.h"
#include "plugindb/LcOpDB.h"
#include "profile/LcOmAppProfile.h"
#include "registry/LcUSysRegistry.h"
#include "rules/LcOmRuleListDlg.h"
#include "status/LcOpFileStatus.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmDesktopResourceModule.h"
#include "text/LcOmWin32BasicString.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmView.h"
#include "view/LcOmViewViewer.h"
#include "viewer/LcOaViewer.h"
#include "window/LcOmWindow.h"

namespace
{

// The string table of the program's texts.
constexpr unsigned kStringTable = 1;

// The name the title shows: a file's name, or the address.
QString TitleName(const QString &name)
{
    return TkDesktopProgram::IsAddress(name) ? name : QFileInfo(name).fileName();
}

// The scene sheet's answer for Cancel.
constexpr int kSheetCancelled = 2;

// What the title adds to the name of a review some of whose geometry could
// not be brought in.
constexpr char kIncomplete[] = " (incomplete)";

// The help request of the help's contents (LcOmGUIPlugin::InvokeHelp).
constexpr int kHelpContents = -4;

// Whether a load's status says the review was read: its warnings (parts of
// the file this program has no reader for, say another program's module
// data) leave the review open, as in the viewer.
bool Opened(int status)
{
    return (status & LcOpFileStatus::kFailureMask) == 0;
}

} // namespace

LcTwApp::LcTwApp() : m_recent(kRecentSection, kRecentFiles) {}

LcTwApp::~LcTwApp()
{
    ExitInstance();
}

bool LcTwApp::InitInstance(const std::vector<std::string> &parameters, int *exitCode)
{
    *exitCode = 1;
    // The first parameter that is no switch names the document.
    std::string document;
    for (const std::string &p : parameters)
        if (!p.empty() && p[0] != '-') {
            document = p;
            break;
        }
    std::u16string wide;
    if (!document.empty() && !TkArgumentToUtf16(document.c_str(), &wide)) {
        std::fprintf(stderr, "tarnwick: the name of the document is not UTF-8\n");
        return false;
    }

    // What a review needs, started as the embeddable viewer starts it: the
    // kernel's components, the plug-ins beside the libraries, the renderer
    // factory and the image export with its bitmap format.
    LcUSysRegistry::Initialise();
    // The components started below read their options with write-back of
    // the defaults: on a fresh settings file they are written together in
    // one replacement of the file when the start-up ends, not one synced
    // replacement each.
    LcUSysRegistry::DeferDefaults defaults;
    // The desktop program gets the plug-in modules' desktop plug-ins.
    InitialiseControlModule(true);
    TkInstallMemoryReports("tarnwick");
    AddLiveControl();
    m_started = true;
    LcOmApp::Initialise();
    // Plug-ins switch the items of their enable lists in the check-list dialog.
    LcOmEnableListDialog::InstallForPlugins();
    LcOmView::Initialise();
    LcOmFrame::Initialise();
    LcOmAppProfile::SetRegistryKey(kProfileKey);

    // The program's own resources lie beside it.
    m_folder = TkDesktopProgram::Folder();
    m_module = std::make_unique<LcOmDesktopResourceModule>("tarnwick", m_folder.c_str());
    m_module->LoadStringTable(kStringTable);
    LcOmWin32SetGResourceHandle(m_module.get());
    m_recent.Load();

    m_doc = std::make_unique<LcTwDoc>(this);
    // A document that cannot be opened leaves the review shown as it was:
    // its models, tree, plan and views stay.
    m_doc->SetKeepReviewOnFailedLoad(1);
    // The stored speed options go in before the view's viewer takes the
    // document's properties.
    m_doc->EditOmGlobalProps().m_speed.RestoreValues();
    m_doc->SetModifiedListener([this] { RefreshTitle(); });

    // The status bar shows the time of the last frame: the timing panes are
    // on unless the user switched them off.
    LcUSysRegistry::GetBoolean(LcOmFrame::kSessionSection, "Timing Status Panes", 1,
                               LcUSysRegistry::eUser | LcUSysRegistry::eWriteDefault);
    m_frame = std::make_unique<LcTwMainFrame>(this, m_doc.get(), m_module.get());
    LcOmApp::SetMainWnd(m_frame.get());
    // A view without its OpenGL context could show nothing: the program
    // ends saying that memory is short, as the renderer would.
    const int failed = m_frame->CreateFrame();
    if (TkReportViewRefusal("tarnwick"))
        return false;
    if (failed != 0) {
        std::fprintf(stderr, "tarnwick: the main window could not be created\n");
        return false;
    }
    // The command line's document is read once the frame stands, as a
    // document the user opens: the plug-in modules its bars started read
    // their parts of it (before, a review's materials were unknown parts).
    // What the load said is told once the window shows: why it failed, or
    // what it left out (a model a remote review may not name, without
    // which the review opens).
    QString told;
    bool opened = false;
    if (!document.empty()) {
        std::vector<std::string> reports;
        const QString name = QString::fromStdU16String(wide);
        const int status = Load(name, &reports);
        opened = Opened(status);
        if (!opened) {
            TkPrintLoadFailure("tarnwick", document, status, reports);
            told = FailureText(name, status, reports);
        } else {
            for (const std::string &report : reports)
                told += (told.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(report);
            if (!told.isEmpty())
                std::fprintf(stderr, "tarnwick: %s\n", qPrintable(told));
            if (!TkDesktopProgram::IsAddress(name)) {
                m_recent.Add(QFileInfo(name).absoluteFilePath());
                m_doc->SetPathName(QFileInfo(name).absoluteFilePath());
                m_frame->UpdateRecentFiles();
            }
            m_doc->SetModifiedFlag(0);
        }
    }
    if (LcOmView *view = m_frame->GetActiveOmView()) {
        view->OnInitialUpdate();
        if (LcOmViewViewer *viewer = view->GetViewer())
            viewer->SetCalcStats(viewer->GetCalcStats() | LcOmView::eCALC_FRAME_TIME);
    }
    ShowTitle(opened ? TitleName(QString::fromStdU16String(wide)) : QString());
    m_frame->GetRouter()->ConnectIdle();
    // The idle cycle: the views learn of it, and the kernel pages in what a
    // published document left on disk, as often as the viewer control does.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_frame.get(),
                         [] { LcOmView::OnIdle(); });
    auto *idle = new QTimer(m_frame.get());
    QObject::connect(idle, &QTimer::timeout, m_frame.get(), [this] {
        if (m_doc && !m_loading)
            m_doc->OnIdle(0);
        TellGeometryNotDrawn();
    });
    idle->start(kIdleMs);
    m_frame->ShowAsPlaced();
    if (!told.isEmpty())
        ShowBox(told);
    *exitCode = 0;
    return true;
}

int LcTwApp::ExitInstance()
{
    if (!m_started)
        return 0;
    m_recent.Save();
    if (LcOmApp::GetMainWnd() == m_frame.get())
        LcOmApp::SetMainWnd(nullptr);
    m_frame.reset();
    if (m_doc)
        m_doc->SetModifiedListener(nullptr);
    m_doc.reset();
    LcOmWin32SetGResourceHandle(nullptr);
    m_module.reset();
    LcOmFrame::Terminate();
    LcOmView::Terminate();
    LcOmApp::Terminate();
    TerminateControlModule();
    LcUSysRegistry::Terminate();
    m_started = false;
    return 0;
}

int LcTwApp::Load(const QString &name, std::vector<std::string> *reports)
{
    struct Loading
    {
        bool *m_flag;
        ~Loading() { *m_flag = false; }
    } loading{&m_loading};
    m_loading = true;
    // How far the open has come shows in the message pane, at once: a load
    // of a local file lets no paint through until it ends.
    LcTwLoadProgress progress(reports, TitleName(name), [this](const QString &text) {
        if (!m_frame)
            return;
        m_frame->SetStatusPaneText(LcOmFrame::ePANE_MESSAGE, text);
        if (QWidget *bar = m_frame->GetStatusBar())
            bar->repaint();
    });
    // While the load waits for the network the window repaints, Escape
    // cancels it (the document shown stays), and the mouse in the view
    // turns the review shown (the view lets navigation alone through).
    LcOmView *view = m_frame ? m_frame->GetActiveOmView() : nullptr;
    LcOmRenderWnd *render = view ? view->GetRenderWnd() : nullptr;
    ControlLoadPump pump(&progress, render ? render->GetWindow() : nullptr);
    const std::u16string wide = name.toStdU16String();
    const std::u16string shown = TitleName(name).toStdU16String();
    progress.StartProgress(reinterpret_cast<const unsigned short *>(shown.c_str()));
    const int status = m_doc->LoadFile(reinterpret_cast<const unsigned short *>(wide.c_str()), &progress);
    progress.EndProgress();
    if (m_frame)
        m_frame->SetStatusPaneText(LcOmFrame::ePANE_MESSAGE, QString());
    return status;
}

bool LcTwApp::OpenDocument(const QString &name)
{
    if (!m_doc || name.isEmpty())
        return false;
    if (!m_doc->SaveModified(m_frame.get()))
        return false;
    std::vector<std::string> reports;
    const int status = Load(name, &reports);
    if (!Opened(status)) {
        Tell(FailureText(name, status, reports));
        return false;
    }
    // The review shown is the one just read: no file for an address, and
    // nothing changed yet.
    m_doc->SetPathName(TkDesktopProgram::IsAddress(name) ? QString() : QFileInfo(name).absoluteFilePath());
    m_doc->SetModifiedFlag(0);
    if (!reports.empty()) {
        QString text;
        for (const std::string &report : reports)
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(report);
        Tell(text);
    }
    if (!TkDesktopProgram::IsAddress(name))
        m_recent.Add(QFileInfo(name).absoluteFilePath());
    if (m_frame) {
        ShowTitle(TitleName(name));
        m_frame->UpdateRecentFiles();
        if (LcOmView *view = m_frame->GetActiveOmView()) {
            view->OnInitialUpdate();
            view->update();
        }
    }
    return true;
}

void LcTwApp::OnFileOpen()
{
    // The desktop layer's own open dialog, over the review documents, with
    // "all files" when the program's texts name it.
    LcOmFileDialogFilter filter(m_module.get());
    filter.AddFileType(QStringLiteral("Tarnwick"), QStringLiteral("*.tkd;*.tkf;*.tkc"));
    QString text;
    filter.GetFilter(&text, 1);
    LcOmFileDialog dialog(1, QString(), QString(), LcOmFileDialog::kHideReadOnly, text, m_frame.get());
    if (dialog.DoModal() == 1 && !dialog.GetPathName().isEmpty())
        OpenDocument(dialog.GetPathName());
}

void LcTwApp::OnOpenURL()
{
    LcOmOpenURLDlg dialog(m_frame.get(), m_module.get());
    if (dialog.exec() != QDialog::Accepted || dialog.GetURL().GetLength() == 0)
        return;
    OpenDocument(QString::fromUtf16(reinterpret_cast<const char16_t *>(dialog.GetURL().GetString()),
                                    qsizetype(dialog.GetURL().GetLength())));
}

bool LcTwApp::OnFileSave()
{
    if (!m_doc || m_doc->IsEmpty())
        return false;
    if (m_doc->GetPathName().isEmpty())
        return OnFileSaveAs();
    return SaveDocument(m_doc->GetPathName());
}

bool LcTwApp::OnFileSaveAs()
{
    if (!m_doc || m_doc->IsEmpty())
        return false;
    const QString current = m_doc->GetPathName();
    LcOmFileDialog dialog(
        0, QStringLiteral("tkf"), current.isEmpty() ? QStringLiteral("review.tkf") : current,
        LcOmFileDialog::kOverwritePrompt | LcOmFileDialog::kHideReadOnly, SaveFilter(), m_frame.get());
    if (dialog.DoModal() != 1 || dialog.GetPathName().isEmpty())
        return false;
    return SaveDocument(dialog.GetPathName());
}

bool LcTwApp::SaveDocument(const QString &path)
{
    if (!m_doc || path.isEmpty())
        return false;
    std::vector<std::string> reports;
    TkReportingProgress progress(&reports);
    const std::u16string wide = path.toStdU16String();
    if (m_doc->SaveFile(reinterpret_cast<const unsigned short *>(wide.c_str()), &progress) != 1) {
        QString text = QStringLiteral("%1 cannot be saved.").arg(path);
        for (const std::string &report : reports)
            text += QLatin1Char('\n') + QString::fromStdString(report);
        Tell(text);
        return false;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_doc->SetPathName(absolute);
    m_recent.Add(absolute);
    m_title = TitleName(path);
    m_doc->SetTitle(m_title);
    // The flag's listener puts the new name in the title.
    if (!m_doc->IsModified())
        RefreshTitle();
    m_doc->SetModifiedFlag(0);
    if (m_frame)
        m_frame->UpdateRecentFiles();
    return true;
}

QString LcTwApp::SaveFilter()
{
    // The kernel's save takes the first plug-in that saves a file's
    // extension, so only that one is offered for each pattern (the writers
    // of older versions after it are never reached by a name).
    LcOmFileDialogFilter filter;
    QStringList offered;
    for (int i = 0; i < LcOpDB::GetNumPlugins(); ++i) {
        LcOpPlugin *plugin = LcOpDB::GetPlugin(i);
        if (!plugin || !plugin->IsFilePlugin() || !plugin->IsScenePropsPlugin() ||
            !(plugin->GetCapBits() & LcOpPlugin::eCAP_SAVE))
            continue;
        auto *file = static_cast<LcOpFilePlugin *>(plugin);
        LcUWideStringBuffer name, pattern;
        file->GetFormatName(&name);
        file->GetFormatFilter(&pattern);
        if (!name.GetString() || !pattern.GetString())
            continue;
        const QString key =
            QString::fromUtf16(reinterpret_cast<const char16_t *>(pattern.GetString())).toLower();
        if (offered.contains(key))
            continue;
        offered << key;
        filter.AddFileType(name.GetString(), pattern.GetString());
    }
    QString text;
    filter.GetFilter(&text, 0);
    return text;
}

int LcTwApp::OnUpdateCommand(LcOmCmdUI *cmdUI) const
{
    const unsigned id = cmdUI->GetID();
    const bool review = m_doc && !m_doc->IsEmpty() && !m_loading;
    if (id == kIdFileSave || id == kIdFileSaveAs) {
        cmdUI->Enable(review);
        return 1;
    }
    if (id == kIdEditUndo || id == kIdEditRedo) {
        // The step's name follows the command's: "Undo Add Folder".
        LcUWideStringBuffer name;
        const bool step =
            review && (id == kIdEditUndo ? m_doc->GetNextUndo(&name) : m_doc->GetNextRedo(&name));
        QString text = id == kIdEditUndo ? QStringLiteral("&Undo") : QStringLiteral("&Redo");
        if (step && name.GetString() && *name.GetString())
            text +=
                QLatin1Char(' ') + QString::fromUtf16(reinterpret_cast<const char16_t *>(name.GetString()));
        cmdUI->Enable(step);
        cmdUI->SetText(text);
        return 1;
    }
    return 0;
}

bool LcTwApp::OnCommand(unsigned id)
{
    switch (id) {
    case kIdFileSave:
        OnFileSave();
        return true;
    case kIdFileSaveAs:
        OnFileSaveAs();
        return true;
    case kIdEditUndo:
        if (m_doc)
            m_doc->Undo();
        return true;
    case kIdEditRedo:
        if (m_doc)
            m_doc->Redo();
        return true;
    case kIdFileOpen:
        OnFileOpen();
        return true;
    case kIdOpenURL:
        OnOpenURL();
        return true;
    case kIdSceneProperties:
        OnSceneProperties();
        return true;
    case kIdOptions:
        OnOptions();
        return true;
    case kIdExit:
        if (m_frame)
            m_frame->close();
        return true;
    case kIdRules:
        OnRules();
        return true;
    case kIdHelpTopics:
        OnHelpTopics();
        return true;
    default:
        if (id >= kIdRecentFirst && id < kIdRecentFirst + unsigned(kRecentFiles)) {
            const int index = int(id - kIdRecentFirst);
            if (index < m_recent.Get().size())
                OpenDocument(m_recent.Get()[index]);
            return true;
        }
        return false;
    }
}

void LcTwApp::OnRules()
{
    if (!m_frame)
        return;
    LcOmRuleListDlg dialog(m_frame->GetState(), LcOpRulePlugin::eRULE_VISTREL, nullptr, m_frame.get());
    dialog.DoModal();
}

void LcTwApp::OnSceneProperties()
{
    if (!m_doc)
        return;
    // The culling page shows the view's own distances while they are automatic.
    LcNvCamera camera;
    const LcNvCamera *shown = nullptr;
    if (const LcOaViewer *viewer = m_doc->GetViewer()) {
        camera = const_cast<LcOaViewer *>(viewer)->GetAspectMappedCamera();
        shown = &camera;
    }
    // A cancelled sheet puts back what it changed, though the kernel saw
    // its writes: the review is as changed as it was before.
    const int modified = m_doc->IsModified();
    const int result = LcOmOptionsCommands::RunSceneSheet(m_doc->GetState(), shown, m_frame.get());
    if (result == kSheetCancelled)
        m_doc->SetModifiedFlag(modified);
    if (!result)
        Tell(
            QStringLiteral("The scene properties are being changed elsewhere; try again when that is done."));
}

void LcTwApp::OnHelpTopics()
{
    const std::u16string file = QString::fromStdString(m_folder + "/tarnwick.chm").toStdU16String();
    LcOmGUIPlugin::InvokeHelp(reinterpret_cast<const unsigned short *>(file.c_str()), kHelpContents);
}

void LcTwApp::OnOptions()
{
    LcOmOptionsCommands::RunOptionsSheet(m_doc.get(), m_frame.get());
}

QString LcTwApp::FailureText(const QString &name, int status, const std::vector<std::string> &reports)
{
    QString text = QStringLiteral("%1 cannot be opened.").arg(name);
    for (const std::string &report : reports)
        text += QLatin1Char('\n') + QString::fromStdString(report);
    if (reports.empty())
        text += QLatin1Char('\n') + QString::fromStdString(TkLoadError(status));
    return text;
}

void LcTwApp::ShowTitle(const QString &name)
{
    m_title = name;
    m_geometry_told = false;
    if (m_doc)
        m_doc->SetTitle(name);
    RefreshTitle();
}

void LcTwApp::RefreshTitle()
{
    if (!m_frame)
        return;
    const QString name =
        m_title.isEmpty() || !m_geometry_told ? m_title : m_title + QLatin1String(kIncomplete);
    m_frame->UpdateTitle(name, m_doc && m_doc->IsModified());
}

void LcTwApp::TellGeometryNotDrawn()
{
    if (m_geometry_told || m_loading || !m_doc || !m_frame || m_title.isEmpty())
        return;
    LcUWideStringBuffer report;
    if (m_doc->CheckGeometryPageIns(&report) <= 0 || !report.GetString())
        return;
    m_geometry_told = true;
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(report.GetString()));
    RefreshTitle();
    m_frame->SetStatusPaneText(LcOmFrame::ePANE_MESSAGE, text);
    Tell(text);
}

void LcTwApp::Tell(const QString &text) const
{
    std::fprintf(stderr, "tarnwick: %s\n", qPrintable(text));
    ShowBox(text);
}

void LcTwApp::ShowBox(const QString &text) const
{
    if (!m_frame || !m_frame->isVisible())
        return;
    // A dialog built while memory is gone takes the program down with it:
    // the status bar says it instead.
    if (!TkHasRoomForDialog()) {
        if (LcOmFrameStatusBar *bar = m_frame->GetStatusBar())
            bar->showMessage(text);
        return;
    }
    auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Tarnwick"), text, QMessageBox::Ok,
                                m_frame.get());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("message"));
    box->open();
}
