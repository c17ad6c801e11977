// The measure tool over a real off-screen viewer: two unit boxes side by
// side, seen face on, whose front corners are clicked with vertex snapping.
// The results of every measuring tool, the start of a new measurement by a
// click, a tool switch and a model change, the event its watchers hear,
// the system pointer moved onto snapped corners (never at a tolerance of 1
// or less, and put back when the user leaves the model or the window), and
// the anchors and lines drawn over the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../TestElements.h"
#include "../kernelex/KernelExFixture.h"
#include "../kernelex/KernelExTestKernel.h"
#include "../viewer/KernelViewerFixture.h"
#include "ToolTestKernel.h"
#include "attribute/LcOaMaterial.h"
#include "attribute/LcOaTransform.h"
#include "camera/LcNvCamera.h"
#include "context/ZuglImage.h"
#include "driver/LcNvNavigator.h"
#include "frustum/LcLFrustum3f.h"
#include "fragment/LcOaFragment.h"
#include "geomnode/LcOaGeometry.h"
#include "hyperlink/LcOaURLAttribute.h"
#include "element/LcOpElementReadContext.h"
#include "element/LcOpElementWriteContext.h"
#include "light/LcOaLight.h"
#include "override/LcOpHyperlinksOverrideElement.h"
#include "override/LcOpPropertyOverrideElement.h"
#include "scene/SceneTestStreams.h"
#include "selection/LcOpSelectFragIt.h"
#include "shadow/LcOpShadowElements.h"
#include "standard/LcOpSelectionElement.h"
#include "standard/LcOpStandardElements.h"
#include "string/LcUWideStringBuffer.h"
#include "tool/LcOpMeasureTool.h"
#include "tool/LcOpMeasureTransformObjectsElement.h"
#include "toolviewer/LcOpOffscreenKernelToolViewer.h"
#include "zumodel/tests/viewer/ViewerPictureFile.h"

namespace
{

// Side of the square window in pixels; the mapping from model points to pixels and the out of
// window step below rely on it.
constexpr int kSize = 128;
constexpr double kPi = 3.141592653589793;
using Tool = LcOpKernelTool::Tool;

// A line below the boxes and a lone point to their right.
class WireGeometry : public LcOaGeometry
{
public:
    // Both lie in the plane z = 1 of the boxes' front faces but clear of them: the line half a
    // unit below, the point half a unit to the right. The cursor test can so aim at an edge or a
    // vertex with no face under the pointer.
    void Generate() override
    {
        Begin(0, 3);
        LineVertex(LcLPos3f(0, -0.5, 1));
        LineVertex(LcLPos3f(2, -0.5, 1));
        SeqEnd();
        Point(LcLPos3f(2.5, 0.5, 1));
        SeqEnd();
        End();
    }
};

// A tool kernel with measure options of its own.
class MeasureKernel : public tooltest::ToolKernel
{
public:
    using tooltest::ToolKernel::ToolKernel;
    // Hands out the member itself, so a test can change an option between two mouse moves and the
    // tool works with the new value at its next move.
    const LcOpGlobalProps *GetGlobalProps() const override { return &m_props; }
    LcOpGlobalProps m_props;
};

// The host's system pointer: where it stands, every move the tool asks
// for, and whether moves succeed.
class PointerMeasureTool : public LcOpMeasureTool
{
public:
    using LcOpMeasureTool::LcOpMeasureTool;
    int SetCursorPos(LcOpKernelViewer *, int x, int y) override
    {
        // Recorded before the answer is decided, so a refused move counts as an attempt too.
        m_moves.emplace_back(x, y);
        if (!m_can_move)
            return 0;
        m_x = x;
        m_y = y;
        return 1;
    }
    // Reports the simulated position, which a refused SetCursorPos leaves unchanged.
    int GetCursorPos(LcOpKernelViewer *, int *x, int *y) override
    {
        *x = m_x;
        *y = m_y;
        return 1;
    }
    // Where the system pointer stands. It differs from the fixture's m_user_x and m_user_y, the
    // place the hand points at, by the offset of a snap.
    int m_x = 0;
    int m_y = 0;
    int m_can_move = 1;
    std::vector<std::pair<int, int>> m_moves;
};

// Counts the measure tool's event.
class EventCounter : public LcOpStateWatcher
{
public:
    void Notify(unsigned, Access) override {}
    void NotifyEvent(const LcOpStateEvent *event, Access) override
    {
        // Matched by name, so other events do not count; a null event is ignored.
        if (event && std::string(event->GetName()) == LcOpMeasureTool::kEventName)
            ++m_count;
    }
    int m_count = 0;
};

class MeasureToolTest : public KernelViewerFixture<LcOpOffscreenKernelToolViewer, MeasureKernel>
{
protected:
    MeasureToolTest() : KernelViewerFixture(kSize) {}

    // The measure tool's class is started after the kernel tool's and ended before it.
    void StartKernelClasses() override
    {
        LcOpKernelTool::Initialise();
        LcOpMeasureTool::Initialise();
    }
    void EndKernelClasses() override
    {
        LcOpMeasureTool::Terminate();
        LcOpKernelTool::Terminate();
    }

