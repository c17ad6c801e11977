// The module's reader interface and what it adds to the Vistrel element:
// the material and texture-space attributes of a model's nodes, the
// background a reader describes, the image check, and the component's
// start and stop around a reader's use.
#include "VistrelElementTestKit.h"

#include "element/LcOwKIVOInterface.h"
#include "lidrvjpg.h"
#include "limemman.h"

#include "element/LcOpElementList.h"
#include "plugin/LcOpScenePlugin.h"
#include "vistrel/LcOaShaderArg.h"
#include "vistrel/LcOaVistrelMaterialAttribute.h"
#include "vistrel/LcOaVistrelTextureSpaceAttribute.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

using namespace vistreltest;

namespace
{

// A material attribute called name with a plain colour; the nodes that
// hold it keep it.
LcOaVistrelMaterialAttribute *MaterialAttribute(const char16_t *name, double r, double g, double b)
{
    // A fresh object comes back on each call, so a case that wants one object on two nodes has to
    // call this once and add the same pointer twice.
    auto *attribute = new LcOaVistrelMaterialAttribute;
    attribute->SetUserName(W(name));
    attribute->SetMaterial(Plain(r, g, b));
    return attribute;
}

// mapping is a plain number cast to the enumeration, so a case can pass 3 and look for the same
// digit in its expected text, as in "g:3/0".
LcOaVistrelTextureSpaceAttribute *TextureSpaceAttribute(int mapping)
{
    auto *attribute = new LcOaVistrelTextureSpaceAttribute;
    LcOaShader shader;
    shader.SetName("projection");
    shader.AddFloatArg("scale", 2);
    attribute->GetTextureSpace().SetValue(static_cast<LcOaVistrelTextureSpace::Mapping>(mapping), shader);
    return attribute;
}

// The element's summary after the attributes that setUp put on the world's
// nodes were added from the model's root (or the node setUp answers).
std::string AddedFrom(const std::function<LcOaNode *(World &, LcOwVistrelElement *)> &setUp)
{
    // The world is declared before the element, so the element is destroyed first, while the nodes
    // its dictionaries were keyed by still exist.
    World world;
    LcOwVistrelElement e;
    // setUp runs before the walk and also gets the element, so a case can put materials of its own
    // in the dictionary for the walk to run into.
    LcOaNode *from = setUp(world, &e);
    // A null answer means the whole model. The case "from one node" answers m_b instead, and the
    // walk then starts there.
    e.AddTKVistrelAttributes(from ? from : world.model.m_partition);
    std::string text = world.Show(e);
    // These parts are added only when there is something to tell, so the material cases can expect
    // the bare summary, while a texture space on the geometry adds " spaces=1 projection".
    if (e.GetTextureSpaceDict().Size() != 0)
        text += " spaces=" + std::to_string(e.GetTextureSpaceDict().Size());
    if (const LcOwTextureSpace *space = e.GetTextureSpaceDict().Find(world.Geometry()))
        text += std::string(" ") + space->GetShader().GetShader().GetName();
    return text;
}

} // namespace

