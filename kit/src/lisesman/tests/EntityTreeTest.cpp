// The entity tree over a container class with a real child list: binding
// (moves, reorders, refusals, test mode, passing to the parent), unique
// names among siblings, child listings (sorting, hidden, inactive,
// descendants, filters), paths, find by path and pattern, and merging.
#include "SessionManagerFixture.h"
#include "sn_bind.h"
#include "sn_emask.h"
#include "sn_entty.h"
#include "sn_notfy.h"
#include "sn_sess.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace
{

// A folder: an ordered child list kept in sibling order, with an answer the
// test chooses for adds.
struct Folder
{
    std::vector<LtEntity> children;
    int addAnswer = 0;
    int value = 0;
    // What the free callback answers; a failure keeps the folder.
    LtStatus freeAnswer = 0;
};

void Relink(Folder *f)
{
    for (size_t i = 0; i < f->children.size(); ++i) {
        RlEntityNode *n = RlEntityNodeOf(f->children[i]);
        n->previousSibling = i ? RlEntityNodeOf(f->children[i - 1]) : nullptr;
        n->nextSibling = i + 1 < f->children.size() ? RlEntityNodeOf(f->children[i + 1]) : nullptr;
    }
}

LtStatus FolderFree(LtEntity, void *data, LtNat32)
{
    auto *f = static_cast<Folder *>(data);
    if (f && f->freeAnswer)
        return f->freeAnswer;
    delete f;
    return 0;
}

LtStatus FolderCopy(LtEntity, void *data, LtEntity, LtNat32, void **out)
{
    auto *copy = new Folder;
    copy->value = data ? static_cast<Folder *>(data)->value : 0;
    *out = copy;
    return 0;
}

int FolderOperation(LtEntity, void *data, LtEntity entity, LtEntity sibling, LtNat32 word)
{
    auto *f = static_cast<Folder *>(data);
    auto &c = f->children;
    if (word & 0x10000) {
        if (!(word & 1)) {
            c.erase(std::remove(c.begin(), c.end(), entity), c.end());
            Relink(f);
        }
        return 0;
    }
    if (word == 0x20004) {
        c.push_back(entity);
        Relink(f);
        return 0;
    }
    if ((word & 0x20000) && f->addAnswer)
        return f->addAnswer;
    if (word & 1)
        return 0;
    if (word & 0x100000)
        c.erase(std::remove(c.begin(), c.end(), entity), c.end());
    auto at = sibling ? std::find(c.begin(), c.end(), sibling) : ((word & 8) ? c.begin() : c.end());
    if (sibling && !(word & 8) && at != c.end())
        ++at;
    const bool atEnd = at == c.end();
    c.insert(at, entity);
    if (atEnd && c.size() > 1) {
        RlEntityNodeOf(c[c.size() - 2])->nextSibling = RlEntityNodeOf(entity);
        RlEntityNodeOf(entity)->previousSibling = RlEntityNodeOf(c[c.size() - 2]);
        RlEntityNodeOf(entity)->nextSibling = nullptr;
    } else {
        Relink(f);
    }
    return 0;
}

int FolderChildren(LtEntity, void *data, void *filter, LtNat32 flags, LtEntityRef *out)
{
    auto *f = static_cast<Folder *>(data);
    *out = nullptr;
    int count = 0;
    for (auto it = f->children.rbegin(); it != f->children.rend(); ++it)
        RlEntityChildListAdd(out, *it, static_cast<_LtEntityMask *>(filter), flags, &count);
    return count;
}

_LtEntityClass *RegisterFolder(const char *name, LtNat32 number)
{
    _LtEntityClass *c = number ? RlEntityClassCreate(name, number) : LiEntityClassCreate(name);
    LiEntityClassSetCallBack(c, RlClassFree, reinterpret_cast<LtFunc>(FolderFree));
    LiEntityClassSetCallBack(c, RlClassCopy, reinterpret_cast<LtFunc>(FolderCopy));
    LiEntityClassSetCallBack(c, RlClassChildOperation, reinterpret_cast<LtFunc>(FolderOperation));
    LiEntityClassSetCallBack(c, RlClassChildren, reinterpret_cast<LtFunc>(FolderChildren));
    return c;
}

std::vector<std::pair<LtNat32, std::string>> &Notified()
{
    static std::vector<std::pair<LtNat32, std::string>> seen;
    return seen;
}

int Recorder(void *, LtNat32, LtNat32 number, const char *text, LtData *, const LtData *, LtNat32)
{
    Notified().push_back({number, text ? text : ""});
    return 0;
}

bool WasNotified(LtNat32 number)
{
    for (const auto &n : Notified())
        if (n.first == number)
            return true;
    return false;
}

class EntityTree : public SessionManagerTest
{
protected:
    void SetUp() override
    {
        SessionManagerTest::SetUp();
        Notified().clear();
        ASSERT_EQ(RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Recorder)), 0u);
        folder = RegisterFolder("folder", 0);
        other = RegisterFolder("other", 0);
        // The root is a directory: made once the directory class is there.
        RegisterFolder("directory", 1);
        ASSERT_EQ(RlEntityRecordsStart(), 0u);
        root = RlEntityTreeRoot();
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(RlEntitySetObjectData(root, new Folder), 0u);
    }
    void TearDown() override
    {
        // Destroying a container leaves its children: the tree goes from
        // the leaves up.
        if (root)
            DestroyBelow(root);
        SessionManagerTest::TearDown();
    }
    void DestroyBelow(LtEntity e)
    {
        LtEntityRef list = nullptr;
        if (RlEntityGetChildren(e, nullptr, 0x1000001, &list) > 0)
            for (LtEntityRef c = list; c; c = c->next) {
                DestroyBelow(c->entity);
                RlEntityDestroy(c->entity, 0x80000000);
            }
        RlEntityRefListFree(list);
    }
    LtEntity Make(const char *name, _LtEntityClass *c = nullptr)
    {
        return LiEntityCreate(name, c ? c : folder, new Folder);
    }
    LtEntity Child(LtEntity container, const char *name, _LtEntityClass *c = nullptr)
    {
        LtEntity e = Make(name, c);
        EXPECT_EQ(LiEntitySetEntity(container, e, nullptr, 0x20000), 0u) << name;
        return e;
    }
    Folder *Of(LtEntity e)
    {
        void *data = nullptr;
        RlEntityGetData(e, &data);
        return static_cast<Folder *>(data);
    }
    std::vector<std::string> Names(LtEntity container, LtNat32 flags = 0, _LtEntityMask *filter = nullptr)
    {
        LtEntityRef list = nullptr;
        std::vector<std::string> names;
        const int count = LiEntityGetChildren(container, filter, flags, &list);
        for (LtEntityRef c = list; c; c = c->next)
            names.push_back(RlEntityGetName(c->entity));
        EXPECT_EQ(count, static_cast<int>(names.size()));
        LiEntityRefDestroy(list);
        return names;
    }
    _LtEntityClass *folder = nullptr, *other = nullptr;
    LtEntity root = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(EntityTree, BindingRefusalsLeaveTheTreeAsItWas)
{
    LtEntity a = Child(root, "a");
    LtEntity b = Child(a, "b");
    LtEntity c = Child(b, "c");
    LtEntity loose = Make("loose");
    const struct
    {
        const char *what;
        LtEntity container, entity, sibling;
        LtNat32 flags;
    } cases[] = {
        {"into itself", a, a, nullptr, 0x30000},
        {"into a child", b, a, nullptr, 0x30000},
        {"into a grandchild", c, a, nullptr, 0x30000},
        {"loose into itself", loose, loose, nullptr, 0x20000},
        {"add while bound", root, b, nullptr, 0x20000},
        {"remove a loose one", nullptr, loose, nullptr, 0x10000},
        {"remove naming a container", a, b, nullptr, 0x10000},
        {"sibling elsewhere", a, loose, c, 0x20000},
        {"reorder into another", root, b, nullptr, 0x100000},
    };
    for (const auto &t : cases)
        EXPECT_EQ(LiEntitySetEntity(t.container, t.entity, t.sibling, t.flags), 0x20000012u) << t.what;
    EXPECT_EQ(RlEntityGetParent(a), root);
    EXPECT_EQ(RlEntityGetParent(b), a);
    EXPECT_EQ(RlEntityGetParent(c), b);
    EXPECT_EQ(RlEntityGetParent(loose), nullptr);
    EXPECT_EQ(Names(a), Texts{"b"});
    EXPECT_EQ(Names(b), Texts{"c"});
    LiEntityDestroy(loose);
}