    void SetUp() override
    {
        KernelViewerFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function. Going on would use a kernel
        // or viewer that may not have been made.
        if (HasFatalFailure())
            return;
        // Two unit boxes side by side: their front faces share the edge at
        // x = 1, so three front corners lie on one line.
        LcOpModel *model =
            modeltest::MakeBoxModel(u"boxes", LcLPos3f(0, 0, 0), LcLPos3f(1, 1, 1), LcLVec3f(0.2, 0.2, 0.9));
        // It starts at x = 1 where the first box ends, so both front faces form one rectangle from
        // (0, 0) to (2, 1) at z = 1.
        model->GetPartition()->AddChild(
            new modeltest::BoxGeometry(LcLPos3f(1, 0, 0), LcLPos3f(2, 1, 1), LcLVec3f(0.2, 0.2, 0.9)));
        model->GetPartition()->AddChild(new WireGeometry);
        m_kernel->Show({model});
        m_tool = std::make_unique<PointerMeasureTool>(m_kernel.get());
        // Face on, from in front of the boxes' middle.
        LcNvNavigator *navigator = m_viewer->GetNavigator();
        LcNvCamera *camera = navigator->BeginEditing()->EditCamera();
        // The boxes' front faces lie at z = 1, five units in front of the camera, and their middle
        // (1, 0.5) falls on the centre of the window.
        camera->SetPosition(LcLPos3f(1.0, 0.5, 6.0));
        camera->SetRotation(LcLRotation3f(0, 0, 0, 1));
        navigator->EndEditing(1);
        LcOpMeasureProps &props = m_kernel->m_props.m_measure;
        // Snapping is on with a tolerance well above the two or three pixels by which the tests
        // miss a corner.
        props.m_snap_style = 1;
        props.m_snap_tolerance = 9.0;
        // Pure green, which LineNear looks for; the boxes are mostly blue, so a green pixel can
        // come only from the tool's drawing.
        props.m_red = 0.0;
        props.m_green = 1.0;
        props.m_blue = 0.0;
        props.m_line_thickness = 1;
        Draw(nullptr);
    }
    void TearDown() override
    {
        // The tool was made with a pointer to the kernel, so it must go before the base class
        // destroys the kernel.
        m_tool.reset();
        KernelViewerFixture::TearDown();
    }
    // Marks the viewer for redrawing and lets it draw. With a null image the picture is drawn but
    // not read back.
    void Draw(ZuglImage *image)
    {
        m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        m_viewer->DrawPending(50);
        if (image) {
            ASSERT_EQ(m_viewer->ReadPicture(image), 1);
        }
    }
    // The window pixel (origin bottom left) a model point is drawn at.
    std::pair<int, int> PixelOf(const LcLPos3f &p)
    {
        LcLFrustum3f frustum;
        EXPECT_TRUE(m_viewer->GetAspectMappedCamera().Frustum(&frustum, 0.0));
        const LcLPos3f clip = p * frustum.GetMatrix();
        // Maps -1..1 to 0..128 on both axes: a clip coordinate of 0 gives (0 + 1) * 128 * 0.5 =
        // 64. The cast drops the fraction, which names the pixel that holds the point.
        return {(int)((clip[0] + 1.0) * kSize * 0.5), (int)((clip[1] + 1.0) * kSize * 0.5)};
    }
    // The user moves the hand so that the pointer would stand at (x, y):
    // the system pointer moves by as much, the viewer hears of it, and of
    // the move of the system pointer when the tool put it elsewhere.
    int UserMoveTo(int x, int y)
    {
        // The system pointer moves by the hand's step, not to (x, y), so an offset left by a snap
        // is carried along as with a real mouse. With the hand at (40, 40) and the pointer snapped
        // to (38, 39), a move to (41, 40) brings the pointer to (39, 39).
        m_tool->m_x += x - m_user_x;
        m_tool->m_y += y - m_user_y;
        m_user_x = x;
        m_user_y = y;
        // Copies are needed because the tool may change m_x and m_y through SetCursorPos during
        // MouseMove; the comparison afterwards tells whether it did.
        const int sx = m_tool->m_x, sy = m_tool->m_y;
        const int consumed = m_viewer->MouseMove(0, sx, sy, 0.0);
        // A window system reports a pointer that was moved by program as another mouse move. The
        // tool must take this echo without treating it as a step of the hand.
        if (m_tool->m_x != sx || m_tool->m_y != sy)
            m_viewer->MouseMove(0, m_tool->m_x, m_tool->m_y, 0.0);
        return consumed;
    }
    // By default the hand misses the corner by (2, 1) pixels, so an anchor exactly on the corner
    // proves that it snapped. The buttons are sent at the system pointer, which the snap may have
    // moved, and not at the hand.
    void ClickAt(const LcLPos3f &corner, int dx = 2, int dy = 1)
    {
        const std::pair<int, int> pixel = PixelOf(corner);
        UserMoveTo(pixel.first + dx, pixel.second + dy);
        EXPECT_EQ(m_viewer->MouseDown(0, 1, m_tool->m_x, m_tool->m_y, 0.0), 1);
        EXPECT_EQ(m_viewer->MouseUp(0, 1, m_tool->m_x, m_tool->m_y, 0.0), 1);
    }
    // Copies the points, so the result stays valid when the tool drops its anchors.
    std::vector<LcLPos3f> Anchors() const
    {
        std::vector<LcLPos3f> out;
        for (int i = 0; i < m_tool->GetAnchorList().Size(); ++i)
            out.push_back(*m_tool->GetAnchorList()[i]);
        return out;
    }
    // Whether a line pixel (pure green) lies within radius pixels of the
    // window pixel (origin bottom left).
    static bool LineNear(const ZuglImage &image, int x, int y, int radius = 1)
    {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                // Picture rows run from the top, window pixels from the bottom: y = 0 is row 127.
                const int ix = x + dx, iy = kSize - 1 - (y + dy);
                if (ix < 0 || iy < 0 || ix >= kSize || iy >= kSize)
                    continue;
                const unsigned char *p = image.GetPixel(ix, iy);
                // The box colour has a green part of only 0.2, so a face does not pass for a line.
                // A radius of 1 looks at nine pixels, which allows for the rounding of PixelOf.
                if (p[1] > 200 && p[0] < 60 && p[2] < 60)
                    return true;
            }
        return false;
    }

    std::unique_ptr<PointerMeasureTool> m_tool;
    int m_user_x = 0;
    int m_user_y = 0;
};

// Rounds each coordinate to a whole number, so tiny errors of a pick vanish, and a failed
// comparison prints the points in readable form.
std::string Show(const std::vector<LcLPos3f> &points)
{
    std::string out;
    for (const LcLPos3f &p : points)
        out += "(" + std::to_string((int)std::lround(p[0])) + " " + std::to_string((int)std::lround(p[1])) +
               " " + std::to_string((int)std::lround(p[2])) + ")";
    return out;
}

// The front corners: kA, kB, kC along the bottom from left to right and kD, kE, kF above them. kB
// and kE lie on the edge the two boxes share.
const LcLPos3f kA(0, 0, 1), kB(1, 0, 1), kC(2, 0, 1), kD(0, 1, 1), kE(1, 1, 1), kF(2, 1, 1);

} // namespace

