// The property node over a review of two models built in code (a plant in
// millimetres and a site in metres under a root in metres): the categories
// of an item, the item category's standard properties, the file root's file,
// units and transform, lengths shown in the root's units, internal
// attributes, and the categories that property plug-ins add, replace, name
// and find.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "../tree/TreeTestModel.h"
#include "name/LcOaName.h"
#include "plugindb/LcOpDB.h"
#include "property/LcOaPropertyVector.h"
#include "property/LcOpMultiPropertyPlugin.h"
#include "property/LcOpPropertyNode.h"
#include "property/LcOpPropertyPlugin.h"
#include "property/LcOpPropertyPlugin2.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideStringBuffer.h"
#include "unit/LcOaUnit.h"

namespace
{

using treetest::Review;
using treetest::Text;
using treetest::W;

// The property of that internal name, or null.
const LcOaProperty *Find(const LcOaPropertyVector &props, const char *name)
{
    // Stops at the first property of that name. The null check comes first because std::string
    // cannot be built from a null pointer.
    for (int i = 0; i < props.Size(); ++i)
        if (props[i]->GetInternalName() && std::string(props[i]->GetInternalName()) == name)
            return props[i];
    return nullptr;
}

std::u16string TextOf(const LcOaPropertyVector &props, const char *name)
{
    const LcOaProperty *p = Find(props, name);
    return p ? Text(p->GetValue().GetSafeWideString()) : u"<none>";
}

// A per-class plug-in of the class "Inspection": it adds the category to
// items named "Valve", and, with the attribute bits, fills and names the
// items' own attributes of its class.
class InspectionPlugin : public LcOpPropertyPlugin2
{
public:
    // The bits decide which of the methods below the property node may use, so one class covers
    // adding, filling and naming. The class name is kept as a pointer and must outlive the
    // plug-in; the tests pass literals.
    explicit InspectionPlugin(unsigned bits, const char *className = "Inspection")
        : LcOpPropertyPlugin2(bits, "TestInspectionPlugin", 1), m_class(className)
    {}
    // Counts the calls of ICanAdd2, so that a test can prove the node never asked.
    int m_asked = 0;

protected:
    void IGetClassName(LcUStringBuffer *out) override { out->SetString(m_class); }
    // Counts the question before answering it, so refusals are counted too. A null path or a path
    // without a node leaves the name unset and is refused.
    int ICanAdd2(const LcOaPathLink *path, LcOpState *, LcOaAttribute::WhichProps) override
    {
        ++m_asked;
        LcUWideStringBuffer name;
        if (path && path->GetNode())
            path->GetNode()->GetUserNameA(&name);
        return Text(name.GetString()) == u"Valve";
    }
    void IProps2(LcOaPropertyVector *props, LcOaAttribute::WhichProps, const LcOaAttribute *attribute,
                 const LcOaPathLink *, LcOpState *state) override
    {
        // Given in the model's units, not the root's. For the plant, 1000 mm must come out of the
        // property node as 1.0 m.
        props->AddLinearFloat(state->EditNameDict()->Find(nullptr, "Clearance"), 1000.0);
        // Records how the node called: with an attribute when filling one the item already has,
        // with null when the category was added by the plug-in.
        props->AddBoolean(state->EditNameDict()->Find(nullptr, "OwnAttribute"), attribute != nullptr);
    }
    void IName(LcUWideStringBuffer *out, const LcOaAttribute *, const LcOaPathLink *, LcOpState *) override
    {
        out->SetString(W(u"Last inspection"));
    }
    int ICanEdit() override { return 1; }

private:
    const char *m_class;
};

// A multi-category plug-in: two categories "Doc:0" and "Doc:1" on every
// geometry item.
class DocumentsPlugin : public LcOpMultiPropertyPlugin
{
public:
    DocumentsPlugin() : LcOpMultiPropertyPlugin(eCAP_PROPERTY_ATTRIB_NAME, "TestDocumentsPlugin", 1) {}
    // Gives back the references taken in IClassName. An entry is still null if its name was never
    // asked for.
    ~DocumentsPlugin() override
    {
        for (LcOaName *name : m_names)
            if (name)
                name->Unref();
    }

protected:
    // The answer is the number of categories, not just yes or no: two for a geometry, none for a
    // layer, a missing path or a missing node.
    int ICanAdd(const LcOaPathLink *path, LcOpState *, LcOaAttribute::WhichProps) override
    {
        return path && path->GetNode() && path->GetNode()->IsGeometry() ? 2 : 0;
    }
    // Searches by internal class name if one is given, otherwise by user name. The result is the
    // plug-in's own index, 0 or 1, not the index in the node's list; -1 means not found. For an
    // item that is not a geometry the loop does not run.
    int IFindAttrib(const char *className, const unsigned short *userName, const LcOaPathLink *path,
                    LcOpState *state, LcOaAttribute::WhichProps which) override
    {
        for (int k = 0; k < ICanAdd(path, state, which); ++k) {
            const LcOaName *name = IClassName(k, path, state);
            if (className ? std::string(className) == name->GetInternalName()
                          : LcUWideString::Equal(userName, name->GetUserNameA()))
                return k;
        }
        return -1;
    }
    void IProps(LcOaPropertyVector *props, LcOaAttribute::WhichProps, int index, const LcOaPathLink *,
                LcOpState *state) override
    {
        // Puts the index into the value, so the test can see which one the node passed on:
        // category "Doc:1" must give 101.
        props->AddInt32(state->EditNameDict()->Find(nullptr, "Sheet"), 100 + index);
    }
    // Makes the name on first use and keeps it with a reference of its own, so the returned
    // pointer stays valid until the plug-in is destroyed. The index must be 0 or 1.
    const LcOaName *IClassName(int index, const LcOaPathLink *, LcOpState *) override
    {
        if (!m_names[index]) {
            m_names[index] = new LcOaName(index ? "Doc:1" : "Doc:0", W(index ? u"Drawing" : u"Datasheet"));
            m_names[index]->Ref();
        }
        return m_names[index];
    }
    void IName(LcUWideStringBuffer *out, int index, const LcOaPathLink *, LcOpState *) override
    {
        out->SetString(W(index ? u"Drawing D-7" : u"Datasheet S-2"));
    }

private:
    LcOaName *m_names[2] = {};
};

// A per-attribute plug-in that shows "Pipe" attributes as one text, or as
// its own properties.
class PipeTextPlugin : public LcOpPropertyPlugin
{
public:
    // The answer chooses how a "Pipe" is shown: 1 takes IContentsText, 2 takes
    // IContentsProperties. Attributes of other classes are answered with 0 and left alone.
    explicit PipeTextPlugin(int answer)
        : LcOpPropertyPlugin(eCAP_PROPERTY_TEXT, "TestPipeText", 1), m_answer(answer)
    {}

protected:
    int IHandlesAttribute(const LcOaAttribute *attribute, const LcOaPathLink *, LcOpState *) override
    {
        return std::string(attribute->GetClassNameA()) == "Pipe" ? m_answer : 0;
    }
    LcUWideString IContentsText(const LcOaAttribute *, const LcOaPathLink *, LcOpState *, int &) override
    {
        return LcUWideString(W(u"DN50 PN16"));
    }
    void IContentsProperties(LcOaPropertyVector *props, const LcOaAttribute *, const LcOaPathLink *,
                             LcOpState *state, int &) override
    {
        props->AddWideString(state->EditNameDict()->Find(nullptr, "Line"), W(u"L-100"));
    }

private:
    int m_answer;
};

class PropertyNodeTest : public ::testing::Test
{
protected:
    // Plug-ins stay registered in a database shared through static calls; without this the next
    // test would start with foreign categories.
    void TearDown() override { LcOpDB::ReleasePlugins(); }

