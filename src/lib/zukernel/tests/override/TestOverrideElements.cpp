// Hyperlink and property overrides on a real model: overrides replace or
// hide an item's own hyperlinks per instance, categories are kept as deep
// copies and empty ones are never stored, and both values read back from
// documents and from damaged streams without crashing.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../shadow/ShadowTestModel.h"
#include "hyperlink/LcOaExURLAttribute.h"
#include "hyperlink/LcOaURLAttribute.h"
#include "element/LcOpElementClass.h"
#include "name/LcOaName.h"
#include "name/LcOaNameDict.h"
#include "override/LcOaPropOverrideCatVec.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "property/LcOaProperty.h"
#include "stream/LcUReadStream.h"
#include "stream/LcUStreamBlockBuffer.h"
#include "stream/LcUWriteStream.h"
#include "string/LcUWideString.h"
#include "value/LcOaData.h"

namespace
{

using shadowtest::Model;

// Only the pointer type changes; the text stays where the literal is, so nothing has to be freed.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// Every link gets the same name, so lists built here differ only in their addresses and their
// length. The defs are not deleted here, as the vector has taken them.
LcOaURLDefVector Links(std::initializer_list<const char16_t *> urls)
{
    LcOaURLDefVector out;
    for (const char16_t *url : urls) {
        LcOaURLDef *def = new LcOaURLDef;
        def->SetName(W(u"link"));
        def->SetURL(W(url));
        out.Append(def);
    }
    return out;
}

// Builds a category with a single property, Status, holding a wide string. The property's name
// comes from the dictionary passed in, so that dictionary has to outlive the category's use.
LcOaPropOverrideCategory Category(LcOaNameDict *names, const char16_t *name, const char16_t *value)
{
    LcOaPropOverrideCategory category;
    category.SetUserName(W(name));
    LcOaData data;
    data.SetWideString(W(value));
    category.EditProperties().AddData(names->Find(W(u"Status"), "LcOaPropOverrideProp"), data);
    return category;
}

// Gives each test a model in which item a has one hyperlink of its own and item b gets none, the
// difference that the hiding rules depend on. The three classes are set up before any attribute or
// element of theirs is made, and are terminated in the reverse order.
class OverrideElementsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LcOaURLAttribute::Initialise();
        LcOpHyperlinksOverrideElement::Initialise();
        LcOpPropertyOverrideElement::Initialise();
        LcOaURLAttribute *own = new LcOaExURLAttribute;
        own->AddURL(W(u"manual"), W(u"https://example.org/valve"), nullptr);
        m.m_a->AddAttribute(own);
    }
    void TearDown() override
    {
        // The elements are removed from the state first, while their classes can still be asked
        // for an index; the classes are terminated only after that.
        m.m_state.Elements().DeleteElement(LcOpHyperlinksOverrideElement::GetClassIndex());
        m.m_state.Elements().DeleteElement(LcOpPropertyOverrideElement::GetClassIndex());
        LcOpPropertyOverrideElement::Terminate();
        LcOpHyperlinksOverrideElement::Terminate();
        LcOaURLAttribute::Terminate();
    }

    Model m;
    LcOaNameDict m_names;
};

TEST_F(OverrideElementsTest, HyperlinkOverridesReplaceOrHideTheModels)
{
    const LcOaPathLink *a = m.m_a->GetFirstInstance();
    const LcOaPathLink *b = m.m_b->GetFirstInstance();
    LcOpState *state = &m.m_state;
    // The last argument allows the fall-back to the item's own hyperlinks. With no override
    // stored, 1 finds them and 0 gives null, and a null path gives null even with the fall-back
    // allowed.
    ASSERT_NE(LcOpHyperlinksOverrideElement::GetHyperlinks(state, a, 1), nullptr) << "the model's own";
    EXPECT_EQ(LcOpHyperlinksOverrideElement::GetHyperlinks(state, a, 0), nullptr);
    EXPECT_EQ(LcOpHyperlinksOverrideElement::GetHyperlinks(state, nullptr, 1), nullptr);

    LcOpHyperlinksOverrideElement::SetHyperlinks(state, b,
                                                 Links({u"https://example.org/1", u"https://example.org/2"}));
    const LcOaURLDefVector *set = LcOpHyperlinksOverrideElement::GetHyperlinks(state, b, 0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Size(), 2);

    // Deleting on an item with hyperlinks of its own hides them with an
    // empty override, whatever the fall-back; on another it removes it.
    LcOpHyperlinksOverrideElement::DeleteHyperlinks(state, a);
    for (int fallBack : {0, 1}) {
        // An empty list and null mean different things: the empty list is an override that says no
        // links, so the fall-back must not look past it to the model's.
        const LcOaURLDefVector *hidden = LcOpHyperlinksOverrideElement::GetHyperlinks(state, a, fallBack);
        ASSERT_NE(hidden, nullptr);
        EXPECT_EQ(hidden->Size(), 0);
    }
    LcOpHyperlinksOverrideElement::DeleteHyperlinks(state, b);
    EXPECT_EQ(LcOpHyperlinksOverrideElement::GetHyperlinks(state, b, 1), nullptr);
    // Find accepts a null result pointer when only the presence of an entry matters. This tells a
    // removed entry from one that is merely empty.
    EXPECT_FALSE(LcOpHyperlinksOverrideElement::Get(state)->Find(b, (const LcOaURLDefVector **)nullptr));

    // Unlike a delete, a reset drops the entry itself, including the empty one that hides links,
    // so the item's single hyperlink is seen again.
    LcOpHyperlinksOverrideElement::ResetHyperlinks(state, a);
    EXPECT_EQ(LcOpHyperlinksOverrideElement::GetHyperlinks(state, a, 1)->Size(), 1) << "the model's again";
    LcOpHyperlinksOverrideElement::SetHyperlinks(state, b, Links({u"x"}));
    LcOpHyperlinksOverrideElement::ResetAllHyperlinks(state);
    // Resetting everything removes the whole element from the state, not just its entries.
    EXPECT_EQ(LcOpHyperlinksOverrideElement::Get(state), nullptr);
}

