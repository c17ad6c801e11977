#include "LcAmApp.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTimer>

#include <unistd.h>

#include <cstdio>

#include "LcAmAboutDlg.h"
#include "LcAmDBusServer.h"
#include "LcAmDoc.h"
#include "LcAmMainFrame.h"
#include "LcAmOpenURLDlg.h"
#include "LcAmScript.h"
#include "LcAmSplashWnd.h"
#include "LcAmText.h"
#include "LcAmView.h"
#include "TkDesktopProgram.h"
#include "TkMemoryShortage.h"
#include "classes/LcAuClassTable.h"
#include "error/LcUError.h"
#include "errorhandler/LcOpSecurity.h"
#include "registry/LcUSysRegistry.h"
#include "resource/LcUResource.h"
#include "string/LcUString.h"
#include "string/LcUStringBuffer.h"

namespace
{

const char *const kRecentSection = "Tarnwick Amberly SR\\Recent File List";

// The class table's creator of the document: the application's one
// document, shared.
HRESULT CreateDocument(REFIID iid, void **out)
{
    LcAmApp *app = LcAmApp::Instance();
    if (!app || !app->GetDocument())
        return CLASS_E_CLASSNOTAVAILABLE;
    return app->GetDocument()->QueryInterface(iid, out);
}

} // namespace

LcAmApp::LcAmApp() : m_recent(kRecentSection, kRecentFiles) {}

LcAmApp::~LcAmApp() = default;

LcAmView *LcAmApp::GetActiveView() const
{
    return m_frame ? m_frame->GetActiveView() : nullptr;
}

bool LcAmApp::InitInstance(const std::vector<std::string> &parameters, int *exitCode)
{
    *exitCode = 1;
    // The base components.
    LcUError::Initialise();
    LcUError::SetHandler(LcOpSecurity::BasicGUIErrorHandler, -1, nullptr, -1);
    TkInstallMemoryReports("amberly");
    LcUString::Initialise();
    LcUResource::Initialise();
    // The settings store, before the recent-file list is read from it: the
    // control starts the store too, but only once the frame is made.
    LcUSysRegistry::Initialise();
    m_base_started = true;
    // The components started below read their options with write-back of
    // the defaults: on a fresh settings file that is a hundred or so values,
    // written together in one replacement of the file when the start-up
    // ends rather than one synced replacement each.
    LcUSysRegistry::DeferDefaults defaults;

    // The texts beside the program.
    const std::string folder = TkDesktopProgram::Folder();
    const std::u16string wide(folder.begin(), folder.end());
    LcUResource::AddStrings(reinterpret_cast<const unsigned short *>(wide.c_str()), nullptr, nullptr);

    // The first parse decides the splash: none for an automation start.
    LcAmCommandLineInfo first;
    first.Parse(parameters);
    m_automated = first.m_automation;
    LcAmSplashWnd::SetSplashEnabled(!m_automated);

    LoadRecentFiles();
    LcAuClassTable::AddClass(CLSID_LcAmDoc, kLcAmDocVersionedProgId, CreateDocument);

    LcAmCommandLineInfo info;
    info.Parse(parameters);
    if (info.m_script_missing) {
        std::fprintf(stderr, "amberly: -Script needs the path of a Lua script\n");
        return false;
    }
    if (info.m_automation) {
        m_doc = new LcAmDoc(this);
        m_frame = new LcAmMainFrame(m_doc);
        if (!m_frame->Create() || TkReportViewRefusal("amberly"))
            return false;
        m_bus = new LcAmDBusServer(m_doc, this);
        if (!m_bus->Register())
            return false;
        return true;
    }
    if (info.m_reg_server || info.m_unreg_server) {
        if (info.m_reg_server)
            Register(TkDesktopProgram::Path());
        else
            Unregister();
        // A registration run writes no other settings and ends without a
        // window.
        m_save_settings = false;
        *exitCode = 0;
        return false;
    }
    m_doc = new LcAmDoc(this);
    m_frame = new LcAmMainFrame(m_doc);
    // A view without its OpenGL context could show nothing: the program
    // ends saying that memory is short, as the renderer would.
    const bool created = m_frame->Create();
    if (TkReportViewRefusal("amberly"))
        return false;
    if (!created) {
        std::fprintf(stderr, "amberly: the viewer control could not be created\n");
        return false;
    }
    if (!info.m_file.empty()) {
        m_frame->GetActiveView()->OnInitialUpdate();
        const QString name = QString::fromStdString(info.m_file);
        // An address goes to the control as Open URL sends it; anything
        // else is a file, opened as File Open opens it. An address may take
        // long to download: the window shows first, and repaints and
        // answers Escape (cancel) while the control waits for it.
        if (TkDesktopProgram::IsAddress(name)) {
            m_frame->show();
            m_frame->GetActiveView()->OpenURL(name);
        } else if (!OpenDocumentFile(name))
            return false;
    } else {
        OnFileNew();
        m_frame->GetActiveView()->OnInitialUpdate();
    }
    m_frame->show();
    m_frame->setAcceptDrops(true);
    // A script runs once the window shows the document.
    if (!info.m_script.empty())
        QTimer::singleShot(0, m_frame, [this, script = info.m_script] { LcAmRunScript(this, script); });
    *exitCode = 0;
    return true;
}