TEST_F(MeasureToolTest, EachToolMeasuresItsValueFromSnappedCorners)
{
    const double root5 = std::sqrt(5.0);
    // One row is a whole measurement: the tool, the corners clicked, the anchors kept, and what
    // the tool then reports.
    struct Case
    {
        const char *name;
        Tool tool;
        std::vector<LcLPos3f> clicks;
        std::vector<LcLPos3f> anchors;
        // Bits of the parts that are known: 1 the first position, 2 the end position, 4 the value.
        // Bit 8 appears only with a complete distance. So 15 is a finished distance, 7 a finished
        // angle or area, and 3 two positions that do not yet give a value.
        unsigned valid;
        LcOpMeasureTool::ValueType type;
        // A distance from kA to kF is sqrt(2 * 2 + 1 * 1) = sqrt(5). A point string adds up its
        // segments, 1 + 1 + 1 = 3, while accumulated pairs add 2 for kA to kC and 1 for kD to kE
        // and leave out the gap between them. An angle has its vertex at the second click: kA, kB,
        // kC has opposite arms and gives pi, kC, kA, kB has both arms along +x and gives 0.
        double value;
        // For a string or pairs these are the ends of the last measured segment, not of the whole.
        // The end is compared only when bit 2 is set.
        LcLPos3f first, end;
    } cases[] = {
        {"distance",
         Tool::eMEASURE_POINT_TO_POINT,
         {kA, kF},
         {kA, kF},
         15,
         LcOpMeasureTool::eVALUE_DISTANCE,
         root5,
         kA,
         kF},
        {"a third click starts anew",
         Tool::eMEASURE_POINT_TO_POINT,
         {kA, kF, kC},
         {kC},
         1,
         LcOpMeasureTool::eVALUE_DISTANCE,
         0,
         kC,
         kC},
        {"many points from the first",
         Tool::eMEASURE_POINT_TO_MANY_POINTS,
         {kA, kB, kF},
         {kA, kF},
         15,
         LcOpMeasureTool::eVALUE_DISTANCE,
         root5,
         kA,
         kF},
        {"point string",
         Tool::eMEASURE_POINT_STRING,
         {kA, kB, kE, kF},
         {kA, kB, kE, kF},
         15,
         LcOpMeasureTool::eVALUE_DISTANCE,
         3.0,
         kE,
         kF},
        {"accumulated pairs",
         Tool::eMEASURE_ACCUMULATIVE_POINTS,
         {kA, kC, kD, kE},
         {kA, kC, kD, kE},
         15,
         LcOpMeasureTool::eVALUE_DISTANCE,
         3.0,
         kD,
         kE},
        {"a pair left open",
         Tool::eMEASURE_ACCUMULATIVE_POINTS,
         {kA, kC, kD},
         {kA, kC, kD},
         1,
         LcOpMeasureTool::eVALUE_DISTANCE,
         2.0,
         kA,
         kC},
        {"angle pointing back",
         Tool::eMEASURE_ANGLE,
         {kA, kB, kC},
         {kA, kB, kC},
         7,
         LcOpMeasureTool::eVALUE_ANGLE,
         kPi,
         kA,
         kC},
        {"angle pointing the same way",
         Tool::eMEASURE_ANGLE,
         {kC, kA, kB},
         {kC, kA, kB},
         7,
         LcOpMeasureTool::eVALUE_ANGLE,
         0.0,
         kC,
         kB},
        {"right angle",
         Tool::eMEASURE_ANGLE,
         {kA, kB, kE},
         {kA, kB, kE},
         7,
         LcOpMeasureTool::eVALUE_ANGLE,
         kPi / 2,
         kA,
         kE},
        {"angle with an arm of no length",
         Tool::eMEASURE_ANGLE,
         {kA, kA, kB},
         {kA, kA, kB},
         3,
         LcOpMeasureTool::eVALUE_ANGLE,
         0,
         kA,
         kB},
        {"angle, two points",
         Tool::eMEASURE_ANGLE,
         {kA, kB},
         {kA, kB},
         3,
         LcOpMeasureTool::eVALUE_ANGLE,
         0,
         kA,
         kB},
        {"unit square",
         Tool::eMEASURE_AREA,
         {kA, kB, kE, kD},
         {kA, kB, kE, kD},
         7,
         LcOpMeasureTool::eVALUE_AREA,
         1.0,
         kA,
         kD},
        {"both faces",
         Tool::eMEASURE_AREA,
         {kA, kC, kF, kD},
         {kA, kC, kF, kD},
         7,
         LcOpMeasureTool::eVALUE_AREA,
         2.0,
         kA,
         kD},
        {"area, two points",
         Tool::eMEASURE_AREA,
         {kA, kB},
         {kA, kB},
         3,
         LcOpMeasureTool::eVALUE_AREA,
         0,
         kA,
         kB},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        m_kernel->SetTool(c.tool, nullptr);
        // Needed although the tool was just set: switching to the tool that took the anchors keeps
        // them, and several rows in a row use the same one.
        m_tool->Reset(1);
        // The type follows from the current tool alone, so it is known before the first click.
        EXPECT_EQ(m_tool->GetToolValueType(), c.type);
        for (const LcLPos3f &click : c.clicks)
            ClickAt(click);
        EXPECT_EQ(Show(Anchors()), Show(c.anchors));
        EXPECT_EQ(m_tool->GetAnchorTool(), (int)c.tool);
        EXPECT_EQ(m_tool->GetCalcValid(), c.valid);
        LcOpMeasureTool::ValueType type = LcOpMeasureTool::eVALUE_NONE;
        double value = -1;
        // The getters return their bit and not 1, hence the comparison with 4 here and with 1 and
        // 2 below.
        EXPECT_EQ(m_tool->GetCalcValue(type, value), c.valid & 4);
        EXPECT_EQ(type, c.type);
        // The running sum of the pairs is given even while a pair is open. After kA, kC, kD the
        // value bit is clear, yet the value is the 2.0 of the first pair.
        if ((c.valid & 4) || c.tool == Tool::eMEASURE_ACCUMULATIVE_POINTS) {
            EXPECT_NEAR(value, c.value, 1e-6);
        }
        LcLPos3f first, end;
        EXPECT_EQ(m_tool->GetCalcFirstPos(first), c.valid & 1);
        EXPECT_EQ(Show({first}), Show({c.first}));
        if (c.valid & 2) {
            EXPECT_EQ(m_tool->GetCalcEndPos(end), 2u);
            EXPECT_EQ(Show({end}), Show({c.end}));
        }
        LcLVec3f diff;
        // The difference is signed and runs from the first position to the end. Its z is not
        // compared, as all the corners lie at z = 1.
        if (m_tool->GetCalcDiff(diff)) {
            EXPECT_NEAR(diff[0], c.end[0] - c.first[0], 1e-6);
            EXPECT_NEAR(diff[1], c.end[1] - c.first[1], 1e-6);
        }
    }
}

