// TkDesktopProgram: the start of the window programs (tarnwick, amberly):
// the allocator's arenas kept few under an address-space limit, one OpenGL
// binding for the process (EGL, also under X11), the Qt application, and
// the command line's parameters once Qt has taken its own; then the
// program's application object runs: InitInstance, the event loop when it
// succeeded, ExitInstance. Also what both ask of the running program: its
// folder and path, and whether a name is an address rather than a file.
#pragma once

#include <QApplication>
#include <QString>

#include <string>
#include <vector>

class TkDesktopProgram
{
public:
    // applicationName: the name the layer's message boxes bear (none: Qt's).
    TkDesktopProgram(int &argc, char **argv, const char *applicationName = nullptr);

    // The parameters after the program's name, Qt's own left out.
    const std::vector<std::string> &Parameters() const { return m_parameters; }

    // Runs App (InitInstance(parameters, &code), the event loop when it
    // answers true, ExitInstance) and answers the program's exit status.
    template <class App>
    int Run()
    {
        int code = 0;
        App app;
        if (app.InitInstance(m_parameters, &code))
            code = m_application.exec();
        app.ExitInstance();
        return code;
    }

    // The folder of the running program, with no last '/'; "" when its file
    // name cannot be had.
    static std::string Folder();
    // The running program's file; "" when it cannot be had.
    static std::string Path();
    // Whether a name is an address (http, https or file URL) rather than a
    // file name.
    static bool IsAddress(const QString &name);

private:
    // Before the application: the allocator and the OpenGL binding.
    struct Prepare
    {
        Prepare();
    };

    Prepare m_prepare;
    QApplication m_application;
    std::vector<std::string> m_parameters;
};