TEST_F(EntityTree, MovesReordersAndTheContainersAnswers)
{
    LtEntity from = Child(root, "from");
    LtEntity to = Child(root, "to");
    LtEntity x = Child(from, "x");
    LtEntity y = Child(from, "y");
    LtEntity z = Child(from, "z");

    // A move: out of one list, into the other, with its child events.
    Notified().clear();
    ASSERT_EQ(LiEntitySetEntity(to, y, nullptr, 0x30000), 0u);
    EXPECT_EQ(RlEntityGetParent(y), to);
    EXPECT_EQ(Names(from), (Texts{"x", "z"}));
    EXPECT_EQ(Names(to), Texts{"y"});
    EXPECT_TRUE(WasNotified(105));
    EXPECT_TRUE(WasNotified(106));

    // Reorders: first, after a sibling; where it already stands, nothing.
    ASSERT_EQ(LiEntitySetEntity(nullptr, z, nullptr, 0x100008), 0u);
    EXPECT_EQ(Names(from), (Texts{"z", "x"}));
    Notified().clear();
    EXPECT_EQ(LiEntitySetEntity(nullptr, z, nullptr, 0x100008), 0u);
    EXPECT_EQ(LiEntitySetEntity(from, z, x, 0x100008), 0u);
    EXPECT_TRUE(Notified().empty());
    ASSERT_EQ(LiEntitySetEntity(from, z, x, 0x100000), 0u);
    EXPECT_EQ(Names(from), (Texts{"x", "z"}));
    EXPECT_TRUE(WasNotified(127));

    // Test mode: an accepted move changes nothing.
    ASSERT_EQ(LiEntitySetEntity(to, x, nullptr, 0x30001), 0u);
    EXPECT_EQ(RlEntityGetParent(x), from);
    EXPECT_EQ(Names(from), (Texts{"x", "z"}));

    // The container refuses: the entity goes back where it was; with flag
    // 2, or when the container answers 4, its parent takes it.
    Of(to)->addAnswer = 1;
    EXPECT_EQ(LiEntitySetEntity(to, x, nullptr, 0x30000), 0x20000012u);
    EXPECT_EQ(RlEntityGetParent(x), from);
    EXPECT_EQ(Names(from), (Texts{"x", "z"}));
    ASSERT_EQ(LiEntitySetEntity(to, x, nullptr, 0x30002), 0u);
    EXPECT_EQ(RlEntityGetParent(x), root);
    Of(to)->addAnswer = 4;
    ASSERT_EQ(LiEntitySetEntity(to, z, nullptr, 0x30000), 0u);
    EXPECT_EQ(RlEntityGetParent(z), root);
    EXPECT_EQ(Names(from), Texts{});

    // Answer 2: the container placed the entity itself; the tree leaves it.
    Of(to)->addAnswer = 2;
    LtEntity placed = Make("placed");
    EXPECT_EQ(LiEntitySetEntity(to, placed, nullptr, 0x20000), 0u);
    EXPECT_EQ(RlEntityGetParent(placed), nullptr);
    LiEntityDestroy(placed);
}