TEST_F(MeasureToolTest, ANewMeasurementStartsOnAToolSwitchOrModelChangeAndWatchersHearEveryChange)
{
    EventCounter counter;
    counter.BeginNoWatch(m_kernel.get());
    counter.AddWatch(m_tool->GetEvent());

    // Inactive, the tool takes no input.
    EXPECT_EQ(m_tool->IsActive(), 0);
    const std::pair<int, int> a = PixelOf(kA);
    // Sent to the tool directly and not through the viewer, so the 0 is the tool's own answer and
    // not that of another handler.
    EXPECT_EQ(m_tool->MouseDown(m_viewer.get(), 0, 1, a.first, a.second, 0.0), 0);
    EXPECT_EQ(m_tool->GetCursor(m_viewer.get(), 0), LcOpInputEnum::eCURSOR_NONE);
    EXPECT_EQ(m_tool->GetToolValueType(), LcOpMeasureTool::eVALUE_NONE);

    m_kernel->SetTool(Tool::eMEASURE_POINT_STRING, nullptr);
    EXPECT_EQ(m_tool->IsActive(), 1);
    EXPECT_EQ(m_tool->GetCursor(m_viewer.get(), 0), LcOpInputEnum::eCURSOR_MEASURE);
    // Only the left button measures; a click on nothing adds nothing but is
    // still told.
    EXPECT_EQ(m_tool->MouseDown(m_viewer.get(), 0, 3, a.first, a.second, 0.0), 0);
    EXPECT_EQ(m_tool->MouseUp(m_viewer.get(), 0, 3, a.first, a.second, 0.0), 0);
    // Drops what was heard of the tool switch, so that the clicks alone are counted from here.
    counter.m_count = 0;
    UserMoveTo(2, 2);
    EXPECT_EQ(m_viewer->MouseDown(0, 1, 2, 2, 0.0), 1);
    EXPECT_EQ(m_tool->GetAnchorList().Size(), 0);
    EXPECT_EQ(counter.m_count, 1);
    ClickAt(kA);
    ClickAt(kB);
    // One event for the click on nothing and one for each of the two anchors; the moves and button
    // releases of ClickAt add none.
    EXPECT_EQ(counter.m_count, 3);
    EXPECT_EQ(m_tool->GetAnchorList().Size(), 2);

    // Switching away from measuring keeps the measurement; switching to
    // another measuring tool starts a new one.
    m_kernel->SetTool(Tool::eSELECT, nullptr);
    EXPECT_EQ(m_tool->GetAnchorList().Size(), 2);
    m_kernel->SetTool(Tool::eMEASURE_POINT_STRING, nullptr);
    // The anchors belong to a point string, so coming back to that tool continues it.
    EXPECT_EQ(m_tool->GetAnchorList().Size(), 2);
    m_kernel->SetTool(Tool::eMEASURE_AREA, nullptr);
    EXPECT_EQ(m_tool->GetAnchorList().Size(), 0);
    // -1 stands for no measurement; it lasts until the next anchor records its tool.
    EXPECT_EQ(m_tool->GetAnchorTool(), -1);
    EXPECT_EQ(m_tool->GetCalcValid(), 0u);
    EXPECT_EQ(m_tool->GetToolValueType(), LcOpMeasureTool::eVALUE_AREA);
    // Without anchors a switch keeps the empty measurement.
    m_kernel->SetTool(Tool::eMEASURE_ANGLE, nullptr);
    EXPECT_EQ(m_tool->GetAnchorTool(), -1);
    EXPECT_EQ(m_tool->GetToolValueType(), LcOpMeasureTool::eVALUE_ANGLE);

    // A change of the loaded model clears the measurement.
    ClickAt(kA);
    EXPECT_EQ(m_tool->GetAnchorList().Size(), 1);
    {
        // Nothing is written: taking the write lock on this part and giving it back at the end of
        // the block is already the change the tool reacts to.
        LcOpKernelWriteScope scope(m_kernel.get(), LcOpMeasureTool::kModelChangedPart, 1);
        ASSERT_TRUE(scope.IsLocked());
    }
    EXPECT_EQ(m_tool->GetAnchorList().Size(), 0);
    // The tracked pointer goes with the anchors, since what lay under it may have changed with the
    // model.
    EXPECT_EQ(m_tool->IsPointerTracked(), 0);
    counter.EndWatch();
}

