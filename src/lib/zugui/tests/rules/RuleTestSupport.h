// Pieces of the rule editor tests: a fixture that starts what a viewing
// program starts over the cube kernel, loads the tests' rule plug-in module
// (libzupruletest.so) from a plug-in folder of its own, points the user's
// data folder into its scratch folder and gives the resource module strings
// of its own to the numbered strings the editors show; and helpers to click
// the links of a rule's sentence and to catch any modal dialog.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../QStringPrint.h"
#include "../TestQtApplication.h"
#include "../offscreen/OffscreenTestSupport.h"
#include "app/LcOmMessageBox.h"
#include "plugindb/LcOpDB.h"
#include "resource/LcUResource.h"
#include "rule/LcOpRulePlugin.h"
#include "rules/LcOmRuleRichEditCtrl.h"
#include "rules/LcOmRuleText.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmResourceModule.h"
#include "text/LcOmWin32BasicString.h"

namespace ruletest
{

// The module's templates by name, and the strings the tests give the
// numbered strings: each names its number, so a test sees which was shown.
constexpr const char *kPair = "tk_rule_pair";
constexpr const char *kOther = "tk_rule_other";
constexpr const char *kTwelve = "tk_rule_twelve";
constexpr const char *kNames = "tk_rule_names";
constexpr const char *kCollidor = "tk_rule_collidor";
constexpr unsigned kStrings[] = {61413, 61414, 61416, 61417, 61418, 61419, 61420};

inline QString StringOf(unsigned number)
{
    return QStringLiteral("[%1]").arg(number);
}

inline QString Q(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

inline const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

class RuleFixture : public offscreentest::OffscreenFixture
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        OffscreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        m_plugins = m_dir + "/plugins";
        ASSERT_EQ(mkdir(m_plugins.c_str(), 0700), 0);
        {
            std::ifstream in(TK_TEST_RULE_PLUGIN, std::ios::binary);
            ASSERT_TRUE(in.good()) << TK_TEST_RULE_PLUGIN;
            std::ofstream(m_plugins + "/libzupruletest.so", std::ios::binary) << in.rdbuf();
        }
        LcUWideStringBuffer dir;
        dir.SetFromUTF8String(m_plugins.c_str());
        LcOpDB::LoadPlugins(dir.GetString(), 1);
        for (const char *name : {kPair, kOther, kTwelve, kNames, kCollidor}) {
            auto *plugin = dynamic_cast<LcOpRulePlugin *>(LcOpDB::GetPluginByName(name));
            ASSERT_NE(plugin, nullptr) << name;
            plugin->ExecuteCommand(1, 0, m_counts[m_bound++], nullptr, nullptr);
        }

        // The user's data folder, where rules files are kept.
        const char *old = std::getenv("XDG_DATA_HOME");
        m_had_data_home = old != nullptr;
        m_old_data_home = old ? old : "";
        const unsigned short *user = LcUResource::GetDataSearchDir(LcUResource::eSearchUser);
        m_had_user_dir = user && *user;
        setenv("XDG_DATA_HOME", (m_dir + "/data").c_str(), 1);
        SetAppNames();
        m_data = Q(LcUResource::GetDataSearchDir(LcUResource::eSearchUser)).toStdString();
        ASSERT_EQ(m_data.rfind(m_dir + "/data/", 0), 0u) << m_data;
        ASSERT_EQ(
            Q(LcUResource::GetDataSearchDir(LcUResource::eSearchUserInherit)).toStdString().rfind(m_dir, 0),
            0u);

        for (unsigned number : kStrings) {
            const std::string key = "zutestrules_res_" + std::to_string(number);
            LcUResource::AddString(key.c_str(),
                                   reinterpret_cast<const unsigned short *>(StringOf(number).utf16()));
        }
        m_previous_module = LcOmWin32GetGResourceHandle();
        LcOmWin32SetGResourceHandle(&m_module);
        LcOmMessageBox::SetScript([this](const QString &text, unsigned) {
            m_messages.push_back(text);
            return m_answer;
        });
    }
    void TearDown() override
    {
        LcOmMessageBox::SetScript(nullptr);
        LcOmWin32SetGResourceHandle(m_previous_module);
        for (unsigned number : kStrings)
            LcUResource::RemoveString(("zutestrules_res_" + std::to_string(number)).c_str());
        if (m_had_data_home)
            setenv("XDG_DATA_HOME", m_old_data_home.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        // Back to the folder the process had (made again only when it had one).
        if (m_had_user_dir)
            SetAppNames();
        std::error_code ignored;
        std::filesystem::remove_all(m_dir + "/data", ignored);
        std::filesystem::remove_all(m_plugins, ignored);
        OffscreenFixture::TearDown();
    }

    // The data folders of the program and of its older version, as the
    // plug-in database sets them, under XDG_DATA_HOME as it is now.
    static void SetAppNames()
    {
        LcUResource::SetAppName(W(u"Tarnwick 4"));
        LcUResource::SetInheritAppName(W(u"Tarnwick 3"));
    }
    static LcOpRulePlugin *Template(const char *name)
    {
        return dynamic_cast<LcOpRulePlugin *>(LcOpDB::GetPluginByName(name));
    }
    // The rules file of the materials rules in the user's data folder.
    std::string RulesFile() const { return m_data + "/vistrel/rules"; }

    std::string m_plugins;
    std::string m_data;
    // Per template in the order above: [0] applied, [1] last option,
    // [2] the sequence number of its last apply.
    int m_counts[5][3] = {};
    int m_bound = 0;
    std::vector<QString> m_messages;
    int m_answer = 1;
    LcOmResourceModule m_module{"zutestrules"};
    const LcOmResourceModule *m_previous_module = nullptr;
    bool m_had_data_home = false;
    std::string m_old_data_home;
    bool m_had_user_dir = false;
};

// The middle of the first character of link index of a sentence control, in
// its viewport's coordinates.
inline QPoint LinkPoint(LcOmRuleRichEditCtrl *control, const LcOmRuleText::Range &link)
{
    QTextCursor before(control->document());
    before.setPosition(link.first);
    QTextCursor after(control->document());
    after.setPosition(link.first + 1);
    const QRect a = control->cursorRect(before);
    const QRect b = control->cursorRect(after);
    return QPoint((a.left() + b.left()) / 2, a.center().y());
}

// Counts and closes every modal dialog but the one under test that comes up
// while it lives.
class ModalCatcher
{
public:
    explicit ModalCatcher(QWidget *underTest = nullptr)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, underTest] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (dialog && dialog != underTest) {
                ++m_seen;
                dialog->reject();
            }
        });
        m_timer.start();
    }
    int Seen() const { return m_seen; }

private:
    QTimer m_timer;
    int m_seen = 0;
};

// The file's bytes, empty when it cannot be read.
inline std::string FileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace ruletest
