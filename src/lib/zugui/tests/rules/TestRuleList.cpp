// The rule list over the tests' templates and a rules file in the user's
// data folder: the first rules asked of the owner, check boxes written once
// and redraws writing nothing, rules whose template is not loaded, the
// buttons' states, new, edit, delete and apply, and rules files that are
// truncated, oversized or hostile refused whole. The list's own files are
// seeds of the kernel's rules fuzz target.
#include <gtest/gtest.h>

#include <QPushButton>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "../dialog/DialogTestSupport.h"
#include "RuleTestSupport.h"
#include "TkTestFuzzSeeds.h"
#include "rule/LcOpRuleVec.h"
#include "rules/LcOmNotifyRulesChanged.h"
#include "rules/LcOmRuleEditDlg.h"
#include "rules/LcOmRuleList.h"
#include "rules/LcOmRuleListBox.h"
#include "rules/LcOmRuleListDlg.h"
#include "rules/LcOmRuleParamDlg.h"

namespace
{

using ruletest::FileText;
using ruletest::Q;
using ruletest::StringOf;
using ruletest::W;

class Owner : public LcOmNotifyRulesChanged
{
public:
    void RulesChanged() override { ++m_changed; }
    void InitialiseRules(LcOpState *state) override
    {
        ++m_initialise;
        m_state = state;
        if (m_list && m_first)
            m_list->SetRuleVec(*m_first);
    }
    int m_changed = 0;
    int m_initialise = 0;
    LcOpState *m_state = nullptr;
    LcOmRuleList *m_list = nullptr;
    const LcOpRuleVec *m_first = nullptr;
};

class RuleList : public ruletest::RuleFixture
{
protected:
    // A pair rule, a rule whose template is not loaded (enabled when saved),
    // and a twelve-parameter rule.
    LcOpRuleVec Sample()
    {
        LcOpRuleVec rules;
        LcOpRule *pair = Template(ruletest::kPair)->RuleFactory(m_kernel.get());
        pair->GetParam(0)->EditValue().SetWideString(W(u"Pipe"));
        pair->GetParam(1)->EditValue().SetFloat(2);
        pair->SetName(W(u"Pipes"));
        pair->SetEnabled(0);
        rules.PushBackOwn(pair);
        auto *gone = new LcOpRule;
        gone->SetCreator("tk_rule_gone");
        gone->SetName(W(u"Gone"));
        gone->SetEnabled(1);
        rules.PushBackOwn(gone);
        LcOpRule *twelve = Template(ruletest::kTwelve)->RuleFactory(m_kernel.get());
        for (int i = 0; i < 4; ++i)
            twelve->GetParam(i)->EditValue().SetInt32(i);
        twelve->SetName(W(u"Twelve"));
        twelve->SetEnabled(1);
        rules.PushBackOwn(twelve);
        return rules;
    }
    // The list in a host dialog with its buttons, started.
    std::unique_ptr<LcOmRuleListDlg> Open(Owner *owner)
    {
        auto dialog =
            std::make_unique<LcOmRuleListDlg>(m_kernel.get(), LcOpRulePlugin::eRULE_VISTREL, nullptr);
        owner->m_list = dialog->GetList();
        dialog->GetList()->SetNotifyCB(owner);
        return dialog;
    }
    std::unique_ptr<LcOmRuleListDlg> OpenWithFirstRules(Owner *owner, const LcOpRuleVec *first)
    {
        auto dialog = Open(owner);
        owner->m_first = first;
        dialog->GetList()->InitDlg();
        dialog->show();
        return dialog;
    }
    static bool Enabled(LcOmRuleListDlg *dialog, int id)
    {
        return dialog->Control<QPushButton>(id)->isEnabled();
    }
    LcOpRuleVec ReadBack()
    {
        LcOpRuleVec rules;
        LcUWideStringBuffer path;
        path.SetFromUTF8String(RulesFile().c_str());
        EXPECT_TRUE(rules.ReadContentsFile(path.GetString()));
        return rules;
    }
    // Puts bytes of the test's own in place of the rules file, so a rewrite shows.
    void MarkFile() { std::ofstream(RulesFile(), std::ios::binary) << "untouched"; }
};

TEST_F(RuleList, TheOwnerGivesTheFirstRulesAndAChangedBoxIsWrittenOnce)
{
    Owner owner;
    const LcOpRuleVec first = Sample();
    auto dialog = OpenWithFirstRules(&owner, &first);
    LcOmRuleList *list = dialog->GetList();
    EXPECT_EQ(owner.m_initialise, 1);
    EXPECT_EQ(owner.m_state, m_kernel.get());
    EXPECT_EQ(list->GetRuleVec(), first);
    // Only the materials templates, in database order.
    ASSERT_EQ(list->GetTemplates().Size(), 4);
    EXPECT_EQ(list->GetTemplates()[0], Template(ruletest::kPair));
    EXPECT_EQ(list->GetTemplates()[2], Template(ruletest::kTwelve));
    // Given rules are not written until a change.
    EXPECT_EQ(access(RulesFile().c_str(), F_OK), -1);
    EXPECT_EQ(owner.m_changed, 0);

    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Pipes"));
    EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(1)->text(), StringOf(61420) + QStringLiteral(": Gone"));
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(list->item(1)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    EXPECT_TRUE(Enabled(dialog.get(), LcOmRuleListDlg::eIDC_NEW));
    EXPECT_TRUE(Enabled(dialog.get(), LcOmRuleListDlg::eIDC_APPLY));
    EXPECT_FALSE(Enabled(dialog.get(), LcOmRuleListDlg::eIDC_EDIT));
    EXPECT_FALSE(Enabled(dialog.get(), LcOmRuleListDlg::eIDC_DELETE));

    // Checking a box: written once, reported once; the rule without its
    // template keeps the flag it came with.
    list->item(0)->setCheckState(Qt::Checked);
    EXPECT_EQ(owner.m_changed, 1);
    LcOpRuleVec expected = first;
    expected[0]->SetEnabled(1);
    EXPECT_EQ(list->GetRuleVec(), expected);
    EXPECT_EQ(ReadBack(), expected);
    EXPECT_EQ(list->GetRuleVec()[1]->IsEnabled(), 1);

    // Redrawing, and setting a box to what it is, write nothing.
    MarkFile();
    list->repaint();
    (void)list->grab();
    QApplication::processEvents();
    list->item(2)->setCheckState(Qt::Checked);
    EXPECT_EQ(FileText(RulesFile()), "untouched");
    EXPECT_EQ(owner.m_changed, 1);

    // Selected: the rule without its template can be deleted, not edited,
    // and a double click on it opens nothing.
    list->setCurrentRow(1);
    EXPECT_FALSE(Enabled(dialog.get(), LcOmRuleListDlg::eIDC_EDIT));
    EXPECT_TRUE(Enabled(dialog.get(), LcOmRuleListDlg::eIDC_DELETE));
    {
        ruletest::ModalCatcher catcher(dialog.get());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {},
                           list->visualItemRect(list->item(1)).center());
        list->CmdEditRule();
        QApplication::processEvents();
        EXPECT_EQ(catcher.Seen(), 0);
    }
    list->setCurrentRow(0);
    EXPECT_TRUE(Enabled(dialog.get(), LcOmRuleListDlg::eIDC_EDIT));
    EXPECT_EQ(FileText(RulesFile()), "untouched");

