// The attribute bar's test host: a review kernel over a small model built
// in code whose categories and properties the tests know, the bar docked in
// a main window on the test display, and helpers that select nodes and read
// the user-defined categories the model keeps.
//
//   root (metres)
//     Pump     Zeta {Speed 3}, alpha {Colour "red"}, Beta {Height 3}
//     Pump 2   Zeta {Speed 4}, alpha {Colour "blue"}, Beta {Height 5}
//     Valve    alpha {Colour "green"}
//     Note     Comment {text}  (a text category)
//     Wide     C00 ... C49     (51 categories with its own)
//     Swatch   Paint {Colour "red", Height 3}
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QTabWidget>
#include <QTest>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../QStringPrint.h"
#include "../TestQtApplication.h"
#include "../desktop/DesktopTestHost.h"
#include "TkViewingStart.h"
#include "attr/LcOmAttributeDialog.h"
#include "attr/LcOmAttributePage.h"
#include "attr/LcOmAttributeSheet.h"
#include "attribute/LcOaExPropertyAttribute.h"
#include "attribute/LcOaPropertyAttribute.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "override/LcOaPropOverrideCatVec.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "path/LcOaPathLink.h"
#include "scene/LcOaExGroup.h"
#include "scene/LcOaGroup.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "watcher/LcOpStateWatcher.h"
#include "string/LcUWideStringBuffer.h"
#include "zukernel/tests/model/ModelTestSupport.h"
#include "../DisplayWait.h"