    // Constructed before the review and destroyed after it, by the order of declaration.
    treetest::Components m_components;
    Review m;
};

TEST_F(PropertyNodeTest, AnItemWithoutPluginsHasItselfAndItsAttributes)
{
    // The last argument says whether internal attributes are shown; 0 hides them.
    LcOpPropertyNode node(&m.m_kernel, m.Valve(), 0);
    EXPECT_EQ(node.GetTail(), m.m_valve);
    // Index 0 is the item itself, so attribute k of the node is category k + 1.
    ASSERT_EQ(node.GetNumAttribs(), 1 + m.m_valve->GetNumAttributes());
    EXPECT_STREQ(node.GetAttribClassName(0), "LcOaNode");
    EXPECT_STREQ(node.GetAttribClassName(1), "Pipe");
    EXPECT_EQ(node.GetAttribClassName(2), nullptr) << "out of range";
    EXPECT_EQ(node.GetAttribClassName(-1), nullptr);

    LcUWideStringBuffer text;
    node.GetAttribClassUserName(1, &text);
    EXPECT_EQ(Text(text.GetString()), u"Pipe");
    // A category has two names: that of its class, "Pipe", and that of the single attribute, "Main
    // line".
    node.GetAttribName(1, &text);
    EXPECT_EQ(Text(text.GetString()), u"Main line");
    node.GetAttribName(0, &text);
    EXPECT_EQ(Text(text.GetString()), u"Valve");
    // The buffer still holds "Valve" from the call before, so the null string shows that an index
    // out of range clears it.
    node.GetAttribName(7, &text);
    EXPECT_EQ(text.GetString(), nullptr);
    EXPECT_EQ(node.FindAttrib("LcOaNode"), 0);
    EXPECT_EQ(node.FindAttrib("Pipe"), 1);
    // Wide text is matched against the user name of the class, narrow text against its class name;
    // here both read "Pipe".
    EXPECT_EQ(node.FindAttrib(W(u"Pipe")), 1);
    EXPECT_EQ(node.FindAttrib("Nothing"), -1);
    EXPECT_EQ(node.CanEdit(1), 0);

    LcOaPropertyVector props;
    // The last argument asks for the category's name as an extra property in front of the others.
    node.GetAttribProps(1, &props, 1);
    ASSERT_GE(props.Size(), 1);
    EXPECT_STREQ(props[0]->GetInternalName(), "LcOaSceneBaseUserName") << "the category's name comes first";
    EXPECT_EQ(TextOf(props, "LcOaSceneBaseUserName"), u"Main line");
    // The vector was filled by the call above, so an empty result also shows that a bad index
    // clears old properties.
    node.GetAttribProps(5, &props, 1);
    EXPECT_EQ(props.Size(), 0) << "out of range";
}

TEST_F(PropertyNodeTest, TheItemCategoryListsNameClassIconFlagsMaterialSourceAndLayer)
{
    const LcOaPathLink *second = Review::Child(Review::Child(m.Pumps(), 0), 1);
    // The steps through the children may yield null, and the node below needs a real path.
    ASSERT_NE(second, nullptr);
    LcOpPropertyNode node(&m.m_kernel, second, 0);
    LcOaPropertyVector props;
    node.GetAttribProps(0, &props, 1);
    EXPECT_EQ(TextOf(props, "LcOaSceneBaseUserName"), u"P-1");
    EXPECT_NE(Find(props, "LcOaSceneBaseClassUserName"), nullptr);
    EXPECT_EQ(Find(props, "LcOaSceneBaseClassName"), nullptr) << "internal properties were not asked for";
    const LcOaProperty *icon = Find(props, "LcOaNodeIcon");
    ASSERT_NE(icon, nullptr);
    // The icon's value is itself a name, so the pointer is checked before its internal name is
    // read.
    ASSERT_NE(icon->GetValue().GetSafeName(), nullptr);
    EXPECT_STREQ(icon->GetValue().GetSafeName()->GetInternalName(), "LcOaNodeIcon:7") << "a geometry";
    ASSERT_NE(Find(props, "LcOaNodeHidden"), nullptr);
    EXPECT_EQ(Find(props, "LcOaNodeHidden")->GetValue().GetSafeBoolean(), 0);
    EXPECT_EQ(Find(props, "LcOaNodeRequired")->GetValue().GetSafeBoolean(), 0);
    EXPECT_EQ(TextOf(props, "LcOaNodeMaterial"), u"Steel") << "from the layer above";
    EXPECT_EQ(TextOf(props, "LcOaNodeSourceFile"), u"plant.dwg") << "the file name without its folders";
    EXPECT_EQ(TextOf(props, "LcOaNodeLayer"), u"Pumps");
    EXPECT_EQ(Find(props, "LcOaPartitionFilename"), nullptr) << "not a file root";

    // Below a hidden group the item itself is not hidden by override.
    const LcOaPathLink *hidden = Review::Child(m.Plant(), 2);
    // The same node and vector serve another item. Properties of the first item must be gone,
    // which the missing name and layer below confirm.
    node.SetPath(hidden, LcOpPropertyNode::WhichPropsFromState(&m.m_kernel));
    node.GetAttribProps(0, &props, 0);
    EXPECT_EQ(Find(props, "LcOaNodeHidden")->GetValue().GetSafeBoolean(), 1);
    EXPECT_EQ(Find(props, "LcOaSceneBaseUserName"), nullptr) << "the name only when asked for";
    EXPECT_EQ(Find(props, "LcOaNodeLayer"), nullptr) << "no layer on the way up";

    // With internal properties the class name is listed too.
    node.SetPath(second, (LcOaAttribute::WhichProps)15);
    node.GetAttribProps(0, &props, 0);
    EXPECT_NE(Find(props, "LcOaSceneBaseClassName"), nullptr);
}

TEST_F(PropertyNodeTest, AFileRootListsItsFileUnitsAndTransform)
{
    struct Case
    {
        const LcOaPathLink *root;
        const char16_t *file;
        LcOaUnit::Linear units;
        // In the root's metres, although the plant itself is in millimetres. NAN marks a property
        // that must be absent, not one with an odd value.
        double translation; // along x, NAN when not listed
        double angle;       // NAN when not listed
    };
    const Case cases[] = {
        // The scale into the root's metres is the change of units: no scale
        // is listed, and the move is in metres.
        {m.Plant(), u"plant.tkd", LcOaUnit::eMILLIMETRES, 2.0, NAN},
        {m.Site(), u"site.tkd", LcOaUnit::eMETRES, NAN, M_PI / 2},
    };
    for (const Case &c : cases) {
        LcOpPropertyNode node(&m.m_kernel, c.root, 0);
        LcOaPropertyVector props;
        node.GetAttribProps(0, &props, 0);
        EXPECT_EQ(TextOf(props, "LcOaPartitionFilename"), std::u16string(c.file));
        LcUWideStringBuffer units;
        // The expected text comes from the unit formatter, so the test does not depend on its
        // wording.
        LcOaUnit::UnitFormatToStr(c.units, LcOaUnit::eDECIMAL, &units);
        EXPECT_EQ(TextOf(props, "LcOaUnit"), Text(units.GetString()));
        const LcOaProperty *x = Find(props, "LcOaTransformTranslation0");
        // NAN is unequal to itself, so == could not recognise the marker.
        if (std::isnan(c.translation)) {
            EXPECT_EQ(x, nullptr);
        } else {
            ASSERT_NE(x, nullptr);
            EXPECT_NEAR(x->GetValue().GetSafeLinearFloat(), c.translation, 1e-9);
        }
        const LcOaProperty *angle = Find(props, "LcOaTransformRotationAngle");
        if (std::isnan(c.angle)) {
            EXPECT_EQ(angle, nullptr);
            EXPECT_EQ(Find(props, "LcOaTransformRotationAxis0"), nullptr) << "no rotation, no axis";
        } else {
            ASSERT_NE(angle, nullptr);
            // A turn by an angle about an axis equals the opposite turn about the opposite axis.
            // The signs are therefore ignored: both the angle of pi / 2 and the z part of the
            // axis, 1, are compared by size.
            EXPECT_NEAR(std::fabs(angle->GetValue().GetSafeFloat()), c.angle, 1e-6);
            EXPECT_NEAR(std::fabs(Find(props, "LcOaTransformRotationAxis2")->GetValue().GetSafeFloat()), 1.0,
                        1e-6);
        }
        // Holds for both files: the site has no scale of its own, and the plant's is explained by
        // its units.
        EXPECT_EQ(Find(props, "LcOaTransformScale0"), nullptr);
        EXPECT_EQ(Find(props, "LcOpItemPropCreator"), nullptr) << "internal properties were not asked for";
    }

    LcOpPropertyNode node(&m.m_kernel, m.Plant(), 0);
    node.SetPath(m.Plant(), (LcOaAttribute::WhichProps)15);
    LcOaPropertyVector props;
    node.GetAttribProps(0, &props, 0);
    EXPECT_EQ(TextOf(props, "LcOpItemPropCreator"), u"Plant Designer 7");
    EXPECT_EQ(Find(props, "LcOaNodeSourceFile"), nullptr) << "a partition is not asked for its source";
    // The full path is kept here, whereas LcOaNodeSourceFile on an item shows "plant.dwg" alone.
    EXPECT_EQ(TextOf(props, "LcOaPartitionSourceFilename"), u"C:\\models\\plant.dwg");
}

TEST_F(PropertyNodeTest, LengthsOfAModelInMillimetresShowInTheRootsMetres)
{
    LcOpPropertyNode node(&m.m_kernel, m.Valve(), 0);
    LcOaPropertyVector props;
    // No plug-in is loaded, yet the answer is 1: the node also steps in when lengths have to be
    // converted, and fills the vector itself.
    EXPECT_EQ(node.GetAttribPropsIfPlugin(1, &props, 0), 1) << "the units differ";
    ASSERT_NE(Find(props, "Diameter"), nullptr);
    // 50 mm in the model becomes 50 / 1000 = 0.05 m, while the integer rating passes through
    // unchanged.
    EXPECT_NEAR(Find(props, "Diameter")->GetValue().GetSafeLinearFloat(), 0.05, 1e-12);
    EXPECT_EQ(Find(props, "Rating")->GetValue().GetSafeInt32(), 16) << "not a length";
    // Reads the attribute directly, past the node, to show that the conversion worked on separate
    // values.
    EXPECT_EQ(static_cast<const LcOaPropertyAttribute *>(m.m_pipe)->GetPropertyVector().GetSafeLinearFloat(0),
              50.0)
        << "the model keeps its own value";

    // The site is in the root's units: the attribute is read directly.
    const LcOaPathLink *kerb = Review::Child(m.Site(), 1);
    node.SetPath(kerb, LcOpPropertyNode::WhichPropsFromState(&m.m_kernel));
    // An answer of 0 leaves the vector empty, without the plant's properties from the call before.
    // The caller must then read the attribute itself, which GetAttribProps does on its own.
    EXPECT_EQ(node.GetAttribPropsIfPlugin(1, &props, 0), 0);
    EXPECT_EQ(props.Size(), 0);
    node.GetAttribProps(1, &props, 0);
    ASSERT_NE(Find(props, "Height"), nullptr);
    EXPECT_DOUBLE_EQ(Find(props, "Height")->GetValue().GetSafeLinearFloat(), 0.15);
}

TEST_F(PropertyNodeTest, InternalAttributesAreHiddenUnlessShown)
{
    m.m_pipe->SetInternal(1);
    LcOpPropertyNode hidden(&m.m_kernel, m.Valve(), 0);
    // The hidden attribute keeps its index: asking for category 1 gives null here, not the next
    // category.
    EXPECT_EQ(hidden.GetAttribClassName(1), nullptr);
    // The answer depends on the node as well as on the attribute: the node below that shows
    // internal attributes gives 0 for the same pipe.
    EXPECT_EQ(hidden.IsAttribInternal(1), 1);
    EXPECT_EQ(hidden.GetAttribClassNameEx(1), nullptr);
    LcUWideStringBuffer text;
    hidden.GetAttribName(1, &text);
    EXPECT_EQ(text.GetString(), nullptr);
    LcOaPropertyVector props;
    // Reading directly does not get round the hiding, not even for the name asked for by the last
    // argument.
    hidden.GetAttribPropsDirect(1, &props, 1);
    EXPECT_EQ(props.Size(), 0);

    LcOpPropertyNode shown(&m.m_kernel, m.Valve(), 1);
    EXPECT_STREQ(shown.GetAttribClassName(1), "Pipe");
    EXPECT_EQ(shown.IsAttribInternal(1), 0);
    // Asking for internal properties shows them too.
    hidden.SetPath(m.Valve(), (LcOaAttribute::WhichProps)15);
    EXPECT_STREQ(hidden.GetAttribClassName(1), "Pipe");
}

TEST_F(PropertyNodeTest, PluginsAddNameAndFillCategories)
{
    // These bits let the plug-in add its category, fill it and name it. The class "Inspection"
    // matches none of the valve's own attributes, so it becomes a category of its own.
    auto *adder = new InspectionPlugin((unsigned)LcOpPlugin::eCAP_PROPERTY_TEXT |
                                       LcOpPropertyPlugin2::eCAP_PROPERTY_ATTRIB_NAME |
                                       LcOpPropertyPlugin2::eCAP_PROPERTY_ADDED_PROPS);
    auto *documents = new DocumentsPlugin;
    LcOpDB::LoadPlugin(adder, LcOpDB::eLOAD_DEFAULT);
    LcOpDB::LoadPlugin(documents, LcOpDB::eLOAD_DEFAULT);

    LcOpPropertyNode node(&m.m_kernel, m.Valve(), 0);
    // The item, the pipe, the inspection and two documents.
    ASSERT_EQ(node.GetNumAttribs(), 5);
    EXPECT_STREQ(node.GetAttribClassName(2), "Inspection");
    EXPECT_STREQ(node.GetAttribClassName(3), "Doc:0");
    EXPECT_STREQ(node.GetAttribClassName(4), "Doc:1");
    // Editing is the plug-in's decision: InspectionPlugin overrides ICanEdit with 1,
    // DocumentsPlugin does not override it.
    EXPECT_EQ(node.CanEdit(2), 1);
    EXPECT_EQ(node.CanEdit(3), 0);

    LcUWideStringBuffer text;
    node.GetAttribName(2, &text);
    EXPECT_EQ(Text(text.GetString()), u"Last inspection");
    // Category 4 of the node is index 1 of the documents plug-in; the node has to translate
    // between the two.
    node.GetAttribName(4, &text);
    EXPECT_EQ(Text(text.GetString()), u"Drawing D-7");
    node.GetAttribClassUserName(4, &text);
    EXPECT_EQ(Text(text.GetString()), u"Drawing");

    LcOaPropertyVector props;
    node.GetAttribProps(2, &props, 1);
    EXPECT_EQ(TextOf(props, "LcOaSceneBaseUserName"), u"Last inspection");
    ASSERT_NE(Find(props, "Clearance"), nullptr);
    // Values from a plug-in are converted like those of the model: 1000 mm / 1000 = 1.0 m.
    EXPECT_NEAR(Find(props, "Clearance")->GetValue().GetSafeLinearFloat(), 1.0, 1e-12) << "1000 mm";
    EXPECT_EQ(Find(props, "OwnAttribute")->GetValue().GetSafeBoolean(), 0) << "an added category";
    node.GetAttribProps(4, &props, 0);
    ASSERT_NE(Find(props, "Sheet"), nullptr);
    EXPECT_EQ(Find(props, "Sheet")->GetValue().GetSafeInt32(), 101) << "the plug-in's index 1";

    // Another item is listed again: the layer gets neither category.
    node.SetPath(m.Pumps(), LcOpPropertyNode::WhichPropsFromState(&m.m_kernel));
    // The lists made for the valve must not carry over: the layer is neither named "Valve" nor a
    // geometry.
    EXPECT_EQ(node.GetNumAttribs(), 1 + m.m_pumps->GetNumAttributes());
    EXPECT_EQ(node.FindAttrib("Inspection"), -1);

    // A fresh search finds plug-in categories lazily, one class at a time.
    LcOpPropertyNode lazy(&m.m_kernel, m.Valve(), 0);
    // Nothing has been counted yet, so this search adds the inspection category alone, behind the
    // item and the pipe.
    EXPECT_EQ(lazy.FindAttrib("Inspection"), 2);
    // Here "Drawing" sits at 3 because "Doc:0" has not been found yet. Once counting has listed
    // everything it sits at 4, so an index from a lazy search must not be kept across
    // GetNumAttribs.
    EXPECT_EQ(lazy.FindAttrib(W(u"Drawing")), 3) << "the only multi category found so far";
    EXPECT_EQ(lazy.GetNumAttribs(), 5) << "counting lists all of them";
    EXPECT_EQ(lazy.FindAttrib("Doc:1"), 4);

    // A preset target is looked for item after item.
    lazy.SetAttrib("Inspection");
    const LcOaPathLink *items[] = {m.Pumps(), m.Valve(), m.Plant()};
    const int expected[] = {-1, 2, -1};
    for (int i = 0; i < 3; ++i) {
        // The preset target survives the change of item while the result is worked out anew: the
        // layer has no inspection, the valve has it at 2, the plant has none.
        lazy.SetPath(items[i], LcOpPropertyNode::WhichPropsFromState(&m.m_kernel));
        EXPECT_EQ(lazy.FindAttrib(), expected[i]) << i;
    }
    lazy.ClearSetAttrib();
    // With no target set there is nothing to look for, and the answer is -1.
    EXPECT_EQ(lazy.FindAttrib(), -1);

    // Copies hold their own names and plug-in lists.
    auto copy = std::make_unique<LcOpPropertyNode>(lazy);
    // Overwrites the node that was copied. If the two shared names or plug-in lists, using the
    // copy next, or using this node after the copy is gone, would touch released data.
    lazy = LcOpPropertyNode(&m.m_kernel, m.Valve(), 0);
    copy->SetPath(m.Valve(), LcOpPropertyNode::WhichPropsFromState(&m.m_kernel));
    EXPECT_EQ(copy->GetNumAttribs(), 5);
    copy.reset();
    EXPECT_STREQ(lazy.GetAttribClassName(0), "LcOaNode");
}

TEST_F(PropertyNodeTest, AnItemsOwnAttributeOfAnAddersClassIsFilledNotAddedAgain)
{
    auto *adder = new InspectionPlugin(
        (unsigned)LcOpPlugin::eCAP_PROPERTY_TEXT | LcOpPropertyPlugin2::eCAP_PROPERTY_ADDED_PROPS, "Pipe");
    LcOpDB::LoadPlugin(adder, LcOpDB::eLOAD_DEFAULT);
    LcOpPropertyNode node(&m.m_kernel, m.Valve(), 0);
    // The item and its own pipe. Since the class is already present, the plug-in fills that
    // category and does not add a second one.
    EXPECT_EQ(node.GetNumAttribs(), 2) << "the valve has a Pipe already";
    EXPECT_EQ(adder->m_asked, 0) << "the plug-in is not asked";
    LcOaPropertyVector props;
    // Answers 1 because a plug-in handles the class; the properties come from IProps2, which this
    // time receives the valve's attribute.
    EXPECT_EQ(node.GetAttribPropsIfPlugin(1, &props, 0), 1);
    ASSERT_NE(Find(props, "OwnAttribute"), nullptr);
    EXPECT_EQ(Find(props, "OwnAttribute")->GetValue().GetSafeBoolean(), 1);
    EXPECT_EQ(Find(props, "Diameter"), nullptr) << "the plug-in's properties replace the attribute's";
}

TEST_F(PropertyNodeTest, APluginThatOnlyFillsAndNamesAClassNeverAddsIt)
{
    // Without eCAP_PROPERTY_ADDED_PROPS the plug-in may fill and name attributes that exist, but
    // not bring a category to an item that lacks one.
    auto *filler = new InspectionPlugin((unsigned)LcOpPropertyPlugin2::eCAP_PROPERTY_ATTRIB_PROPS |
                                            LcOpPropertyPlugin2::eCAP_PROPERTY_ATTRIB_NAME,
                                        "Pipe");
    LcOpDB::LoadPlugin(filler, LcOpDB::eLOAD_DEFAULT);
    // One item with a "Pipe" of its own and a layer, so the count is checked both where the class
    // is present and on another kind of item.
    const LcOaPathLink *items[] = {m.Valve(), m.Pumps()};
    for (const LcOaPathLink *item : items) {
        LcOpPropertyNode node(&m.m_kernel, item, 0);
        EXPECT_EQ(node.GetNumAttribs(), 1 + item->GetNode()->GetNumAttributes());
    }
    // Read after both items were counted: for such a plug-in the node does not even ask ICanAdd2.
    EXPECT_EQ(filler->m_asked, 0);
    LcOpPropertyNode node(&m.m_kernel, m.Valve(), 0);
    LcUWideStringBuffer text;
    node.GetAttribName(1, &text);
    EXPECT_EQ(Text(text.GetString()), u"Last inspection") << "the plug-in names the item's own attribute";
    LcOaPropertyVector props;
    node.GetAttribProps(1, &props, 1);
    // The name listed as a property also comes from the plug-in and not from the attribute, which
    // is called "Main line".
    EXPECT_EQ(TextOf(props, "LcOaSceneBaseUserName"), u"Last inspection");
    ASSERT_NE(Find(props, "OwnAttribute"), nullptr);
    EXPECT_EQ(Find(props, "OwnAttribute")->GetValue().GetSafeBoolean(), 1);
    EXPECT_NEAR(Find(props, "Clearance")->GetValue().GetSafeLinearFloat(), 1.0, 1e-12) << "1000 mm";
}

TEST_F(PropertyNodeTest, AKindFourPluginShowsAnAttributeAsTextOrProperties)
{
    struct Case
    {
        // What IHandlesAttribute returns for the pipe. With 1 the text is listed under
        // LcOaTextAttributeText, with 2 the plug-in's own "Line" property appears.
        int answer;
        const char *property;
        const char16_t *value;
    };
    const Case cases[] = {{1, "LcOaTextAttributeText", u"DN50 PN16"}, {2, "Line", u"L-100"}};
    for (const Case &c : cases) {
        // Removes the plug-in of the case before; otherwise two plug-ins for "Pipe" with different
        // answers would be registered together.
        LcOpDB::ReleasePlugins();
        LcOpDB::LoadPlugin(new PipeTextPlugin(c.answer), LcOpDB::eLOAD_DEFAULT);
        LcOpPropertyNode node(&m.m_kernel, m.Valve(), 0);
        LcOaPropertyVector props;
        EXPECT_EQ(node.GetAttribPropsIfPlugin(1, &props, 1), 1);
        // The name and one property from the plug-in. The pipe's own diameter and rating are
        // replaced, not added to.
        ASSERT_EQ(props.Size(), 2) << c.answer;
        // This plug-in does not name the category, so the attribute's own name stays.
        EXPECT_EQ(TextOf(props, "LcOaSceneBaseUserName"), u"Main line");
        EXPECT_EQ(TextOf(props, c.property), std::u16string(c.value));
    }
}

} // namespace