    // Apply: the enabled rules whose templates are loaded, in order.
    list->CmdApplyRules(m_kernel.get(), 7);
    EXPECT_EQ(m_counts[0][0], 1);
    EXPECT_EQ(m_counts[0][1], 7);
    EXPECT_EQ(m_counts[2][0], 1);
    EXPECT_LT(m_counts[0][2], m_counts[2][2]);
    EXPECT_EQ(m_counts[1][0], 0);
    EXPECT_EQ(m_counts[3][0], 0);
    EXPECT_EQ(m_counts[4][0], 0);
    // Unchecking every box disables apply.
    list->item(0)->setCheckState(Qt::Unchecked);
    list->item(2)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(owner.m_changed, 3);
    EXPECT_FALSE(Enabled(dialog.get(), LcOmRuleListDlg::eIDC_APPLY));
    EXPECT_EQ(ReadBack()[2]->IsEnabled(), 0);
    EXPECT_EQ(ReadBack()[1]->IsEnabled(), 1);
    if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
        dialog->grab().save(QString::fromUtf8(keep) + QStringLiteral("/rule-list.png"));
}

TEST_F(RuleList, NewEditAndDeleteAreWrittenAtOnce)
{
    Owner owner;
    const LcOpRuleVec first = Sample();
    auto dialog = OpenWithFirstRules(&owner, &first);
    LcOmRuleList *list = dialog->GetList();

    // Delete with nothing selected does nothing.
    list->clearSelection();
    list->setCurrentRow(-1);
    list->CmdDeleteRule();
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(owner.m_changed, 0);

    // New: a rule of the second template through both dialogs.
    WhenModal("13465", [](QDialog *edit) {
        auto *rules = static_cast<LcOmRuleEditDlg *>(edit);
        rules->Control<LcOmRuleListBox>(LcOmRuleEditDlg::eIDC_TEMPLATES)->setCurrentRow(1);
        WhenModal("13466", [](QDialog *param) {
            ControlOf<QComboBox>(param, LcOmRuleParamDlg::eIDC_LIST)->setCurrentIndex(1);
            Click(param, LcOmWin32LocaleDlg::eIDOK);
        });
        rules->EditParameter(0);
        WhenModal("13466", [](QDialog *param) {
            Type(param, LcOmRuleParamDlg::eIDC_EDIT, QStringLiteral("0.5"));
            Click(param, LcOmWin32LocaleDlg::eIDOK);
        });
        rules->EditParameter(1);
        EXPECT_TRUE(rules->GetOKButton()->isEnabled());
        Click(edit, LcOmWin32LocaleDlg::eIDOK);
    });
    Click(dialog.get(), LcOmRuleListDlg::eIDC_NEW);
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(owner.m_changed, 1);
    const LcOpRule *made = list->GetRuleVec()[3];
    EXPECT_EQ(made->GetCreator(), std::string(ruletest::kOther));
    EXPECT_EQ(made->GetParam(0)->GetValue().GetInt32(), 1);
    EXPECT_TRUE(Q(made->GetName()).startsWith(QStringLiteral("Turn right by ")))
        << Q(made->GetName()).toStdString();
    EXPECT_EQ(list->item(3)->text(), Q(made->GetName()));
    EXPECT_EQ(ReadBack(), list->GetRuleVec());

    // Cancelled dialogs change nothing and write nothing.
    MarkFile();
    WhenModal("13465", [](QDialog *edit) { Click(edit, LcOmWin32LocaleDlg::eIDCANCEL); });
    Click(dialog.get(), LcOmRuleListDlg::eIDC_NEW);
    list->setCurrentRow(0);
    WhenModal("13465", [](QDialog *edit) { Click(edit, LcOmWin32LocaleDlg::eIDCANCEL); });
    Click(dialog.get(), LcOmRuleListDlg::eIDC_EDIT);
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(owner.m_changed, 1);
    EXPECT_EQ(FileText(RulesFile()), "untouched");

    // Edit by a double click: the dialog's rule replaces the list's.
    WhenModal("13465", [](QDialog *edit) {
        Type(edit, LcOmRuleEditDlg::eIDC_NAME, QStringLiteral("Renamed"));
        Click(edit, LcOmWin32LocaleDlg::eIDOK);
    });
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    EXPECT_EQ(owner.m_changed, 2);
    EXPECT_EQ(Q(list->GetRuleVec()[0]->GetName()), QStringLiteral("Renamed"));
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Renamed"));
    EXPECT_EQ(ReadBack(), list->GetRuleVec());

    // The Delete key removes the selected rule.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_Delete);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(owner.m_changed, 3);
    EXPECT_EQ(Q(list->GetRuleVec()[1]->GetName()), QStringLiteral("Twelve"));
    EXPECT_EQ(ReadBack(), list->GetRuleVec());
    // Every write replaced the file whole and left nothing beside it.
    std::vector<std::string> left;
    for (const auto &entry : std::filesystem::directory_iterator(m_data + "/vistrel"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"rules"});

    // The list's file is a seed of the kernel's rules fuzz target (whose
    // first byte 0 picks the file form): read whole, and refused at every
    // cut.
    std::vector<unsigned char> seed{0};
    const std::string bytes = FileText(RulesFile());
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    const std::string corpus =
        TkTestFuzzCorpus("FuzzRulesRead")
            .replace(TkTestFuzzCorpus("FuzzRulesRead").find("/zugui/fuzz/"), 12, "/zukernel/fuzz/");
    EXPECT_EQ(TkTestSeedBytes(corpus + "rules-list-file", seed), seed);
    LcOpRuleVec read;
    EXPECT_TRUE(read.ReadContentsMemory(seed.data() + 1, seed.size() - 1));
    EXPECT_EQ(read, list->GetRuleVec());
    for (size_t n = 0; n + 1 < seed.size(); ++n)
        EXPECT_FALSE(read.ReadContentsMemory(seed.data() + 1, n)) << n;
}

