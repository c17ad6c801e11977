// The transform dialog over a kernel whose root partition holds one model
// partition: what OK writes, checked against Eigen (column vectors: a
// point maps to R · O · S · O⁻¹ · p + t for the row-vector product
// p · O⁻¹ · S · O · R + t), the unit box alone rescaling a non-main model,
// refused scales and axes, one undo step per write, and a written
// transform in the off-screen picture.
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <QLineEdit>
#include <QCheckBox>
#include <QComboBox>

#include <cmath>

#include "../TestQtApplication.h"
#include "../offscreen/OffscreenTestSupport.h"
#include "TkViewingStart.h"
#include "app/LcOmMessageBox.h"
#include "attrdlg/LcOmTransformAttributeDialog.h"
#include "doc/LcOmDoc.h"
#include "error/LcUError.h"
#include "partition/LcOaPartition.h"
#include "shadow/LcOpShadNodeAttribsElement.h"
#include "text/LcOmBasicString.h"
#include "text/LcOmString.h"
#include "transform/LcLTransform3f.h"
#include "vector/LcLUnitVec3f.h"

namespace
{

using D = LcOmTransformAttributeDialog;
constexpr double kPi = 3.14159265358979323846;

// GetValue hands out x, y, z, w, while Eigen's constructor takes w first, so the indices run 3, 0,
// 1, 2. Passing them straight through would still compile and give a different rotation.
Eigen::Quaterniond Q(const LcLRotation3f &r)
{
    const double *q = r.GetValue();
    return Eigen::Quaterniond(q[3], q[0], q[1], q[2]);
}

Eigen::Vector3d E(const LcLPos3f &p)
{
    return Eigen::Vector3d(p[0], p[1], p[2]);
}

// The points a transform moves the origin and the unit points to.
std::vector<Eigen::Vector3d> Images(const LcLTransform3f &t)
{
    // Four points that do not share a plane fix an affine map completely, so equal images mean
    // equal transforms. This avoids comparing matrix entries, which the two libraries lay out for
    // opposite vector conventions.
    std::vector<Eigen::Vector3d> out;
    for (const LcLPos3f &p : {LcLPos3f(0, 0, 0), LcLPos3f(1, 0, 0), LcLPos3f(0, 1, 0), LcLPos3f(0, 0, 1)})
        out.push_back(E(p * t));
    return out;
}

// Takes the points in the same order as the overload above, because ExpectSame pairs the two lists
// by index.
std::vector<Eigen::Vector3d> Images(const Eigen::Affine3d &t)
{
    std::vector<Eigen::Vector3d> out;
    for (const Eigen::Vector3d &p : {Eigen::Vector3d(0, 0, 0), Eigen::Vector3d(1, 0, 0),
                                     Eigen::Vector3d(0, 1, 0), Eigen::Vector3d(0, 0, 1)})
        out.push_back(t * p);
    return out;
}

void ExpectSame(const std::vector<Eigen::Vector3d> &got, const std::vector<Eigen::Vector3d> &want, double tol)
{
    // A failed ASSERT leaves only this helper, not the calling test; here it keeps the loop from
    // reading past the shorter list. The tolerance is an absolute distance between points.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_LT((got[i] - want[i]).norm(), tol)
            << "point " << i << ": " << got[i].transpose() << " against " << want[i].transpose();
}

// Each test gets its own document, root and model. Tests change the model through the dialog, then
// read the result back with Written and count writes with Undo.
class TransformDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        LcOmBasicString::Initialise();
        LcOmString::Initialise();
        m_document = std::make_unique<LcOmDoc>();
        m_root = new LcOaPartition;
        // The fixture's own reference, given back in TearDown after the document has gone.
        m_root->Ref();
        m_model = new LcOaPartition;
        ASSERT_EQ(m_root->AddChild(m_model), 1);
        ASSERT_EQ(m_root->BuildRunPaths(), 1);
        m_document->SetRootPartition(m_root);
        // Message boxes are answered here with OK instead of waiting for a user, and their texts
        // are kept for the tests to count. The lambda returns a value, so it can use EXPECT but
        // not ASSERT. It captures the fixture, which is why TearDown clears the script first.
        LcOmMessageBox::SetScript([this](const QString &text, unsigned style) {
            m_boxes.push_back(text);
            EXPECT_TRUE(style & LcUError::eMB_ICONWARNING);
            return int(LcUError::eID_OK);
        });
    }
    // Runs SetUp backwards: the document and the partitions go while the string and kernel
    // services are still up. The null test covers a SetUp that ended before the root was made.
    void TearDown() override
    {
        LcOmMessageBox::SetScript(nullptr);
        m_document.reset();
        if (m_root)
            m_root->Unref();
        LcOmString::Terminate();
        LcOmBasicString::Terminate();
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
    }
    LcOpState *State() const { return m_document->GetState(); }
    // Gives the model a transform through the kernel, as a first edit.
    void Place(const LcLTransform3f &t, int units)
    {
        ASSERT_EQ(LcOpShadNodeAttribsElement::UpdateTransform(State(), m_model, t, 1, units), 1);
        // Dropping the history means that any step Undo finds later was written by the dialog, not
        // by this placement.
        m_document->ClearUndo();
    }
    // Reads the partition itself rather than the dialog's fields, so it shows what was really
    // written.
    LcLTransform3f Written() const
    {
        LcLTransform3f t;
        m_model->GetTransform(&t);
        return t;
    }
    std::unique_ptr<D> Open()
    {
        auto dialog = std::make_unique<D>(State(), m_model);
        dialog->show();
        return dialog;
    }
    static void Type(D *dialog, int id, const char *text)
    {
        // Qt's setText emits textChanged but not textEdited, and the tests expect IsModified to
        // notice the change all the same. Nothing reaches the model before OnOK.
        dialog->Edit(id)->setText(QString::fromUtf8(text));
    }
    // A placement with a non-uniform scale along turned axes.
    static LcLTransform3f Skewed()
    {
        const LcLRotation3f orientation(LcLUnitVec3f(1, 2, 2), 0.7);
        const LcLRotation3f rotation(LcLUnitVec3f(0, 1, 3), -0.4);
        // With row vectors each Right call appends a later step: turn the scale axes onto the
        // coordinate axes, scale, turn back, rotate, move. The origin is unaffected by the first
        // four and lands on (4, -2, 7). Three different scales make a mix-up of axes visible.
        LcLTransform3f t;
        t.MakeRotation(orientation.Inverse());
        t.ScaleRight(LcLVec3f(1.5, 0.5, 3.0));
        t.RotateRight(orientation);
        t.RotateRight(rotation);
        t.TranslateRight(LcLVec3f(4, -2, 7));
        return t;
    }

    std::unique_ptr<LcOmDoc> m_document;
    LcOaPartition *m_root = nullptr;
    // No reference is taken for this pointer; the model is reached as a child of m_root and must
    // not be used after TearDown.
    LcOaPartition *m_model = nullptr;
    std::vector<QString> m_boxes;
};

