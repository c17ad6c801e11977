// The names users read, with the scene model's string table as it is
// installed beside the libraries: tree captions of unnamed items by their
// class, the categories (tabs) of an item, the item category's properties
// and the kernel's geometry category, each by its text rather than its
// internal name; what stored paths compare (the class user name) stays.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../tree/TreeTestModel.h"
#include "attribute/LcOaExNameAttribute.h"
#include "library/LcUSysDynamicLib.h"
#include "name/LcOaName.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOaPropertyVector.h"
#include "property/LcOpGeometryPropertyPlugin.h"
#include "property/LcOpPropertyNode.h"
#include "property/LcOpPropertyPlugin.h"
#include "resource/LcUResource.h"
#include "resource/LcUResourceParser.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "tree/LcOpStdSelectionTreeInterface.h"

namespace
{

using treetest::Review;
using treetest::Text;
using treetest::W;

std::u16string Text(const LcUWideStringBuffer &text)
{
    return Text(text.GetString());
}

// The texts are the process's once added, and other tests read internal
// names: each test adds the installed table and takes its keys out again.
class ShownNames : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcUWideStringBuffer wide;
        LcUSysDynamicLib::GetPluginDirW(&wide);
        LcUStringBuffer folder;
        LcUWideString::ExtractUTF8String(wide.GetString(), &folder);
        const std::string path = std::string(folder.GetString()) + "/lcoaname.name";
        std::ifstream lines(path);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] != '#' && line[0] != '$' && line.find('=') != std::string::npos)
                m_keys.push_back(line.substr(0, line.find('=')));
        ASSERT_FALSE(m_keys.empty()) << path;
        FILE *file = std::fopen(path.c_str(), "r");
        ASSERT_NE(file, nullptr) << path;
        LcUResourceParser parser;
        const int read = LcUResource::AddStrings(file, nullptr, &parser);
        std::fclose(file);
        ASSERT_EQ(read, 1) << "the table reads whole; line " << parser.GetLineNumber();
        // Names made after the texts take them, as a document's names do.
        m = std::make_unique<Review>();
    }
    void TearDown() override
    {
        m.reset();
        LcOpDB::ReleasePlugins();
        for (const std::string &key : m_keys)
            LcUResource::RemoveString(key.c_str());
    }

    treetest::Components m_components;
    std::unique_ptr<Review> m;
    std::vector<std::string> m_keys;
};

TEST_F(ShownNames, UnnamedItemsReadTheirClassesUserNamesWhilePathsKeepTheClassUserName)
{
    LcOaGroup *named = treetest::Group(u"bay B1.1");
    LcOaGroup *group = treetest::Group(nullptr);
    LcOaGroup *classed = treetest::Group(nullptr);
    classed->SetClassNameEx(m->m_kernel.EditNameDict()->Find(W(u"Pipe rack"), "PipeRack"));
    auto *partition = new LcOaPartition;
    struct Case
    {
        LcOaNode *node;
        const char16_t *caption;
        const char16_t *classUserName; // what stored paths compare
    };
    const Case cases[] = {
        {named, u"bay B1.1", u"LcOaExGroup"},
        {group, u"Group", u"LcOaExGroup"},
        {classed, u"Pipe rack", u"Pipe rack"},
        {partition, u"Model", u"LcOaPartition"},
    };
    for (const Case &c : cases) {
        c.node->Ref();
        LcUWideStringBuffer caption, classUser;
        LcOpStdSelectionTreeInterface::GetCaptionForNode(c.node, &caption);
        c.node->GetClassUserName(&classUser);
        EXPECT_EQ(Text(caption), c.caption);
        EXPECT_EQ(Text(classUser), c.classUserName);
        c.node->Unref();
    }
}

TEST_F(ShownNames, AnItemsCategoriesAndTheItemCategorysPropertiesReadTheirTexts)
{
    // A pump group (a layer with its material) and a valve below it that
    // carries a name attribute of no class of its own.
    m->m_valve->AddAttribute(new LcOaExNameAttribute(W(u"valve V-7")));
    LcOpPropertyNode node(&m->m_kernel, m->Valve(), 0);
    ASSERT_EQ(node.GetNumAttribs(), 3);
    const char16_t *const tabs[] = {u"Item", u"Pipe", u"Name"};
    for (int i = 0; i < 3; ++i) {
        LcUWideStringBuffer text;
        node.GetAttribClassUserName(i, &text);
        EXPECT_EQ(Text(text), tabs[i]) << i;
    }
    LcOpPropertyNode pumps(&m->m_kernel, m->Pumps(), 0);
    LcUWideStringBuffer material;
    pumps.GetAttribClassUserName(1, &material);
    EXPECT_EQ(Text(material), u"Material");

    struct Case
    {
        const char *internal;
        const char16_t *shown;
    };
    const Case cases[] = {
        {"LcOaSceneBaseUserName", u"Name"}, {"LcOaSceneBaseClassUserName", u"Type"},
        {"LcOaNodeIcon", u"Icon"},          {"LcOaNodeHidden", u"Hidden"},
        {"LcOaNodeRequired", u"Required"},  {"LcOaNodeMaterial", u"Material"},
        {"LcOaNodeLayer", u"Layer"},        {"LcOaNodeSourceFile", u"Source file"},
    };
    LcOaPropertyVector props;
    node.GetAttribProps(0, &props, 1);
    ASSERT_EQ(props.Size(), (int)(sizeof(cases) / sizeof(cases[0])));
    for (int i = 0; i < props.Size(); ++i) {
        EXPECT_STREQ(props[i]->GetInternalName(), cases[i].internal);
        EXPECT_EQ(Text(props[i]->GetUserNameA()), cases[i].shown) << cases[i].internal;
    }
    // The type of an item without a class name is its class's text.
    LcOpPropertyNode insert(&m->m_kernel, Review::Child(m->Pumps(), 0), 0);
    insert.GetAttribProps(0, &props, 1);
    ASSERT_GE(props.Size(), 1);
    EXPECT_STREQ(props[0]->GetInternalName(), "LcOaSceneBaseClassUserName") << "an item without a name";
    EXPECT_EQ(Text(props[0]->GetValue().GetSafeWideString()), u"Group");
}

TEST_F(ShownNames, TheKernelsGeometryCategoryAndItsPropertiesReadTheirTexts)
{
    LcOpPropertyPlugin::LoadInternalPlugins();
    m->m_kernel.m_with_options = 1;
    LcOpPropertyNode node(&m->m_kernel, m->Valve(), 0);
    node.SetPath(m->Valve(), (LcOaAttribute::WhichProps)15);
    const int index = node.FindAttrib(LcOpGeometryPropertyPlugin::kClassName);
    ASSERT_GE(index, 0);
    LcUWideStringBuffer text;
    node.GetAttribClassUserName(index, &text);
    EXPECT_EQ(Text(text), u"Geometry");
    LcOaPropertyVector props;
    node.GetAttribProps(index, &props, 0);
    const char16_t *const shown[] = {u"Primitives", u"Fragments",       u"Has triangles", u"Has lines",
                                     u"Has points", u"Has snap points", u"Solid"};
    ASSERT_EQ(props.Size(), 7);
    for (int i = 0; i < props.Size(); ++i)
        EXPECT_EQ(Text(props[i]->GetUserNameA()), shown[i]) << props[i]->GetInternalName();
}

} // namespace