TEST_F(RuleList, RulesFilesThatDoNotReadWholeAreRefusedAndTheOwnerAsked)
{
    // A whole file first: read, and the owner is not asked.
    const LcOpRuleVec sample = Sample();
    ASSERT_EQ(mkdir((m_data + "/vistrel").c_str(), 0700), 0);
    LcUWideStringBuffer path;
    path.SetFromUTF8String(RulesFile().c_str());
    ASSERT_TRUE(sample.WriteContentsFile(path.GetString()));
    const std::string whole = FileText(RulesFile());
    {
        Owner owner;
        auto dialog = OpenWithFirstRules(&owner, nullptr);
        EXPECT_EQ(owner.m_initialise, 0);
        EXPECT_EQ(dialog->GetList()->GetRuleVec(), sample);
        EXPECT_EQ(dialog->GetList()->count(), 3);
    }

    struct Hostile
    {
        const char *m_what;
        std::function<void(const std::string &)> m_make;
    };
    const Hostile cases[] = {
        {"empty", [](const std::string &file) { std::ofstream(file, std::ios::binary); }},
        {"cut in the middle",
         [&](const std::string &file) {
             std::ofstream(file, std::ios::binary) << whole.substr(0, whole.size() / 2);
         }},
        {"one byte short",
         [&](const std::string &file) {
             std::ofstream(file, std::ios::binary) << whole.substr(0, whole.size() - 1);
         }},
        {"not a rules file",
         [](const std::string &file) { std::ofstream(file, std::ios::binary) << "rules\n"; }},
        {"oversized",
         [&](const std::string &file) {
             std::ofstream(file, std::ios::binary) << whole;
             ASSERT_EQ(truncate(file.c_str(), (off_t(64) << 20) + 1), 0);
         }},
        {"a folder", [](const std::string &file) { ASSERT_EQ(mkdir(file.c_str(), 0700), 0); }},
        {"a pipe", [](const std::string &file) { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }},
    };
    LcOpRuleVec given;
    auto *kept = new LcOpRule;
    kept->SetCreator(ruletest::kPair);
    kept->SetName(W(u"Given"));
    given.PushBackOwn(kept);
    for (const Hostile &c : cases) {
        std::error_code ignored;
        std::filesystem::remove_all(RulesFile(), ignored);
        c.m_make(RulesFile());
        Owner owner;
        auto dialog = OpenWithFirstRules(&owner, &given);
        EXPECT_EQ(owner.m_initialise, 1) << c.m_what;
        EXPECT_EQ(dialog->GetList()->GetRuleVec(), given) << c.m_what;
        EXPECT_EQ(dialog->GetList()->count(), 1) << c.m_what;
    }
    std::error_code ignored;
    std::filesystem::remove_all(RulesFile(), ignored);
}

