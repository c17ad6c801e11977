// A session's library: archives added to its pre-defined archives are
// merged into it as references and taken out again with them, the library
// containers the application was handed are looked up again (205), and the
// session starts again from the template when the last archive goes. Also
// the library container of a class, default containers written while the
// session made none, and the follow-up of a scene's child events through a
// reference to the scene.
#include "FakeEntityClasses.h"
#include "SessionManagerFixture.h"
#include "sn_api.h"
#include "sn_arciv.h"
#include "sn_bind.h"
#include "sn_class.h"
#include "sn_dir.h"
#include "sn_entty.h"
#include "sn_evars.h"
#include "sn_ref.h"
#include "sn_scene.h"
#include "sn_sess.h"
#include "sn_slib.h"

#include <set>
#include <string>
#include <vector>

namespace
{

struct Heard
{
    LtNat32 number;
    LtNat32 code;
    LtEntity before, after;
    LtNat32 user;
};

std::vector<Heard> g_heard;
// The answer to question 208.
int g_answer208 = 0;

int Recorder(void *, LtNat32, LtNat32 number, const char *, LtData *, const LtData *arguments, LtNat32 count)
{
    Heard h{number, 0, nullptr, nullptr, RlSessionCurrentUser()};
    if (number == 205 && count == 4) {
        h.code = arguments[0].value.n32;
        h.before = static_cast<LtEntity>(arguments[2].value.ptr);
        h.after = static_cast<LtEntity>(arguments[3].value.ptr);
    }
    g_heard.push_back(h);
    return number == 208 ? g_answer208 : 0;
}

std::vector<Heard> HeardOf(LtNat32 number)
{
    std::vector<Heard> out;
    for (const Heard &h : g_heard)
        if (h.number == number)
            out.push_back(h);
    return out;
}

std::string Reference(LtNat32 id)
{
    return std::string("\x01") + std::to_string(id);
}

class SessionLibrary : public SessionManagerTest
{
protected:
    void SetUp() override
    {
        SessionManagerTest::SetUp();
        material = FakeTestClassRegisterAs("material", 3);
        shader = FakeTestClassRegisterAs("shader", 4);
        g_heard.clear();
        g_answer208 = 0;
        RlSessionSetMessageHandler(nullptr, reinterpret_cast<LtFunc>(Recorder));
    }
    void TearDown() override
    {
        RlSessionSetCurrentUser(0);
        if (stock)
            RlEntityDestroy(stock, 0x40000001);
        SessionManagerTest::TearDown();
    }
    LtEntity Directory(const char *name, LtEntity parent)
    {
        LtEntity d = RlDirectoryEntityCreate(name, nullptr);
        EXPECT_NE(d, nullptr);
        if (parent) {
            EXPECT_EQ(RlEntitySetEntity(d, parent, nullptr, 0x20000), 0u);
        }
        return d;
    }
    LtEntity Put(LtEntity e, LtEntity parent)
    {
        EXPECT_EQ(RlEntitySetEntity(e, parent, nullptr, 0x20000), 0u);
        return e;
    }
    // The template: "Library" with "Materials" holding a reference to the
    // stock material "Base".
    void MakeTemplate()
    {
        stock = Directory("Stock", nullptr);
        base = Put(LiEntityCreate("Base", material, FakeData(1)), stock);
        LtEntity library = Directory("Library", nullptr);
        Put(RlReferenceEntityCreate(nullptr, nullptr, base), Directory("Materials", library));
        RlSessionSetLibraryTemplate(library);
    }
    // An archive over a tree of class directories: each pair is a class
    // directory's name and the entity put into it.
    LtEntity Archive(const char *name, std::vector<std::pair<const char *, LtEntity>> contents)
    {
        LtEntity root = Directory(name, nullptr);
        for (auto &[folder, entity] : contents) {
            LtEntity d = RlEntityFind(root, folder, nullptr, nullptr, nullptr, 1, 0x1000002, 1, &found) > 0
                             ? found->entity
                             : Directory(folder, root);
            RlEntityRefListFree(found);
            found = nullptr;
            Put(entity, d);
        }
        LtEntity archive = RlArchiveEntityCreate(name, nullptr, root);
        EXPECT_NE(archive, nullptr);
        return archive;
    }
    LtStatus Predefined(bool add, LtEntity archive)
    {
        LtData arguments[2] = {};
        arguments[0].type = LtTypeBoolean;
        arguments[0].value.n32 = add;
        arguments[1].value.ptr = archive;
        return RlSessionAction(session, 0xC08009, arguments);
    }
    LtEntity Variable(LtNat32 code)
    {
        LtData out{};
        EXPECT_EQ(RlSessionGetVariable(session, code, &out), 0u);
        return static_cast<LtEntity>(out.value.ptr);
    }
    static std::vector<LtEntity> Children(LtEntity e)
    {
        std::vector<LtEntity> out;
        LtEntityRef list = nullptr;
        RlEntityGetChildren(e, nullptr, 0x1000001, &list);
        for (LtEntityRef c = list; c; c = c->next)
            out.push_back(c->entity);
        RlEntityRefListFree(list);
        return out;
    }
    // The entities the children of a directory stand for (references
    // followed), in no order.
    static std::multiset<LtEntity> Targets(LtEntity directory)
    {
        std::multiset<LtEntity> out;
        for (LtEntity c : Children(directory))
            out.insert(RlEntityResolveLink(c, c, 1, nullptr));
        return out;
    }
    LtEntity Session()
    {
        session = LiEntityCreateSession("Work", nullptr);
        EXPECT_NE(session, nullptr);
        record = RlSessionRecordOf(session);
        return session;
    }
    _LtEntityClass *material = nullptr, *shader = nullptr;
    LtEntity stock = nullptr, base = nullptr;
    LtEntity session = nullptr;
    RlSessionRecord *record = nullptr;
    LtEntityRef found = nullptr;
};

TEST_F(SessionLibrary, ANewSessionsLibraryIsACopyOfTheTemplate)
{
    MakeTemplate();
    Session();
    ASSERT_NE(record->library, nullptr);
    EXPECT_NE(record->library, RlSessionLibraryTemplate());
    EXPECT_EQ(RlEntityGetParent(record->library), session);
    LtEntity materials = Variable(0xC00C03);
    ASSERT_NE(materials, nullptr);
    EXPECT_EQ(RlEntityGetParent(materials), record->library);
    ASSERT_EQ(Children(materials).size(), 1u);
    EXPECT_STREQ(RlEntityGetName(Children(materials)[0]), "Base");
    EXPECT_EQ(Variable(0xC00C04), nullptr) << "no shader directory in the template";
}

TEST_F(SessionLibrary, AddingArchivesMergesThemIntoTheLibraryAndRemovingThemTakesThemOut)
{
    MakeTemplate();
    Session();
    LtEntity red = LiEntityCreate("Red", material, FakeData(2));
    LtEntity glass = LiEntityCreate("Glass", shader, FakeData(3));
    LtEntity blue = LiEntityCreate("Blue", material, FakeData(4));
    LtEntity a = Archive("A", {{"Materials", red}, {"shader", glass}});
    LtEntity b = Archive("B", {{"Materials", blue}});
    LtEntity templateCopy = record->library;
    LtEntity copyMaterials = Variable(0xC00C03);
    ASSERT_EQ(Children(copyMaterials).size(), 1u);
    LtEntity templateBase = Children(copyMaterials)[0];

    // The first archive: the pre-defined archives are made, and the
    // library becomes the session's own merge.
    ASSERT_EQ(Predefined(true, a), 0u);
    LtEntity predefined = record->predefined;
    ASSERT_NE(predefined, nullptr);
    EXPECT_EQ(RlEntityGetParent(a), predefined);
    EXPECT_STREQ(RlEntityGetName(predefined), "Pre-defined archives");
    EXPECT_EQ(RlEntityTestFlags(predefined, 0x200), 0x200u);
    EXPECT_EQ(Variable(0xC00002), predefined);
    ASSERT_EQ(HeardOf(205).size(), 1u) << "no container handed out changed";
    EXPECT_EQ(HeardOf(205)[0].code, 0xC00002u);
    EXPECT_EQ(HeardOf(205)[0].before, nullptr);
    EXPECT_EQ(HeardOf(205)[0].after, predefined);
    EXPECT_EQ(record->flags & 0x8, 0x8u);
    // The merge went into the session's copy of the template, which keeps
    // what it held.
    LtEntity merged = record->library;
    EXPECT_EQ(merged, templateCopy);
    LtEntity materials = Variable(0xC00C03);
    EXPECT_EQ(materials, copyMaterials);
    EXPECT_EQ(Targets(materials), (std::multiset<LtEntity>{templateBase, red}));
    LtEntity shaders = Variable(0xC00C04);
    ASSERT_NE(shaders, nullptr);
    EXPECT_STREQ(RlEntityGetName(shaders), "shader");
    EXPECT_EQ(Targets(shaders), std::multiset<LtEntity>{glass});
    EXPECT_EQ(RlEntityGetParent(RlEntityGetParent(red)), RlEntityResolveLink(a, a, 1, nullptr))
        << "only references entered the library";

    // The same archive again is refused.
    g_heard.clear();
    EXPECT_EQ(Predefined(true, a), 0x20000012u);
    EXPECT_EQ(HeardOf(212).size(), 1u);
    EXPECT_EQ(Children(predefined).size(), 1u);

    // A second archive is merged into the same library.
    ASSERT_EQ(Predefined(true, b), 0u);
    EXPECT_EQ(record->library, merged);
    EXPECT_EQ(Targets(materials), (std::multiset<LtEntity>{templateBase, red, blue}));
    EXPECT_TRUE(HeardOf(205).empty()) << "no container changed";

    // Taking A out takes its references with it, and the shader directory
    // it left empty; the application hears of the container that went.
    g_heard.clear();
    ASSERT_EQ(Predefined(false, a), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(a));
    EXPECT_EQ(record->library, merged);
    EXPECT_EQ(Targets(materials), (std::multiset<LtEntity>{templateBase, blue}));
    EXPECT_TRUE(RlEntityIsDestroyed(shaders));
    EXPECT_EQ(Variable(0xC00C04), nullptr);
    ASSERT_EQ(HeardOf(205).size(), 1u);
    EXPECT_EQ(HeardOf(205)[0].code, 0xC00C04u);
    EXPECT_EQ(HeardOf(205)[0].before, shaders);
    EXPECT_EQ(HeardOf(205)[0].after, nullptr);

    // The last one: the directory goes and the library starts again from
    // the template.
    g_heard.clear();
    ASSERT_EQ(Predefined(false, b), 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(predefined));
    EXPECT_EQ(record->predefined, nullptr);
    EXPECT_EQ(record->flags & 0x8, 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(merged));
    ASSERT_NE(record->library, nullptr);
    EXPECT_EQ(RlEntityGetParent(record->library), session);
    LtEntity fresh = Variable(0xC00C03);
    ASSERT_EQ(Children(fresh).size(), 1u);
    EXPECT_EQ(RlEntityGetParent(fresh), record->library);
    ASSERT_EQ(HeardOf(205).size(), 2u);
    EXPECT_EQ(HeardOf(205)[0].code, 0xC00002u);
    EXPECT_EQ(HeardOf(205)[0].before, predefined);
    EXPECT_EQ(HeardOf(205)[0].after, nullptr);
    EXPECT_EQ(HeardOf(205)[1].code, 0xC00C03u);
    EXPECT_EQ(HeardOf(205)[1].before, materials);
    EXPECT_EQ(HeardOf(205)[1].after, fresh);
}

TEST_F(SessionLibrary, AnArchiveNotMadeOfClassDirectoriesIsRefusedAndDestroyed)
{
    MakeTemplate();
    Session();
    LtEntity library = record->library;
    LtEntity root = Directory("Loose", nullptr);
    Put(LiEntityCreate("Red", material, FakeData(2)), root);
    LtEntity loose = RlArchiveEntityCreate("Loose", nullptr, root);
    ASSERT_NE(loose, nullptr);
    // The step runs as user 0 and gives the caller's user word back.
    RlSessionSetCurrentUser(0x400000);
    EXPECT_EQ(Predefined(true, loose), 0x20000012u);
    EXPECT_EQ(RlSessionCurrentUser(), 0x400000u);
    ASSERT_EQ(HeardOf(214).size(), 1u);
    EXPECT_EQ(HeardOf(214)[0].user, 0u);
    EXPECT_TRUE(RlEntityIsDestroyed(loose));
    EXPECT_TRUE(Children(record->predefined).empty());
    EXPECT_EQ(record->library, library) << "the library stays as it was";
    EXPECT_EQ(record->flags & 0x8, 0u);
}

TEST_F(SessionLibrary, RemovalRunsAsUserZeroAndRefusesWhatIsNoPredefinedArchive)
{
    MakeTemplate();
    Session();
    LtEntity a = Archive("A", {{"Materials", LiEntityCreate("Red", material, FakeData(2))}});
    LtEntity other = Archive("Other", {{"Materials", LiEntityCreate("Green", material, FakeData(5))}});
    EXPECT_EQ(Predefined(false, a), 0x20000012u) << "no pre-defined archives yet";
    ASSERT_EQ(Predefined(true, a), 0u);
    EXPECT_EQ(Predefined(false, other), 0x20000012u) << "not one of them";
    EXPECT_EQ(Predefined(true, nullptr), 0x20000012u);
    RlSessionSetCurrentUser(0x400000);
    g_heard.clear();
    ASSERT_EQ(Predefined(false, a), 0u);
    EXPECT_EQ(RlSessionCurrentUser(), 0x400000u);
    ASSERT_FALSE(HeardOf(102).empty());
    for (const Heard &h : g_heard)
        EXPECT_EQ(h.user, 0u) << "heard " << h.number;
    RlEntityDestroy(other, 0x40000001);
}

TEST_F(SessionLibrary, TheLibraryContainerOfAClassIsMadeOnceWithAReferenceIntoTheLibrary)
{
    MakeTemplate();
    Session();
    auto container = [&](LtNat32 n, LtEntity *out) {
        LtData arguments[2] = {};
        arguments[0].value.n32 = n;
        arguments[1].value.ptr = out;
        return RlSessionAction(session, 0xC0800A, arguments);
    };
    LtEntity first = nullptr, second = nullptr;
    ASSERT_EQ(container(3, &first), 0u);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(container(3, &second), 0u);
    EXPECT_EQ(second, first);
    LtEntity archives = RlSessionGetDefaultEntity(record, 5, false);
    EXPECT_EQ(RlEntityGetParent(first), archives);
    EXPECT_EQ(RlEntityGetName(first), Reference(3103));
    EXPECT_EQ(RlEntityTestFlags(first, 0x800), 0x800u) << "hidden";
    const std::vector<LtEntity> held = Children(first);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(RlEntityGetName(held[0]), Reference(1000));
    LtData path{}, flags{};
    ASSERT_EQ(RlEntityGetVariable(held[0], kRlReferencePath, &path), 0u);
    EXPECT_EQ(std::string(path.value.str), "Work/Library/" + Reference(3103));
    ASSERT_EQ(RlEntityGetVariable(held[0], kRlReferenceFlags, &flags), 0u);
    EXPECT_EQ(flags.value.n32 & kRlReferenceAlwaysResolve, kRlReferenceAlwaysResolve);
    LtEntity other = nullptr;
    ASSERT_EQ(container(4, &other), 0u);
    EXPECT_NE(other, first);
}

TEST_F(SessionLibrary, WithoutALibraryTheContainerHoldsNoReference)
{
    Session();
    ASSERT_EQ(record->library, nullptr) << "no template";
    LtEntity made = nullptr;
    LtData arguments[2] = {};
    arguments[0].value.n32 = 3;
    arguments[1].value.ptr = &made;
    ASSERT_EQ(RlSessionAction(session, 0xC0800A, arguments), 0u);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(Children(made).empty());
}

// Writing a default container while the session made none: the stored one
// hands its children over (the application is asked only when there are
// any; answer 3 keeps them where they are) and goes.
TEST_F(SessionLibrary, WritingADefaultContainerTakesOverTheStoredOne)
{
    const struct
    {
        const char *what;
        bool children;
        int answer;
        bool asked, moved, oldStays;
    } cases[] = {
        {"children, yes", true, 2, true, true, false},
        {"children, no", true, 3, true, false, true},
        {"no children: no question", false, 3, false, false, false},
    };
    Session();
    for (const auto &c : cases) {
        LtEntity old = Directory("Old", nullptr);
        ASSERT_EQ(RlEntitySetEntity(old, record->current, nullptr, 0x80020000), 0u);
        LtEntity red = c.children ? Put(LiEntityCreate("Red", material, FakeData(2)), old) : nullptr;
        record->storedDefaults[3] = old;
        record->madeDefaults.erase(3);
        LtEntity fresh = Directory("New", nullptr);
        g_heard.clear();
        g_answer208 = c.answer;
        LtData value{};
        value.type = LtTypeGenericPtr;
        value.value.ptr = fresh;
        ASSERT_EQ(RlSessionSetVariable(session, 0xC08403, &value), 0u) << c.what;
        EXPECT_EQ(HeardOf(208).size(), c.asked ? 1u : 0u) << c.what;
        if (red) {
            EXPECT_EQ(RlEntityGetParent(red), c.moved ? fresh : old) << c.what;
        }
        EXPECT_EQ(RlEntityIsDestroyed(old), !c.oldStays) << c.what;
        EXPECT_EQ(record->storedDefaults.count(3), c.oldStays ? 1u : 0u) << c.what;
        EXPECT_EQ(record->madeDefaults[3], fresh) << c.what;
        ASSERT_EQ(HeardOf(205).size(), 1u) << c.what;
        EXPECT_EQ(HeardOf(205)[0].code, 0xC08403u);
        EXPECT_EQ(HeardOf(205)[0].after, fresh);
        if (c.oldStays) {
            record->storedDefaults.erase(3);
            LiEntityDestroy(old);
        }
        record->madeDefaults.erase(3);
        LiEntityDestroy(fresh);
    }
}

TEST_F(SessionLibrary, AContainerWrittenFromInsideTheStoredOneSurvivesIt)
{
    Session();
    LtEntity old = Directory("Old", nullptr);
    ASSERT_EQ(RlEntitySetEntity(old, record->current, nullptr, 0x80020000), 0u);
    LtEntity red = Put(LiEntityCreate("Red", material, FakeData(2)), old);
    LtEntity inner = Directory("Inner", old);
    record->storedDefaults[3] = old;
    g_answer208 = 2;
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = inner;
    ASSERT_EQ(RlSessionSetVariable(session, 0xC08403, &value), 0u);
    EXPECT_FALSE(RlEntityIsDestroyed(inner));
    EXPECT_EQ(RlEntityGetParent(inner), record->current);
    EXPECT_EQ(RlEntityGetParent(red), inner);
    EXPECT_TRUE(RlEntityIsDestroyed(old));
    EXPECT_EQ(Variable(0xC08403), inner);
}

// A session whose current scene is a reference to a scene follows the
// children of the scene it stands for: the tree's child events reach it as
// the reference's events (115), and the follow-up takes 115 and 122 alike.
TEST_F(SessionLibrary, ASceneHeldThroughAReferenceIsFollowedThroughItsEvents)
{
    Session();
    LtEntity shared = RlSessionSceneCreate("Shared", "Shared studio", "Shared scenery");
    ASSERT_NE(shared, nullptr);
    LtEntity link = RlReferenceEntityCreate(nullptr, nullptr, shared);
    ASSERT_NE(link, nullptr);
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = link;
    ASSERT_EQ(RlSessionSetVariable(session, 0xC08808, &value), 0u);
    ASSERT_EQ(record->scene, link);
    LtEntity scenery = Variable(0xC08809);
    ASSERT_NE(scenery, nullptr);
    EXPECT_EQ(RlEntityGetParent(scenery), shared);

    const struct
    {
        LtNat32 number;
        LtNat32 inner;
        LtEntity scene;
        LtEntity expected;
    } cases[] = {
        {115, 105, link, nullptr},   {122, 106, link, scenery},
        {115, 105, shared, scenery}, // not the scene the session holds
        {115, 127, link, scenery},   // not a child event
        {102, 105, link, scenery},   // not a scene event
    };
    for (const auto &c : cases) {
        const LtData arguments[3] = {RlDataPointer(c.scene), RlDataPointer(scenery), RlDataNat32(c.inner)};
        RlSessionFollowNotification(c.number, arguments, 3);
        EXPECT_EQ(Variable(0xC08809), c.expected) << c.number << " " << c.inner;
    }
    // The references' own notifications name the entities as texts and
    // change nothing.
    const LtData texts[3] = {RlDataText("Shared"), RlDataText("Shared scenery"), RlDataNat32(105)};
    EXPECT_EQ(RlSessionFollowNotification(115, texts, 3), 0u);
    EXPECT_EQ(Variable(0xC08809), scenery);

    // Through the tree: the scenery taken out of the shared scene.
    ASSERT_EQ(RlEntitySetEntity(scenery, nullptr, nullptr, 0x80010000), 0u);
    EXPECT_EQ(Variable(0xC08809), nullptr);
    RlEntityDestroy(scenery, 0x40000001);
    value.value.ptr = nullptr;
    ASSERT_EQ(RlSessionSetVariable(session, 0xC08808, &value), 0u);
    RlEntityDestroy(link, 0x40000001);
    RlEntityDestroy(shared, 0x40000001);
}

// The tree hands the sessions a destroyed entity itself, once: the
// application's notification names it as a text, which the follow-up
// leaves alone.
TEST_F(SessionLibrary, ADestroyedCurrentEntityIsForgottenOnce)
{
    Session();
    LtEntity red = LiEntityCreate("Red", material, FakeData(2));
    LtData value{};
    value.type = LtTypeGenericPtr;
    value.value.ptr = red;
    ASSERT_EQ(RlSessionSetVariable(session, 0xC08803, &value), 0u);
    const LtData text = RlDataText("Red");
    EXPECT_EQ(RlSessionFollowNotification(102, &text, 1), 0u);
    EXPECT_EQ(Variable(0xC08803), red);
    g_heard.clear();
    ASSERT_EQ(LiEntityDestroy(red), 0u);
    EXPECT_EQ(Variable(0xC08803), nullptr);
    ASSERT_EQ(HeardOf(205).size(), 1u) << "one 205 for the entry, not one per path";
    EXPECT_EQ(HeardOf(205)[0].code, 0xC08803u);
}

} // namespace
