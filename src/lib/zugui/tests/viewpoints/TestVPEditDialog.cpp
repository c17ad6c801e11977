// The viewpoint edit dialog over a real review: the fields of view held to
// 0.1..179 degrees on both axes through the viewer's aspect ratio (expected
// values computed with Python's math), the roll and speed limits, the
// orthographic and world-up cases, the check boxes, the order in which OK
// applies the values, and the view's edit command running it.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <functional>

#include "../view/ViewTestKit.h"
#include "driver/LcNvNavigator.h"
#include "kernelex/LcOpKernelEx.h"
#include "standard/LcOpSavedViewsElement.h"
#include "text/LcOmUtils.h"
#include "view/LcOmRenderWnd.h"
#include "window/LcOmWindow.h"
#include "viewpoints/LcOmVPEditDialog.h"
#include "views/LcOpFolderView.h"
#include "views/LcOpView.h"

namespace
{

using D = LcOmVPEditDialog;
constexpr double kPi = 3.14159265358979323846;
double Radians(double degrees)
{
    return degrees * kPi / 180.0;
}

class VPEditDialog : public viewtest::ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        OpenReview({{"North"}});
    }
    LcOpState *State() const { return m_document->GetState(); }
    // The viewer's aspect ratio: its window given that shape.
    void SetAspect(double aspect)
    {
        const int height = 300, width = int(std::lround(height * aspect));
        View()->SetRenderWndMode(LcOmView::eRENDER_FIXED_SIZE, width, height);
        Settle();
        // The window's frame takes its share of the render rectangle.
        const QSize client = View()->GetRenderWnd()->GetWindow()->GetClientRect().size();
        View()->SetRenderWndMode(LcOmView::eRENDER_FIXED_SIZE, 2 * width - client.width(),
                                 2 * height - client.height());
        Settle();
    }
    // A value the dialog holds in the model's angular unit, in degrees.
    double Degrees(double value) const
    {
        return LcOaUnit::Convert(value, LcOaUnit::Angular(State()->GetPartition()->GetAngularUnits()),
                                 LcOaUnit::eDEGREES);
    }
    void Edit(LcNvViewPoint::Paradigm paradigm, LcNvCamera::Projection projection)
    {
        LcNvViewPoint *vp = Nav()->BeginEditing();
        vp->SetParadigm(paradigm);
        vp->EditCamera()->SetProjection(projection);
        Nav()->EndEditing(0);
    }
    LcOpView *SavedView() const
    {
        const LcOpSavedView *first = LcOpSavedViewsElement::Get(State())->Get().GetChild(0);
        return const_cast<LcOpView *>(static_cast<const LcOpView *>(first));
    }
    // A dialog over the live viewpoint, initialised.
    std::unique_ptr<D> MakeDialog(LcOpView *saved = nullptr)
    {
        auto dialog = std::make_unique<D>(State(), Nav(), const_cast<LcNvViewPoint *>(&Nav()->GetViewPoint()),
                                          QStringLiteral("Edit"), saved);
        EXPECT_EQ(dialog->OnInitDialog(), 1);
        return dialog;
    }
    static double Shown(const D &dialog, int id) { return dialog.Edit(id)->text().toDouble(); }
    static void Type(D *dialog, int id, double value)
    {
        dialog->Edit(id)->setText(QString::number(value, 'g', 12));
    }
};