TEST_F(TransformDialog, TheFactorsFoundAtConstructionRebuildThePlacement)
{
    Place(Skewed(), LcOaUnit::eMETRES);
    auto dialog = Open();
    // The rebuilt placement is compared, not the single factors, because a split into scale and
    // orientation is not unique: the same map results when two scale axes are swapped together
    // with their values.
    const Eigen::Vector3d s(dialog->GetScale()[0], dialog->GetScale()[1], dialog->GetScale()[2]);
    Eigen::Affine3d rebuilt = Eigen::Translation3d(E(dialog->GetTranslation().Pos())) *
                              Q(dialog->GetRotation()) * Q(dialog->GetScaleOrientation()) *
                              Eigen::Scaling(s) * Q(dialog->GetScaleOrientation()).inverse();
    ExpectSame(Images(rebuilt), Images(Skewed()), 1e-12);
    EXPECT_TRUE(dialog->GetEnabledBox()->isChecked());
}

TEST_F(TransformDialog, OkWritesScaleRotationAndTranslationAsEigenBuildsThem)
{
    const struct
    {
        const char *scale[3];
        bool uniform;
    } cases[] = {
        {{"2", "2", "2"}, true},
        {{"1", "2", "3"}, false},
    };
    for (const auto &c : cases) {
        // Placing again in each pass makes the second case start from the skewed transform instead
        // of the first case's result.
        Place(Skewed(), LcOaUnit::eMETRES);
        auto dialog = Open();
        // No field typed below sets the scale orientation, so the expected value has to take it
        // from the dialog, before OnOK runs.
        const LcLRotation3f orientation = dialog->GetScaleOrientation();
        for (int i = 0; i < 3; ++i)
            Type(dialog.get(), D::eIDC_SCALE_X + i, c.scale[i]);
        Type(dialog.get(), D::eIDC_AXIS_X, "0");
        Type(dialog.get(), D::eIDC_AXIS_Y, "0");
        // The axis (0, 0, 2) is deliberately not of unit length. The expected rotation uses (0, 0,
        // 1), so the length must not affect the angle or the scale.
        Type(dialog.get(), D::eIDC_AXIS_Z, "2");
        // Radians: the test's locale shows angles as the user's unit says.
        QString angle;
        LcOmString::PrintLocalisedNumber(&angle, kPi / 6, LcOaUnit::eRADIANS, *State()->GetGlobalProps(), 0);
        // Printing may round, so the expected rotation uses the angle read back from the text, not
        // kPi / 6. Otherwise the lost digits could exceed the 1e-12 tolerance.
        const double typedAngle =
            LcOmString::ReadLocalisedNumber(angle.toUtf8().constData(), LcOaUnit::eRADIANS,
                                            State()->GetGlobalProps()->m_unit_props.m_angular_unit);
        dialog->Edit(D::eIDC_ANGLE)->setText(angle);
        Type(dialog.get(), D::eIDC_TRANSLATION_X, "1");
        Type(dialog.get(), D::eIDC_TRANSLATION_Y, "2");
        Type(dialog.get(), D::eIDC_TRANSLATION_Z, "3");
        dialog->OnOK();
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << "OK closes through cancel";
        const Eigen::Vector3d s(std::atof(c.scale[0]), std::atof(c.scale[1]), std::atof(c.scale[2]));
        const Eigen::AngleAxisd rotation(typedAngle, Eigen::Vector3d(0, 0, 1));
        Eigen::Affine3d want = Eigen::Translation3d(1, 2, 3) * rotation;
        // A uniform scale commutes with rotation: turning, doubling and turning back is just
        // doubling, so the orientation cancels out. With 1, 2, 3 it does not cancel and must stay
        // in the product.
        if (c.uniform)
            want = want * Eigen::Scaling(s);
        else
            want = want * Q(orientation) * Eigen::Scaling(s) * Q(orientation).inverse();
        ExpectSame(Images(Written()), Images(want), 1e-12);
        EXPECT_TRUE(m_boxes.empty());
    }
}

