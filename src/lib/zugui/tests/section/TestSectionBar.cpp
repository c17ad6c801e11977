// The section bar in the main frame over a real review on the test display:
// planes enabled, aligned, moved by the slider and by typed lengths, linked,
// created from the list, deleted and fitted to the selection, each change one
// undo step; and a screenshot of the cut.
#include <QDeadlineTimer>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <functional>
#include <string>

#include "../frame/FrameTestKit.h"
#include "../view/ViewTestKit.h"
#include "TkTestRunProgram.h"
#include "container/LcUInt32Vector.h"
#include "driver/LcNvNavigator.h"
#include "kernel/LcOmWin32Kernel.h"
#include "kernel/LcOpKernel.h"
#include "section/LcOmSectionBar.h"
#include "standard/LcOpCurrentViewElement.h"
#include "standard/LcOpSelectionElement.h"
#include "state/LcOpAutoLock.h"
#include "string/LcUWideStringBuffer.h"
#include "text/LcOmString.h"
#include "tree/LcOpStdSelectionTreeInterface.h"
#include "value/LcOaData.h"
#include "view/LcOmRenderWnd.h"
#include "view/LcOmViewViewer.h"
#include "window/LcOmWindow.h"
#include "../DisplayWait.h"

// Sets print as their planes, so a failure says which value differs.
static void PrintTo(const LcOaClipPlaneSet &set, std::ostream *out)
{
    *out << "{current " << set.GetCurrentPlanePos() << ", linked " << set.IsLinked() << ", range "
         << set.GetRange().GetMin()[0] << ".." << set.GetRange().GetMax()[0];
    for (int i = 0; i < set.Size(); ++i) {
        const LcOaClipPlane &p = *set.Get(i);
        const LcLUnitVec3f &n = p.m_plane.GetNormal();
        *out << ", [" << p.m_enabled << " " << unsigned(p.m_alignment) << " (" << n[0] << " " << n[1] << " "
             << n[2] << ") " << p.m_plane.GetDistance() << " " << p.m_distance << "]";
    }
    *out << "}";
}

namespace
{

using frametest::FrameFixture;
using A = LcOaClipPlane;

class SectionBar : public FrameFixture
{
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        if (HasFatalFailure())
            return;
        const std::string plant = m_folder + "/plant.tkd";
        ASSERT_EQ(viewtest::WriteReview(plant, 2000, {}), "");
        const std::u16string name = viewtest::U16(plant);
        ASSERT_EQ(m_document->LoadFile(viewtest::W(name), nullptr), 0);
        LcOmFrame *frame = MakeFrame();
        ASSERT_NE(frame, nullptr);
        frame->resize(900, 650);
        frame->show();
        frame->GetActiveOmView()->OnInitialUpdate();
        SettleView();
        ASSERT_NE(Bar(), nullptr);
    }

    LcOmSectionBar *Bar() const
    {
        return dynamic_cast<LcOmSectionBar *>(m_frame->GetBar(LcOmFrame::eBAR_SECTION));
    }
    LcOpState *State() const { return m_document->GetState(); }
    LcOpKernel *Kernel() const { return dynamic_cast<LcOpKernel *>(State()); }
    LcOmView *View() const { return m_frame->GetActiveOmView(); }
    LcOmViewViewer *Viewer() const { return View()->GetViewer(); }
    const LcOaClipPlaneSet &Live() const { return Viewer()->GetClipPlaneSet(); }
    int UndoDepth() const { return Kernel()->GetUndoList().GetNumRecords(); }
    LcLBox3f ModelBox() const { return State()->GetPartition()->GetBoundingBox(); }