// The expected texts separate the two ways an attribute can find its material: by being the same
// object, or by having the same name and description. If neither holds and the name is taken, the
// new material gets the name with " (1)" after it.
TEST(LcOwKIVOInterfaceTest, MaterialAttributesBecomeOneMaterialPerObjectOrEqualDescription)
{
    struct Case
    {
        const char *what;
        std::function<LcOaNode *(World &, LcOwVistrelElement *)> setUp;
        // The text from World::Show. The materials come first, then the nodes with the material
        // they got. A star after the node's letter goes with a material keyed by the node itself;
        // one keyed by a path link shows without it, as in "a>Brick" in the key test below.
        const char *expected;
    };
    const Case cases[] = {
        {"one object on two nodes",
         [](World &w, LcOwVistrelElement *) {
             LcOaVistrelMaterialAttribute *brick = MaterialAttribute(u"Brick", 0.5, 0.25, 0);
             w.model.m_a->AddAttribute(brick);
             w.model.m_b->AddAttribute(brick);
             return nullptr;
         },
         "Brick/1 | a*>Brick b*>Brick | none/0 |"},
        {"two objects, equal name and description",
         [](World &w, LcOwVistrelElement *) {
             // Two separate objects, so the object itself cannot give the match here; name and
             // description have to.
             w.model.m_a->AddAttribute(MaterialAttribute(u"Brick", 0.5, 0.25, 0));
             w.model.m_b->AddAttribute(MaterialAttribute(u"Brick", 0.5, 0.25, 0));
             return nullptr;
         },
         "Brick/1 | a*>Brick b*>Brick | none/0 |"},
        {"equal name, another description",
         [](World &w, LcOwVistrelElement *) {
             // The second Brick may not take over the first one's entry, or node a would change
             // colour with it. It is entered as "Brick (1)" and b points there.
             w.model.m_a->AddAttribute(MaterialAttribute(u"Brick", 0.5, 0.25, 0));
             w.model.m_b->AddAttribute(MaterialAttribute(u"Brick", 0.1, 0.1, 0.1));
             return nullptr;
         },
         "Brick/1 Brick (1)/1 | a*>Brick b*>Brick (1) | none/0 |"},
        // The object's material is found again even when the name it was
        // made under is not the attribute's: the review had a Brick of
        // its own.
        {"one object on two nodes, its name taken",
         [](World &w, LcOwVistrelElement *e) {
             // The grey Brick is there first, so node a's attribute makes "Brick (1)". At node b
             // the name Brick leads to the grey one again, and only the object leads back to
             // "Brick (1)". The expected text therefore has no third material.
             e->EditMaterialDict().AddTKMaterial(W(u"Brick"), Plain(0.1, 0.1, 0.1));
             LcOaVistrelMaterialAttribute *brick = MaterialAttribute(u"Brick", 0.5, 0.25, 0);
             w.model.m_a->AddAttribute(brick);
             w.model.m_b->AddAttribute(brick);
             return nullptr;
         },
         "Brick/1 Brick (1)/1 | a*>Brick (1) b*>Brick (1) | none/0 |"},
        // A review's own material of that name and description is reused and
        // stays the review's.
        {"the review's own equal material",
         [](World &w, LcOwVistrelElement *e) {
             // The type is changed after the material is entered, which shows as "/0" in place of
             // "/1". A walk that replaced or retyped the entry would bring the 1 back.
             e->EditMaterialDict()
                 .AddTKMaterial(W(u"Brick"), Plain(0.5, 0.25, 0))
                 ->SetType(LcOwSerialize::eENTITY_USER);
             w.model.m_a->AddAttribute(MaterialAttribute(u"Brick", 0.5, 0.25, 0));
             return nullptr;
         },
         "Brick/0 | a*>Brick | none/0 |"},
        // Only what is below the node the walk starts from.
        {"from one node",
         [](World &w, LcOwVistrelElement *) -> LcOaNode * {
             // Both nodes carry an attribute, so the missing Brick in the expected text comes from
             // the starting node and not from an empty model.
             w.model.m_a->AddAttribute(MaterialAttribute(u"Brick", 0.5, 0.25, 0));
             w.model.m_b->AddAttribute(MaterialAttribute(u"Slate", 0.2, 0.2, 0.3));
             return w.model.m_b;
         },
         "Slate/1 | b*>Slate | none/0 |"},
    };
    // World and element are made anew inside AddedFrom for each case, so no name taken in one case
    // can push the next to " (1)".
    for (const Case &c : cases)
        EXPECT_EQ(RunWithElement([&] { return AddedFrom(c.setUp); }), c.expected) << c.what;
}