TEST_F(TransformDialog, OkWithoutAChangeWritesNothingAndAWriteIsOneUndoStep)
{
    Place(Skewed(), LcOaUnit::eMETRES);
    {
        auto dialog = Open();
        EXPECT_FALSE(dialog->IsModified());
        dialog->OnOK();
    }
    EXPECT_EQ(m_document->Undo(), 0) << "nothing was written";
    {
        auto dialog = Open();
        Type(dialog.get(), D::eIDC_TRANSLATION_X, "10");
        EXPECT_TRUE(dialog->IsModified());
        dialog->OnOK();
    }
    EXPECT_NEAR(Written().GetTranslation()[0], 10.0, 1e-12);
    EXPECT_EQ(m_document->Undo(), 1);
    // Only X was typed, but undo has to bring back the whole placement, so all four images are
    // compared.
    ExpectSame(Images(Written()), Images(Skewed()), 1e-12);
    EXPECT_EQ(m_document->Undo(), 0) << "one step";
}

TEST_F(TransformDialog, TheUnitBoxAloneRescalesANonMainModel)
{
    // A model in millimetres placed in the root's metres carries the
    // conversion in its transform; the dialog shows it without.
    LcLTransform3f moved;
    // The scale comes first so that the move stays in metres: a model point at 1000 mm on X
    // becomes 1 and then 6. Moving first would shrink the offset of 5 to 0.005.
    moved.MakeUniformScale(LcOaUnit::ScaleFactor(LcOaUnit::eMILLIMETRES, LcOaUnit::eMETRES));
    moved.TranslateRight(LcLVec3f(5, 6, 7));
    Place(moved, LcOaUnit::eMILLIMETRES);
    auto dialog = Open();
    // The box lists units in enum order, so an index doubles as a unit value, both here and in
    // setCurrentIndex below.
    ASSERT_EQ(dialog->GetUnitBox()->currentIndex(), int(LcOaUnit::eMILLIMETRES));
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(dialog->GetScale()[i], 1.0, 1e-12);
    dialog->GetUnitBox()->setCurrentIndex(int(LcOaUnit::eCENTIMETRES));
    dialog->OnOK();
    EXPECT_EQ(m_model->GetLinearUnits(), int(LcOaUnit::eCENTIMETRES));
    // The root's unit is metres: a centimetre of the model is 0.01 of it.
    const double factor = LcOaUnit::ScaleFactor(LcOaUnit::eCENTIMETRES, LcOaUnit::eMETRES);
    // The shown scale of 1 is kept and only the conversion changes, while the translation stays
    // put. The model point (100, 0, 0), now in centimetres, lands on (6, 6, 7).
    const Eigen::Affine3d want = Eigen::Translation3d(5, 6, 7) * Eigen::Scaling(factor);
    ExpectSame(Images(Written()), Images(want), 1e-12);
}

