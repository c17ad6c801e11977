// Explicit copies of a scene graph: shared nodes and attributes stay
// shared, copies of one class share one class name, names and flags carry
// over, and an explicit graph converts to itself.
#include <gtest/gtest.h>

#include "name/LcOaName.h"
#include "object/LcOaExplicitDict.h"
#include "scene/LcOaExGroup.h"
#include "scene/LcOaGroup.h"
#include "scene/TkGraphNodes.h"
#include "string/LcUWideLiteral.h"
#include "string/LcUWideStringBuffer.h"

namespace
{

constexpr LcUWideLiteral kShared(u"Bracket");

using SceneExplicitTest = TkGraphTest;

TEST_F(SceneExplicitTest, SharingNamesAndFlagsSurviveTheCopy)
{
    // root holds S twice and T, which holds S again; S and T carry the same
    // class, and one transform is shared by S and T.
    LcOaGroup *root = new LcOaGroup;
    root->Ref();
    LcOaGroup *s = new LcOaGroup;
    LcOaGroup *t = new LcOaGroup;
    s->SetUserName(kShared);
    s->SetComposite(1);
    s->SetOverrideMaterial(1);
    LcOaName *part = new LcOaName((const unsigned short *)nullptr, "TkPart");
    s->SetClassNameEx(part);
    t->SetClassNameEx(new LcOaName((const unsigned short *)nullptr, "TkPart"));
    LcOaExTransform *lift = TkTransform(1, 1, 1, 0, 0, 2);
    lift->SetDynamic(1);
    s->AddAttribute(lift);
    t->AddAttribute(lift);
    s->AddChild(new TkGeometryNode(TkBox(0, 0, 0, 1, 1, 1)));
    t->AddChild(s);
    root->AddChild(s);
    root->AddChild(t);
    root->AddChild(s);

    LcOaExGroup *copy = nullptr;
    {
        LcOaExplicitDict dict;
        LcOaSceneBase *form = root->MakeExplicit(&dict);
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(form->GetType(), LcOaExGroup::GetClassType());
        copy = static_cast<LcOaExGroup *>(form);
        copy->Ref();
        EXPECT_EQ(dict.Size(), 3) << "root, S and T, each once";
        // Asked again, the same copy.
        EXPECT_EQ(root->MakeExplicit(&dict), copy);
    }
    root->Unref();

    ASSERT_EQ(copy->GetNumChildren(), 3);
    LcOaNode *sCopy = copy->GetChild(0);
    LcOaNode *tCopy = copy->GetChild(1);
    EXPECT_EQ(copy->GetChild(2), sCopy);
    ASSERT_EQ(sCopy->GetType(), LcOaExGroup::GetClassType());
    ASSERT_EQ(tCopy->GetType(), LcOaExGroup::GetClassType());
    EXPECT_EQ(static_cast<LcOaGroup *>(tCopy)->GetChild(0), sCopy);
    // The geometry node (already explicit as far as this graph goes) and
    // the explicit transform are shared as they were.
    EXPECT_EQ(sCopy->GetAttribute(0), lift);
    EXPECT_EQ(tCopy->GetAttribute(0), lift);
    EXPECT_EQ(lift->GetNumOwners(), 2) << "the copies replaced the originals as owners";
    EXPECT_TRUE(sCopy->IsComposite());
    EXPECT_TRUE(sCopy->IsOverrideMaterial());
    EXPECT_TRUE(sCopy->IsGroup());
    LcUWideStringBuffer name;
    sCopy->GetUserNameA(&name);
    EXPECT_TRUE(name == kShared);
    ASSERT_NE(sCopy->GetClassNameEx(), nullptr);
    EXPECT_STREQ(sCopy->GetClassNameA(), "TkPart");
    EXPECT_EQ(sCopy->GetClassNameEx(), tCopy->GetClassNameEx()) << "one interned name per class";

    // An explicit graph converts in place to itself, entering nothing.
    {
        LcOaExplicitDict dict;
        EXPECT_EQ(copy->MakeExplicit(&dict), copy);
        EXPECT_EQ(dict.Size(), 0);
        EXPECT_EQ(copy->GetChild(0), sCopy);
    }
    copy->Unref();
}

TEST_F(SceneExplicitTest, ADeepChainIsCopiedWithoutDeepRecursion)
{
    LcOaGroup *top = new LcOaGroup;
    top->Ref();
    LcOaGroup *at = top;
    for (int i = 1; i < 100000; ++i) {
        LcOaGroup *next = new LcOaGroup;
        at->AddChild(next);
        at = next;
    }
    LcOaExplicitDict dict;
    LcOaSceneBase *form = top->MakeExplicit(&dict);
    ASSERT_NE(form, nullptr);
    // The copy reaches as deep as any document may; below that the
    // original groups are kept.
    EXPECT_EQ(dict.Size(), LcOaGroup::kMaxExplicitDepth + 1);
    top->Unref();
}

} // namespace