TEST_F(MeasureToolTest, SnappingMovesTheSystemPointerOnlyAboveTheToleranceAndPutsItBack)
{
    m_kernel->SetTool(Tool::eMEASURE_POINT_TO_POINT, nullptr);
    const std::pair<int, int> b = PixelOf(kB);
    // dx and dy say how far the hand misses the corner, and are also the offset expected after a
    // snap: with the hand at kB + (2, 1) and the pointer moved onto kB, the tool keeps (2, 1). On
    // the corner itself there is nothing to move, although it snaps.
    struct Case
    {
        const char *name;
        double tolerance;
        int dx, dy;
        int moved;
    } cases[] = {
        {"tolerance 1 never moves it", 1.0, 2, 1, 0},
        {"below 1 neither", 0.5, 2, 1, 0},
        {"at 0 neither", 0.0, 1, 1, 0},
        {"a corner in reach", 9.0, 2, 1, 1},
        {"a corner in reach, other side", 9.0, -3, -2, 1},
        {"on the corner already", 9.0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A reset forgets any offset: the hand is where the system pointer is.
        m_tool->Reset(0);
        // The hand has to be set to the pointer by the test too, or the next step would be
        // measured from a place that no longer matches.
        m_user_x = m_tool->m_x;
        m_user_y = m_tool->m_y;
        m_kernel->m_props.m_measure.m_snap_tolerance = c.tolerance;
        // From the empty background, where nothing snaps.
        UserMoveTo(3, 3);
        // Cleared only after the step to the background, so that a move made by leaving the last
        // corner is not counted.
        m_tool->m_moves.clear();
        EXPECT_EQ(UserMoveTo(b.first + c.dx, b.second + c.dy), 1);
        if (c.moved) {
            // Exactly one: the echo of the tool's own move, which UserMoveTo sends afterwards,
            // must not start another.
            ASSERT_EQ(m_tool->m_moves.size(), 1u);
            EXPECT_EQ(m_tool->m_moves[0], b);
            EXPECT_EQ(m_tool->GetOffsetX(), c.dx);
            EXPECT_EQ(m_tool->GetOffsetY(), c.dy);
        } else {
            EXPECT_EQ(m_tool->m_moves.size(), 0u);
            EXPECT_EQ(m_tool->GetOffsetX(), 0);
            EXPECT_EQ(m_tool->GetOffsetY(), 0);
        }
        // The tool keeps where the user really points.
        EXPECT_EQ(m_tool->IsPointerTracked(), 1);
        // After a snap the system pointer is on kB, so this position is worked out as the pointer
        // plus the offset.
        EXPECT_EQ(m_tool->GetPointerX(), b.first + c.dx);
        EXPECT_EQ(m_tool->GetPointerY(), b.second + c.dy);
        // A click measures the point under the true position: the corner
        // when snapping, else whatever of the face lies there.
        EXPECT_EQ(m_viewer->MouseDown(0, 1, m_tool->m_x, m_tool->m_y, 0.0), 1);
        ASSERT_EQ(m_tool->GetAnchorList().Size(), 1);
        // In the other rows nothing snaps and the anchor is some point of the face, whose place is
        // not checked.
        if (c.moved || (c.dx == 0 && c.dy == 0)) {
            EXPECT_EQ(Show(Anchors()), Show({kB}));
        }
    }

    // Snapped, then off the model: the system pointer goes back to where
    // the user is.
    m_tool->Reset(0);
    m_user_x = m_tool->m_x;
    m_user_y = m_tool->m_y;
    m_kernel->m_props.m_measure.m_snap_tolerance = 9.0;
    UserMoveTo(b.first + 2, b.second + 2);
    EXPECT_EQ(m_tool->GetOffsetX(), 2);
    m_tool->m_moves.clear();
    // The same column but near the bottom of the window, below the line, so nothing is left to
    // snap to.
    UserMoveTo(b.first + 2, 3);
    ASSERT_GE(m_tool->m_moves.size(), 1u);
    EXPECT_EQ(m_tool->m_moves[0], std::make_pair(b.first + 2, 3));
    // The pointer is exactly under the hand again. Without this the gap would stay and grow with
    // every snap.
    EXPECT_EQ(m_tool->m_x, b.first + 2);
    EXPECT_EQ(m_tool->m_y, 3);
    EXPECT_EQ(m_tool->GetOffsetX(), 0);

    // Snapped, then out of the window: put back, and the move is left to
    // the host.
    UserMoveTo(b.first + 2, b.second + 2);
    EXPECT_EQ(m_tool->GetOffsetY(), 2);
    m_tool->m_moves.clear();
    // Hand and pointer shift left by a whole window width together, so the snap's offset of 2 is
    // still in force while x becomes negative.
    m_tool->m_x += -kSize;
    m_user_x += -kSize;
    EXPECT_EQ(m_tool->MouseMove(m_viewer.get(), 0, m_tool->m_x, m_tool->m_y, 0.0), 0);
    ASSERT_EQ(m_tool->m_moves.size(), 1u);
    // The pointer is put back by adding the offset to where it stands now, outside the window. The
    // 0 above lets the host go on with the move.
    EXPECT_EQ(m_tool->m_moves[0], std::make_pair(b.first + 2 - kSize, b.second + 2));
    EXPECT_EQ(m_tool->GetOffsetX(), 0);
    EXPECT_EQ(m_tool->GetOffsetY(), 0);

    // A host that cannot move the pointer: no offset is kept.
    m_user_x = m_tool->m_x;
    m_user_y = m_tool->m_y;
    // From here SetCursorPos refuses. The tool tries once and must not keep an offset, or it would
    // add one to a pointer that already stands where the user points.
    m_tool->m_can_move = 0;
    m_tool->m_moves.clear();
    UserMoveTo(b.first + 2, b.second + 2);
    EXPECT_EQ(m_tool->m_moves.size(), 1u);
    EXPECT_EQ(m_tool->GetOffsetX(), 0);
    EXPECT_EQ(m_tool->GetOffsetY(), 0);
    EXPECT_EQ(m_tool->m_x, b.first + 2);
}

TEST_F(MeasureToolTest, ThePointerShowsWhetherItSnapsToAVertexOrAnEdge)
{
    m_kernel->SetTool(Tool::eMEASURE_POINT_STRING, nullptr);
    // A point in the middle of a face, the middle of the wire line and the lone point, so each
    // place offers a different kind of target.
    const std::pair<int, int> face = PixelOf(LcLPos3f(0.5, 0.5, 1)), line = PixelOf(LcLPos3f(1.5, -0.5, 1)),
                              point = PixelOf(LcLPos3f(2.5, 0.5, 1));
    // The rows depend on their order: the kernel is asked only when the pointer comes onto an edge
    // or vertex. Moving along the same line asks nothing, nor does leaving for the background, but
    // returning to the point asks again.
    const struct
    {
        const char *name;
        std::pair<int, int> at;
        LcOpInputEnum::Cursor cursor;
        // The cursor the kernel is asked to show on entering it, if any.
        int asked;
    } cases[] = {
        {"the face", face, LcOpInputEnum::eCURSOR_MEASURE, 0},
        {"a line", line, LcOpInputEnum::eCURSOR_MEASURE_EDGE, 1},
        {"along the line", {line.first + 6, line.second}, LcOpInputEnum::eCURSOR_MEASURE_EDGE, 0},
        {"a point", point, LcOpInputEnum::eCURSOR_MEASURE_VERTEX, 1},
        {"the point again", {point.first + 1, point.second}, LcOpInputEnum::eCURSOR_MEASURE_VERTEX, 0},
        {"nothing", {3, 3}, LcOpInputEnum::eCURSOR_MEASURE, 0},
        {"the point after nothing", point, LcOpInputEnum::eCURSOR_MEASURE_VERTEX, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_kernel->m_cursors.clear();
        UserMoveTo(c.at.first, c.at.second);
        // The viewer's query must give the right cursor in every row, also in those where the
        // kernel was not asked to show one.
        EXPECT_EQ(m_viewer->GetCursor(0), c.cursor);
        EXPECT_EQ(m_kernel->m_cursors.size(), (size_t)c.asked);
        if (c.asked) {
            EXPECT_EQ(m_kernel->m_cursors.back(), c.cursor);
        }
    }
    // A click on the point measures from it.
    EXPECT_EQ(m_viewer->MouseDown(0, 1, m_tool->m_x, m_tool->m_y, 0.0), 1);
    EXPECT_EQ(Show(Anchors()), Show({LcLPos3f(2.5, 0.5, 1)}));
}

TEST_F(MeasureToolTest, AnchorsAndTheirLinesAreDrawnOverThePicture)
{
    // Window pixels of the corners.
    const std::pair<int, int> a = PixelOf(kA), c = PixelOf(kC), d = PixelOf(kD), e = PixelOf(kE);
    // The middle in whole pixels; LineNear makes up for the halves that are dropped.
    auto mid = [](std::pair<int, int> p, std::pair<int, int> q) {
        return std::make_pair((p.first + q.first) / 2, (p.second + q.second) / 2);
    };
    struct Case
    {
        const char *name;
        Tool tool;
        int style;
        std::vector<LcLPos3f> clicks;
        // Pixels that must have green close by: middles of lines and places on the arms of the
        // crosses.
        std::vector<std::pair<int, int>> lines;
        // Pixels with no green close by. For pairs that is the middle between kC and kD, the
        // second and third anchors, which belong to different pairs.
        std::vector<std::pair<int, int>> empty;
    } cases[] = {
        {"flat crosses and a line",
         Tool::eMEASURE_POINT_TO_POINT,
         0,
         {kA, kE},
         // The line's middle and the crosses' arms around each anchor.
         {mid(a, e), {a.first + 4, a.second}, {a.first, a.second + 4}, {e.first - 4, e.second}},
         {mid(a, c), {a.first + 4, a.second + 8}}},
        {"pairs are not joined",
         Tool::eMEASURE_ACCUMULATIVE_POINTS,
         0,
         {kA, kC, kD, kE},
         {mid(a, c), mid(d, e)},
         {mid(c, d)}},
        {"crosses along the model axes",
         Tool::eMEASURE_POINT_STRING,
         1,
         {kA, kC},
         // Arms that leave the boxes; those lying on a face are depth tested
         // against it.
         {{a.first - 4, a.second}, {a.first, a.second - 4}, {c.first + 4, c.second}, mid(a, c)},
         {{a.first + 8, a.second + 8}}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        m_kernel->m_props.m_measure.m_render_style = k.style;
        m_kernel->SetTool(k.tool, nullptr);
        m_tool->Reset(1);
        // Without anchors the tool asks for no overlay; the first click changes that.
        EXPECT_EQ(m_tool->HasOverlayDraw(m_viewer.get()), 0);
        for (const LcLPos3f &click : k.clicks)
            ClickAt(click, 0, 0);
        EXPECT_EQ(m_tool->HasOverlayDraw(m_viewer.get()), 1);
        ZuglImage image;
        Draw(&image);
        KeepOpaquePicture(image, "TK_KERNEL_PNG_DIR", std::string("measure-") + k.name);
        for (const auto &p : k.lines)
            EXPECT_TRUE(LineNear(image, p.first, p.second)) << p.first << "," << p.second;
        for (const auto &p : k.empty)
            EXPECT_FALSE(LineNear(image, p.first, p.second)) << p.first << "," << p.second;
    }
}

TEST(MeasureTransformElementTest, ClassIsUndoOnlyAndItsCountTravelsAsOne32BitInteger)
{
    // This test has no fixture, so it starts and ends the class itself.
    LcOpMeasureTool::Initialise();
    const LcOpElementClass *c = LcOpMeasureTool::GetTransformElementClass();
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->GetName(), "LcOpMeasureTransformObjectsElement");
    EXPECT_EQ(c->GetFlags(), 1u);
    EXPECT_EQ(c->GetShadowedPart(), LcOpPluginEnum::ePART_NONE);
    EXPECT_EQ(c->GetShadowedType(), LcOpPluginEnum::eLOCK_ELEMENT);
    EXPECT_TRUE(LcUWideString::Equal(
        c->GetUserNameA(), reinterpret_cast<const unsigned short *>(u"LcOpMeasureTransformObjectsElement")));

    auto read = [](const std::string &bytes, int *count) {
        LcOpMeasureTransformObjectsElement element;
        // A value that no row expects, so a read that leaves the count untouched cannot pass for a
        // right one.
        element.SetCount(77);
        const int error = SceneTest::ReadBytes(bytes, 72, [&](LcUReadStream *s) {
            LcOpElementReadContext context(s, LcOpElementRWContext::eACTION_UNDO, nullptr, nullptr, nullptr);
            element.ReadContents(&context, nullptr);
        });
        *count = element.GetCount();
        return error;
    };
    const struct
    {
        const char *name;
        std::string bytes;
        int error;
        // What the element holds afterwards; -1 means it is not checked. A refused negative count
        // leaves 0, while for a stream cut short only the error matters.
        int count;
    } cases[] = {
        {"three", std::string("\x03\x00\x00\x00", 4), 0, 3},
        {"large", std::string("\x00\x00\x00\x7f", 4), 0, 0x7f000000},
        {"negative is refused", std::string("\xff\xff\xff\xff", 4), 1, 0},
        {"cut short", std::string("\x03\x00", 2), 1, -1},
        {"empty", std::string(), 1, -1},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        int count = -1;
        const int error = read(k.bytes, &count);
        // Compares only whether there was an error, not which one.
        EXPECT_EQ(error != 0, k.error != 0);
        if (k.count >= 0) {
            EXPECT_EQ(count, k.count);
        }
    }
    // Written as four little-endian bytes (the buffer pads to its alignment).
    LcOpMeasureTransformObjectsElement element;
    // Four different bytes, so a wrong order would show: the lowest, 04, comes first.
    element.SetCount(0x01020304);
    const std::string bytes = SceneTest::WriteBytes(72, [&](LcUWriteStream *s) {
        LcOpElementWriteContext context(s, LcOpElementRWContext::eACTION_UNDO, nullptr, nullptr, nullptr);
        element.WriteContents(&context, nullptr);
    });
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x04\x03\x02\x01", 4));
    // The fuzz target's seeds: two counts it takes, one it refuses.
    std::string folder = TK_TEST_DATA_DIR;
    // Replaces the trailing "/tests/data" of the data folder by the path of the corpus, which lies
    // beside the tests folder.
    folder = folder.substr(0, folder.rfind("/tests/data")) + "/fuzz/corpus/FuzzMeasureElementRead/";
    const struct
    {
        const char *seed;
        int error;
        int count;
    } seeds[] = {{"count-3", 0, 3}, {"count-largest", 0, 0x7fffffff}, {"count-negative", 1, 0}};
    for (const auto &k : seeds) {
        SCOPED_TRACE(k.seed);
        std::ifstream in(folder + k.seed, std::ios::binary);
        ASSERT_TRUE(in.good());
        const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int count = -1;
        EXPECT_EQ(read(seed, &count) != 0, k.error != 0);
        // Checked for each seed, the refused one included: it must leave 0 and not its negative
        // number.
        EXPECT_EQ(count, k.count);
    }
    LcOpElement *clone = element.Clone();
    // Copies the count whether or not Clone has done so already. The clone belongs to the caller,
    // which deletes it below.
    clone->CopyFrom(&element);
    EXPECT_EQ(static_cast<LcOpMeasureTransformObjectsElement *>(clone)->GetCount(), 0x01020304);
    delete clone;
    LcOpMeasureTool::Terminate();
}

namespace
{

// An extended kernel that snaps measurements to corners.
class SnapKernelEx : public kexTest::TestKernelEx
{
public:
    explicit SnapKernelEx(LcOpKernelViewer *viewer) : kexTest::TestKernelEx(viewer)
    {
        // The other measure options keep their defaults.
        m_props.m_measure.m_snap_style = 1;
    }
    const LcOpGlobalProps *GetGlobalProps() const override { return &m_props; }
    LcOpGlobalProps m_props;
};

// The measure tool of an extended kernel over a model of unit boxes seen
// from above: two boxes in group 0 at x = 0 and 2, one in group 1 at y = 2.
class MeasureMoveTest : public kexTest::KernelExFixture<SnapKernelEx>
{
protected:
    MeasureMoveTest() : KernelExFixture(kSize) {}

    void StartTools() override { LcOpMeasureTool::Initialise(); }
    void EndTools() override { LcOpMeasureTool::Terminate(); }
    void TearDown() override
    {
        // As in the other fixture, the tool has to go before the kernel it points to.
        m_tool.reset();
        KernelExFixture::TearDown();
    }
    void Load(const std::vector<LcOpModel *> &models)
    {
        m_kernel->Show(models);
        m_tool = std::make_unique<PointerMeasureTool>(m_kernel.get());
        LcNvNavigator *navigator = m_viewer->GetNavigator();
        LcNvCamera *camera = navigator->BeginEditing()->EditCamera();
        // Straight above the middle of the boxes, which together reach from 0 to 3 in x and y, so
        // their top corners can be picked.
        camera->SetPosition(LcLPos3f(1.5, 1.5, 9.0));
        camera->SetRotation(LcLRotation3f(0, 0, 0, 1));
        navigator->EndEditing(1);
        m_viewer->AddRedrawBits(LcOaViewer::eREDRAW_VIEWER);
        m_viewer->DrawPending(50);
    }
    // Clicks the corners straight on their pixels, without snapping.
    void Measure(Tool tool, const std::vector<LcLPos3f> &corners)
    {
        m_kernel->SetTool(tool, nullptr);
        // Drops anchors left by an earlier call with the same tool, and sets the count of applied
        // segments back to 0.
        m_tool->Reset(1);
        LcLFrustum3f frustum;
        // A failure here leaves only Measure, so some tests compare the anchors before they go on.
        ASSERT_TRUE(m_viewer->GetAspectMappedCamera().Frustum(&frustum, 0.0));
        for (const LcLPos3f &corner : corners) {
            // The pick's vertex preference takes the corner itself.
            const LcLPos3f clip = corner * frustum.GetMatrix();
            const int x = (int)((clip[0] + 1.0) * kSize * 0.5), y = (int)((clip[1] + 1.0) * kSize * 0.5);
            // Straight to the tool, with no move before it and no release after: the press alone
            // adds the anchor.
            EXPECT_EQ(m_tool->MouseDown(m_viewer.get(), 0, 1, x, y, 0.0), 1);
        }
    }
    const LcOaPathLink *Model(int i) const { return m_kernel->FileToPath(i); }
    // The child number n, counted from 0. A null link or too few children gives null, so calls can
    // be nested without a check in between.
    static const LcOaPathLink *Child(const LcOaPathLink *link, int n)
    {
        const LcOaPathLink *child = link ? link->GetFirstChild() : nullptr;
        while (child && n-- > 0)
            child = child->GetNextSibling();
        return child;
    }
    // A null path selects nothing. The lock is held until the function returns, as the element may
    // be edited only under it.
    void Select(const LcOaPathLink *path)
    {
        LcOpSelection selection;
        if (path)
            selection.AddPath(path);
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), m_kernel.get(), 0);
        ASSERT_TRUE(lock.IsLocked());
        auto *element = dynamic_cast<LcOpSelectionElement *>(
            m_kernel->EditElement(LcOpSelectionElement::GetClassIndex(), lock));
        ASSERT_NE(element, nullptr);
        element->Set(selection);
    }
    // Where the model point that stood at p before any move stands now
    // (in the first fragment below path).
    LcLPos3f Where(const LcOaPathLink *path, const LcLPos3f &p)
    {
        LcOpSelection s;
        s.AddPath(path);
        LcOpSelectFragIt it(&s);
        EXPECT_TRUE(it.IsValid());
        if (!it.IsValid())
            return p;
        LcLTransform3f now;
        it->GetLocalToWorldMatrix(&now);
        // The first call for a fragment stores its matrix as the state before any move. Each test
        // must therefore call Where once before it moves anything; those calls look idle, but
        // without them the moved place would be taken for the original.
        auto found = m_original.find(&*it);
        if (found == m_original.end())
            found = m_original.emplace(&*it, now).first;
        // Read from left to right: the stored inverse takes the world point into the fragment's
        // own space and the present matrix brings it back out. Before a move the two cancel and p
        // is returned; after a move by (1, 0, 0) the result is p + (1, 0, 0).
        return p * found->second.Inverse() * now;
    }
    std::vector<LcLPos3f> Anchors() const
    {
        std::vector<LcLPos3f> out;
        for (int i = 0; i < m_tool->GetAnchorList().Size(); ++i)
            out.push_back(*m_tool->GetAnchorList()[i]);
        return out;
    }
    // How many segments have been applied. The element need not exist before the first move, which
    // counts as 0.
    int Applied() const
    {
        const LcOpMeasureTransformObjectsElement *element =
            LcOpMeasureTransformObjectsElement::Get(m_kernel.get());
        return element ? element->GetCount() : 0;
    }

    std::unique_ptr<PointerMeasureTool> m_tool;
    // Keyed by the fragment's address, so it holds only while the model stays loaded.
    std::map<const LcOaFragment *, LcLTransform3f> m_original;
};

} // namespace