TEST_F(TransformDialog, RefusedFieldsWarnWriteNothingAndPutTheScaleBack)
{
    // Here written is what Undo must return, and a nonzero warning asks for exactly one message
    // box. The two scale warnings also require the field to be restored. Text that is no number,
    // such as abc, is expected to be treated like a scale of 0.
    const struct
    {
        const char *scale;
        const char *axis[3];
        const char *angle;
        int written;
        unsigned warning; // 0: none
    } cases[] = {
        {"0", {"0", "0", "1"}, "0.5", 0, D::kZeroScaleString},
        {"1e31", {"0", "0", "1"}, "0.5", 0, D::kHugeScaleString},
        {"abc", {"0", "0", "1"}, "0.5", 0, D::kZeroScaleString},
        // An axis of zero length has no direction for an angle...
        {"1", {"0", "0", "0"}, "0.5", 0, D::kZeroAxisString},
        // ...and an angle of 0 is no rotation whatever the axis.
        {"1", {"0", "0", "0"}, "0", 1, 0},
    };
    for (const auto &c : cases) {
        Place(Skewed(), LcOaUnit::eMETRES);
        // The list outlives a pass of the loop, so boxes from an earlier case would spoil the
        // count.
        m_boxes.clear();
        auto dialog = Open();
        // Taken from the dialog before typing, since the text depends on how it splits and formats
        // the placement.
        const QString shown = dialog->Edit(D::eIDC_SCALE_Y)->text();
        Type(dialog.get(), D::eIDC_SCALE_Y, c.scale);
        for (int i = 0; i < 3; ++i)
            Type(dialog.get(), D::eIDC_AXIS_X + i, c.axis[i]);
        Type(dialog.get(), D::eIDC_ANGLE, c.angle);
        dialog->OnOK();
        // Undo is both check and clean-up: it returns 1 and takes the write back, or returns 0
        // when there was none.
        EXPECT_EQ(m_document->Undo(), c.written) << c.scale << " " << c.angle;
        EXPECT_EQ(m_boxes.size(), c.warning ? 1u : 0u) << c.scale << " " << c.angle;
        if (c.warning == D::kZeroScaleString || c.warning == D::kHugeScaleString) {
            EXPECT_EQ(dialog->Edit(D::eIDC_SCALE_Y)->text(), shown) << "the field shows the scale again";
        }
        if (c.written) {
            // Undone above; written again to look at it: no NaN anywhere.
            auto again = Open();
            // Normalising an axis of zero length would divide 0 by 0, and the NaN would spread
            // into every image. The rotation must instead be the identity, which is (0, 0, 0, 1)
            // with w last.
            for (int i = 0; i < 3; ++i)
                Type(again.get(), D::eIDC_AXIS_X + i, "0");
            Type(again.get(), D::eIDC_ANGLE, "0");
            again->OnOK();
            for (const Eigen::Vector3d &p : Images(Written()))
                EXPECT_TRUE(p.allFinite());
            EXPECT_TRUE(again->GetRotation() == LcLRotation3f(0, 0, 0, 1));
        }
    }
}

TEST_F(TransformDialog, ARefusedWriteWarnsAndKeepsTheDialogOpen)
{
    // A model outside the review: the state refuses to move it.
    auto *loose = new LcOaPartition;
    // This partition never joins the root, so the test holds its reference and drops it only after
    // the dialog pointing to it is destroyed.
    loose->Ref();
    auto dialog = std::make_unique<D>(State(), loose);
    dialog->show();
    Type(dialog.get(), D::eIDC_TRANSLATION_X, "3");
    dialog->OnOK();
    EXPECT_TRUE(dialog->isVisible()) << "the dialog stays open";
    EXPECT_TRUE(dialog->IsModified());
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_document->Undo(), 0) << "nothing was written";
    dialog.reset();
    loose->Unref();
}