TEST_F(EntityTree, AccessIsCheckedUnlessSkipped)
{
    LtEntity box = Child(root, "box");
    LtEntity secret = RlEntityCreateWithModes("secret", folder, new Folder, 0x007);
    RlSessionSetCurrentUser((1u << 22) | 7);
    Notified().clear();
    EXPECT_EQ(LiEntitySetEntity(box, secret, nullptr, 0x20000), 0x20000402u);
    EXPECT_TRUE(WasNotified(100));
    Notified().clear();
    EXPECT_EQ(LiEntitySetEntity(box, secret, nullptr, 0x20001), 0x20000402u);
    EXPECT_TRUE(Notified().empty());
    EXPECT_EQ(LiEntitySetEntity(box, secret, nullptr, 0x80020000), 0u);
    EXPECT_EQ(RlEntityGetParent(secret), box);
    RlSessionSetCurrentUser(0);
}

TEST_F(EntityTree, SiblingsGetNumberedNames)
{
    LtEntity box = Child(root, "box");
    std::vector<LtEntity> red;
    for (int i = 0; i < 3; ++i)
        red.push_back(Child(box, "Red"));
    EXPECT_EQ(Names(box), (Texts{"Red", "Red (2)", "Red (3)"}));
    // Renaming Red (3) to Red within the container keeps its number.
    ASSERT_EQ(RlEntityRename(red[2], box, "Red"), 0u);
    EXPECT_STREQ(RlEntityGetName(red[2]), "Red (3)");

    const struct
    {
        const char *added;
        const char *given;
    } cases[] = {
        {"Red", "Red (4)"},     {"Red (2)", "Red (5)"},     {"Blue", "Blue"},       {"Blue", "Blue (2)"},
        {"Box (0)", "Box (0)"}, {"Box (0)", "Box (0) (2)"}, {"Red (9)", "Red (9)"}, {"Red", "Red (10)"},
        {"abc", "abc"},         {"abc", "abc (2)"},         {"(2)", "(2)"},         {"(2)", "(2) (2)"},
    };
    for (const auto &c : cases) {
        LtEntity e = Child(box, c.added);
        EXPECT_STREQ(RlEntityGetName(e), c.given) << c.added;
    }

    // A destroyed sibling's number is free again when it was the highest.
    LtEntityRef list = nullptr;
    ASSERT_EQ(LiEntityFind(box, "Red (10)", nullptr, nullptr, 0, 0x2, 0, &list), 1);
    LtEntity ten = list->entity;
    LiEntityRefDestroy(list);
    ASSERT_EQ(LiEntitySetEntity(nullptr, ten, nullptr, 0x10000), 0u);
    LiEntityDestroy(ten);
    EXPECT_STREQ(RlEntityGetName(Child(box, "Red")), "Red (10)");

    // A child bound without the tree's binding still counts.
    LtEntity quiet = Make("Green");
    Of(box)->children.push_back(quiet);
    ASSERT_EQ(RlEntitySetParent(quiet, box), 0u);
    EXPECT_STREQ(RlEntityGetName(Child(box, "Green")), "Green (2)");
    // The same name in another container is free.
    EXPECT_STREQ(RlEntityGetName(Child(root, "Red")), "Red");
}