int LcAmApp::ExitInstance()
{
    if (m_save_settings && (m_frame || m_doc))
        SaveRecentFiles();
    delete m_frame;
    m_frame = nullptr;
    delete m_bus;
    m_bus = nullptr;
    if (m_doc) {
        m_doc->Release();
        m_doc = nullptr;
    }
    LcAuClassTable::RemoveClass(CLSID_LcAmDoc);
    if (m_base_started) {
        LcUSysRegistry::Terminate();
        LcUResource::Terminate();
        LcUString::Terminate();
        LcUError::Terminate();
        m_base_started = false;
    }
    return 0;
}

void LcAmApp::Register(const std::string &programPath)
{
    LcAuClassTable::AddClass(CLSID_LcAmDoc, kLcAmDocVersionedProgId, CreateDocument);
    const LcUSysRegistry::Mode mode = LcUSysRegistry::eUser;
    if (LcAuClassTable::RegisterServer(CLSID_LcAmDoc)) {
        // How another program starts a server of the class: the program,
        // then the bus name of the instance it started.
        const std::string section = "Classes\\CLSID\\" + LcAuClassTable::GuidToString(CLSID_LcAmDoc);
        LcUSysRegistry::SetString(section.c_str(), "LocalServer32", (programPath + " -Automation").c_str(),
                                  mode);
        LcUSysRegistry::SetString(section.c_str(), "DBusName", "org.tarnwick.Amberly.Pid<pid>", mode);
    }
    const std::string progId = std::string("Classes\\") + kLcAmDocProgId;
    if (LcUSysRegistry::SetString(progId.c_str(), "CLSID", kLcAmDocClsidText, mode))
        LcUSysRegistry::SetString(progId.c_str(), "CurVer", kLcAmDocVersionedProgId, mode);
}

void LcAmApp::Unregister()
{
    // The version-independent key stays, as registration is the only
    // writer of it and other versions may share it.
    LcAuClassTable::AddClass(CLSID_LcAmDoc, kLcAmDocVersionedProgId, CreateDocument);
    LcAuClassTable::UnregisterServer(CLSID_LcAmDoc);
}

void LcAmApp::OnFileNew()
{
    if (!m_doc)
        return;
    // Only the document is new: nothing goes to the control, which keeps
    // showing the last model until another document is opened.
    m_doc->OnNewDocument();
    UpdateTitle();
}

