// The tests' desktop host: a resource set (numbered strings of a resource
// module, set as the process's module while it lives), the document, a
// plain view and the main window that shows it and closes only when the
// document lets it.
#pragma once

#include <QMainWindow>
#include <QWidget>
#include <map>
#include <string>

#include "cmd/LcOmCmdRouter.h"
#include "doc/LcOmDoc.h"
#include "text/LcOmResourceModule.h"

namespace desktoptest
{

class ResourceSet
{
public:
    static constexpr const char *kModuleName = "desktoptest";

    // strings: number → UTF-8 text.
    explicit ResourceSet(const std::map<unsigned, std::string> &strings);
    ~ResourceSet();
    ResourceSet(const ResourceSet &) = delete;
    ResourceSet &operator=(const ResourceSet &) = delete;

private:
    LcOmResourceModule m_module;
    const LcOmResourceModule *m_previous;
    std::map<unsigned, std::string> m_strings;
};

class TestView : public QWidget
{
public:
    using QWidget::QWidget;
};

class MainWindow : public QMainWindow
{
public:
    explicit MainWindow(LcOmDoc *document);
    ~MainWindow() override;

    LcOmDoc *GetDocument() const { return m_document; }
    TestView *GetView() const { return m_view; }
    LcOmCmdRouter *GetRouter() { return &m_router; }
    // Closes refused by the document so far.
    int GetRefusedCloses() const { return m_refused; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    LcOmDoc *m_document;
    TestView *m_view;
    LcOmCmdRouter m_router;
    int m_refused = 0;
};

} // namespace desktoptest
