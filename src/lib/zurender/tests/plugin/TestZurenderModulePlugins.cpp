// The module's own small plug-ins: context help of the dock bar and the
// watcher, the geometry archive export without a dock bar, the renderer
// factory and its renderer's temporary file and row order, and the item
// properties of the module.
#include "../element/VistrelElementTestKit.h"
#include "KitTestRun.h"
#include "RoadScene.h"
#include "ZurenderTestSupport.h"
#include "support/FakeZurenderDialog.h"

#include "element/LcOwVistrelDelta.h"
#include "resource/LcUResource.h"

#include "plugin/LcOmGUIPlugin.h"
#include "plugin/ReZodLGAExportPlugin.h"
#include "plugin/ZurenderPlugin.h"
#include "plugin/ZurenderPropertyPlugin.h"
#include "plugin/ZurenderRendererFactory.h"
#include "plugin/ZurenderRuntimePlugin.h"
#include "plugin/ZurenderViewRenderer.h"
#include "camera/LcNvCamera.h"
#include "property/LcOaProperty.h"
#include "views/LcOpAnonView.h"
#include "session/ZurenderSession.h"
#include "session/ZurenderStateFacade.h"
#include "property/LcOaPropertyVector.h"
#include "name/LcOaName.h"
#include "string/LcUStringBuffer.h"
#include "string/LcUWideString.h"
#include "string/LcUWideStringBuffer.h"

#include "dr_drivr.h"
#include "lidriver.h"
#include "ligeom.h"
#include "lisesman.h"
#include "liview.h"
#include "sn_api.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// One request and its expected answer. The id joins an upper part, 0x20000 for the ids that are
// accepted, with a number in the low part.
struct HelpCase
{
    unsigned long id;
    unsigned command;
    int accepted;
};

} // namespace

TEST(ZurenderPluginHelpTest, TheDockBarAnswersItsOwnContextIdsOnly)
{
    // The rows come in pairs around an edge: 901 and 916 are accepted while 900 and 917 are not,
    // and 621 is accepted while 620 is not. Then 901 is kept and one other thing changed: the
    // upper part (0x30000, 0x10000 or none) or the command (2 or 0), and each change alone is
    // enough for a refusal.
    const HelpCase cases[] = {
        {0x20000 | 901, 1, 1},
        {0x20000 | 916, 1, 1},
        {0x20000 | 621, 8, 1},
        {0x20000 | 922, 10, 1},
        {0x20000 | 910, 10, 1},
        {0x20000 | 900, 1, 0},
        {0x20000 | 917, 1, 0},
        {0x20000 | 620, 1, 0},
        {0x30000 | 901, 1, 0},
        {0x10000 | 901, 1, 0},
        {0x20000 | 901, 2, 0},
        {0x20000 | 901, 0, 0},
        {901, 1, 0},
    };
    for (const HelpCase &c : cases)
        EXPECT_EQ(ZurenderPlugin::IsOwnHelpRequest(c.id, c.command), c.accepted)
            << std::hex << c.id << " command " << c.command;
}

TEST(ZurenderPluginHelpTest, AcceptedRequestsOpenTheHelpAndRefusedOnesOpenNothing)
{
    const std::string answer = RunInChild([] {
        int opened = 0;
        // The opener takes the place of the real one, so no browser starts. It answers true, as
        // for an address that was opened.
        LcOmGUIPlugin::SetUrlOpener([&](const QUrl &) {
            ++opened;
            return true;
        });
        ZurenderPlugin bar;
        ZurenderRuntimePlugin watcher;
        std::string text;
        // The four refused requests come first, and the counter is read straight after them. The
        // text "0000 opened 0" thus shows that they neither claimed the request nor reached the
        // opener; the "11" is from the two accepted ones.
        text += std::to_string(bar.WinHelp(0x20000 | 900, 1));
        text += std::to_string(bar.WinHelp(0x20000 | 917, 1));
        text += std::to_string(watcher.WinHelp(0x1A807, 2));
        text += std::to_string(watcher.WinHelp(0x1A808, 1));
        text += " opened " + std::to_string(opened) + " ";
        text += std::to_string(bar.WinHelp(0x20000 | 901, 1));
        text += std::to_string(watcher.WinHelp(0x1A807, 8));
        // The opener belongs to the class and refers to the local counter, so it is taken out
        // before the counter goes out of scope.
        LcOmGUIPlugin::SetUrlOpener({});
        return text;
    });
    EXPECT_EQ(answer, "0000 opened 0 11");
}