// Two box models gathered under a new root, as a load of two documents
// leaves them.
class TwoModelKernel : public LcOmWin32KernelEx
{
public:
    void Show(const std::vector<LcOpModel *> &models)
    {
        // The existing current view is deleted first. The inner block releases its lock before the
        // write scope opens, and that scope then lasts to the end of the function.
        const int view = LcOpElement::FindElement(LcOpCurrentViewElement::kClassName);
        {
            LcOpAutoLock lock(LcOpElement::GetClass(view), this, 0);
            DeleteElement(view, lock);
        }
        LcOpKernelWriteScope scope(this, LcOpPluginEnum::ePART_LOAD_ALL, 1);
        for (LcOpModel *model : models) {
            model->GetPartition()->Update();
            AppendModel(model);
            AddSceneInitialView(model);
        }
        // The new root is set once both models are appended, then their partitions are added, and
        // the update comes last so that it covers the finished tree.
        SetRootPartition(new LcOaPartition);
        AddModelPartition(0, int(models.size()));
        UpdateRootPartition(LcOaPartition::eUPDATE_IF_NEEDED, 21, nullptr);
        AddDefaultSceneLights();
    }
};

// Works on a whole kernel with two boxes, so a write can be followed into rendered pixels. The
// boxes differ in colour and leave a gap from x = 1 to x = 2.
class TransformRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestQtApplication();
        TkStartViewing();
        LcOmWin32KernelEx::Initialise();
        LcOmDIBViewer::Initialise();
        LcOmBasicString::Initialise();
        LcOmString::Initialise();
        m_kernel = std::make_unique<TwoModelKernel>();
        m_kernel->Show(
            {modeltest::MakeBoxModel(u"a", LcLPos3f(-1, -1, -1), LcLPos3f(1, 1, 1), LcLVec3f(0.9, 0.2, 0.1)),
             modeltest::MakeBoxModel(u"b", LcLPos3f(2, -1, -1), LcLPos3f(4, 1, 1), LcLVec3f(0.1, 0.8, 0.2))});
    }
    void TearDown() override
    {
        m_kernel.reset();
        LcOmString::Terminate();
        LcOmBasicString::Terminate();
        LcOmDIBViewer::Terminate();
        LcOmWin32KernelEx::Terminate();
        TkEndViewing();
    }
    // The review drawn off screen, as bytes.
    std::vector<unsigned char> Picture()
    {
        // A new viewer for each call means that two pictures can differ only through the kernel's
        // contents, not through leftovers of an earlier rendering.
        LcOmDIBViewer viewer(kSize, kSize, m_kernel.get(), nullptr);
        viewer.SetNumAAPasses(1);
        EXPECT_EQ(viewer.BeginImage(), 1) << viewer.GetErrorText();
        viewer.GLRender(static_cast<LcOpProgress *>(nullptr));
        std::vector<unsigned char> bytes;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Pixels are collected row by row while the image is still open; EndImage comes
                // after the last read.
                const auto rgb = offscreentest::Pixel(viewer, x, y);
                bytes.insert(bytes.end(), rgb.begin(), rgb.end());
            }
        viewer.EndImage();
        return bytes;
    }
    static constexpr int kSize = 64;
    std::unique_ptr<TwoModelKernel> m_kernel;
};

TEST_F(TransformRender, AWrittenTransformReachesTheOffScreenPictureAndItsUndoTakesItBack)
{
    const LcOaPathLink *first = m_kernel->FileToPath(0);
    ASSERT_NE(first, nullptr);
    // The first document's link below the root is its model partition.
    ASSERT_TRUE(first->GetNode() && first->GetNode()->IsPartition());
    auto *model = static_cast<LcOaPartition *>(first->GetNode());
    // Moving the root would shift both boxes together, so the test makes sure it has the first
    // model's own partition.
    ASSERT_NE(model, m_kernel->GetPartition());
    const std::vector<unsigned char> before = Picture();
    {
        D dialog(m_kernel.get(), model);
        dialog.show();
        // Lifted well above the other box, out of the picture.
        dialog.Edit(D::eIDC_TRANSLATION_Z)->setText(QStringLiteral("50"));
        dialog.OnOK();
    }
    const std::vector<unsigned char> moved = Picture();
    EXPECT_NE(moved, before);
    ASSERT_EQ(m_kernel->Undo(), 1);
    // An exact byte match, with no tolerance, shows that undo restored the drawn scene and not
    // just the stored transform.
    EXPECT_EQ(Picture(), before);
}

} // namespace