// The names a scan of every sibling gives, as the reference the name index
// must agree with.
std::string ScannedName(const std::vector<std::string> &others, const std::string *own,
                        const std::string &wanted)
{
    if (std::find(others.begin(), others.end(), wanted) == others.end())
        return wanted;
    std::string base = wanted;
    const size_t open = wanted.rfind(" (");
    if (wanted.size() > 4 && open != std::string::npos && wanted.back() == ')' && wanted[open + 2] != '0' &&
        open + 3 < wanted.size() && wanted.find_first_not_of("0123456789", open + 2) == wanted.size() - 1)
        base = wanted.substr(0, open);
    auto number = [&](const std::string &name, unsigned long *n) {
        const std::string head = base + " (";
        if (name.size() <= head.size() || name.compare(0, head.size(), head) != 0 || name.back() != ')' ||
            name.find(')', head.size()) != name.size() - 1)
            return false;
        *n = std::strtoul(name.c_str() + head.size(), nullptr, 10);
        return true;
    };
    unsigned long highest = 0, n = 0;
    bool any = false;
    for (const std::string &o : others)
        if (number(o, &n)) {
            highest = any ? std::max(highest, n) : n;
            any = true;
        }
    if (own && number(*own, &n))
        return base + " (" + std::to_string(n) + ")";
    if (!any)
        return wanted + " (2)";
    return base + " (" + std::to_string(highest + 1) + ")";
}