TEST_F(MeasureMoveTest, APointStringMovesTheSelectionSegmentBySegmentThenStops)
{
    Load({kexTest::MakeGroupsModel(u"a", {2, 1}, 0.0)});
    // The second group, whose single box stands at y = 2.
    const LcOaPathLink *group = Child(Model(0), 1);
    const LcLPos3f corner(0, 2, 0);
    Where(group, corner);
    // Nothing without a selection.
    Measure(Tool::eMEASURE_POINT_STRING, {LcLPos3f(0, 0, 1), LcLPos3f(1, 0, 1), LcLPos3f(1, 1, 1)});
    ASSERT_EQ(Show(Anchors()), Show({LcLPos3f(0, 0, 1), LcLPos3f(1, 0, 1), LcLPos3f(1, 1, 1)}));
    m_tool->DoSelectionTransform(m_kernel.get());
    EXPECT_EQ(Show({Where(group, corner)}), Show({corner}));

    Select(group);
    m_kernel->ClearUndo();
    // The string's segments are (1, 0, 0) and (0, 1, 0), and each call applies the next one: the
    // corner goes from (0, 2, 0) to (1, 2, 0) and then to (1, 3, 0). The third call finds no
    // segment left and changes neither the place nor the count.
    const struct
    {
        LcLPos3f at;
        int applied;
    } steps[] = {{LcLPos3f(1, 2, 0), 1}, {LcLPos3f(1, 3, 0), 2}, {LcLPos3f(1, 3, 0), 2}};
    for (const auto &step : steps) {
        m_tool->DoSelectionTransform(m_kernel.get());
        EXPECT_EQ(Show({Where(group, corner)}), Show({step.at}));
        EXPECT_EQ(Applied(), step.applied);
    }
    // The move and the count are one step.
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(Show({Where(group, corner)}), Show({LcLPos3f(1, 2, 0)}));
    // The count must come back with the move. Were it still 2, the next call would find no segment
    // left and the second one could not be applied again.
    EXPECT_EQ(Applied(), 1);
    // A new measurement starts from its first segment again.
    m_tool->Reset(1);
    EXPECT_EQ(Applied(), 0);
}

