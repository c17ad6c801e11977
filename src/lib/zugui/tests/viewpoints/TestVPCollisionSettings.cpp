// The viewer settings panel and the collision settings dialog: a viewer
// record shown and read back in the user's units, its size and distance
// rules, the avatar list, the third-person controls, Defaults, OK and
// Cancel; and the dialog opened from the viewpoint edit dialog.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "../view/ViewTestKit.h"
#include "avatar/LcOaAvatar.h"
#include "avatar/LcOaAvatarSet.h"
#include "driver/LcNvNavigator.h"
#include "kernel/LcOmWin32Kernel.h"
#include "options/LcOpGlobalProps.h"
#include "text/LcOmString.h"
#include "text/LcOmUtils.h"
#include "viewpoint/LcNvViewer.h"
#include "viewpoints/LcOmVPCollisionSettings.h"
#include "viewpoints/LcOmVPEditDialog.h"
#include "viewpoints/LcOmViewerSettingsPanel.h"

namespace
{

using P = LcOmViewerSettingsPanel;
using C = LcOmVPCollisionSettings;

class CollisionSettings : public viewtest::ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        for (const char *name : {"walker", "runner"}) {
            auto *avatar = new LcOaAvatar;
            avatar->SetName(name);
            const std::u16string shown = viewtest::U16(std::string("The ") + name);
            avatar->SetUserName(viewtest::W(shown));
            m_avatars.AddOwn(avatar);
        }
        m_props.m_unit_props.m_linear_unit = LcOaUnit::eMILLIMETRES;
        m_props.m_unit_props.m_linear_display_format = LcOaUnit::eDECIMAL;
        m_props.m_unit_props.m_angular_unit = LcOaUnit::eDEGREES;
    }
    // A dialog over viewer with lengths in unit, initialised.
    std::unique_ptr<C> MakeDialog(LcNvViewer *viewer, LcOaUnit::Linear unit, int mode = 0,
                                  LcNvViewer *second = nullptr)
    {
        auto dialog = std::make_unique<C>();
        dialog->Init(viewer, unit, m_props, &m_avatars, mode, second);
        EXPECT_EQ(dialog->OnInitDialog(), 1);
        return dialog;
    }
    static QLineEdit *Edit(QWidget *dialog, int id)
    {
        return qobject_cast<QLineEdit *>(LcOmUtils::GetDlgItem(dialog, id));
    }
    static QCheckBox *Check(QWidget *dialog, int id)
    {
        return qobject_cast<QCheckBox *>(LcOmUtils::GetDlgItem(dialog, id));
    }
    static QComboBox *Avatars(QWidget *dialog)
    {
        return qobject_cast<QComboBox *>(LcOmUtils::GetDlgItem(dialog, P::eIDC_AVATAR));
    }
    static double Shown(QWidget *dialog, int id) { return Edit(dialog, id)->text().toDouble(); }

    LcOaAvatarSet m_avatars;
    LcOpGlobalProps m_props;
};

