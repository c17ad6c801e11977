// Hyperlink attributes: categories given to new links, link equality, the
// stored forms of every layout (first link only before version 5, no points
// before 7), explicit copies taking the links, and the property listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/LcOaArchive.h"
#include "hyperlink/LcOaExURLAttribute.h"
#include "name/LcOaName.h"
#include "object/LcOaExplicitDict.h"
#include "path/TkPathStreams.h"
#include "property/LcOaProperty.h"
#include "property/LcOaPropertyVector.h"
#include "string/LcUWideString.h"

namespace
{

// The cast only changes the pointer type: nothing is copied, so the result is valid just as long
// as the text passed in. The callers here pass string literals, which live for the whole run.
const unsigned short *W(const char16_t *text)
{
    return reinterpret_cast<const unsigned short *>(text);
}

// A null name and a name without an internal text both become an empty string, so a link that has
// no category shows up as a plain mismatch in EXPECT_EQ and not as a null dereference.
std::string Internal(const LcOaName *name)
{
    return name && name->GetInternalName() ? name->GetInternalName() : "";
}

class URLAttributeTest : public ::testing::Test
{
protected:
    // The archive is set up before the URL classes, and TearDown ends them in the reverse order.
    void SetUp() override
    {
        LcOaArchive::Initialise();
        LcOaURLAttribute::Initialise();
    }
    void TearDown() override
    {
        LcOaURLAttribute::Terminate();
        LcOaArchive::Terminate();
    }

    // Two links: a hyperlink with two points, and a tag.
    LcOaExURLAttribute *Make()
    {
        // The attribute is returned with one reference that belongs to the caller, so each test
        // that calls Make ends with an Unref.
        LcOaExURLAttribute *attribute = new LcOaExURLAttribute;
        attribute->Ref();
        // An address is text: stored as given, never opened.
        attribute->AddURL(W(u"Drawing 7"), W(u"http://127.0.0.1:1/none?q=1#x"), nullptr);
        attribute->EditURLs()->Get(0)->AddAttachmentPoint(LcLPos3f(1, 2, 3));
        // All six coordinates can be held exactly in float as well as in double, so the exact
        // comparison after a round trip does not depend on the stored precision.
        attribute->EditURLs()->Get(0)->AddAttachmentPoint(LcLPos3f(-4.5, 0, 1e6));
        // Both links pass a null category, so the address decides: the tests expect the filled one
        // above to become a hyperlink and this empty one a tag.
        attribute->AddURL(W(u"Note"), W(u""), nullptr);
        return attribute;
    }

    // Writes the attribute to a document of the given version and reads it back from the bytes
    // alone. The result carries one reference for the caller to release, or is null if no object
    // came back.
    LcOaExURLAttribute *RoundTrip(const LcOaExURLAttribute *attribute, int version)
    {
        std::vector<unsigned char> bytes = TkWriteDocument(
            version, [&](LcUWriteStream *stream) { EXPECT_EQ(LcOaBase::Write(stream, attribute), 1); });
        LcOaExURLAttribute *read = nullptr;
        EXPECT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
            // The expected class is handed to the reader, and the static_cast below relies on that
            // check.
            LcOaBase *object = LcOaBase::ReadChecked(stream, LcOaExURLAttribute::GetClassType());
            EXPECT_FALSE(stream->IsError()) << version;
            if (object) {
                // The reference is taken inside the callback, so the object does not depend on the
                // reader once the callback has returned.
                object->Ref();
                read = static_cast<LcOaExURLAttribute *>(object);
            }
        }));
        return read;
    }
};

TEST_F(URLAttributeTest, NewLinksAreHyperlinksOrTags)
{
    LcOaExURLAttribute *attribute = Make();
    EXPECT_EQ(Internal(attribute->GetURLs().Get(0)->GetCategory()), "LcOaURLCategoryHyperlink");
    EXPECT_EQ(Internal(attribute->GetURLs().Get(1)->GetCategory()), "LcOaURLCategoryTag");
    LcUWideStringBuffer text;
    attribute->GetURL(&text);
    EXPECT_TRUE(LcUWideString::Equal(text.GetString(), W(u"http://127.0.0.1:1/none?q=1#x")));
    // SetURL replaces the whole list: the two links from Make become one.
    attribute->SetURL(W(u"Only"), W(u""));
    EXPECT_EQ(attribute->GetURLs().Size(), 1);
    attribute->GetURLName(&text);
    EXPECT_TRUE(LcUWideString::Equal(text.GetString(), W(u"Only")));
    attribute->EditURLs()->Clear();
    // The buffer still holds "Only" from the call above, so finding it empty shows that GetURL
    // clears it when there are no links.
    attribute->GetURL(&text);
    EXPECT_TRUE(text.IsEmpty());
    attribute->Unref();
}