TEST(ReZodLGAExportPluginTest, NoFileNameAnswersOneAndNoDockBarFour)
{
    ReZodLGAExportPlugin plugin;
    LcUWideStringBuffer text;
    // The same buffer serves both questions: the name has to replace the suffix, not follow it.
    plugin.GetFormatSuffix(&text);
    EXPECT_EQ(Utf8(text.GetString()), ".lga");
    plugin.GetFormatName(&text);
    EXPECT_EQ(Utf8(text.GetString()), "Rayloom Geometry Archive");
    EXPECT_EQ(plugin.GetCapBits(), 0x82u);
    const LcUWideString empty(W(u""));
    const LcUWideString name(W(u"/nowhere/room.lga"));
    // The file name is checked before the dock bar. There is no bar in any of these calls, yet a
    // null or an empty name answers that the file can't be opened, and only a usable name gets as
    // far as the answer for the missing bar.
    EXPECT_EQ(plugin.Export(0, nullptr, nullptr, nullptr), LcOpPlugin::eEXPORT_CANT_OPEN);
    EXPECT_EQ(plugin.Export(0, nullptr, nullptr, &empty), LcOpPlugin::eEXPORT_CANT_OPEN);
    EXPECT_EQ(plugin.Export(0, nullptr, nullptr, &name), LcOpPlugin::eEXPORT_UNIMPLEMENTED);
}

TEST(ZurenderRendererFactoryTest, MakesRenderersThatCannotStartWithoutADockBar)
{
    ZurenderRendererFactory factory;
    EXPECT_EQ(factory.GetType(), LcOpPlugin::ePLUGIN_VIEW_RENDERER_FACTORY);
    // Starting from -1 shows that the call really wrote the zeros; with 0 here a call that wrote
    // nothing would pass too.
    int width = -1, height = -1;
    EXPECT_EQ(factory.GetRendererMaxSize(&width, &height), 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(factory.RendererSupportsAntiAliasing(), 0);
    // Making a renderer succeeds without a dock bar; it is Init that refuses, with 0. A caller
    // therefore has to check both answers.
    LcOpViewRenderer *renderer = factory.Create(nullptr);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->Init(640, 480, nullptr), 0);
    // The renderer goes back to the factory that made it and is not deleted here.
    factory.Destroy(renderer);
}

namespace
{

// The height may be negative, and the sign makes no difference to the result: -4 expects the same
// order as 4.
struct FlipCase
{
    int height;
    std::vector<int> rows; // the first byte of each row after the flip
};

} // namespace

TEST(ZurenderViewRendererTest, RowsComeBackInReverseOrder)
{
    // Rows of 3 bytes numbered 0, 1, 2, ... by their first byte.
    const FlipCase cases[] = {
        {4, {3, 2, 1, 0}}, {-4, {3, 2, 1, 0}}, {3, {2, 1, 0}}, {1, {0}}, {2, {1, 0}},
    };
    for (const FlipCase &c : cases) {
        const int rows = c.height < 0 ? -c.height : c.height;
        std::vector<unsigned char> bits;
        // Row r holds r, 10 + r and 20 + r, so row 2 is 2, 12, 22. The second and third byte still
        // tell the first after the flip, which shows that rows move whole and are not mixed or
        // reversed byte by byte.
        for (int r = 0; r < rows; ++r)
            bits.insert(bits.end(), {(unsigned char)r, (unsigned char)(10 + r), (unsigned char)(20 + r)});
        // The row length is not passed and has to come from the size and the height: 12 bytes for
        // 4 rows make rows of 3. With an odd number of rows the middle one stays where it is.
        ZurenderViewRenderer::FlipRows(bits.data(), c.height, bits.size());
        std::vector<int> firsts;
        for (int r = 0; r < rows; ++r) {
            firsts.push_back(bits[r * 3]);
            EXPECT_EQ(bits[r * 3 + 1], 10 + bits[r * 3]);
            EXPECT_EQ(bits[r * 3 + 2], 20 + bits[r * 3]);
        }
        EXPECT_EQ(firsts, c.rows) << "height " << c.height;
    }
    // A height of 0 gives no row length to work out, so the call must leave without dividing and
    // without touching the byte.
    unsigned char one = 7;
    ZurenderViewRenderer::FlipRows(&one, 0, 1);
    EXPECT_EQ(one, 7);
}