TEST_F(OverrideElementsTest, PropertyCategoriesAreCopiesAndEmptyOnesAreNotStored)
{
    const LcOaPathLink *a = m.m_a->GetFirstInstance();
    LcOpState *state = &m.m_state;
    LcOpPropertyOverrideElement::SetCategories(state, a, LcOaPropOverrideCatVec());
    EXPECT_EQ(LcOpPropertyOverrideElement::Get(state), nullptr) << "nothing to remove creates nothing";

    LcOaPropOverrideCategory review = Category(&m_names, u"Review", u"open");
    LcOpPropertyOverrideElement::AppendCategory(state, a, review);
    LcOpPropertyOverrideElement::AppendCategory(state, a, Category(&m_names, u"Site", u"north"));
    const LcOaPropOverrideCatVec *categories = LcOpPropertyOverrideElement::GetCategories(state, a);
    ASSERT_NE(categories, nullptr);
    ASSERT_EQ(categories->Size(), 2);
    EXPECT_TRUE(*categories->Get(0) == review);
    // The contents are equal but the name objects are not shared, so a later change to the
    // caller's category name cannot reach the stored one.
    EXPECT_NE(categories->Get(0)->GetName(), review.GetName()) << "a copy with a name of its own";
    EXPECT_STREQ(categories->Get(1)->GetName()->GetInternalName(), "LcOaPropOverrideCat");
    LcOaPropertyVector dumped;
    // The vector is filled beforehand to show that a dump replaces what it holds: one property
    // remains, not two, and the first is the category's.
    dumped.AddBoolean(m_names.Find(W(u"Old"), "LcOld"), 1);
    categories->Get(1)->DumpProperties(&dumped);
    EXPECT_EQ(dumped.Size(), 1);
    EXPECT_TRUE(LcUWideString::Equal(dumped.GetSafeWideString(0), W(u"north")));

    LcOpPropertyOverrideElement::SetCategories(state, a, LcOaPropOverrideCatVec());
    EXPECT_EQ(LcOpPropertyOverrideElement::GetCategories(state, a), nullptr);
    // An entry holding an empty vector reads as none.
    LcOpPropertyOverrideElement::Get(m.m_state.Elements())->EditDict().Enter(a, new LcOaPropOverrideCatVec);
    EXPECT_EQ(LcOpPropertyOverrideElement::GetCategories(state, a), nullptr);

    // Both spellings count as category names, while the property name does not; a null name is
    // simply no match.
    EXPECT_TRUE(LcOaPropOverrideCategory::IsInternalCatName("LcOaPropOverrideCategory"));
    EXPECT_TRUE(LcOaPropOverrideCategory::IsInternalCatName("LcOaPropOverrideCat"));
    EXPECT_FALSE(LcOaPropOverrideCategory::IsInternalCatName("LcOaPropOverrideProp"));
    EXPECT_TRUE(LcOaPropOverrideCategory::IsInternalPropName("LcOaPropOverrideProp"));
    EXPECT_FALSE(LcOaPropOverrideCategory::IsInternalPropName(nullptr));
}