TEST_F(MeasureMoveTest, AnAngleTurnsTheSelectionAboutItsVertexUnlessItsArmsAreOnOneLine)
{
    Load({kexTest::MakeGroupsModel(u"a", {2, 1}, 0.0)});
    // The second box of the first group, at x = 2.
    const LcOaPathLink *box = Child(Child(Model(0), 0), 1);
    const LcLPos3f corner(2, 0, 1);
    Where(box, corner);
    Select(box);
    // Arms along x: a straight angle leaves the turn's axis open.
    Measure(Tool::eMEASURE_ANGLE, {LcLPos3f(0, 0, 1), LcLPos3f(1, 0, 1), LcLPos3f(2, 0, 1)});
    // Opposite arms have no single plane, so there is no axis to turn about and the selection
    // stays.
    m_tool->DoSelectionTransform(m_kernel.get());
    EXPECT_EQ(Show({Where(box, corner)}), Show({corner}));
    // A right angle at (0, 0, 1) from x to y turns the box's corner onto
    // the y axis, and counts nothing.
    Measure(Tool::eMEASURE_ANGLE, {LcLPos3f(1, 0, 1), LcLPos3f(0, 0, 1), LcLPos3f(0, 1, 1)});
    LcOpMeasureTool::ValueType type;
    double angle = 0;
    ASSERT_EQ(m_tool->GetCalcValue(type, angle), 4u);
    EXPECT_NEAR(angle, kPi / 2, 1e-9);
    m_tool->DoSelectionTransform(m_kernel.get());
    // The corner lies 2 units along x from the vertex (0, 0, 1); a quarter turn about z takes it 2
    // units along y, to (0, 2, 1).
    const LcLPos3f turned = Where(box, corner);
    EXPECT_NEAR(turned[0], 0.0, 1e-6);
    EXPECT_NEAR(turned[1], 2.0, 1e-6);
    EXPECT_NEAR(turned[2], 1.0, 1e-6);
    // The count belongs to the segments of distance tools, so a turn leaves it at 0.
    EXPECT_EQ(Applied(), 0);
}