// The road scene seen through a session view of the test's own: the
// renderer's copy draws it through the bitmap driver into its temporary
// file, and the rows it hands back are the picture the same view draws
// into a kit image, bottom row first in blue-green-red with rows padded to
// 4 bytes. The file is gone after the picture.
TEST(ZurenderViewRendererTest, RendersTheViewThroughTheBitmapDriverBottomRowFirst)
{
    ScratchDir folder;
    const char *saved = std::getenv("TMPDIR");
    // The value is copied at once because setenv may invalidate the pointer getenv gave. From then
    // on the pointer only tells whether the variable was set at all.
    const std::string kept = saved ? saved : "";
    setenv("TMPDIR", folder.Path().c_str(), 1);
    // The width is odd on purpose of the padding: 61 pixels take 183 bytes, which are padded to
    // 184, so rows with a padding byte are covered.
    constexpr int kWidth = 61, kHeight = 40;
    const std::string text = RunWithModule([&] {
        ZurenderStateFacade facade;
        ZurenderSession session(nullptr, &facade);
        LtReference *list = nullptr;
        // A mesh that gives no primitive is left out of the list. The count of colours further
        // down is what shows that enough of the scene was drawn.
        for (const RoadMesh &mesh : {RoadBox(), RoadSphere(), RoadFloor()})
            if (_LtPrimitive *primitive = RoadPrimitive(mesh))
                list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(primitive));
        session.SetPrimitives(list);
        RoadCamera road;
        road.width = kWidth;
        road.height = kHeight;
        _LtView *camera = RoadViewCreate(road);
        _LtDriver *imageDriver = LiDriverFindFromName("lidrvimg");
        LtEntity view =
            LiEntityCreateSessionView("render", session.GetLtSession(), imageDriver, nullptr, camera);
        // The camera is released before the view is checked, so it is freed on both paths.
        LiViewDestroy(camera);
        if (!view)
            return std::string("no view");
        const LtData m = RlDataNat32(0x170001, LtTypeEnum);
        const LtData w = RlDataNat32(kWidth), h = RlDataNat32(kHeight);
        LiEntitySetVariable(view, 0xB08014, &m);
        LiEntitySetVariable(view, 0xB08015, &w);
        LiEntitySetVariable(view, 0xB08016, &h);
        // The reference: the view drawn into a kit image.
        LtImage image = LiImageCreate();
        // The size has to be set before the data is allocated, since the allocation gets nothing
        // but the image to take it from.
        image->width = kWidth;
        image->height = kHeight;
        LiImageAllocateData(image);
        const LtData target = RlDataPointer(image);
        LiDriverSet(imageDriver);
        LiDriverSetControl(imageDriver, kLiControlDriverImage, &target);
        LtData request[1] = {RlDataNat32(0x840000)};
        std::string out = "reference " + std::to_string(LiEntityAction(view, 0xB08001, request));
        // Rounds the row up to a multiple of 4: 183 + 3 is 186, and clearing the two low bits
        // gives 184.
        const std::size_t row = (kWidth * 3 + 3) & ~3;
        // The padding bytes stay 0 here, and as the whole buffer is compared, the renderer's
        // padding has to be 0 as well.
        std::vector<unsigned char> expected(row * kHeight, 0);
        // Turns the picture upside down and swaps red and blue. Row 0 of the image lands in row
        // 39, at byte 39 * 184 = 7176, and there c = 0 takes byte 2 of the pixel, c = 1 byte 1 and
        // c = 2 byte 0. The source uses the image's own stride, which need not equal the padded
        // row.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int c = 0; c < 3; ++c)
                    expected[std::size_t(kHeight - 1 - y) * row + std::size_t(x) * 3 + c] =
                        image->data[std::size_t(y) * image->stride + std::size_t(x) * 3 + 2 - c];
        LiImageDestroy(image);
        // Counting works on a copy because sorting destroys the order that the comparison needs.
        // More than 8 different byte values have to occur; otherwise two empty pictures could
        // match and pass.
        std::vector<unsigned char> colours(expected.begin(), expected.end());
        std::sort(colours.begin(), colours.end());
        out +=
            " colours " + std::to_string(std::unique(colours.begin(), colours.end()) - colours.begin() > 8);

        ZurenderViewRenderer renderer;
        out += " init " + std::to_string(renderer.InitFromView(view, kWidth, kHeight));
        out += " begin " + std::to_string(renderer.BeginImage());
        // The name is kept now, while the file is open, so that the test can look for the file
        // after the picture has ended.
        const std::string temp = renderer.GetTempFileName();
        const auto *bits = static_cast<const unsigned char *>(renderer.Render(nullptr, nullptr, nullptr));
        out += std::string(" rows ") + (bits ? "some" : "none");
        // The rows are compared before EndImage, while the renderer still has its picture. They
        // belong to the renderer, and nothing here frees them. All 184 * 40 = 7360 bytes have to
        // agree.
        if (bits)
            out += std::string(" same ") + (std::equal(expected.begin(), expected.end(), bits) ? "1" : "0");
        // The picture is ended in a statement of its own. Inside one long sum the compiler could
        // look for the file before calling EndImage, because the order in which operands are
        // evaluated is not fixed.
        const int ended = renderer.EndImage();
        out += " end " + std::to_string(ended) + " file " + std::to_string(IsFile(temp));
        // Without an open file there is nothing to render into.
        out += std::string(" again ") + (renderer.Render(nullptr, nullptr, nullptr) ? "some" : "none");
        out += " no view " + std::to_string(renderer.InitFromView(nullptr, kWidth, kHeight));
        // The renderer lets go of the view before the view is destroyed.
        renderer.Term();
        LiEntityDestroy(view);
        return out;
    });
    // TMPDIR is put back for the tests that follow in this process. A variable that was not set is
    // removed again, which is not the same as setting it to an empty text.
    if (saved)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(text,
              "reference 0 colours 1 init 1 begin 1 rows some same 1 end 1 file 0 again none no view 0");
}