TEST_F(RuleList, TheRulesFileOfEachType)
{
    struct Case
    {
        int m_type;
        const char *m_folder;
    };
    const Case cases[] = {{0, "collidor"}, {1, "chronel"}, {2, "vistrel"}};
    for (const Case &c : cases) {
        LcUWideStringBuffer path;
        EXPECT_EQ(LcOmRuleList::GetContentsFileName(true, LcOpRulePlugin::ERuleType(c.m_type), &path), 0);
        ASSERT_EQ(LcOmRuleList::GetContentsFileName(false, LcOpRulePlugin::ERuleType(c.m_type), &path), 1);
        EXPECT_EQ(Q(path.GetString()).toStdString(), m_data + "/" + c.m_folder + "/rules");
        struct stat info;
        EXPECT_EQ(stat((m_data + "/" + c.m_folder).c_str(), &info), 0);
        std::ofstream(m_data + "/" + c.m_folder + "/rules") << "x";
        EXPECT_EQ(LcOmRuleList::GetContentsFileName(true, LcOpRulePlugin::ERuleType(c.m_type), &path), 1);
        EXPECT_EQ(Q(path.GetString()).toStdString(), m_data + "/" + c.m_folder + "/rules");
    }
    LcUWideStringBuffer path;
    for (int type : {-1, 3, 19})
        EXPECT_EQ(LcOmRuleList::GetContentsFileName(false, LcOpRulePlugin::ERuleType(type), &path), 0)
            << type;
    // A type folder that cannot be made: nothing to write to.
    std::filesystem::remove_all(m_data + "/vistrel");
    std::ofstream(m_data + "/vistrel") << "a file in the folder's place";
    EXPECT_EQ(LcOmRuleList::GetContentsFileName(false, LcOpRulePlugin::eRULE_VISTREL, &path), 0);
    std::filesystem::remove(m_data + "/vistrel");
}

} // namespace