    void SettleView()
    {
        int round = 0;
        for (const QDeadlineTimer guard(60000); !guard.hasExpired(); ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (round > 20 && Viewer()->GetRedrawBits() == 0 &&
                View()->GetRenderWnd()->GetWindow()->GetUpdateRegion().IsEmpty())
                break;
        }
    }
    // The review's planes set from outside the bar, as a document or an
    // undo sets them.
    void SetPlanes(const LcOaClipPlaneSet &set)
    {
        {
            LcOpAutoLock lock(State(), LcOpPluginEnum::ePART_CURRENT_VIEW);
            *LcOpCurrentViewElement::Edit(State(), lock)->Edit()->EditClipPlanes() = set;
        }
        QApplication::processEvents();
    }
    static LcOaClipPlane Plane(A::Alignment alignment, const LcLUnitVec3f &n, double d, int enabled = 1)
    {
        LcOaClipPlane plane;
        plane.m_enabled = enabled;
        plane.m_alignment = alignment;
        plane.m_plane.SetValue(n, d);
        plane.m_distance = 0;
        return plane;
    }
    // The limits the bar gives a normal over the whole model.
    void Limits(const LcLUnitVec3f &n, double *low, double *high) const { Bar()->GetLimits(n, low, high); }
    LcLUnitVec3f Up() const
    {
        const LcLVec3f &up = State()->GetPartition()->GetUpVector();
        return LcLUnitVec3f(up);
    }
    // The first part of the model's first level, selected.
    void SelectFirstPart()
    {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), State(), 0u);
        LcOpSelection *selection = LcOpSelectionElement::Edit(State(), lock)->Edit();
        LcUInt32Vector path;
        path.PushBack(0);
        path.PushBack(0);
        selection->SelectNone();
        selection->AddPath(LcOpStdSelectionTreeInterface::RelativePathToPath(State(), path));
    }
    QImage ViewShot(const char *name)
    {
        const std::string path = m_folder + "/" + name;
        displaywait::Sync();
        if (TkTestRunProgram({"import", "-window", "root", path}) != 0)
            return QImage();
        if (const char *keep = std::getenv("TK_KEEP_SCREENSHOTS"))
            TkTestRunProgram({"cp", path, std::string(keep) + "/" + name});
        const QImage shot = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
        const QRect render = View()->GetRenderRect().translated(View()->mapToGlobal(QPoint(0, 0)));
        return shot.copy(render);
    }
};

// The rows of a picture that show the model (not the review's background),
// as first and last; -1, -1 when none do.
std::pair<int, int> ModelRows(const QImage &image)
{
    const QRgb ground = qRgb(26, 31, 41);
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) +
                    std::abs(qBlue(p) - qBlue(ground)) >
                12) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    return {first, last};
}

TEST(SectionBarRules, APlaneWithoutAlignmentTakesTheFreeSideOppositeATakenOne)
{
    auto bits = [](std::initializer_list<A::Alignment> taken) {
        unsigned mask = 0;
        for (A::Alignment a : taken)
            mask |= 1u << a;
        return mask;
    };
    const struct
    {
        unsigned taken;
        A::Alignment expected;
    } cases[] = {
        {bits({}), A::eTOP},
        {bits({A::eTOP}), A::eBOTTOM},
        {bits({A::eBOTTOM}), A::eTOP},
        {bits({A::eTOP, A::eBOTTOM}), A::eFRONT},
        {bits({A::eTOP, A::eBOTTOM, A::eFRONT}), A::eBACK},
        {bits({A::eBACK}), A::eFRONT},
        {bits({A::eLEFT}), A::eRIGHT},
        {bits({A::eRIGHT}), A::eLEFT},
        // A pair taken whole is passed over for the next pair with one free side.
        {bits({A::eTOP, A::eBOTTOM, A::eRIGHT}), A::eLEFT},
        {bits({A::eTOP, A::eBOTTOM, A::eFRONT, A::eBACK}), A::eLEFT},
        {bits({A::eTOP, A::eBOTTOM, A::eFRONT, A::eBACK, A::eLEFT}), A::eRIGHT},
        // A view-aligned plane takes no side.
        {bits({A::eVIEW, A::eTOP}), A::eBOTTOM},
        {bits({A::eTOP, A::eBOTTOM, A::eFRONT, A::eBACK, A::eLEFT, A::eRIGHT}), A::eVIEW},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LcOmSectionBar::ChooseAlignment(c.taken), c.expected) << std::hex << c.taken;
}