TEST_F(OverrideElementsTest, OverridesReadBackFromDocumentsAndSurviveDamage)
{
    const LcOaPathLink *a = m.m_a->GetFirstInstance();
    // The second instance of the item is used, so a path that came back as the first instance
    // would not be found under this key.
    const LcOaPathLink *c1 = Model::Instances(m.m_c)[1];
    LcOpHyperlinksOverrideElement links;
    links.EditDict().Enter(c1, new LcOaURLDefVector(Links({u"https://example.org/c"})));
    LcOpPropertyOverrideElement properties;
    LcOaPropOverrideCatVec categories;
    LcOaPropOverrideCategory renamed = Category(&m_names, u"Review", u"closed");
    // A foreign internal name is set on purpose, to show below that reading does not bring it
    // back.
    renamed.SetInternalName("LcSomethingElse");
    categories.Append(new LcOaPropOverrideCategory(renamed));
    properties.EditDict().Enter(a, new LcOaPropOverrideCatVec(categories));

    std::vector<unsigned char> bytes = shadowtest::WriteDocument(
        (int)LcOaBase::eCURRENT_VERSION, m.m_partition, [&](LcOpElementWriteContext *context) {
            links.WriteContents(context, nullptr);
            properties.WriteContents(context, nullptr);
        });
    ASSERT_FALSE(bytes.empty());
    LcOpHyperlinksOverrideElement linksBack;
    LcOpPropertyOverrideElement propertiesBack;
    // The elements are read in the order in which they were written, links first, since both share
    // one document.
    ASSERT_TRUE(shadowtest::ReadDocument(bytes, m.m_partition, [&](LcOpElementReadContext *context) {
        linksBack.ReadContents(context, nullptr);
        propertiesBack.ReadContents(context, nullptr);
    }));
    const LcOaURLDefVector *list = nullptr;
    ASSERT_TRUE(linksBack.Find(c1, &list));
    ASSERT_EQ(list->Size(), 1);
    EXPECT_TRUE(LcUWideString::Equal(list->Get(0)->GetURL(), W(u"https://example.org/c")));
    const LcOaPropOverrideCatVec *read = nullptr;
    ASSERT_TRUE(propertiesBack.Find(a, &read));
    ASSERT_EQ(read->Size(), 1);
    EXPECT_STREQ(read->Get(0)->GetName()->GetInternalName(), "LcOaPropOverrideCat")
        << "a category read always carries the internal name";
    EXPECT_TRUE(read->Get(0)->GetProperties().Equal(renamed.GetProperties()));

    // Every cut of the document and every flipped byte reads cleanly.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<unsigned char> part(bytes.begin(), bytes.begin() + (long)cut);
        std::vector<unsigned char> flipped = bytes;
        // The mask is not zero, so the byte always changes. The loop starts at a cut of 0, which
        // makes the first shortened input an empty one.
        flipped[cut] ^= 0xA5;
        for (const auto *input : {&part, &flipped}) {
            LcOpHyperlinksOverrideElement l;
            LcOpPropertyOverrideElement p;
            // The result is ignored because damaged input may be refused or may still be readable;
            // what matters is that the read returns. New elements for every input keep one damaged
            // read from affecting the next.
            shadowtest::ReadDocument(*input, m.m_partition, [&](LcOpElementReadContext *context) {
                l.ReadContents(context, nullptr);
                p.ReadContents(context, nullptr);
            });
        }
    }
}

TEST_F(OverrideElementsTest, ClassesRegisterAsDeltaElementsLockedAsElements)
{
    const struct
    {
        const LcOpElementClass *c;
        const char *name;
        unsigned flags;
    } cases[] = {{LcOpHyperlinksOverrideElement::GetClass(), "LcOpHyperlinksOverrideElement", 0x9333},
                 {LcOpPropertyOverrideElement::GetClass(), "LcOpPropertyOverrideElement", 0x9111}};
    for (const auto &c : cases) {
        // Stops the test at a class that is not registered, as the following lines use the
        // pointer.
        ASSERT_NE(c.c, nullptr) << c.name;
        EXPECT_STREQ(c.c->GetName(), c.name);
        EXPECT_EQ(c.c->GetFlags(), c.flags) << c.name;
        EXPECT_EQ((unsigned)c.c->GetShadowedPart(), 0u) << c.name;
        EXPECT_EQ(c.c->GetShadowedType(), LcOpPluginEnum::eLOCK_ELEMENT) << c.name;
    }
    EXPECT_NE(LcOpHyperlinksOverrideElement::GetProtocol(), nullptr) << "the protocol lives with the class";
}

// The stream is written by hand: one category, named Bad, that claims -5 properties. The reader
// must end in error, and the half-read category must not stay in the vector.
TEST_F(OverrideElementsTest, CategoryVectorsRefuseNegativeCounts)
{
    LcUStreamBlockBuffer buffer;
    LcUWriteStream writer(&buffer);
    ASSERT_TRUE(writer.Begin(0, 0));
    writer.WriteInt32(1);
    writer.WriteWideString(W(u"Bad"));
    writer.WriteInt32(-5);
    ASSERT_TRUE(writer.End());
    LcUReadStream reader(&buffer);
    // The buffer is read only after the writer has ended successfully, so the error found below
    // comes from the count and not from an unfinished stream.
    ASSERT_TRUE(reader.Begin(0, 0));
    LcOaPropOverrideCatVec read;
    read.ReadContents(&reader);
    EXPECT_TRUE(reader.IsError());
    EXPECT_EQ(read.Size(), 0);
}

} // namespace
