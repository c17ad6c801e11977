// The controls as they are drawn: the wheel's five pictures and a row of
// each argument control, compared with stored pictures pixel for pixel by
// ImageMagick. Labels are drawn in DejaVu Sans. With WIDGETLIB_WRITE_PICTURES
// set the pictures are written to the stored folder instead (to renew them).
#include "ShaderArgFixture.h"

#include "SubWidgets/LcShdrBoolEdit.h"
#include "SubWidgets/LcShdrColEdit.h"
#include "SubWidgets/LcShdrEnumEdit.h"
#include "SubWidgets/LcShdrSliderEdit.h"
#include "SubWidgets/LcShdrThumbEdit.h"
#include "SubWidgets/LcThumbEdit.h"
#include "WidgetLibPictures.h"

#include <QFont>
#include <QImage>
#include <QTest>
#include <cstdlib>
#include <filesystem>

namespace
{
using F = ShaderArgFixture;

// Runs on the fixture of WidgetLibTest and hands each grabbed picture to one shared comparer, so
// the tests below differ just in what they draw and under which name.
class ControlPictures : public WidgetLibTest
{
protected:
    void ExpectStored(const QImage &picture, const std::string &name)
    {
        m_pictures.ExpectStored(picture, name);
    }
    WidgetLibPictures m_pictures;
};
} // namespace

TEST_F(ControlPictures, TheWheelsFivePictures)
{
    QWidget parent;
    LcThumbEdit wheel(1, &parent);
    wheel.Initialise();
    wheel.show();
    ExpectStored(wheel.grab().toImage(), "wheel-600");
    // Each entry is a horizontal drag from x = 20 and the picture expected while the button is
    // still down, since the grab comes before the release. All three drags use the same wheel, so
    // their order matters: what one drag leaves behind is the start of the next.
    const std::pair<int, const char *> frames[] = {
        {4, "wheel-601"}, {8, "wheel-600-again"}, {0, "wheel-602"}};
    for (const auto &[dx, name] : frames) {
        QTest::mousePress(&wheel, Qt::LeftButton, {}, QPoint(20, 7));
        QTest::mouseMove(&wheel, QPoint(20 + dx, 7));
        ExpectStored(wheel.grab().toImage(), name);
        QTest::mouseRelease(&wheel, Qt::LeftButton, {}, QPoint(20 + dx, 7));
    }
    // Disabling comes last because a disabled Qt widget takes no mouse input, and the drags above
    // need it.
    wheel.setEnabled(false);
    ExpectStored(wheel.grab().toImage(), "wheel-630");
}

TEST_F(ControlPictures, ARowOfEachArgumentControl)
{
    _LtEntity *granite = F::Make(F::kGranite);
    _LtEntity *layout = F::Make(F::kStLayout);
    ASSERT_NE(granite, nullptr);
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(F::SetReal(granite, F::kGraniteScale, 2.5) & 2, 0u);
    QFont font("DejaVu Sans", 9);
    LcCWnd editor;
    editor.setAutoFillBackground(true);
    // Five rows of 24 pixels make 120; the controls sit at y = 2, 26, 50, 74 and 98.
    editor.resize(360, 5 * 24);
    unsigned next = 1;
    auto *thumb = new LcShdrThumbEdit(1, &editor);
    thumb->Initialise(&next, granite, F::kGraniteScale, 20, 0, 2, &font, nullptr, 0, 0);
    auto *slider = new LcShdrSliderEdit(1, &editor);
    slider->SetMinMax(0, 10);
    slider->Initialise(&next, granite, F::kGraniteDetail, 20, 0, 26, &font, 100, nullptr, 0, 0);
    auto *colour = new LcShdrColEdit(&editor);
    colour->Initialise(&next, granite, F::kGraniteColour, 20, 0, 50, &font);
    auto *check = new LcShdrBoolEdit(&editor);
    check->Initialise(&next, layout, F::kStReflect, 20, 0, 74, &font);
    auto *list = new LcShdrEnumEdit(&editor);
    list->setFont(font);
    list->Initialise(&next, granite, F::kGraniteType, 20, 0, 98, &font);
    editor.show();
    ExpectStored(editor.grab().toImage(), "argument-rows");
    // The controls go before the entities they edit. Left to the editor, their Qt parent, they
    // would be deleted at the end of the scope, after both entities were destroyed.
    delete thumb;
    delete slider;
    delete colour;
    delete check;
    delete list;
    LiEntityDestroy(granite);
    LiEntityDestroy(layout);
}