namespace attrtest
{

inline const std::map<unsigned, std::string> &Texts()
{
    static const std::map<unsigned, std::string> texts = {
        {43321, "Attributes"},
        {13264, "%d items selected"},
        {13182, "Property"},
        {13183, "Value"},
        {13441, "Please enter a whole number."},
        {13442, "Please enter a number."},
        {13443, "Value:"},
        {13444, "New Category"},
        {13445, "Category name:"},
    };
    return texts;
}

inline const unsigned short *W(const std::u16string &text)
{
    return reinterpret_cast<const unsigned short *>(text.c_str());
}

inline QString Q(const unsigned short *text)
{
    return text ? QString::fromUtf16(reinterpret_cast<const char16_t *>(text)) : QString();
}

class AttrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        TkStartViewing();
        LcOaPropertyAttribute::Initialise();
        LcOmAttributeDialog::Initialise();
        m_strings = std::make_unique<desktoptest::ResourceSet>(Texts());
        m_kernel = std::make_unique<modeltest::ModelKernel>(nullptr);
        m_kernel->Show({MakeModel()});
        // What a desktop kernel adds: the watcher that turns changes of the
        // user-defined categories into user-property events.
        m_override_watcher.reset(LcOpPropertyOverrideElement::CreateStateWatcherInternal(m_kernel.get()));
    }
    void TearDown() override
    {
        m_window.reset();
        m_override_watcher.reset();
        m_kernel.reset();
        m_strings.reset();
        LcOmAttributeDialog::Terminate();
        LcOaPropertyAttribute::Terminate();
        TkEndViewing();
    }

    LcOaName *Name(const char *internal)
    {
        LcUWideStringBuffer user;
        user.SetFromUTF8String(internal);
        return m_kernel->EditNameDict()->Find(user.GetString(), internal);
    }
    LcOaGroup *Group(LcOaGroup *parent, const char *name)
    {
        LcOaGroup *group = m_storable ? new LcOaExGroup : new LcOaGroup;
        LcUWideStringBuffer text;
        text.SetFromUTF8String(name);
        group->SetUserName(text.GetString());
        parent->AddChild(group);
        m_nodes[name] = group;
        return group;
    }
    LcOaPropertyAttribute *Category(LcOaNode *node, const char *name)
    {
        LcOaPropertyAttribute *attribute =
            m_storable ? new LcOaExPropertyAttribute : new LcOaPropertyAttribute;
        attribute->SetClassNameEx(Name(name));
        node->AddAttribute(attribute);
        return attribute;
    }
    // The model's partition, its nodes remembered by name; no reference is
    // taken. With storable set its nodes and categories are of the classes a
    // model file stores.
    LcOaPartition *MakePartition(bool storable = false)
    {
        m_storable = storable;
        auto *partition = new LcOaPartition;
        partition->SetLinearUnits(LcOaUnit::eMETRES);
        const struct
        {
            const char *node;
            int speed;
            const char16_t *colour;
            int height;
        } pumps[] = {{"Pump", 3, u"red", 3}, {"Pump 2", 4, u"blue", 5}};
        for (const auto &pump : pumps) {
            LcOaGroup *group = Group(partition, pump.node);
            Category(group, "Zeta")->EditProperties().AddInt32(Name("Speed"), pump.speed);
            Category(group, "alpha")->EditProperties().AddWideString(Name("Colour"), W(pump.colour));
            Category(group, "Beta")->EditProperties().AddInt32(Name("Height"), pump.height);
        }
        Category(Group(partition, "Valve"), "alpha")
            ->EditProperties()
            .AddWideString(Name("Colour"), W(u"green"));
        LcOaPropertyAttribute *comment = Category(Group(partition, "Note"), "Comment");
        comment->EditProperties().AddWideString(
            LcOaName::StandardName(LcOaName::eTEXT_ATTRIBUTE_TEXT, m_kernel->EditNameDict()), W(m_note_text));
        LcOaGroup *wide = Group(partition, "Wide");
        for (int i = 0; i < 50; ++i) {
            char name[8];
            std::snprintf(name, sizeof name, "C%02d", i);
            Category(wide, name)->EditProperties().AddInt32(Name("N"), i);
        }
        LcOaPropertyAttribute *paint = Category(Group(partition, "Swatch"), "Paint");
        paint->EditProperties().AddWideString(Name("Colour"), W(u"red"));
        paint->EditProperties().AddInt32(Name("Height"), 3);
        Group(partition, "Empty");
        partition->BuildRunPaths();
        m_partition = partition;
        return partition;
    }
    LcOpModel *MakeModel()
    {
        LcOaPartition *partition = MakePartition();
        auto *model = new LcOpModel;
        auto *scene = new modeltest::BoxScene;
        scene->SetPartition(partition);
        model->SetScene(scene);
        model->SetPartition(partition);
        model->SetName(W(u"attrbar"));
        model->SetFilename(W(u"attrbar"));
        return model;
    }

    const LcOaPathLink *Path(const char *node) const
    {
        return m_partition->GetRootLink()->FindChild(m_nodes.at(node));
    }
    // Selects the nodes (none for an empty list) as one change.
    void Select(std::initializer_list<const char *> nodes)
    {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), m_kernel.get(), 0u);
        LcOpSelection *selection = LcOpSelectionElement::Edit(m_kernel.get(), lock)->Edit();
        while (selection->GetNumPaths() > 0)
            selection->RemovePath(selection->GetNumPaths() - 1);
        for (const char *node : nodes)
            selection->AddPath(Path(node));
    }

    // The bar docked in a shown main window, initialised over the kernel.
    void MakeBar()
    {
        m_window = std::make_unique<QMainWindow>();
        m_window->resize(700, 500);
        m_bar = new LcOmAttributeDialog();
        ASSERT_EQ(m_bar->Create("Attributes", m_window.get(), QSize(500, 300), 1, 1, 59413, 0), 1);
        m_window->addDockWidget(Qt::BottomDockWidgetArea, m_bar);
        ASSERT_EQ(m_bar->Init(m_kernel.get()), 1);
        m_window->show();
        ASSERT_TRUE(displaywait::Exposed(m_window.get()));
    }
    LcOmAttributeSheet *Sheet() const { return m_bar->GetSheet(); }
    QStringList Tabs() const
    {
        QStringList out;
        for (int i = 0; i < Sheet()->GetTabControl()->count(); ++i)
            out << Sheet()->GetTabControl()->tabText(i);
        return out;
    }
    QString ActiveTab() const
    {
        LcOmAttributePage *page = Sheet()->GetActiveAttributePage();
        return page ? page->GetClassUserName() : QString();
    }
    // The user name of the item's own category, as the name table gives it.
    QString ItemCategoryName()
    {
        const LcOaName *name = LcOaName::StandardName(LcOaName::eNODE, m_kernel->EditNameDict());
        return Q(name->GetUserNameA());
    }
    // The user-defined categories the model holds for the node, as
    // "name: property=value, ..." lines (values of every type printed
    // plainly).
    std::vector<std::string> Stored(const char *node) { return Stored(m_kernel.get(), Path(node)); }
    // The same of the item at path in the review of state.
    static std::vector<std::string> Stored(LcOpState *state, const LcOaPathLink *path)
    {
        std::vector<std::string> out;
        const LcOaPropOverrideCatVec *categories = LcOpPropertyOverrideElement::GetCategories(state, path);
        for (int c = 0; categories && c < categories->Size(); ++c) {
            const LcOaPropOverrideCategory *category = categories->Get(c);
            std::string line = Q(category->GetName()->GetUserNameA()).toStdString() + ":";
            const LcOaPropertyVector &props = category->GetProperties();
            for (int p = 0; p < props.Size(); ++p) {
                const LcOaData &v = props[p]->GetValue();
                std::string value;
                switch (v.GetType()) {
                case LcOaData::eTYPE_FLOAT:
                    value = "f" + QString::number(v.GetFloat()).toStdString();
                    break;
                case LcOaData::eTYPE_INT32:
                    value = "i" + std::to_string(v.GetInt32());
                    break;
                case LcOaData::eTYPE_BOOLEAN:
                    value = "b" + std::to_string(v.GetBoolean());
                    break;
                case LcOaData::eTYPE_WIDE_STRING:
                    value = "s" + Q(v.GetWideString()).toStdString();
                    break;
                default:
                    value = "?" + std::to_string(int(v.GetType()));
                }
                line += " " + Q(props[p]->GetUserNameNotNull()).toStdString() + "=" + value;
            }
            out.push_back(line);
        }
        return out;
    }
    // Waits, up to a guard of time, until done() holds.
    template <class Done>
    static bool WaitFor(Done done)
    {
        QDeadlineTimer guard(60000);
        while (!done() && !guard.hasExpired())
            QTest::qWait(10);
        return done();
    }

    bool m_storable = false;
    std::u16string m_note_text = u"first line\nsecond line";
    std::unique_ptr<desktoptest::ResourceSet> m_strings;
    std::unique_ptr<modeltest::ModelKernel> m_kernel;
    LcOaPartition *m_partition = nullptr;
    std::map<std::string, LcOaNode *> m_nodes;
    std::unique_ptr<LcOpStateWatcher> m_override_watcher;
    std::unique_ptr<QMainWindow> m_window;
    LcOmAttributeDialog *m_bar = nullptr;
};

} // namespace attrtest
