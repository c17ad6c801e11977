/*
 * Registers numbered strings under the test module and provides a main window that asks its
 * document before closing. Both objects install themselves in process-wide state when constructed
 * and undo that when destroyed.
 */
#include "desktop/DesktopTestHost.h"

#include <QCloseEvent>

#include "app/LcOmApp.h"
#include "resource/LcUResource.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmWin32BasicString.h"

namespace desktoptest
{

namespace
{
// Number 7 gives "desktoptest_res_7"; adding and removing both build the key here, so they match.
std::string KeyOf(unsigned number)
{
    return std::string(ResourceSet::kModuleName) + "_res_" + std::to_string(number);
}
} // namespace

ResourceSet::ResourceSet(const std::map<unsigned, std::string> &strings)
    : m_module(kModuleName), m_previous(LcOmWin32GetGResourceHandle()), m_strings(strings)
{
    for (const auto &[number, text] : m_strings) {
        LcUWideStringBuffer wide;
        wide.SetFromUTF8String(text.c_str());
        LcUResource::AddString(KeyOf(number).c_str(), wide.GetString());
    }
    LcOmWin32SetGResourceHandle(&m_module);
}

// Puts back the module that was set at construction, so nested sets must be destroyed in reverse
// order.
ResourceSet::~ResourceSet()
{
    for (const auto &entry : m_strings)
        LcUResource::RemoveString(KeyOf(entry.first).c_str());
    LcOmWin32SetGResourceHandle(m_previous);
}

MainWindow::MainWindow(LcOmDoc *document) : m_document(document), m_view(new TestView(this))
{
    setCentralWidget(m_view);
    resize(640, 480);
    LcOmApp::SetMainWnd(this);
}

MainWindow::~MainWindow()
{
    // A window created later may have taken the registration; it is then left alone.
    if (LcOmApp::GetMainWnd() == this)
        LcOmApp::SetMainWnd(nullptr);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // With a null document the close is accepted unasked.
    if (m_document && !m_document->CanCloseFrame(this)) {
        ++m_refused;
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace desktoptest
