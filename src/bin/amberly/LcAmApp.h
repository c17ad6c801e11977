// LcAmApp: the viewer program. Start-up (locale, the base components, the
// resource texts beside the program, the command line), registration and
// unregistration of the automation document in the settings store, the
// automation start on the session bus, the document commands (new, open,
// open address, recent files) and the exit, which ends each component that
// start-up began exactly once.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "LcAmCommandLineInfo.h"
#include "TkAppInstance.h"
#include "TkRecentFiles.h"

class LcAmDBusServer;
class LcAmDoc;
class LcAmMainFrame;
class LcAmView;

class LcAmApp : public QObject, public TkAppInstance<LcAmApp>
{
public:
    // Command ids the application handles.
    static constexpr int kIdAbout = 57664;
    static constexpr int kIdOpenURL = 33006;
    static constexpr int kIdFileOpen = 57601;
    static constexpr int kIdFileNew = 57600;
    static constexpr int kIdFilePrint = 57607;
    static constexpr int kIdRecentFirst = 57616;
    static constexpr int kIdExit = 57665;
    static constexpr int kRecentFiles = 4;

    LcAmApp();
    ~LcAmApp() override;
    // Instance(): the application object (TkAppInstance).

    // Start-up; true when the program goes on to its event loop, else
    // *exitCode is what it ends with.
    bool InitInstance(const std::vector<std::string> &parameters, int *exitCode);
    // The end: the base components stopped, the settings saved unless a
    // registration run asked otherwise.
    int ExitInstance();

    // Settings-store work of "regserver" and "unregserver".
    static void Register(const std::string &programPath);
    static void Unregister();

    LcAmDoc *GetDocument() const { return m_doc; }
    LcAmMainFrame *GetMainFrame() const { return m_frame; }
    LcAmView *GetActiveView() const;
    bool IsAutomated() const { return m_automated; }

    // Document commands.
    void OnFileNew();
    // Opens a file by its path as File Open does after its dialog; false,
    // after telling the user, when the file cannot be read.
    bool OpenDocumentFile(const QString &path);
    void OnFileOpen();
    void OnOpenURL();
    void OnAbout();
    void OnFilePrint();
    bool OnCommand(int id);

    const QStringList &GetRecentFiles() const { return m_recent.Get(); }
    // A document that failed to open leaves the list.
    void RemoveFromRecentFileList(const QString &path);

    // Shows a message with an OK button; the text goes to standard error
    // too, and no modal box is left waiting while the window is hidden.
    void MessageBox(const QString &text) const;

private:
    void AddToRecentFileList(const QString &path);
    void LoadRecentFiles();
    void SaveRecentFiles() const;
    void UpdateTitle();

    bool m_automated = false;
    bool m_save_settings = true;
    bool m_base_started = false;
    LcAmDoc *m_doc = nullptr;
    LcAmMainFrame *m_frame = nullptr;
    LcAmDBusServer *m_bus = nullptr;
    TkRecentFiles m_recent;
};