TEST_F(SectionBar, EnablingAlignsByTheOtherPlanesAndCutsTheModelAwayAboveATopPlane)
{
    const QImage whole = ViewShot("whole.png");
    ASSERT_FALSE(whole.isNull()) << "import could not take a screenshot";
    const auto wholeRows = ModelRows(whole);
    ASSERT_GE(wholeRows.first, 0) << "the model is in view";

    // The first plane of a view without aligned planes goes to the top: its
    // normal points down the world up, and it is enabled.
    ASSERT_EQ(Live().GetCurrentPlane()->m_alignment, A::eNONE);
    const int before = UndoDepth();
    m_frame->GetRouter()->Route(LcOmSectionBar::kCmdEnable);
    EXPECT_EQ(UndoDepth(), before + 1);
    const LcOaClipPlane &top = *Live().GetCurrentPlane();
    EXPECT_EQ(top.m_alignment, A::eTOP);
    EXPECT_EQ(top.m_enabled, 1);
    EXPECT_NEAR(top.m_plane.GetNormal().Dot(Up()), -1.0, 1e-9);
    // Its displayed position is measured from the origin: a top plane shows
    // its height.
    EXPECT_EQ(top.m_distance, 0.0);
    EXPECT_TRUE(Bar()->GetSlider()->isEnabled());
    EXPECT_EQ(Bar()->GetPlaneList()->count(), 2);

    // The middle of the slider cuts at mid-height: the model's upper part is
    // gone from the picture, its foot stays.
    Bar()->GetSlider()->setValue(50);
    double low = 0, high = 0;
    Limits(top.m_plane.GetNormal(), &low, &high);
    EXPECT_NEAR(Live().GetCurrentPlane()->m_plane.GetDistance(), (low + high) / 2, 1e-9);
    // The limits are the model's extent along the normal, a little wider.
    const LcLBox3f box = ModelBox();
    const double zlo = box.GetMin().Vec().Dot(Up().Vec()), zhi = box.GetMax().Vec().Dot(Up().Vec());
    EXPECT_NEAR((low + high) / 2, -(zlo + zhi) / 2, 1e-6 * (zhi - zlo));
    EXPECT_NEAR(high - low, std::abs(zhi - zlo) * LcOmSectionBar::kLimitsWiden, 1e-6 * (zhi - zlo));
    SettleView();
    const QImage cut = ViewShot("cut.png");
    const auto cutRows = ModelRows(cut);
    ASSERT_GE(cutRows.first, 0) << "the foot of the model stays";
    EXPECT_GT(cutRows.first, wholeRows.first + 10) << "the top of the model is cut away";
    EXPECT_NEAR(cutRows.second, wholeRows.second, 3) << "its foot stays where it was";
    // The plane below the whole model cuts everything away.
    Bar()->GetSlider()->setValue(100);
    SettleView();
    EXPECT_EQ(ModelRows(ViewShot("gone.png")).first, -1);

    // With a top plane present the next plane enabled goes to the bottom.
    Bar()->GetPlaneList()->setCurrentIndex(1);
    Bar()->OnSelectPlane();
    ASSERT_EQ(Live().GetCurrentPlanePos(), 1);
    m_frame->GetRouter()->Route(LcOmSectionBar::kCmdEnable);
    EXPECT_EQ(Live().Get(1)->m_alignment, A::eBOTTOM);
    EXPECT_NEAR(Live().Get(1)->m_plane.GetNormal().Dot(Up()), 1.0, 1e-9);
    EXPECT_EQ(Live().Get(0)->m_alignment, A::eTOP);
    // Enabling an aligned plane again disables it and keeps its place.
    const LcLPlane3f bottom = Live().Get(1)->m_plane;
    m_frame->GetRouter()->Route(LcOmSectionBar::kCmdEnable);
    EXPECT_EQ(Live().Get(1)->m_enabled, 0);
    EXPECT_EQ(Live().Get(1)->m_plane, bottom);
    EXPECT_FALSE(Bar()->GetSlider()->isEnabled());
}

TEST_F(SectionBar, ADragOfTheThumbDrawsInteractivelyAndIsOneUndoStep)
{
    m_frame->GetRouter()->Route(LcOmSectionBar::kCmdEnable);
    QSlider *slider = Bar()->GetSlider();
    slider->setValue(40);
    const LcOaClipPlaneSet before = Live();
    const int depth = UndoDepth();
    const int interactive = Viewer()->GetInteractiveCount();
    // The thumb taken where it stands: the viewer draws interactively, the
    // plane stays.
    Bar()->OnHScroll(LcOmSectionBar::kThumbTrack);
    EXPECT_EQ(Bar()->IsInteractive(), 1);
    EXPECT_EQ(Viewer()->GetInteractiveCount(), interactive + 1);
    EXPECT_EQ(Live(), before);
    // The moves of one drag are one gesture: one undo step when it ends.
    slider->setValue(45);
    slider->setValue(50);
    EXPECT_EQ(UndoDepth(), depth);
    Bar()->OnHScroll(LcOmSectionBar::kEndTrack);
    EXPECT_EQ(Bar()->IsInteractive(), 0);
    EXPECT_EQ(Viewer()->GetInteractiveCount(), interactive);
    EXPECT_EQ(UndoDepth(), depth + 1);
    double low = 0, high = 0;
    Limits(Live().GetCurrentPlane()->m_plane.GetNormal(), &low, &high);
    EXPECT_NEAR(Live().GetCurrentPlane()->m_plane.GetDistance(), (low + high) / 2, 1e-9);
    ASSERT_TRUE(Kernel()->Undo());
    QApplication::processEvents();
    EXPECT_EQ(Live(), before);
}