TEST_F(EntityTree, IndexedNamesAgreeWithAScanOfTheSiblings)
{
    LtEntity box = Child(root, "box");
    const char *wanted[] = {"Red",     "Red (2)",     "Red (3)", "Red (07)",
                            "Red (x)", "Red (2) (2)", "Blue",    "Red (12)"};
    std::mt19937 random(11);
    std::vector<LtEntity> children;
    for (int step = 0; step < 600; ++step) {
        const std::string name = wanted[random() % 8];
        std::vector<std::string> others;
        for (LtEntity c : children)
            others.push_back(RlEntityGetName(c));
        const int op = static_cast<int>(random() % 4);
        if (op <= 1 || children.empty()) {
            const std::string expected = ScannedName(others, nullptr, name);
            LtEntity e = Child(box, name.c_str());
            children.push_back(e);
            ASSERT_EQ(RlEntityGetName(e), expected) << "adding " << name << " at step " << step;
        } else if (op == 2) {
            const size_t i = random() % children.size();
            const std::string own = others[i];
            others.erase(others.begin() + static_cast<long>(i));
            const std::string expected = own == name ? own : ScannedName(others, &own, name);
            ASSERT_EQ(RlEntityRename(children[i], box, name.c_str()), 0u);
            ASSERT_EQ(RlEntityGetName(children[i]), expected) << "renaming " << own << " to " << name;
        } else {
            const size_t i = random() % children.size();
            ASSERT_EQ(LiEntitySetEntity(nullptr, children[i], nullptr, 0x10000), 0u);
            LiEntityDestroy(children[i]);
            children.erase(children.begin() + static_cast<long>(i));
        }
    }
}