TEST_F(URLAttributeTest, EqualityComparesPointsInOrder)
{
    LcOaURLDef a;
    a.SetName(W(u"n"));
    a.SetURL(W(u"u"));
    a.AddAttachmentPoint(LcLPos3f(1, 0, 0));
    a.AddAttachmentPoint(LcLPos3f(0, 1, 0));
    LcOaURLDef b(a);
    EXPECT_TRUE(a == b);
    LcOaURLDef swapped;
    swapped.SetName(W(u"n"));
    swapped.SetURL(W(u"u"));
    // These are the two points of a in exchanged order, with the same name and address, so only
    // the order can make the links differ.
    swapped.AddAttachmentPoint(LcLPos3f(0, 1, 0));
    swapped.AddAttachmentPoint(LcLPos3f(1, 0, 0));
    EXPECT_TRUE(a != swapped);
    LcOaURLDef none;
    none.SetName(W(u"n"));
    none.SetURL(W(u"u"));
    EXPECT_TRUE(a != none);
    // Assignment replaces the points and does not add to them: b had two and must end with none.
    b = none;
    EXPECT_EQ(b.GetNumAttachmentPoints(), 0);
    EXPECT_TRUE(b == none);
}

TEST_F(URLAttributeTest, StoredFormsKeepWhatEachVersionHolds)
{
    LcOaExURLAttribute *attribute = Make();
    // The versions lie around both format changes: 3 is below 5, 6 is between 5 and 7, and 72 is
    // above both.
    struct Case
    {
        int version;
        int links;
        int points;
    } cases[] = {{3, 1, 0}, {6, 2, 0}, {72, 2, 2}};
    for (const Case &c : cases) {
        LcOaExURLAttribute *read = RoundTrip(attribute, c.version);
        ASSERT_NE(read, nullptr) << c.version;
        ASSERT_EQ(read->GetURLs().Size(), c.links) << c.version;
        const LcOaURLDef &first = *read->GetURLs().Get(0);
        EXPECT_TRUE(LcUWideString::Equal(first.GetName(), attribute->GetURLs().Get(0)->GetName()));
        EXPECT_TRUE(LcUWideString::Equal(first.GetURL(), attribute->GetURLs().Get(0)->GetURL()));
        // Without stored categories the link text decides.
        EXPECT_EQ(Internal(first.GetCategory()), "LcOaURLCategoryHyperlink") << c.version;
        EXPECT_EQ(first.GetNumAttachmentPoints(), c.points) << c.version;
        // At version 3 only one link comes back, so index 1 must not be asked for.
        if (c.links > 1) {
            EXPECT_EQ(Internal(read->GetURLs().Get(1)->GetCategory()), "LcOaURLCategoryTag");
        }
        // Full equality includes the points, so it can hold only for the version that stores them.
        if (c.version == 72) {
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE(*read->GetURLs().Get(i) == *attribute->GetURLs().Get(i)) << i;
        }
        read->Unref();
    }
    // An attribute without links writes two empty texts before version 5
    // and reads back without links.
    LcOaExURLAttribute *empty = new LcOaExURLAttribute;
    empty->Ref();
    LcOaExURLAttribute *read = RoundTrip(empty, 3);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetURLs().Size(), 0);
    read->Unref();
    empty->Unref();
    attribute->Unref();
}

TEST_F(URLAttributeTest, LinksReadBeforePointsKeepTheirPoints)
{
    LcOaURLDef link;
    link.SetName(W(u"a"));
    link.SetURL(W(u"b"));
    std::vector<unsigned char> bytes =
        TkWriteDocument(6, [&](LcUWriteStream *stream) { link.WriteContents(stream); });
    LcOaURLDef target;
    // The point is added before the read, so a final count of 1 tells points left alone from
    // points cleared, which would give 0. The address changes in the same read, which shows that
    // the link was really read.
    target.AddAttachmentPoint(LcLPos3f(7, 8, 9));
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        target.ReadContents(stream);
        EXPECT_FALSE(stream->IsError());
    }));
    EXPECT_EQ(target.GetNumAttachmentPoints(), 1);
    EXPECT_TRUE(LcUWideString::Equal(target.GetURL(), W(u"b")));
}