TEST_F(VPEditDialog, TheFieldsOfViewFollowEachOtherWithinTheirBounds)
{
    const struct
    {
        double aspect;
        int typed; // the edit typed into
        double value;
        double vertical, horizontal; // degrees afterwards
    } cases[] = {
        // Aspect 1: both fields equal; 200 is cut to 179.
        {1.0, D::eIDC_VERTICAL, 200, 179.0, 179.0},
        {1.0, D::eIDC_VERTICAL, 60, 60.0, 60.0},
        // Aspect 2: 2*atan(tan(radians(170)/2)*2) = 174.99046255692681.
        {2.0, D::eIDC_VERTICAL, 170, 170.0, 174.99046255692681},
        // The vertical whose horizontal is 179: 2*atan(tan(radians(179)/2)/2)
        // = 178.00015228551615, below 179, so the upper bound.
        {2.0, D::eIDC_VERTICAL, 178.5, 178.00015228551615, 179.0},
        // A horizontal typed: 2*atan(tan(radians(100)/2)/2) = 61.5794660576643.
        {2.0, D::eIDC_HORIZONTAL, 100, 61.5794660576643, 100.0},
        // Horizontal bound at aspect 2: min(179, 2*atan(tan(radians(179)/2)*2)
        // = 179.75) = 179.
        {2.0, D::eIDC_HORIZONTAL, 200, 178.00015228551615, 179.0},
        // Aspect 0.5: the vertical whose horizontal is 179 is
        // 2*atan(tan(radians(179)/2)/0.5) = 179.75, so the bound is 179, and
        // its horizontal 2*atan(tan(radians(179)/2)*0.5) = 178.00015228551615.
        {0.5, D::eIDC_VERTICAL, 200, 179.0, 178.00015228551615},
        // The lower bound at aspect 0.5: max(0.1, 2*atan(tan(radians(0.1)/2)/0.5)
        // = 0.1999998476915221); its horizontal is 0.1.
        {0.5, D::eIDC_VERTICAL, 0.05, 0.1999998476915221, 0.1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "aspect " << c.aspect << " typed " << c.value);
        SetAspect(c.aspect);
        ASSERT_DOUBLE_EQ(Viewer()->GetAspectMappedCamera().GetAspectRatio(), c.aspect);
        auto dialog = MakeDialog();
        Type(dialog.get(), c.typed, c.value);
        if (c.typed == D::eIDC_VERTICAL)
            dialog->OnVerticalChange();
        else
            dialog->OnHorizontalChange();
        EXPECT_NEAR(Degrees(dialog->GetVerticalField()), c.vertical, 1e-9);
        EXPECT_NEAR(Degrees(dialog->GetHorizontalField()), c.horizontal, 1e-9);
        // The edits show the values at the display's two places.
        EXPECT_NEAR(Shown(*dialog, D::eIDC_VERTICAL), c.vertical, 0.0051);
        EXPECT_NEAR(Shown(*dialog, D::eIDC_HORIZONTAL), c.horizontal, 0.0051);
        EXPECT_NEAR(dialog->GetHeightField(), Radians(c.vertical), 1e-9);
    }
}

TEST_F(VPEditDialog, RollAndSpeedsAreHeldToTheirLimits)
{
    auto dialog = MakeDialog();
    const double extent = dialog->GetLinearSpeedLimit();
    ASSERT_GT(extent, 1.0);
    const struct
    {
        int id;
        double typed, kept;
    } cases[] = {
        {D::eIDC_ROLL, 400, 360},
        {D::eIDC_ROLL, -500, -360},
        {D::eIDC_ROLL, 12.5, 12.5},
        {D::eIDC_LINEAR_SPEED, -1, 0},
        {D::eIDC_LINEAR_SPEED, 1e9, extent},
        {D::eIDC_LINEAR_SPEED, 2.5, 2.5},
        {D::eIDC_ANGULAR_SPEED, 2000, 1000},
        {D::eIDC_ANGULAR_SPEED, -5, 0},
        {D::eIDC_ANGULAR_SPEED, 90, 90},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.typed);
        Type(dialog.get(), c.id, c.typed);
        // The edit loses the focus.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(dialog->Edit(c.id), &out);
        const double held = c.id == D::eIDC_ROLL           ? dialog->GetRollAngle() * 180.0 / kPi
                            : c.id == D::eIDC_LINEAR_SPEED ? dialog->GetLinearSpeed()
                                                           : dialog->GetAngularSpeed() * 180.0 / kPi;
        EXPECT_NEAR(held, c.kept, 1e-9);
        EXPECT_NEAR(Shown(*dialog, c.id), c.kept, 0.0051 * std::max(1.0, c.kept / 100));
    }
    // The roll is handed out in radians.
    EXPECT_NEAR(dialog->GetRollAngle(), Radians(12.5), 1e-12);
}