// With the dock bar's session, each picture is seen from the host's
// viewpoint: a camera before the scene draws it, one turned away from it
// draws the background alone.
TEST(ZurenderViewRendererTest, EachPictureIsSeenFromTheHostsViewpoint)
{
    ScratchDir folder;
    const char *saved = std::getenv("TMPDIR");
    const std::string kept = saved ? saved : "";
    setenv("TMPDIR", folder.Path().c_str(), 1);
    constexpr int kWidth = 48, kHeight = 32;
    const std::string text = RunWithModule([&] {
        ZurenderStateFacade facade;
        ZurenderSession session(nullptr, &facade);
        LtReference *list = nullptr;
        for (const RoadMesh &mesh : {RoadBox(), RoadSphere(), RoadFloor()})
            if (_LtPrimitive *primitive = RoadPrimitive(mesh))
                list = LiPrimitiveReferenceAppend(list, LiPrimitiveReferenceCreate(primitive));
        session.SetPrimitives(list);
        RoadCamera road;
        road.width = kWidth;
        road.height = kHeight;
        _LtView *camera = RoadViewCreate(road);
        LtEntity view = LiEntityCreateSessionView("render", session.GetLtSession(),
                                                  LiDriverFindFromName("lidrvimg"), nullptr, camera);
        LiViewDestroy(camera);
        if (!view)
            return std::string("no view");
        const LtData m = RlDataNat32(0x170001, LtTypeEnum);
        LiEntitySetVariable(view, 0xB08014, &m);
        // A dock bar that answers with the test's own session. It only borrows the pointer, so the
        // session has to outlive it.
        struct DockBar : FakeZurenderDialog
        {
            explicit DockBar(ZurenderSession *s) : FakeZurenderDialog(false), session(s) {}
            ZurenderSession *GetSession() override { return session; }
            ZurenderSession *session;
        } bar(&session);
        std::string out;
        // Looking down -z from z = 8, the scene ahead; from z = -20 it lies
        // behind the camera.
        for (float z : {8.0f, -20.0f}) {
            // Host view, camera and renderer are new in each pass, so the second picture cannot
            // inherit a viewpoint or rows from the first. All else stays equal, and only z decides
            // between "drawn" and "absent".
            LcOpAnonView host;
            LcNvCamera eye;
            eye.SetPosition(LcLPos3f(0.0f, 1.0f, z));
            eye.SetHeightField(1.0);
            eye.SetNear(0.1);
            eye.SetFar(100.0);
            // The ratio is that of the picture, 48 / 32 = 1.5.
            eye.SetAspectRatio(double(kWidth) / kHeight);
            host.EditViewPoint()->SetCamera(eye);
            ZurenderViewRenderer renderer;
            out += "init " + std::to_string(renderer.InitFromView(view, kWidth, kHeight, &bar));
            out += " begin " + std::to_string(renderer.BeginImage());
            // The host's view goes in with each Render and not with the Init, so the viewpoint is
            // read for every picture.
            const auto *bits = static_cast<const unsigned char *>(renderer.Render(nullptr, &host, nullptr));
            if (!bits)
                return out + " no rows";
            const std::size_t row = (kWidth * 3 + 3) & ~3;
            std::vector<unsigned> colours;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const unsigned char *p = bits + std::size_t(y) * row + std::size_t(x) * 3;
                    // The three bytes are packed into one number, so whole colours are counted and
                    // not byte values: 1, 2, 3 becomes 0x010203. The padding is never read,
                    // because x stops at the width.
                    colours.push_back(unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]);
                }
            std::sort(colours.begin(), colours.end());
            // unique only moves the distinct values of the sorted list to the front and returns
            // their end; the distance to the start is their number. A background alone has to stay
            // at 8 colours or fewer.
            const long distinct = std::unique(colours.begin(), colours.end()) - colours.begin();
            out += std::string(" scene ") + (distinct > 8 ? "drawn" : "absent") + "\n";
            renderer.EndImage();
        }
        LiEntityDestroy(view);
        return out;
    });
    if (saved)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
    EXPECT_EQ(text, "init 1 begin 1 scene drawn\ninit 1 begin 1 scene absent\n");
}