TEST_F(SectionBar, AFirstAxisAlignmentMakesTheDefaultUpExplicit)
{
    const LcNvNavigator *nav = Viewer()->GetNavigator();
    ASSERT_FALSE(nav->GetViewPoint().HasPart(LcNvViewPoint::eWORLD_UP_VECTOR));
    m_frame->GetRouter()->Route(LcOmSectionBar::kCmdAlignFront);
    EXPECT_TRUE(nav->GetViewPoint().HasPart(LcNvViewPoint::eWORLD_UP_VECTOR));
    EXPECT_TRUE(nav->GetViewPoint().GetWorldUpVector().Equals(nav->GetDefaultWorldUpVector(), 0.0));
    EXPECT_EQ(Live().GetCurrentPlane()->m_alignment, A::eFRONT);
    // Aligning to the view at the focal distance shows the position 0.
    m_frame->GetRouter()->Route(LcOmSectionBar::kCmdAlignView);
    const LcOaClipPlane &view = *Live().GetCurrentPlane();
    EXPECT_EQ(view.m_alignment, A::eVIEW);
    EXPECT_EQ(view.m_distance, view.m_plane.GetDistance());
    QString zero;
    LcOaData value;
    value.SetLinearFloat(0.0);
    LcUWideStringBuffer text;
    LcOmString::PrettyPrint(value, &text, LcOaUnit::eDEGREES, LcOaUnit::eMETRES, *State()->GetGlobalProps(),
                            0);
    EXPECT_EQ(Bar()->GetEdit()->text(),
              QString::fromUtf16(reinterpret_cast<const char16_t *>(text.GetString())));
}

TEST_F(SectionBar, APositionTypedInTheDisplayUnitLandsInTheModelUnit)
{
    auto *kernel = dynamic_cast<LcOmWin32Kernel *>(State());
    ASSERT_NE(kernel, nullptr);
    kernel->EditOmGlobalProps().m_unit_props.m_linear_unit = LcOaUnit::eMILLIMETRES;
    kernel->EditOmGlobalProps().m_unit_props.m_linear_display_format = LcOaUnit::eDECIMAL;
    ASSERT_EQ(State()->GetPartition()->GetLinearUnits(), int(LcOaUnit::eMETRES));
    m_frame->GetRouter()->Route(LcOmSectionBar::kCmdEnable);
    ASSERT_EQ(Live().GetCurrentPlane()->m_alignment, A::eTOP);
    // A height inside the model, in millimetres.
    const LcLBox3f box = ModelBox();
    const double zlo = box.GetMin().Vec().Dot(Up().Vec()), zhi = box.GetMax().Vec().Dot(Up().Vec());
    const double height = (zlo + 0.25 * (zhi - zlo));
    const int millimetres = int(std::lround(height * 1000));
    const int before = UndoDepth();
    QLineEdit *edit = Bar()->GetEdit();
    edit->setText(QString::number(millimetres));
    // Return commits, as leaving the edit does.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(UndoDepth(), before + 1);
    // A top plane's normal points down: its position is -d.
    EXPECT_NEAR(-Live().GetCurrentPlane()->m_plane.GetDistance(), millimetres / 1000.0, 1e-9);
    // Leaving the edit again without typing writes nothing.
    Bar()->OnEditKillFocus();
    EXPECT_EQ(UndoDepth(), before + 1);
    // Text that is not a length puts the position back; beyond the model it
    // is clamped to the limits.
    const double d = Live().GetCurrentPlane()->m_plane.GetDistance();
    const QString shown = edit->text();
    edit->setText(QStringLiteral("abc"));
    Bar()->OnEditKillFocus();
    EXPECT_EQ(edit->text(), shown);
    EXPECT_EQ(Live().GetCurrentPlane()->m_plane.GetDistance(), d);
    edit->setText(QString::number((zhi + 10 * (zhi - zlo)) * 1000, 'f', 0));
    Bar()->OnEditKillFocus();
    double low = 0, high = 0;
    Limits(Live().GetCurrentPlane()->m_plane.GetNormal(), &low, &high);
    EXPECT_DOUBLE_EQ(Live().GetCurrentPlane()->m_plane.GetDistance(), low);
}