TEST_F(VPEditDialog, OrthographicAndWorldUpCamerasShowTheirFixedValues)
{
    // Orthographic: both fields 0 and disabled.
    Edit(LcNvViewPoint::eEXAMINE, LcNvCamera::eORTHOGRAPHIC);
    const double height = Nav()->GetViewPoint().GetCamera().GetHeightField();
    {
        auto dialog = MakeDialog();
        for (int id : {D::eIDC_VERTICAL, D::eIDC_HORIZONTAL}) {
            EXPECT_EQ(dialog->Edit(id)->text(), QStringLiteral("0")) << id;
            EXPECT_FALSE(dialog->Edit(id)->isEnabled()) << id;
        }
        for (int id : {D::eIDC_VERTICAL_LABEL, D::eIDC_HORIZONTAL_LABEL})
            EXPECT_FALSE(LcOmUtils::GetDlgItem(dialog.get(), id)->isEnabled()) << id;
        EXPECT_TRUE(dialog->Edit(D::eIDC_ROLL)->isEnabled());
        // OK leaves the camera's height field alone.
        LcNvViewPoint vp = Nav()->GetViewPoint();
        dialog->OnOK();
        dialog->Apply(&vp, Nav());
        EXPECT_EQ(vp.GetCamera().GetHeightField(), height);
    }
    // A world-up navigation mode: roll 0 and disabled.
    Edit(LcNvViewPoint::eWALK, LcNvCamera::ePERSPECTIVE);
    ASSERT_TRUE(Nav()->IsParadigmWorldUpBased());
    auto dialog = MakeDialog();
    EXPECT_EQ(dialog->Edit(D::eIDC_ROLL)->text(), QStringLiteral("0"));
    EXPECT_FALSE(dialog->Edit(D::eIDC_ROLL)->isEnabled());
    EXPECT_FALSE(LcOmUtils::GetDlgItem(dialog.get(), D::eIDC_ROLL_LABEL)->isEnabled());
    EXPECT_TRUE(dialog->Edit(D::eIDC_VERTICAL)->isEnabled());
}

TEST_F(VPEditDialog, TheCheckBoxesNeedASavedViewAndKeepItsAttributes)
{
    auto current = MakeDialog();
    for (int id : {D::eIDC_SAVE_OVERRIDES, D::eIDC_SAVE_MATERIALS})
        EXPECT_FALSE(LcOmUtils::GetDlgItem(current.get(), id)->isEnabled()) << id;

    LcOpView *saved = SavedView();
    auto *kernel = dynamic_cast<LcOpKernelEx *>(State());
    ASSERT_NE(kernel, nullptr);
    int overrides = -1, materials = -1;
    kernel->GetViewSavedAttributeStatus(saved, overrides, materials);
    ASSERT_EQ(overrides, 0);
    ASSERT_EQ(materials, 0);
    auto dialog = MakeDialog(saved);
    auto *overridesBox =
        qobject_cast<QCheckBox *>(LcOmUtils::GetDlgItem(dialog.get(), D::eIDC_SAVE_OVERRIDES));
    auto *materialsBox =
        qobject_cast<QCheckBox *>(LcOmUtils::GetDlgItem(dialog.get(), D::eIDC_SAVE_MATERIALS));
    ASSERT_TRUE(overridesBox && materialsBox);
    EXPECT_TRUE(overridesBox->isEnabled());
    EXPECT_FALSE(overridesBox->isChecked());
    materialsBox->setChecked(true);
    dialog->OnOK();
    EXPECT_EQ(dialog->GetMaterial(), 1);
    EXPECT_EQ(dialog->GetSaveOverrides(), 0);
    kernel->GetViewSavedAttributeStatus(saved, overrides, materials);
    EXPECT_EQ(overrides, 0);
    EXPECT_EQ(materials, 1);
    // A second dialog shows what the saved view keeps.
    auto again = MakeDialog(saved);
    EXPECT_TRUE(
        qobject_cast<QCheckBox *>(LcOmUtils::GetDlgItem(again.get(), D::eIDC_SAVE_MATERIALS))->isChecked());
}