// A texture space differs from a material here: one on a group is passed over and is not handed
// down to the geometry below it.
TEST(LcOwKIVOInterfaceTest, TextureSpacesAreEnteredForGeometryNodesOnly)
{
    struct Case
    {
        const char *what;
        std::function<LcOaNode *(World &, LcOwVistrelElement *)> setUp;
        const char *expected;
    };
    const Case cases[] = {
        {"on a group",
         [](World &w, LcOwVistrelElement *) {
             w.model.m_a->AddAttribute(TextureSpaceAttribute(3));
             return nullptr;
         },
         "| | none/0 |"},
        // Below the root, with its mapping and shader description.
        {"on the geometry node",
         [](World &w, LcOwVistrelElement *) {
             // World hands out the geometry as const, and the cast is needed to attach an
             // attribute to it. The 3 comes back in "g:3/0", and the name "projection" shows that
             // the shader came along.
             const_cast<LcOaExGeometry *>(w.Geometry())->AddAttribute(TextureSpaceAttribute(3));
             return nullptr;
         },
         "| | none/0 | g:3/0 spaces=1 projection"},
        {"on both, another mapping",
         [](World &w, LcOwVistrelElement *) {
             // The two mappings differ so that the entry tells where it came from: "g:2/0" is the
             // geometry's own, and spaces=1 shows that the partition's mapping 1 made no entry.
             w.model.m_partition->AddAttribute(TextureSpaceAttribute(1));
             const_cast<LcOaExGeometry *>(w.Geometry())->AddAttribute(TextureSpaceAttribute(2));
             return nullptr;
         },
         "| | none/0 | g:2/0 spaces=1 projection"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunWithElement([&] { return AddedFrom(c.setUp); }), c.expected) << c.what;
}

// File names are resolved after the walk, as after a read: the materials
// made from descriptions are built into kit entities for that.
TEST(LcOwKIVOInterfaceTest, TheMaterialsAddedAreBuiltForTheirFileNames)
{
    const std::string answer = RunWithElement([] {
        World world;
        LcOaVistrelMaterial description;
        auto *image = new LcOaShader;
        image->SetName("wrapped image");
        image->AddStringArg("file name", W(u"old/brick.jpg"));
        description.SetShader(LcOaVistrelMaterial::eCOLOR, image);
        auto *attribute = new LcOaVistrelMaterialAttribute;
        attribute->SetUserName(W(u"Brick"));
        attribute->SetMaterial(description);
        world.model.m_a->AddAttribute(attribute);
        LcOwVistrelElement e;
        e.AddTKVistrelAttributes(world.model.m_partition);
        // GetMaterial(0) below needs an entry to be there, so another count is reported instead.
        // Both returns are std::string because the lambda's return type is deduced and they have
        // to agree.
        if (e.GetNumMaterials() != 1)
            return std::string("materials: ") + std::to_string(e.GetNumMaterials());
        LcOwMaterial *material = e.GetMaterial(0);
        // Taken before GetEntity is called, so that the 1 speaks for what the walk left behind and
        // not for anything the later calls do.
        std::string text = std::to_string(material->IsEntityRep());
        _LtMaterial *kit = LcOwMaterial::GetMaterial(material->GetEntity());
        return text + " " + ShaderName(kit ? LiMaterialGetShader(kit, 0x50001) : nullptr);
    });
    EXPECT_EQ(answer, "1 wrapped image");
}

// Materials can be keyed by a path link or by a node, texture spaces by a geometry node. A null
// key is refused with a null answer and leaves nothing behind, which is why no Slate shows in the
// final summary.
TEST(LcOwKIVOInterfaceTest, ReadersMaterialsAndTextureSpacesNeedAKey)
{
    const std::string answer = RunWithElement([] {
        World world;
        LcOwVistrelElement e;
        std::string text;
        // The link to m_a and the node m_b become two keys of one material. The second call's
        // darker description makes no "Brick (1)", unlike an attribute with another description.
        LcOwMaterial *onLink =
            e.AddTKUserMaterial(world.model.Link(world.model.m_a), W(u"Brick"), Plain(0.5, 0.25, 0));
        // The same name finds the same material, whatever it describes.
        LcOwMaterial *onNode = e.AddTKUserMaterial(static_cast<const LcOaNode *>(world.model.m_b),
                                                   W(u"Brick"), Plain(0.1, 0.1, 0.1));
        // The test for null comes first, since two refused calls would also compare equal.
        text += std::to_string(onLink && onLink == onNode) + " ";
        // The cast picks the overload; a bare nullptr would fit the link and the node version
        // alike and would not compile.
        text += std::to_string(e.AddTKUserMaterial(static_cast<const LcOaPathLink *>(nullptr), W(u"Slate"),
                                                   Plain(0, 0, 0)) == nullptr);
        text += std::to_string(e.AddTKUserMaterial(static_cast<const LcOaNode *>(nullptr), W(u"Slate"),
                                                   Plain(0, 0, 0)) == nullptr);
        LcOaVistrelTextureSpace space;
        space.SetValue(LcOaVistrelTextureSpace::eMAPPING_4);
        text += std::to_string(e.AddTKTextureSpace(nullptr, space) == nullptr) + " ";
        // Compares addresses: the answer has to be the dictionary's own entry. Two nulls would
        // pass here as well, but the "g:4/0" in the summary then would not appear.
        text += std::to_string(e.AddTKTextureSpace(world.Geometry(), space) ==
                               e.GetTextureSpaceDict().Find(world.Geometry()));
        return text + " " + world.Show(e);
    });
    EXPECT_EQ(answer, "1 111 1 Brick/1 | a>Brick b*>Brick | none/0 | g:4/0");
}

// The installed interface is reached through static functions and so is shared by the whole
// process. The first digit needs a process in which none was installed yet, hence the child.
TEST(LcOwKIVOInterfaceTest, RegisteringInstallsOneInterfaceAndKeepsAnInstalledOne)
{
    const std::string answer = RunInChild([] {
        std::string text;
        text += std::to_string(LcOpScenePlugin::GetVistrelInterface() == nullptr) + " ";
        text += std::to_string(LcOwVistrelElement::RegisterVistrelInterface());
        LcOpVistrelInterface *installed = LcOpScenePlugin::GetVistrelInterface();
        // The cast gives null for an interface of another class. The second half of the check
        // below holds that registering installs the interface without starting the component.
        const auto *ours = dynamic_cast<LcOwKIVOInterface *>(installed);
        text += std::to_string(ours != nullptr && !ours->StartedComponent());
        text += std::to_string(LcOwVistrelElement::RegisterVistrelInterface());
        text += std::to_string(LcOpScenePlugin::GetVistrelInterface() == installed) + " ";
        // Another interface installed first stays.
        static LcOwKIVOInterface other;
        // The object is static because the pointer stays installed after the lambda returns; a
        // local one would leave it dangling.
        LcOpScenePlugin::SetVistrelInterface(&other);
        LcOwVistrelElement::RegisterVistrelInterface();
        text += std::to_string(LcOpScenePlugin::GetVistrelInterface() == &other);
        return text;
    });
    EXPECT_EQ(answer, "1 1111 1");
}

// The reader remembers whether it made the start itself, and Terminate goes by that. The expected
// text has one digit for each check, in two groups: "11000" for a reader on its own and "01000"
// for one that finds the component running.
TEST(LcOwKIVOInterfaceTest, AReaderStopsOnlyWhatItStarted)
{
    KitFolders folders;
    // Checked out here because a fatal assertion returns without a value, which the
    // string-returning lambda below does not allow.
    ASSERT_TRUE(folders.Ready());
    const std::string answer = RunInChild([&] {
        folders.Enter();
        LcOpKernel::Initialise();
        std::string text;
        auto state = [&] { text += std::to_string(LcOwVistrelElement::IsInitialised()); };
        LcOwKIVOInterface reader;
        // Not started: the reader starts it and stops it again, once.
        reader.Initialise();
        state();
        text += std::to_string(reader.StartedComponent());
        reader.Terminate();
        state();
        text += std::to_string(reader.StartedComponent());
        // A second Terminate with no start in between; the component has to stay stopped and the
        // call must do no harm.
        reader.Terminate();
        state();
        text += " ";
        // Started by the module: the reader neither counts a start nor stops it.
        LcOwVistrelElement::Initialise();
        reader.Initialise();
        text += std::to_string(reader.StartedComponent());
        reader.Terminate();
        state();
        LcOwVistrelElement::Terminate();
        state();
        // Now the module stops first, while the reader is still between its two calls. Had the
        // reader counted a start of its own, the component would still be running at the next
        // check; the 0 there shows it had not.
        LcOwVistrelElement::Initialise();
        reader.Initialise();
        LcOwVistrelElement::Terminate();
        state();
        reader.Terminate();
        state();
        LcOpKernel::Terminate();
        return text;
    });
    EXPECT_EQ(answer, "11000 01000");
}

TEST(LcOwKIVOInterfaceTest, AttributesGoIntoTheListsElementOnlyWhenItCanBeMade)
{
    KitFolders folders;
    ASSERT_TRUE(folders.Ready());
    const std::string answer = RunInChild([&] {
        folders.Enter();
        LcOpKernel::Initialise();
        std::string text;
        {
            // The inner block ends the lives of the world, reader and list before the kernel is
            // terminated below.
            World world;
            world.model.m_a->AddAttribute(MaterialAttribute(u"Brick", 0.5, 0.25, 0));
            LcOwKIVOInterface reader;
            LcOpVistrelInterface *table = &reader;
            LcOpElementList list;
            // The element's class is not registered before its component starts.
            text += std::to_string(table->AddAttributes(&list, world.model.m_partition));
            text += std::to_string(table->AddAttributes(nullptr, world.model.m_partition));
            text += std::to_string(table->SetBackgroundShader(&list, W(u"sky")));
            text += std::to_string(table->AddBackgroundArgument(&list, W(u"colour"), LcOaShaderArg()));
            // The four refused calls must not leave a half-made element either, so the slot count
            // is the fifth 0 of "00000".
            text += std::to_string(list.GetNumSlots()) + " ";
            // Starting the component registers the element's class. The same call on the same list
            // that gave 0 above now gives 1.
            table->Initialise();
            text += std::to_string(table->AddAttributes(&list, world.model.m_partition));
            const LcOwVistrelElement *e = LcOwVistrelElement::Get(static_cast<const LcOpElementList &>(list));
            text += e ? " " + world.Show(*e) : std::string(" no element");
            // The list outlives Terminate, so its element is removed by hand while the component
            // it belongs to is still running.
            list.DeleteElement(LcOwVistrelElement::GetClassIndex());
            table->Terminate();
        }
        LcOpKernel::Terminate();
        return text;
    });
    EXPECT_EQ(answer, "00000 1 Brick/1 | a*>Brick | none/0 |");
}

TEST(LcOwKIVOInterfaceTest, ReadersDescribeTheBackgroundShader)
{
    const std::string answer = RunWithElement([] {
        LcOpVistrelInterface *table = nullptr;
        LcOwVistrelElement::RegisterVistrelInterface();
        table = LcOpScenePlugin::GetVistrelInterface();
        LcOpElementList list;
        std::string text;
        LcOaShaderArg colour;
        // This name differs from the one given to AddBackgroundArgument on purpose: the output has
        // "colour=", so the name passed with the call counts and the argument's own does not.
        colour.m_name = "ignored";
        colour.m_kind = LcOaShaderArg::eCOLOR;
        colour.m_triple[0] = 0.25;
        LcOaShaderArg scale;
        scale.m_kind = LcOaShaderArg::eFLOAT;
        scale.m_float = 3;
        // The first call has no element to work on and has to make one in the empty list. Its
        // answer and those of the four calls after it are the five digits of "11111".
        text += std::to_string(table->SetBackgroundShader(&list, W(u"sky")));
        text += std::to_string(table->AddBackgroundArgument(&list, W(u"colour"), colour));
        text += std::to_string(table->AddBackgroundArgument(&list, W(u"scale"), scale));
        // The same name again replaces the first.
        colour.m_triple[0] = 0.5;
        text += std::to_string(table->AddBackgroundArgument(&list, W(u"colour"), colour));
        // A new class keeps the arguments.
        text += std::to_string(table->SetBackgroundShader(&list, W(u"clouds")));
        const LcOwVistrelElement *e = LcOwVistrelElement::Get(static_cast<const LcOpElementList &>(list));
        if (!e)
            return text + " no element";
        const LcOaShader &shader = e->GetBackground().GetShader();
        text += std::string(" ") + shader.GetName();
        char number[32];
        // The order is checked too: the replaced colour, now 0.5, still stands ahead of scale.
        for (const LcOaShaderArg *arg : shader.GetArgs()) {
            // A colour is shown by its first component alone, the one the test changes; anything
            // else is read as a float, which is enough for the two kinds used here.
            std::snprintf(number, sizeof number, "%g",
                          arg->m_kind == LcOaShaderArg::eCOLOR ? arg->m_triple[0] : arg->m_float);
            text += " " + arg->m_name + "=" + number;
        }
        // The reader's argument is copied, not taken.
        text += " " + colour.m_name;
        // Removed before the lambda returns, so the list has no element left when it is destroyed.
        list.DeleteElement(LcOwVistrelElement::GetClassIndex());
        return text;
    });
    EXPECT_EQ(answer, "11111 clouds colour=0.5 scale=3 ignored");
}

TEST(LcOwKIVOInterfaceTest, CanReadImageAnswersWhetherTheKitReadsTheFile)
{
    ScratchDir scratch;
    ASSERT_FALSE(scratch.Path().empty());
    // A JPEG from another encoder, and one with a name beyond ASCII.
    const std::string converted = scratch / "converted.jpg";
    // Needs ImageMagick's convert on the path; without it the assertion on the exit status ends
    // the test here.
    const std::string command = "convert -size 8x4 xc:'#336699' '" + converted + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(
        std::system(("cp '" + converted + "' '" + (scratch / "brique-\xc3\xa9t\xc3\xa9.jpg") + "'").c_str()),
        0);
    const std::u16string folder = U16(scratch.Path() + "/");
    // Damaged: the first half of a JPEG with its start-of-image marker
    // overwritten, and text under a JPEG name.
    std::ifstream in(converted, std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as a
    // function declaration.
    std::string damaged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // More than four bytes leave at least two after halving (5 / 2 = 2), so both bytes overwritten
    // below exist.
    ASSERT_GT(damaged.size(), 4u);
    damaged = damaged.substr(0, damaged.size() / 2);
    damaged[0] = 'X';
    damaged[1] = 'Y';
    WriteFile(scratch / "damaged.jpg", damaged);
    WriteFile(scratch / "text.jpg", "not an image at all\n");
    // A folder with an image's name exists and can be looked up, so a check for mere existence
    // would wrongly answer yes.
    ASSERT_EQ(mkdir((scratch / "folder.jpg").c_str(), 0700), 0);

    const std::string answer = RunWithElement([&] {
        // A JPEG written by the kit's own encoder.
        LtImage image = LiImageCreate();
        image->width = 6;
        image->height = 5;
        image->depth = 24;
        // The bounds are inclusive: 0 to 5 for a width of 6, and 0 to 4 for a height of 5.
        image->xmin = 0;
        image->xmax = 5;
        image->ymin = 0;
        image->ymax = 4;
        void *data = nullptr;
        LtNat32 size = 0;
        // The order matters, as the compressor needs the allocated pixels, and || stops at the
        // first call that does not answer 0. The text returned then fails the comparison at the
        // end.
        if (LiImageAllocateData(image) != 0 || LiDriverJPGCompress(image, &data, &size) != 0)
            return std::string("no encoder");
        LiImageDestroy(image);
        // The size is passed along because JPEG data may hold zero bytes, at which a string made
        // from the pointer alone would end.
        WriteFile(scratch / "kit.jpg", std::string(static_cast<const char *>(data), size));
        // The compressed data is a buffer of its own, apart from the image destroyed above, and is
        // released once it is in the file.
        LiDeallocate(data);

        LcOwKIVOInterface reader;
        std::string text;
        for (const char16_t *name : {u"kit.jpg", u"converted.jpg", u"brique-\u00e9t\u00e9.jpg",
                                     u"missing.jpg", u"folder.jpg", u"damaged.jpg", u"text.jpg"})
            text += std::to_string(reader.CanReadImage(W(folder + name)));
        text += std::to_string(reader.CanReadImage(W(u"")));
        return text;
    });
    // Three files that can be read, then five refusals: missing, folder, damaged, text and the
    // empty name.
    EXPECT_EQ(answer, "11100000");
}