TEST(ZurenderViewRendererTest, TheTemporaryFileIsPrivateUniqueAndRemovedOnEveryPath)
{
    ScratchDir folder;
    std::string first, second;
    // The second file is opened while the first still exists, so the two names have to differ on
    // disk and not merely in sequence.
    FILE *a = ZurenderViewRenderer::OpenTempFile(folder.Path(), &first);
    FILE *b = ZurenderViewRenderer::OpenTempFile(folder.Path(), &second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(first, second);
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the name begins with the folder and "/tk".
    EXPECT_EQ(first.rfind(folder.Path() + "/tk", 0), 0u) << first;
    EXPECT_EQ(first.substr(first.size() - 4), ".bmp");
    struct stat st;
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type. 0600 lets the owner read and
    // write and gives nobody else access, whatever umask the test runs under.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::fclose(a);
    std::fclose(b);

    // A folder that does not exist gives no file and no name.
    std::string none = "x";
    EXPECT_EQ(ZurenderViewRenderer::OpenTempFile(folder / "missing", &none), nullptr);
    EXPECT_EQ(none, "");

    const char *saved = std::getenv("TMPDIR");
    const std::string kept = saved ? saved : "";
    setenv("TMPDIR", folder.Path().c_str(), 1);
    // The names live outside the renderer's scope, so the last file can still be looked for once
    // the renderer is gone.
    std::string byEnd, byTerm, byDelete;
    {
        // One renderer begins three pictures, and each file is removed in another way: by
        // EndImage, by Term, and by the destructor at the closing brace. That BeginImage answers 1
        // again each time shows that the first two ways leave the renderer usable.
        ZurenderViewRenderer renderer;
        ASSERT_EQ(renderer.BeginImage(), 1);
        byEnd = renderer.GetTempFileName();
        EXPECT_TRUE(IsFile(byEnd));
        EXPECT_EQ(renderer.EndImage(), 1);
        EXPECT_FALSE(IsFile(byEnd));
        ASSERT_EQ(renderer.BeginImage(), 1);
        byTerm = renderer.GetTempFileName();
        renderer.Term();
        EXPECT_FALSE(IsFile(byTerm));
        ASSERT_EQ(renderer.BeginImage(), 1);
        byDelete = renderer.GetTempFileName();
        // The file is open but no view was given, so there is nothing to draw and null comes back.
        // This failed picture is left unended on purpose of the destructor, which has to remove
        // its file.
        EXPECT_EQ(renderer.Render(nullptr, nullptr, nullptr), nullptr);
    }
    EXPECT_FALSE(IsFile(byDelete));
    setenv("TMPDIR", (folder / "missing").c_str(), 1);
    {
        // When the file cannot be made BeginImage answers 0, and the renderer must still be
        // destroyed without trouble although it holds no file.
        ZurenderViewRenderer renderer;
        EXPECT_EQ(renderer.BeginImage(), 0);
    }
    if (saved)
        setenv("TMPDIR", kept.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

namespace
{

// "name=value" of every property of the list, space separated.
std::string Show(const LcOaPropertyVector &properties)
{
    std::string text;
    for (int i = 0; i < properties.Size(); ++i) {
        const LcOaProperty *p = properties[i];
        const LcOaData &value = p->GetValue();
        // A boolean is written as 1 or 0, any other value as its text. The space is put before
        // each property but the first, so the result has none at its ends and an empty list gives
        // an empty text.
        text += (i ? " " : "") + std::string(p->GetName()->GetInternalName()) + "=" +
                (value.IsBoolean() ? std::to_string(value.GetBoolean()) : Utf8(value.GetSafeWideString()));
    }
    return text;
}

} // namespace

TEST(ZurenderPropertyPluginTest, ItemsGetTheirOwnOrTheirInheritedMaterialAndNothingWithoutModuleData)
{
    const std::string answer = vistreltest::RunWithElement([] {
        vistreltest::World world;
        ZurenderPropertyPlugin plugin;
        // The instance the class hands out has to be the plug-in just constructed, which gives the
        // leading "1".
        std::string text = std::to_string(ZurenderPropertyPlugin::GetInstance() == &plugin) + ";";
        const LcOaPathLink *a = world.model.Link(world.model.m_a);
        const LcOaPathLink *b = world.model.Link(world.model.m_b);
        const LcOaPathLink *c = world.model.Link(world.model.m_c);
        // No module data: nothing to add.
        LcOaPropertyVector none;
        // Both questions are put for the same item, here and in the loop below, because they have
        // to agree: where CanAdd2 answers 0, Props2 adds nothing.
        plugin.Props2(&none, LcOaAttribute::ePROPS_DEFAULT, nullptr, a, &world.kernel);
        text += " " + std::to_string(plugin.CanAdd2(a, &world.kernel, LcOaAttribute::ePROPS_DEFAULT)) + "[" +
                Show(none) + "]";
        // Two mappings are enough for three cases. a and c have none of their own and show Brick
        // as inherited; b has Slate, which wins over the Brick above it and is shown under the
        // other property name.
        world.Edit([&](LcOwVistrelElement *e) {
            LcOwMaterialDict &dict = e->EditMaterialDict();
            LcOwMaterial *brick = dict.AddTKMaterial(W(u"Brick"), vistreltest::Plain(0.5, 0.25, 0));
            LcOwMaterial *slate = dict.AddTKMaterial(W(u"Slate"), vistreltest::Plain(0.2, 0.2, 0.3));
            // a's parent (the partition) carries Brick, b its own Slate.
            e->AddMaterialMapping(a->GetParent(), brick);
            e->AddMaterialMapping(b, slate);
        });
        for (const LcOaPathLink *link : {a, b, c}) {
            LcOaPropertyVector properties;
            plugin.Props2(&properties, LcOaAttribute::ePROPS_DEFAULT, nullptr, link, &world.kernel);
            text += " " + std::to_string(plugin.CanAdd2(link, &world.kernel, LcOaAttribute::ePROPS_DEFAULT)) +
                    "[" + Show(properties) + "]";
        }
        return text;
    });
    EXPECT_EQ(answer, "1; 0[] 1[zurender_inherited_material=Brick] 1[zurender_material=Slate] "
                      "1[zurender_inherited_material=Brick]");
}

// A geometry item with a material also shows how its texture space is
// mapped, in the user's words from the module's texts: from its coordinates
// until a mapping is set (box without coordinates), then the mapping set. A
// group with a material and a geometry item without one show no texture
// space.
TEST(ZurenderPropertyPluginTest, GeometryItemsWithAMaterialShowTheirTextureSpace)
{
    const std::string answer = vistreltest::RunWithElement([] {
        // The module's texts, from beside its library.
        const std::u16string folder = U16(ZURENDER_PLUGIN_FOLDER);
        LcUResource::AddStrings(W(folder), nullptr, nullptr);
        vistreltest::World world;
        ZurenderPropertyPlugin plugin;
        // The two pointers play different parts below: the material is mapped to the instance, the
        // path to the geometry, while the texture space is keyed to the geometry itself.
        const LcOaExGeometry *geometry = world.Geometry();
        const LcOaPathLink *item = geometry->GetFirstInstance();
        const LcOaPathLink *group = world.model.Link(world.model.m_a);
        // Each call fills a new list, so the text holds the properties of one moment and not those
        // of earlier calls.
        auto show = [&](const LcOaPathLink *link) {
            LcOaPropertyVector properties;
            plugin.Props2(&properties, LcOaAttribute::ePROPS_DEFAULT, nullptr, link, &world.kernel);
            return "[" + Show(properties) + "]";
        };
        // Asked before any material is mapped, so this is the geometry item without one and reads
        // "[]".
        std::string text = show(item);
        world.Edit([&](LcOwVistrelElement *e) {
            LcOwMaterial *brick =
                e->EditMaterialDict().AddTKMaterial(W(u"Brick"), vistreltest::Plain(0.5, 0.25, 0));
            e->AddMaterialMapping(item, brick);
            e->AddMaterialMapping(group, brick);
        });
        text += " " + show(group) + " " + show(item);
        // Box comes last and not first. Without a mapping the item already reads Box, so only a
        // box set after Sphere shows that the mapping 0 was really taken over.
        for (int mapping : {1, 2, 3, 0}) {
            world.Edit([&](LcOwVistrelElement *e) {
                LcOwVistrelDelta fit;
                fit.SetKind(LcOwVistrelDelta::eSET_TEXTURE_SPACE);
                fit.SetKey(nullptr, geometry);
                fit.SetMapping(mapping);
                // ApplyDelta hands back the delta that would undo the change, and the caller has
                // to free it. The test never undoes, so the pointer only holds it until the edit
                // ends.
                std::unique_ptr<LcOpDelta> inverse(e->ApplyDelta(&fit));
            });
            text += " " + std::to_string(mapping) + show(item);
        }
        return text;
    });
    EXPECT_EQ(answer, "[] [zurender_material=Brick] [zurender_material=Brick zurender_texture_space=Box] "
                      "1[zurender_material=Brick zurender_texture_space=Plane] "
                      "2[zurender_material=Brick zurender_texture_space=Cylinder] "
                      "3[zurender_material=Brick zurender_texture_space=Sphere] "
                      "0[zurender_material=Brick zurender_texture_space=Box]");
}

TEST(ZurenderPropertyPluginTest, OnlyTheFiveMappingsHaveTexts)
{
    // The index is the mapping number. 4 has no text although it lies between sphere, 3, and
    // explicit, 5, so a plain range check would not do; 6 lies past the last mapping.
    const char *expected[] = {"zurender_texture_space_box",
                              "zurender_texture_space_plane",
                              "zurender_texture_space_cylinder",
                              "zurender_texture_space_sphere",
                              nullptr,
                              "zurender_texture_space_explicit",
                              nullptr};
    // The loop begins one below the table, and -1 has to give null as well. The range check in the
    // loop keeps it from being used as an index.
    for (int mapping = -1; mapping <= 6; ++mapping) {
        const char *key = ZurenderPropertyPlugin::TextureSpaceKey(mapping);
        const char *want = mapping >= 0 && mapping < 7 ? expected[mapping] : nullptr;
        // EXPECT_STREQ takes two null pointers as equal and a null against a text as different, so
        // the mappings without a text need no branch of their own.
        EXPECT_STREQ(key, want) << mapping;
    }
}