bool LcAmApp::OpenDocumentFile(const QString &path)
{
    if (!m_doc || path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QString text = LoadAppText("Amberly_res_FAILED_FILE_NOT_FOUND", 0, false);
        if (text.isEmpty())
            text = QStringLiteral("%s\nThe file cannot be opened.");
        RemoveFromRecentFileList(QFileInfo(path).absoluteFilePath());
        MessageBox(LcAmFormatOneText(text, path));
        return false;
    }
    file.close();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    m_doc->OnNewDocument();
    m_doc->SetPathName(absolute, QFileInfo(path).fileName());
    AddToRecentFileList(absolute);
    UpdateTitle();
    if (LcAmView *view = GetActiveView())
        view->OnUpdate();
    return true;
}

void LcAmApp::OnFileOpen()
{
    QString filter = LoadAppText("Amberly_res_FILE_FILTER", 0, false);
    if (filter.isEmpty())
        filter = QStringLiteral("Tarnwick (*.tkd)");
    const QString path = QFileDialog::getOpenFileName(m_frame, QString(), QString(), filter);
    if (!path.isEmpty())
        OpenDocumentFile(path);
}

void LcAmApp::OnOpenURL()
{
    LcAmOpenURLDlg dialog(m_frame);
    if (dialog.exec() == QDialog::Accepted && GetActiveView()) {
        GetActiveView()->OpenURL(dialog.m_url);
        UpdateTitle();
    }
}

void LcAmApp::OnAbout()
{
    LcAmAboutDlg dialog(m_frame);
    dialog.exec();
}

void LcAmApp::OnFilePrint()
{
    LcAmView *view = GetActiveView();
    if (!view)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, m_frame);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter painter;
    if (!painter.begin(&printer)) {
        MessageBox(QStringLiteral("The printer could not be started."));
        return;
    }
    view->Print(&painter, painter.viewport());
    painter.end();
}

bool LcAmApp::OnCommand(int id)
{
    switch (id) {
    case kIdAbout:
        OnAbout();
        return true;
    case kIdOpenURL:
        OnOpenURL();
        return true;
    case kIdFileOpen:
        OnFileOpen();
        return true;
    case kIdFileNew:
        OnFileNew();
        return true;
    case kIdFilePrint:
        OnFilePrint();
        return true;
    case kIdExit:
        if (m_frame)
            m_frame->close();
        return true;
    default:
        if (id >= kIdRecentFirst && id < kIdRecentFirst + kRecentFiles) {
            const int index = id - kIdRecentFirst;
            if (index < m_recent.Get().size())
                OpenDocumentFile(m_recent.Get()[index]);
            return true;
        }
        return false;
    }
}

void LcAmApp::MessageBox(const QString &text) const
{
    std::fprintf(stderr, "amberly: %s\n", qPrintable(text));
    // A dialog built while memory is gone takes the program down with it:
    // the status bar says it instead.
    if (!TkHasRoomForDialog()) {
        if (m_frame)
            m_frame->statusBar()->showMessage(text);
        return;
    }
    if (!m_frame || !m_frame->isVisible()) {
        if (m_frame && !m_automated) {
            // Start-up, before the window shows: the program waits for the
            // user as its only window.
            QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tarnwick Amberly SR"), text,
                            QMessageBox::Ok);
            box.exec();
        }
        return;
    }
    auto *box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Tarnwick Amberly SR"), text,
                                QMessageBox::Ok, m_frame);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName("message");
    box->open();
}

void LcAmApp::AddToRecentFileList(const QString &path)
{
    m_recent.Add(path);
    if (m_frame)
        m_frame->UpdateRecentFiles();
}

void LcAmApp::RemoveFromRecentFileList(const QString &path)
{
    m_recent.Remove(path);
    if (m_frame)
        m_frame->UpdateRecentFiles();
}

void LcAmApp::LoadRecentFiles()
{
    m_recent.Load();
}

void LcAmApp::SaveRecentFiles() const
{
    m_recent.Save();
}

void LcAmApp::UpdateTitle()
{
    if (m_frame)
        m_frame->UpdateTitle();
}