TEST_F(VPEditDialog, OKAppliesSpeedsFocalDistanceFieldPositionLookAtAndRollInThatOrder)
{
    SetAspect(1.0);
    const LcLBox3f box = Nav()->GetBoundingBox();
    const LcLPos3f centre((box.GetMin()[0] + box.GetMax()[0]) / 2, (box.GetMin()[1] + box.GetMax()[1]) / 2,
                          (box.GetMin()[2] + box.GetMax()[2]) / 2);
    auto dialog = MakeDialog();
    // A camera 10 along x and 5 up from the centre, looking at the centre,
    // rolled by 30 degrees.
    const double typed[][2] = {
        {D::eIDC_POS_X, centre[0] + 10}, {D::eIDC_POS_Y, centre[1]},  {D::eIDC_POS_Z, centre[2] + 5},
        {D::eIDC_LOOK_X, centre[0]},     {D::eIDC_LOOK_Y, centre[1]}, {D::eIDC_LOOK_Z, centre[2]},
        {D::eIDC_VERTICAL, 50},          {D::eIDC_ROLL, 30},          {D::eIDC_LINEAR_SPEED, 3},
        {D::eIDC_ANGULAR_SPEED, 45},
    };
    for (const auto &t : typed) {
        Type(dialog.get(), int(t[0]), t[1]);
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(dialog->Edit(int(t[0])), &out);
    }
    dialog->OnOK();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    LcNvViewPoint *vp = Nav()->BeginEditing();
    dialog->Apply(vp, Nav());
    Nav()->EndEditing(1);
    const LcNvViewPoint &after = Nav()->GetViewPoint();
    EXPECT_NEAR(after.GetLinearSpeed(), 3.0, 1e-12);
    EXPECT_NEAR(after.GetAngularSpeed(), Radians(45), 1e-12);
    EXPECT_TRUE(after.HasPart(LcNvViewPoint::eLINEAR_SPEED) && after.HasPart(LcNvViewPoint::eANGULAR_SPEED));
    // The focal distance is that of the new position to the new look-at point.
    EXPECT_TRUE(after.HasPart(LcNvViewPoint::eFOCAL_DISTANCE));
    EXPECT_NEAR(after.GetFocalDistance(), std::sqrt(125.0), 1e-9);
    EXPECT_NEAR(after.GetCamera().GetHeightField(), Radians(50), 1e-12);
    const LcLPos3f &p = after.GetCamera().GetPosition();
    EXPECT_NEAR(p[0], centre[0] + 10, 1e-9);
    EXPECT_NEAR(p[2], centre[2] + 5, 1e-9);
    // The camera looks from the new position at the new point: the turn came
    // after the move.
    const LcLUnitVec3f dir(after.GetCamera().ViewDir());
    const LcLUnitVec3f want(centre - p);
    EXPECT_NEAR(dir.Dot(want.Vec()), 1.0, 1e-9);
    // The roll came last: the turn to the point did not undo it.
    LcNvViewPoint copy = after;
    EXPECT_NEAR(Nav()->CalcRollWorld(&copy), Radians(30), 1e-6);
}

TEST_F(VPEditDialog, TheEditCommandAppliesOnOKAndPutsTheViewBackOnCancel)
{
    const LcNvViewPoint before = Nav()->GetViewPoint();
    // The dialog is answered as a user answers it.
    auto answer = [](std::function<void(D *)> act) {
        auto *timer = new QTimer;
        timer->setInterval(0);
        QObject::connect(timer, &QTimer::timeout, [timer, act] {
            if (auto *dialog = dynamic_cast<D *>(QApplication::activeModalWidget())) {
                timer->stop();
                timer->deleteLater();
                act(dialog);
            }
        });
        timer->start();
    };
    answer([](D *dialog) {
        EXPECT_TRUE(dialog->windowTitle().startsWith(QStringLiteral("Edit Viewpoint")))
            << dialog->windowTitle().toStdString();
        dialog->Edit(D::eIDC_LINEAR_SPEED)->setText(QStringLiteral("7"));
        dialog->reject();
    });
    EXPECT_EQ(Target().OnCmdMsg(LcOmCmdTarget::eID_VP_EDIT), 1);
    // The camera is where it was; its near, far and aspect are the viewer's
    // own and follow the window.
    const LcNvCamera &camera = Nav()->GetViewPoint().GetCamera();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(camera.GetPosition()[k], before.GetCamera().GetPosition()[k]);
    LcLUnitVec3f axis, axisBefore;
    EXPECT_EQ(camera.GetRotation().GetValue(&axis), before.GetCamera().GetRotation().GetValue(&axisBefore));
    EXPECT_TRUE(axis.Equals(axisBefore, 0.0));
    EXPECT_EQ(camera.GetHeightField(), before.GetCamera().GetHeightField());
    for (unsigned part :
         {LcNvViewPoint::eLINEAR_SPEED, LcNvViewPoint::eANGULAR_SPEED, LcNvViewPoint::eFOCAL_DISTANCE,
          LcNvViewPoint::eWORLD_UP_VECTOR, LcNvViewPoint::ePARADIGM})
        EXPECT_TRUE(Nav()->GetViewPoint().Equals(before, part)) << part;
    EXPECT_EQ(Nav()->GetViewPoint().GetParts(), before.GetParts());

    // Return in an edit closes with OK and the edit's value counts.
    answer([](D *dialog) {
        QLineEdit *speed = dialog->Edit(D::eIDC_LINEAR_SPEED);
        speed->setFocus();
        speed->setText(QStringLiteral("7"));
        QTest::keyClick(speed, Qt::Key_Return);
        if (dialog->isVisible()) {
            ADD_FAILURE() << "Return did not close the dialog";
            dialog->reject();
        }
    });
    EXPECT_EQ(Target().OnCmdMsg(LcOmCmdTarget::eID_VP_EDIT), 1);
    EXPECT_NEAR(Nav()->GetViewPoint().GetLinearSpeed(), 7.0, 1e-12);
}

} // namespace