TEST_F(SectionBar, DeleteInTheEditDeletesTextNotAPlane)
{
    m_frame->GetRouter()->Route(LcOmSectionBar::kCmdEnable);
    Bar()->GetPlaneList()->setCurrentIndex(1);
    Bar()->OnSelectPlane();
    m_frame->GetRouter()->Route(LcOmSectionBar::kCmdEnable);
    ASSERT_EQ(Live().Size(), 2);
    // The frame binds Delete to deleting the plane, as a menu accelerator would.
    QAction remove(m_frame.get());
    remove.setShortcut(QKeySequence(Qt::Key_Delete));
    remove.setShortcutContext(Qt::WindowShortcut);
    m_frame->addAction(&remove);
    m_frame->GetRouter()->AddAction(LcOmSectionBar::kCmdDelete, &remove);
    m_frame->activateWindow();
    ASSERT_TRUE(displaywait::Active(m_frame.get()));
    QLineEdit *edit = Bar()->GetEdit();
    edit->setFocus();
    edit->setText(QStringLiteral("123"));
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("23"));
    EXPECT_EQ(Live().Size(), 2);
    // Outside the edit the key deletes the current plane.
    View()->setFocus();
    QTest::keyClick(View(), Qt::Key_Delete);
    EXPECT_EQ(Live().Size(), 1);
    EXPECT_EQ(Bar()->GetPlaneList()->count(), 2);
    m_frame->GetRouter()->RemoveAction(&remove);
}

TEST_F(SectionBar, TheLastListEntryMakesANewPlaneUpToSix)
{
    QComboBox *list = Bar()->GetPlaneList();
    ASSERT_EQ(list->count(), 2);
    std::vector<int> counts;
    for (int entry = 1; entry < 6; ++entry) {
        list->setCurrentIndex(list->count() - 1);
        Bar()->OnSelectPlane();
        EXPECT_EQ(Live().GetCurrentPlanePos(), entry);
        EXPECT_EQ(Live().Size(), entry + 1);
        counts.push_back(list->count());
    }
    EXPECT_EQ(counts, (std::vector<int>{3, 4, 5, 6, 6}));
    for (int i = 0; i < list->count(); ++i)
        EXPECT_EQ(list->itemText(i), QString::number(i + 1));
    // A set read from the review rebuilds the list: its planes and one more.
    LcOaClipPlaneSet three;
    three.Edit(2);
    three.SetCurrentPlanePos(1);
    SetPlanes(three);
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->currentIndex(), 1);
}

TEST_F(SectionBar, LinkedPlanesMoveByOneDisplacementPastTheirOwnLimits)
{
    // Plane 0 across the up axis, plane 1 slanted and already at its limit.
    const LcLUnitVec3f down = -Up();
    const LcLUnitVec3f slant(LcLVec3f(Up().Vec()) + LcLVec3f(1, 1, 1) * 0.2);
    double low0 = 0, high0 = 0, low1 = 0, high1 = 0;
    Limits(down, &low0, &high0);
    Limits(slant, &low1, &high1);
    LcOaClipPlaneSet set;
    *set.Edit(0) = Plane(A::eTOP, down, low0);
    // Plane 0 moves up the model, which moves plane 1 down its normal.
    ASSERT_LT(slant.Dot(down.Vec()), 0.0);
    *set.Edit(1) = Plane(A::eVIEW, slant, low1);
    set.SetLinked(1);
    SetPlanes(set);
    ASSERT_EQ(Bar()->GetPlanes(), set);
    Bar()->GetSlider()->setValue(75);
    const double d0 = Live().Get(0)->m_plane.GetDistance();
    EXPECT_NEAR(d0, low0 + 0.75 * (high0 - low0), 1e-9);
    const double delta = d0 - low0;
    EXPECT_NEAR(Live().Get(1)->m_plane.GetDistance(), low1 + slant.Dot(down.Vec() * delta), 1e-9);
    EXPECT_LT(Live().Get(1)->m_plane.GetDistance(), low1) << "the other plane leaves its limits";
    // Unlinked, the other plane stays.
    m_frame->GetRouter()->Route(LcOmSectionBar::kCmdLink);
    ASSERT_EQ(Live().IsLinked(), 0);
    const double kept = Live().Get(1)->m_plane.GetDistance();
    Bar()->GetSlider()->setValue(25);
    EXPECT_EQ(Live().Get(1)->m_plane.GetDistance(), kept);
}