TEST_F(MeasureMoveTest, AWholeModelMovesByItsPlacementAsOneNamedStep)
{
    Load({kexTest::MakeGroupsModel(u"a", {2, 1}, 0.0)});
    const LcOaPathLink *box = Child(Child(Model(0), 0), 0);
    const LcLPos3f corner(0, 0, 0);
    Where(box, corner);
    Measure(Tool::eMEASURE_POINT_STRING, {LcLPos3f(0, 0, 1), LcLPos3f(1, 0, 1), LcLPos3f(1, 1, 1)});
    // Selecting the path of the whole file makes the tool change the model's placement instead of
    // the fragments below it.
    Select(Model(0));
    m_kernel->ClearUndo();
    // Each move adds to the placement the one before left.
    const struct
    {
        LcLPos3f at;
        int applied;
    } steps[] = {{LcLPos3f(1, 0, 0), 1}, {LcLPos3f(1, 1, 0), 2}, {LcLPos3f(1, 1, 0), 2}};
    for (const auto &step : steps) {
        m_tool->DoSelectionTransform(m_kernel.get());
        EXPECT_EQ(Show({Where(box, corner)}), Show({step.at}));
        EXPECT_EQ(Applied(), step.applied);
    }
    // The placement moved, and does not mirror the model.
    LcLTransform3f placed;
    // The 0 is the answer that the placement does not mirror. The translation is the sum of both
    // segments, (1, 0) + (0, 1).
    EXPECT_EQ(m_kernel->GetPartition()->GetTransform(&placed), 0);
    EXPECT_NEAR(placed.GetTranslation()[0], 1.0, 1e-9);
    EXPECT_NEAR(placed.GetTranslation()[1], 1.0, 1e-9);
    LcUWideStringBuffer name;
    ASSERT_TRUE(m_kernel->GetNextUndo(&name));
    EXPECT_TRUE(
        LcUWideString::Equal(name.GetString(), reinterpret_cast<const unsigned short *>(u"Transform")));
    // Takes back the second segment only: the placement returns to (1, 0, 0), not to the start.
    ASSERT_EQ(m_kernel->Undo(), 1);
    EXPECT_EQ(Show({Where(box, corner)}), Show({LcLPos3f(1, 0, 0)}));
    EXPECT_EQ(Applied(), 1);
}

TEST_F(MeasureMoveTest, OfTwoModelsTheSelectedOneMovesAlone)
{
    Load({kexTest::MakeGroupsModel(u"a", {2, 1}, 0.0), kexTest::MakeGroupsModel(u"b", {1}, 3.0)});
    const LcOaPathLink *boxA = Child(Child(Model(0), 0), 0), *boxB = Child(Child(Model(1), 0), 0);
    // Model b's box fills z from 3 to 4, straight above model a's first box, and hides it from the
    // camera.
    const LcLPos3f cornerA(0, 0, 0), cornerB(0, 0, 3);
    Where(boxA, cornerA);
    Where(boxB, cornerB);
    // The corners of model b's box, which stands above model a's first.
    Measure(Tool::eMEASURE_POINT_TO_POINT, {LcLPos3f(0, 0, 4), LcLPos3f(1, 1, 4)});
    // Anchors at z = 4 prove that the clicks hit model b and not the box below it.
    ASSERT_EQ(Show(Anchors()), Show({LcLPos3f(0, 0, 4), LcLPos3f(1, 1, 4)}));
    Select(Model(1));
    m_tool->DoSelectionTransform(m_kernel.get());
    // The measured step is (1, 1, 0), so (0, 0, 3) goes to (1, 1, 3), while model a keeps its
    // place although both are loaded in one kernel.
    EXPECT_EQ(Show({Where(boxB, cornerB)}), Show({LcLPos3f(1, 1, 3)}));
    EXPECT_EQ(Show({Where(boxA, cornerA)}), Show({cornerA}));
    EXPECT_EQ(Applied(), 1);
}