TEST_F(URLAttributeTest, DamagedCountsEndWithTheData)
{
    std::vector<unsigned char> bytes = TkWriteDocument(72, [&](LcUWriteStream *stream) {
        // The count promises 2147483647 links, but only one follows. The reader has to stop on the
        // stream error when the data runs out, not trust the count.
        stream->WriteInt32(0x7FFFFFFF);
        LcOaURLDef link;
        link.SetName(W(u"x"));
        link.SetURL(W(u"y"));
        link.WriteContents(stream);
    });
    ASSERT_TRUE(TkReadDocument(bytes, [&](LcUReadStream *stream) {
        LcOaURLDefVector links;
        links.ReadContents(stream);
        EXPECT_TRUE(stream->IsError());
        // The complete link must survive the error. The size is checked only from below, so a
        // further link begun when the data ended is allowed.
        ASSERT_GE(links.Size(), 1);
        EXPECT_TRUE(LcUWideString::Equal(links.Get(0)->GetURL(), W(u"y")));
    }));
}

TEST_F(URLAttributeTest, ExplicitCopiesTakeTheLinks)
{
    LcOaURLAttribute *implicit = new LcOaURLAttribute;
    implicit->Ref();
    implicit->AddURL(W(u"n"), W(u"u"), nullptr);
    LcOaExplicitDict dict;
    LcOaSceneBase *copy = implicit->MakeExplicit(&dict);
    ASSERT_NE(copy, nullptr);
    copy->Ref();
    EXPECT_EQ(copy->GetType(), LcOaExURLAttribute::GetClassType());
    EXPECT_EQ(static_cast<LcOaExURLAttribute *>(copy)->GetURLs().Size(), 1);
    // The links are moved, not shared: the copy now has the one link and the implicit attribute
    // has none.
    EXPECT_EQ(implicit->GetURLs().Size(), 0);
    // An attribute that is already explicit returns itself, so no second copy is made.
    EXPECT_EQ(copy->MakeExplicit(&dict), copy);
    copy->Unref();
    implicit->Unref();
}

TEST_F(URLAttributeTest, PropertiesListEveryLinkAndAskedPoints)
{
    LcOaExURLAttribute *attribute = new LcOaExURLAttribute;
    attribute->Ref();
    LcOaPropertyVector properties;
    attribute->GetProperties(&properties, nullptr, LcOaAttribute::ePROPS_ATTACHMENTS);
    EXPECT_EQ(properties.Size(), 0);
    for (const char16_t *name : {u"a", u"b", u"c"})
        attribute->AddURL(W(name), W(u"u"), nullptr);
    attribute->EditURLs()->Get(1)->AddAttachmentPoint(LcLPos3f(1, 2, 3));
    attribute->GetProperties(&properties, nullptr, LcOaAttribute::ePROPS_ATTACHMENTS);
    // Three links give a name, an address and a category each, which is 9, and the single point
    // adds X, Y and Z, which makes 12.
    ASSERT_EQ(properties.Size(), 12);
    std::vector<std::string> names;
    for (int i = 0; i < properties.Size(); ++i)
        names.push_back(Internal(properties[i]->GetName()));
    EXPECT_EQ(names[0], "LcOaURLAttributeName");
    // The first link's names have no number and later ones end in their index. Link 1 fills
    // entries 3 to 5, its point 6 to 8, and link 2 fills 9 to 11.
    EXPECT_EQ(names[3], "LcOaURLAttributeName1");
    EXPECT_EQ(names[6], "LcOaURLAttributeAttachmentPoint1[0].X");
    EXPECT_EQ(names[8], "LcOaURLAttributeAttachmentPoint1[0].Z");
    EXPECT_EQ(names[11], "LcOaURLAttributeCategory2");
    attribute->GetProperties(&properties, nullptr, LcOaAttribute::ePROPS_DEFAULT);
    // Without the points 9 remain. The same vector is passed again, so this also shows that
    // GetProperties refills it; appending would give 21.
    EXPECT_EQ(properties.Size(), 9);
    attribute->Unref();
}

} // namespace