TEST_F(CollisionSettings, TheRecordReadsBackWithItsSizeAndDistanceRules)
{
    // Lengths held in metres, shown in millimetres.
    const struct
    {
        double radius, height, distance;
        double shownHeight, shownDistance;   // millimetres
        double storedHeight, storedDistance; // metres
    } cases[] = {
        {0.3, 1.8, 2.0, 1800, 2000, 1.8, 2.0},
        // A height below twice the radius is twice the radius.
        {0.5, 0.6, 2.0, 1000, 2000, 1.0, 2.0},
        // A negative third-person distance is 0.
        {0.3, 1.8, -4.0, 1800, 0, 1.8, 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.radius << " " << c.height << " " << c.distance);
        LcNvViewer viewer;
        viewer.SetRadius(c.radius);
        viewer.SetHeight(c.height);
        viewer.SetEyeHeightOffset(0.15);
        viewer.SetFirstToThirdDistance(c.distance);
        viewer.SetFirstToThirdAngle(0.25);
        viewer.SetCameraMode(LcNvViewer::eTHIRD_PERSON);
        viewer.SetCollisionDetection(1);
        viewer.SetAvatar("runner");
        auto dialog = MakeDialog(&viewer, LcOaUnit::eMETRES);
        EXPECT_NEAR(Shown(dialog.get(), P::eIDC_RADIUS), c.radius * 1000, 1e-6);
        EXPECT_NEAR(Shown(dialog.get(), P::eIDC_HEIGHT), c.shownHeight, 1e-6);
        EXPECT_NEAR(Shown(dialog.get(), P::eIDC_DISTANCE), c.shownDistance, 1e-6);
        // The angle is held in radians and shown in degrees.
        EXPECT_NEAR(Shown(dialog.get(), P::eIDC_ANGLE), 14.32, 0.006);
        EXPECT_EQ(Avatars(dialog.get())->currentText(), QStringLiteral("The runner"));
        EXPECT_TRUE(Check(dialog.get(), P::eIDC_THIRD_PERSON)->isChecked());
        // The labels name the display unit.
        // The labels name the display unit, rewritten from their templates.
        QString unit;
        LcOmString::GetUserLinearUnitAbbreviation(&unit, &m_props);
        EXPECT_EQ(LcOmUtils::GetDlgItem(dialog.get(), P::eIDC_RADIUS_LABEL)->property("text").toString(),
                  QStringLiteral("&Radius (%1):").arg(unit));
        LcNvViewer back;
        ASSERT_EQ(dialog->GetPanel()->Read(&back), 1);
        EXPECT_NEAR(back.GetRadius(), c.radius, 1e-9);
        EXPECT_NEAR(back.GetHeight(), c.storedHeight, 1e-9);
        EXPECT_NEAR(back.GetFirstToThirdDistance(), c.storedDistance, 1e-9);
        EXPECT_NEAR(back.GetEyeHeightOffset(), 0.15, 1e-9);
        EXPECT_NEAR(back.GetFirstToThirdAngle(), 0.25, 0.0001);
        EXPECT_EQ(back.GetCameraMode(), LcNvViewer::eTHIRD_PERSON);
        EXPECT_EQ(back.IsCollisionDetection(), 1);
        EXPECT_STREQ(back.GetAvatar().GetString(), "runner");
    }
}

TEST_F(CollisionSettings, TheAvatarListIsFilledOnceAndAnUnknownAvatarSelectsNone)
{
    LcNvViewer viewer;
    viewer.SetAvatar("flyer");
    auto dialog = MakeDialog(&viewer, LcOaUnit::eMETRES);
    QComboBox *list = Avatars(dialog.get());
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(1), QStringLiteral("The walker"));
    EXPECT_EQ(list->currentIndex(), 0);
    LcNvViewer back;
    ASSERT_EQ(dialog->GetPanel()->Read(&back), 1);
    EXPECT_STREQ(back.GetAvatar().GetString() ? back.GetAvatar().GetString() : "", "");
    // A second fill, even from another set, keeps the list.
    LcOaAvatarSet other;
    auto *avatar = new LcOaAvatar;
    avatar->SetName("diver");
    other.AddOwn(avatar);
    dialog->GetPanel()->FillAvatars(&other);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(2), QStringLiteral("The runner"));
    // An avatar's name from a document shows literally.
    LcOaAvatarSet odd;
    auto *amp = new LcOaAvatar;
    amp->SetName("a&b");
    odd.AddOwn(amp);
    auto literal = std::make_unique<C>();
    literal->Init(&viewer, LcOaUnit::eMETRES, m_props, &odd, 0, nullptr);
    literal->OnInitDialog();
    EXPECT_EQ(Avatars(literal.get())->itemText(1), QStringLiteral("a&b"));
}

