// InProcessTarnwick: the desktop program run inside the test process, so
// that a test reaches its frame, document and bars directly while xdotool
// drives its windows: a private folder, the viewing start, the program on
// a review, and the frame shown with its view; all taken down again after
// the test.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabWidget>
#include <QTableView>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LcTwApp.h"
#include "LcTwMainFrame.h"
#include "TarnwickTestKit.h"
#include "TestQtApplication.h"
#include "selection/LcOpSelection.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "tree/LcOpStdSelectionTreeInterface.h"

namespace tarnwicktest
{

// The review's selection set to the items at the paths of sibling indices
// of the model tree, as another window would set it.
inline void SelectTreePaths(LcOpState *state, const std::vector<std::vector<int>> &paths)
{
    {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), state, 0u);
        LcOpSelection *selection = LcOpSelectionElement::Edit(state, lock)->Edit();
        selection->SelectNone();
        for (const auto &indices : paths) {
            LcUInt32Vector path;
            for (int i : indices)
                path.PushBack(i);
            selection->AddPath(LcOpStdSelectionTreeInterface::RelativePathToPath(state, path));
        }
    }
    QApplication::processEvents();
}

class InProcessTarnwick : public ::testing::Test
{
protected:
    // What the attribute bar's tabs list for the item at the path of
    // sibling indices, as "tab/property" → value.
    std::map<std::string, std::string> Attributes(const std::vector<int> &path)
    {
        SelectTreePaths(m_app->GetDocument()->GetState(), {path});
        m_frame->ShowBar(LcOmFrame::eBAR_ATTRIBUTE, true);
        QWidget *bar = m_frame->GetBar(LcOmFrame::eBAR_ATTRIBUTE);
        std::map<std::string, std::string> shown;
        QTabWidget *tabs = nullptr;
        if (!bar || !WaitFor([&] {
                QApplication::processEvents();
                tabs = bar->findChild<QTabWidget *>();
                return bar->isVisible() && tabs && tabs->count() >= 1;
            }))
            return shown;
        for (int t = 0; t < tabs->count(); ++t) {
            tabs->setCurrentIndex(t);
            QTableView *rows = nullptr;
            WaitFor(
                [&] {
                    QApplication::processEvents();
                    rows = nullptr;
                    for (QTableView *view : bar->findChildren<QTableView *>())
                        if (view->isVisible())
                            rows = view;
                    return rows && rows->model() && rows->model()->rowCount() > 0;
                },
                10);
            for (int r = 0; rows && rows->model() && r < rows->model()->rowCount(); ++r)
                shown[tabs->tabText(t).toStdString() + "/" +
                      rows->model()->index(r, 0).data().toString().toStdString()] =
                    rows->model()->index(r, 1).data().toString().toStdString();
        }
        return shown;
    }

    // The display and a private folder named after prefix; then the viewing
    // start, for the documents the test writes before the program runs.
    void StartFolder(const char *prefix)
    {
        ASSERT_TRUE(TkTestDisplay::Start());
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // The modules' user data (the module's user archive, the rules
        // files) go to the private folder, never the user's own.
        const char *data = std::getenv("XDG_DATA_HOME");
        m_saved_data = data ? std::make_unique<std::string>(data) : nullptr;
        m_data_set = true;
        setenv("XDG_DATA_HOME", (m_folder + "/data").c_str(), 1);
        TkStartViewing();
        m_viewing = true;
    }
    // The program on document, waiting until its frame shows a view and
    // whatever else ready says the test needs.
    void StartProgram(const std::string &document, const std::function<bool()> &ready = {})
    {
        TestQtApplication();
        int code = -1;
        m_app = std::make_unique<LcTwApp>();
        ASSERT_TRUE(m_app->InitInstance({document}, &code)) << code;
        m_frame = m_app->GetMainFrame();
        ASSERT_NE(m_frame, nullptr);
        ASSERT_TRUE(WaitFor([&] {
            QApplication::processEvents();
            return m_frame->isVisible() && m_frame->GetActiveOmView() != nullptr && (!ready || ready());
        }));
    }
    void TearDown() override
    {
        if (m_app)
            m_app->ExitInstance();
        m_app.reset();
        m_frame = nullptr;
        if (m_viewing)
            TkEndViewing();
        m_viewing = false;
        if (m_data_set) {
            if (m_saved_data)
                setenv("XDG_DATA_HOME", m_saved_data->c_str(), 1);
            else
                unsetenv("XDG_DATA_HOME");
            m_data_set = false;
        }
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }

    std::string m_folder;
    std::unique_ptr<LcTwApp> m_app;
    LcTwMainFrame *m_frame = nullptr;

private:
    bool m_viewing = false;
    bool m_data_set = false;
    std::unique_ptr<std::string> m_saved_data;
};

} // namespace tarnwicktest