TEST_F(EntityTree, ChildListsSortFilterAndDescend)
{
    LtEntity box = Child(root, "box");
    Child(box, "pear", other);
    Child(box, "apple", folder);
    Child(box, "fig", other);
    LtEntity kiwi = Child(box, "kiwi", folder);
    Child(kiwi, "seed", folder);
    const LtNat32 folderType = LiEntityClassGetType(folder);
    ASSERT_LT(folderType, LiEntityClassGetType(other));

    const struct
    {
        LtNat32 flags;
        Texts names;
    } cases[] = {
        {0, {"pear", "apple", "fig", "kiwi"}},
        {0x20, {"kiwi", "fig", "apple", "pear"}},
        {4, {"apple", "fig", "kiwi", "pear"}},
        {8 | 4, {"apple", "kiwi", "fig", "pear"}},
        {8 | 4 | 0x20, {"pear", "fig", "kiwi", "apple"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Names(box, c.flags), c.names) << std::hex << c.flags;
    EXPECT_EQ(Names(box, 4, RlEntityMaskForFlag(folderType)), (Texts{"apple", "kiwi"}));
    EXPECT_EQ(Names(box, 2 | 4).size(), 5u);

    // Hidden children only with 0x1000000 or while state flag 4 is set;
    // inactive ones are left out with 0x4000000.
    RlEntityNodeOf(kiwi)->body->flags |= 0x800;
    EXPECT_EQ(Names(box, 4), (Texts{"apple", "fig", "pear"}));
    EXPECT_EQ(Names(box, 4 | 0x1000000), (Texts{"apple", "fig", "kiwi", "pear"}));
    RlEntityTreeUpdateStateFlags(0x40000004);
    EXPECT_EQ(Names(box, 4), (Texts{"apple", "fig", "kiwi", "pear"}));
    RlEntityTreeUpdateStateFlags(0x80000004);
    RlEntityNodeOf(kiwi)->body->flags &= ~0x800u;
    RlEntityNodeOf(kiwi)->body->flags |= 0x100000;
    EXPECT_EQ(Names(box, 4 | 0x4000000), (Texts{"apple", "fig", "pear"}));
    EXPECT_EQ(Names(box, 4), (Texts{"apple", "fig", "kiwi", "pear"}));
}

// A link to an ancestor may be bound below it; listing the descendants
// then meets the ancestor's entities again through the link, and lists
// each once, and a rename of the ancestor, which tells every descendant's
// references, ends.
TEST_F(EntityTree, ALinkToAnAncestorBelowItIsDescendedOnce)
{
    LtEntity a = Child(root, "a");
    LtEntity b = Child(a, "b");
    Child(b, "c");
    LtEntity back = LiEntityLink(a, "back");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(LiEntitySetEntity(b, back, nullptr, 0x20000), 0u);
    EXPECT_EQ(Names(a, 2 | 4), (Texts{"b", "back", "c"}));
    EXPECT_EQ(Names(b, 2 | 4), (Texts{"b", "back", "c"})) << "the link leads back to b itself";
    ASSERT_EQ(RlEntityRename(a, root, "renamed"), 0u);
    EXPECT_STREQ(RlEntityGetName(a), "renamed");
    // The fixture takes the tree apart by walking child lists: the link
    // goes first.
    ASSERT_EQ(LiEntityDestroy(back), 0u);
}

TEST_F(EntityTree, FindByPathAndPattern)
{
    LtEntity box = Child(root, "box");
    LtEntity slash = Child(box, "a/b");
    LtEntity deep = Child(slash, "Red");
    Child(box, "Rod");
    Child(box, "R*d");

    auto findOne = [&](LtEntity start, const char *path, LtNat32 flags) {
        LtEntityRef list = nullptr;
        const int count = LiEntityFind(start, path, nullptr, nullptr, 0, flags, 0, &list);
        LtEntity found = count == 1 ? list->entity : nullptr;
        LiEntityRefDestroy(list);
        return count == 1 ? found : nullptr;
    };
    EXPECT_EQ(findOne(box, "'a/b'", 0), slash);
    EXPECT_EQ(findOne(box, "\"a/b\"/Red", 0), deep);
    EXPECT_EQ(findOne(root, "box/'a/b'/Red", 0), deep);
    EXPECT_EQ(findOne(box, "Red", 0), deep);
    EXPECT_EQ(findOne(box, "nothing/Red", 0), nullptr);
    EXPECT_EQ(RlEntityFindByPath(box, "/'a/b'/Red"), deep);
    EXPECT_STREQ(RlEntityGetPath(deep, 0), "$Root/box/'a/b'/Red");

    // Patterns: '*' runs to the first occurrence of the next character,
    // '?' is one character, '\' quotes.
    const struct
    {
        const char *pattern;
        LtNat32 depth;
        int count;
    } patterns[] = {
        {"R*d", 0, 3}, {"R?d", 0, 3}, {"R\\*d", 0, 1}, {"R*d", 1, 2}, {"*", 0, 5}, {"a*", 1, 1}, {"x*", 0, 0},
    };
    for (const auto &p : patterns) {
        LtEntityRef list = nullptr;
        EXPECT_EQ(LiEntityFind(box, p.pattern, nullptr, nullptr, p.depth, 0x80, 0, &list), p.count)
            << p.pattern << " depth " << p.depth;
        LiEntityRefDestroy(list);
    }

    // An empty path with no start counts the root and everything below it,
    // up to the maximum.
    LtEntityRef list = nullptr;
    EXPECT_EQ(LiEntityFind(nullptr, "", nullptr, nullptr, 0, 0, 0, &list), 6);
    LiEntityRefDestroy(list);
    EXPECT_EQ(LiEntityFind(nullptr, nullptr, nullptr, nullptr, 0, 0, 4, &list), 4);
    LiEntityRefDestroy(list);
    // A path whose archive cannot be found.
    EXPECT_EQ(LiEntityFind(nullptr, "Nowhere/Red", nullptr, nullptr, 0, 0, 0, &list), -1);
    EXPECT_EQ(list, nullptr);
}

TEST_F(EntityTree, MergingReplacesOrKeepsTheDestinationsChildren)
{
    const LtNat32 keep = 0x20000;
    const struct
    {
        bool destinationKeeps, sourceKeeps;
        LtNat32 flags;
        int redValue;
    } cases[] = {
        {false, false, 0, 2}, {false, false, 8, 2}, {true, true, 0, 2},
        {true, true, 8, 1},   {true, false, 0, 1},  {false, true, 8, 2},
    };
    for (const auto &c : cases) {
        LtEntity destination = Child(root, "destination");
        LtEntity source = Make("source");
        LtEntity oldRed = Child(destination, "Red", other);
        Of(oldRed)->value = 1;
        LtEntity newRed = Child(source, "Red", other);
        Of(newRed)->value = 2;
        Child(source, "Blue", other);
        if (c.destinationKeeps)
            RlEntityNodeOf(oldRed)->body->flags |= keep;
        else
            RlEntityNodeOf(oldRed)->body->flags &= ~keep;
        if (c.sourceKeeps)
            RlEntityNodeOf(newRed)->body->flags |= keep;
        else
            RlEntityNodeOf(newRed)->body->flags &= ~keep;
        // Leaves are not merged into each other: a mask without their class.
        EXPECT_EQ(LiEntityMerge(destination, source, RlEntityMaskForFlag(1), c.flags), destination);
        EXPECT_TRUE(RlEntityIsDestroyed(source));
        EXPECT_EQ(Names(destination), (Texts{"Red", "Blue"}));
        LtEntityRef list = nullptr;
        ASSERT_EQ(LiEntityFind(destination, "Red", nullptr, nullptr, 1, 2, 0, &list), 1);
        EXPECT_EQ(Of(list->entity)->value, c.redValue)
            << c.destinationKeeps << c.sourceKeeps << " flags " << c.flags;
        LiEntityRefDestroy(list);
        LiEntitySetEntity(nullptr, destination, nullptr, 0x10000);
        DestroyBelow(destination);
        LiEntityDestroy(destination);
    }

    // Classes that differ merge nothing, and the source stays.
    LtEntity destination = Child(root, "d");
    LtEntity source = Make("s", other);
    EXPECT_EQ(LiEntityMerge(destination, source, nullptr, 0), nullptr);
    EXPECT_FALSE(RlEntityIsDestroyed(source));
    LiEntityDestroy(source);
}

TEST_F(EntityTree, DestroyingAnEntityTakesItOutOfItsParentsChildList)
{
    LtEntity a = Child(root, "a");
    LtEntity b = Child(root, "b");
    LtEntity c = Child(root, "c");
    Notified().clear();
    ASSERT_EQ(LiEntityDestroy(b), 0u);
    // The container's own list no longer holds the freed handle, and the
    // siblings around it are linked to each other.
    EXPECT_EQ(Of(root)->children, (std::vector<LtEntity>{a, c}));
    EXPECT_EQ(RlEntityNodeOf(a)->nextSibling, RlEntityNodeOf(c));
    EXPECT_EQ(RlEntityNodeOf(c)->previousSibling, RlEntityNodeOf(a));
    EXPECT_EQ(Names(root), (Texts{"a", "c"}));
    EXPECT_TRUE(WasNotified(105));
    EXPECT_TRUE(WasNotified(102));

    // Quiet destruction takes the entity out without child events.
    Notified().clear();
    ASSERT_EQ(RlEntityDestroy(c, 0x40000000), 0u);
    EXPECT_EQ(Of(root)->children, (std::vector<LtEntity>{a}));
    EXPECT_FALSE(WasNotified(105));

    // A free callback that fails keeps the entity, and it stays bound.
    Of(a)->freeAnswer = 0x20000002;
    EXPECT_EQ(LiEntityDestroy(a), 0x20000002u);
    EXPECT_FALSE(RlEntityIsDestroyed(a));
    EXPECT_EQ(RlEntityGetParent(a), root);
    EXPECT_EQ(Of(root)->children, (std::vector<LtEntity>{a}));
    Of(a)->freeAnswer = 0;

    // A name freed by destruction is free again for the next sibling.
    LtEntity again = Child(root, "a");
    EXPECT_STREQ(RlEntityGetName(again), "a (2)");
    ASSERT_EQ(LiEntityDestroy(a), 0u);
    LtEntity third = Child(root, "a");
    EXPECT_STREQ(RlEntityGetName(third), "a");
}

} // namespace