TEST_F(CollisionSettings, DefaultsThirdPersonOKAndCancel)
{
    const double radius = m_props.m_default_viewer.GetRadius();
    ASSERT_GT(radius, 0.0);
    LcNvViewer viewer;
    viewer.SetRadius(123.0);
    viewer.SetHeight(400.0);
    viewer.SetCameraMode(LcNvViewer::eTHIRD_PERSON);
    const LcNvViewer before = viewer;
    // A model in millimetres shown in millimetres: the default radius,
    // kept in metres, shows 1000 times over.
    {
        auto dialog = MakeDialog(&viewer, LcOaUnit::eMILLIMETRES);
        EXPECT_NEAR(Shown(dialog.get(), P::eIDC_RADIUS), 123.0, 1e-9);
        dialog->OnDefaults();
        EXPECT_NEAR(Shown(dialog.get(), P::eIDC_RADIUS), radius * 1000, 0.006);
        // Defaults sets the third-person controls by the value it shows.
        const bool third = m_props.m_default_viewer.GetCameraMode() == LcNvViewer::eTHIRD_PERSON;
        for (int id : {P::eIDC_CORRECTION, P::eIDC_AVATAR, P::eIDC_ANGLE, P::eIDC_DISTANCE})
            EXPECT_EQ(LcOmUtils::GetDlgItem(dialog.get(), id)->isEnabled(), third) << id;
        // Cancel after Defaults leaves the record.
        dialog->OnCancel();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_TRUE(viewer == before);
    }
    // Unchecking third person disables its four controls; OK writes.
    auto dialog = MakeDialog(&viewer, LcOaUnit::eMILLIMETRES);
    for (int id : {P::eIDC_CORRECTION, P::eIDC_AVATAR, P::eIDC_ANGLE, P::eIDC_DISTANCE})
        EXPECT_TRUE(LcOmUtils::GetDlgItem(dialog.get(), id)->isEnabled()) << id;
    Check(dialog.get(), P::eIDC_THIRD_PERSON)->setChecked(false);
    for (int id : {P::eIDC_CORRECTION, P::eIDC_AVATAR, P::eIDC_ANGLE, P::eIDC_DISTANCE})
        EXPECT_FALSE(LcOmUtils::GetDlgItem(dialog.get(), id)->isEnabled()) << id;
    Edit(dialog.get(), P::eIDC_RADIUS)->setText(QStringLiteral("150"));
    qobject_cast<QPushButton *>(LcOmUtils::GetDlgItem(dialog.get(), P::eIDC_OK))->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(viewer.GetCameraMode(), LcNvViewer::eFIRST_PERSON);
    EXPECT_NEAR(viewer.GetRadius(), 150.0, 1e-9);
    EXPECT_NEAR(viewer.GetHeight(), 400.0, 1e-9);

    // In another mode Defaults shows the second viewer.
    LcNvViewer second;
    second.SetRadius(77.0);
    second.SetHeight(500.0);
    auto other = MakeDialog(&viewer, LcOaUnit::eMILLIMETRES, 1, &second);
    other->OnDefaults();
    EXPECT_NEAR(Shown(other.get(), P::eIDC_RADIUS), 77.0, 1e-9);
    EXPECT_NE(other->windowTitle(), QStringLiteral("Collision"));
}

TEST_F(CollisionSettings, WithoutAStateNothingIsShown)
{
    LcNvViewer viewer;
    viewer.SetRadius(2.0);
    C::RunModalDlg(nullptr, &viewer, &m_avatars, 0, nullptr);
    EXPECT_EQ(viewer.GetRadius(), 2.0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(CollisionSettings, ConfirmedInTheViewpointDialogTheViewerStaysThoughTheViewIsCancelled)
{
    OpenReview({{"North"}});
    const double radius = Nav()->GetViewPoint().GetViewer().GetRadius();
    // The edit dialog opens the collision dialog, which is confirmed with a
    // new radius; then the edit dialog is cancelled.
    // A timer does not fire again inside its own handler: the nested
    // dialog has a timer of its own.
    QTimer outer, inner;
    outer.setInterval(0);
    inner.setInterval(0);
    int step = 0;
    QObject::connect(&inner, &QTimer::timeout, [&] {
        if (auto *collision = dynamic_cast<C *>(QApplication::activeModalWidget())) {
            inner.stop();
            step = 2;
            Edit(collision, P::eIDC_RADIUS)->setText(QString::number(radius * 2 * 1000));
            collision->OnOK();
        }
    });
    QObject::connect(&outer, &QTimer::timeout, [&] {
        auto *edit = dynamic_cast<LcOmVPEditDialog *>(QApplication::activeModalWidget());
        if (!edit)
            return;
        outer.stop();
        step = 1;
        auto *button =
            qobject_cast<QPushButton *>(LcOmUtils::GetDlgItem(edit, LcOmVPEditDialog::eIDC_COLLISION));
        if (button && button->isEnabled()) {
            inner.start();
            // The collision dialog runs inside this click.
            button->click();
            step = step == 2 ? 3 : step;
        }
        edit->reject();
    });
    outer.start();
    auto *kernel = dynamic_cast<LcOmWin32Kernel *>(m_document->GetState());
    ASSERT_NE(kernel, nullptr);
    kernel->EditOmGlobalProps().m_unit_props.m_linear_unit = LcOaUnit::eMILLIMETRES;
    EXPECT_EQ(Target().OnCmdMsg(LcOmCmdTarget::eID_VP_EDIT), 1);
    outer.stop();
    inner.stop();
    EXPECT_EQ(step, 3) << "the collision dialog was confirmed from the edit dialog";
    EXPECT_NEAR(Nav()->GetViewPoint().GetViewer().GetRadius(), radius * 2, 1e-9);
    EXPECT_TRUE(Nav()->GetViewPoint().HasPart(LcNvViewPoint::eVIEWER));
}

} // namespace