TEST_F(SectionBar, FitToTheSelectionClampsEveryPlane)
{
    const LcLUnitVec3f down = -Up();
    const LcLUnitVec3f x(1, 0, 0);
    double low0 = 0, high0 = 0, low1 = 0, high1 = 0;
    Limits(down, &low0, &high0);
    Limits(x, &low1, &high1);
    LcOaClipPlaneSet set;
    *set.Edit(0) = Plane(A::eTOP, down, low0);
    *set.Edit(1) = Plane(A::eLEFT, x, high1);
    SetPlanes(set);
    SelectFirstPart();
    const LcLBox3f part = State()->GetSelection()->BoundingBox(0);
    ASSERT_FALSE(part.IsEmpty());
    const int before = UndoDepth();
    m_frame->GetRouter()->Route(LcOmSectionBar::kCmdFitSelection);
    EXPECT_EQ(UndoDepth(), before + 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Live().GetRange().GetMin()[k], part.GetMin()[k]);
        EXPECT_EQ(Live().GetRange().GetMax()[k], part.GetMax()[k]);
    }
    // Each plane lay beyond the part's limits: one below, one above.
    const struct
    {
        int index;
        LcLUnitVec3f n;
        bool toLow;
    } planes[] = {{0, down, true}, {1, x, false}};
    for (const auto &p : planes) {
        double low = 0, high = 0;
        Limits(p.n, &low, &high);
        EXPECT_GT(high - low, 0.0);
        EXPECT_DOUBLE_EQ(Live().Get(p.index)->m_plane.GetDistance(), p.toLow ? low : high) << p.index;
    }
    // Without a selection the range is empty again: the whole model's.
    {
        LcOpAutoLock lock(LcOpSelectionElement::GetClass(), State(), 0u);
        LcOpSelectionElement::Edit(State(), lock)->Edit()->SelectNone();
    }
    m_frame->GetRouter()->Route(LcOmSectionBar::kCmdFitSelection);
    EXPECT_TRUE(Live().GetRange().IsEmpty());
}

TEST_F(SectionBar, EachChangeIsOneUndoStepThatUndoReverses)
{
    m_frame->GetRouter()->Route(LcOmSectionBar::kCmdEnable);
    const struct
    {
        const char *name;
        std::function<void()> change;
    } steps[] = {
        {"align bottom", [this] { m_frame->GetRouter()->Route(LcOmSectionBar::kCmdAlignBottom); }},
        {"slider", [this] { Bar()->GetSlider()->setValue(30); }},
        {"typed",
         [this] {
             Bar()->GetEdit()->setText(QStringLiteral("0"));
             Bar()->OnEditKillFocus();
         }},
        {"new plane",
         [this] {
             Bar()->GetPlaneList()->setCurrentIndex(1);
             Bar()->OnSelectPlane();
         }},
        {"enable", [this] { m_frame->GetRouter()->Route(LcOmSectionBar::kCmdEnable); }},
        {"link", [this] { m_frame->GetRouter()->Route(LcOmSectionBar::kCmdLink); }},
        {"fit", [this] { m_frame->GetRouter()->Route(LcOmSectionBar::kCmdFitSelection); }},
        {"delete", [this] { m_frame->GetRouter()->Route(LcOmSectionBar::kCmdDelete); }},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        // The fit needs a selection, its own undo step.
        if (std::string(step.name) == "fit")
            SelectFirstPart();
        const LcOaClipPlaneSet before = Live();
        const int depth = UndoDepth();
        step.change();
        EXPECT_EQ(UndoDepth(), depth + 1);
        const LcOaClipPlaneSet after = Live();
        EXPECT_NE(after, before);
        ASSERT_TRUE(Kernel()->Undo());
        QApplication::processEvents();
        EXPECT_EQ(Live(), before);
        EXPECT_EQ(Bar()->GetPlanes(), before) << "the bar follows the undo";
        ASSERT_TRUE(Kernel()->Redo());
        QApplication::processEvents();
        EXPECT_EQ(Live(), after);
    }
}

} // namespace
