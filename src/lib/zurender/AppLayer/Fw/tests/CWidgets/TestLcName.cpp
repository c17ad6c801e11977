// The entity name control: the layouts of its configurations, renaming by
// typing and Return (once), the entity mask, the override name, the
// inactive control, the selection-following configuration, the entity's
// own image at 48 x 48, and long or multi-byte names that are cut between
// characters.
#include "FwTestSupport.h"

#include "Api/LfRouting.h"
#include "CWidgets/LcName.h"
#include "Misc/LcEditName.h"
#include "Misc/LcStatic.h"
#include "Utils/LfEntityHelpers.h"
#include "Widgets/LcWidgetName.h"
#include "lidriver.h"
#include "lisesman.h"
#include "sn_api.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include <memory>
#include <string>

namespace
{
// This is a marker value, not a real mask, and must not be dereferenced. The tests use it as the
// starting point to which LiEntityMaskFlagOperation adds one entity type.
_LtEntityMask *const kNoKind = reinterpret_cast<_LtEntityMask *>(1);

// A class's variable callback that gives each entity its data as its own
// image (the class's icon variable), and answers nothing else.
constexpr LtNat32 kGetVariableSlot = 8, kIconVariable = 0x8040;
// Only the low 16 bits of the code select the variable, so 0x18040 would match as well as 0x8040.
// The image pointer is handed out without a copy, so the image has to outlive any use of the
// entity's icon. The 2 returned otherwise means that the variable is not answered.
LtStatus OwnIcon(LtEntity, void *data, LtNat32 code, LtData *out)
{
    if ((code & 0xFFFF) != kIconVariable)
        return 2;
    out->type = LtTypeGenericPtr;
    out->value.ptr = data;
    return 0;
}

// A registered window that counts the renames the application reports.
class ChangeCounter : public RecordingWnd
{
public:
    unsigned LFM_EntityChanged(_LtEntity *entity, unsigned flags) override
    {
        // Other changes are acknowledged with 0 but not recorded, so the size of renamed is the
        // number of renames and nothing else.
        if (flags & 2)
            renamed.push_back(entity);
        return 0;
    }
    std::vector<_LtEntity *> renamed;
};

// The fixture holds an active name control that fills a 300 x 30 host, and a second registered
// widget whose window hears about changes. The entity is created but not set, so each test chooses
// the configuration and mask before showing it.
class LcNameTest : public FwTest
{
protected:
    void SetUp() override
    {
        FwTest::SetUp();
        m_host = std::make_unique<LcCWnd>();
        m_host->resize(300, 30);
        ASSERT_EQ(m_widget.Create(m_host.get(), "", 1), 0u);
        ASSERT_EQ(m_widget.MoveWindow(0, 0, 300, 30, 1), 0u);
        m_host->show();
        // The control creates its edit field on first activation. Without this call Edit() would
        // be null, and the tests that use it would fail.
        ASSERT_EQ(m_widget.SetActive(1, 0), 0u);
        m_counterWidget.SetWindow(&m_counter);
        ASSERT_EQ(LfApp()->AddWidget(&m_counterWidget), 0u);
        m_entity = LiEntityCreateDirectory("Walnut", nullptr);
    }
    void TearDown() override
    {
        // The host takes the control down with it, so no control still shows the entity when it is
        // destroyed.
        m_host.reset();
        LiEntityDestroy(m_entity);
        FwTest::TearDown();
    }
    // The result is null when the widget's window is missing or of another class; Edit() does not
    // check for that.
    LcName *Control() { return dynamic_cast<LcName *>(m_widget.GetWindow()); }
    LcEditName *Edit() { return Control()->Edit(); }
    // Selecting everything first makes the typed text replace the old name instead of extending
    // it. Return then commits it.
    void Type(const QString &text)
    {
        Edit()->setFocus();
        Edit()->selectAll();
        QTest::keyClicks(Edit(), text);
        QTest::keyClick(Edit(), Qt::Key_Return);
    }
    std::unique_ptr<LcCWnd> m_host;
    LcWidgetName m_widget;
    // Declared ahead of m_counterWidget, which is given its address, so that it is destroyed after
    // that widget.
    ChangeCounter m_counter;
    LcWidget m_counterWidget{11};
    _LtEntity *m_entity = nullptr;
};
} // namespace

TEST_F(LcNameTest, EachConfigurationPlacesTheDescriptorTheEditAndTheImage)
{
    ASSERT_NE(Edit(), nullptr);
    // The edit's height depends on font and style, so it is measured rather than fixed. A height
    // of 22, for example, gives an offset of (30 - 22) / 2 = 4 above the field.
    const int editHeight = Edit()->geometry().height();
    ASSERT_GT(editHeight, 0);
    ASSERT_LE(editHeight, 30);
    const int offset = (30 - editHeight) / 2;
    struct Case
    {
        const char *name;
        unsigned configuration;
        QRect descriptor, edit, image;
    };
    // Without an image the 300 pixels split into halves of 150. The 48 pixel image and a gap of 4
    // move the rest to x = 52, leaving 248 for the edit alone or 124 each for descriptor and edit,
    // so the edit starts at 52 + 124 = 176. The image is centred on the row's middle at 15, and as
    // it is taller than the row its top is at 15 - 24 = -9.
    const Case cases[] = {
        {"one row", 0x0, {0, 0, 150, 30}, {150, offset, 150, editHeight}, {0, 0, 0, 0}},
        {"the edit alone, full width", 0x2, {0, 0, 0, 0}, {0, offset, 300, editHeight}, {0, 0, 0, 0}},
        {"the edit and the image", 0x22, {0, 0, 0, 0}, {52, offset, 248, editHeight}, {0, 15 - 24, 48, 48}},
        {"one row with the image", 0x20, {52, 0, 124, 30}, {176, offset, 124, editHeight}, {0, -9, 48, 48}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m_widget.SetNameConfig(c.configuration), 0u);
        EXPECT_EQ(Control()->Descriptor()->geometry(), c.descriptor);
        EXPECT_EQ(Edit()->geometry(), c.edit);
        EXPECT_EQ(Control()->Image()->geometry(), c.image);
    }
    // Two rows in 300 x 60: the descriptor above, centred, the edit below.
    ASSERT_EQ(m_widget.SetNameConfig(0x1), 0u);
    ASSERT_EQ(m_widget.MoveWindow(0, 0, 300, 60, 1), 0u);
    EXPECT_EQ(Control()->Descriptor()->geometry(), QRect(0, 0, 300, 30));
    EXPECT_EQ(Edit()->geometry(), QRect(0, 30 + offset, 300, editHeight));
}

TEST_F(LcNameTest, TheImageShowsTheEntitysOwnImageAt48By48)
{
    // An entity whose class gives it its own image, each pixel and channel
    // distinct.
    _LtImage *image = LiImageCreate();
    ASSERT_NE(image, nullptr);
    // The source has the size of the image field, so the pixels can be compared one to one with no
    // scaling in between.
    image->width = image->height = 48;
    ASSERT_EQ(LiImageAllocateData(image) & 2, 0u);
    // A stride of 0 is read as tightly packed rows, 48 * 3 = 144 bytes each.
    const unsigned stride = image->stride ? image->stride : 48 * 3;
    // The sum reaches 47*5 + 47*3 + 2*70 = 516, so it is wrapped to fit a byte. The same function
    // later supplies the expected colours; at x = 1, y = 2 the second channel is 5 + 6 + 70 = 81.
    auto channel = [](unsigned x, unsigned y, unsigned c) { return (x * 5 + y * 3 + c * 70) % 256; };
    for (unsigned y = 0; y < 48; ++y)
        for (unsigned x = 0; x < 48; ++x)
            for (unsigned c = 0; c < 3; ++c)
                image->data[y * stride + x * 3 + c] = static_cast<unsigned char>(channel(x, y, c));
    _LtEntityClass *iconic = LiEntityClassCreate("Name control image test");
    ASSERT_NE(iconic, nullptr);
    ASSERT_EQ(LiEntityClassSetCallBack(iconic, kGetVariableSlot, reinterpret_cast<LtFunc>(OwnIcon)), 0u);
    // The image goes in as the entity's data, which is what OwnIcon receives and returns as the
    // icon.
    _LtEntity *entity = LiEntityCreate("Iconic", iconic, image);
    ASSERT_NE(entity, nullptr);

    ASSERT_EQ(m_widget.SetNameConfig(0x22), 0u);
    ASSERT_EQ(m_widget.SetEntity(entity, 1), 0u);
    const QPixmap shown = Control()->Image()->pixmap();
    ASSERT_EQ(shown.size(), QSize(48, 48));
    const QImage pixels = shown.toImage();
    // A grid of 7 rows by 10 columns is enough to expose swapped channels, shifted rows or a wrong
    // stride, since neighbouring values differ along both axes and between channels.
    for (unsigned y = 0; y < 48; y += 7)
        for (unsigned x = 0; x < 48; x += 5) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const QColor colour(pixels.pixel(static_cast<int>(x), static_cast<int>(y)));
            EXPECT_EQ(colour, QColor(static_cast<int>(channel(x, y, 0)), static_cast<int>(channel(x, y, 1)),
                                     static_cast<int>(channel(x, y, 2))));
        }
    EXPECT_EQ(Control()->Image()->geometry(), QRect(0, 15 - 24, 48, 48));

    // Another entity without an image empties it; without the image bit
    // nothing is shown for the iconic one either.
    ASSERT_EQ(m_widget.SetEntity(m_entity, 1), 0u);
    EXPECT_TRUE(Control()->Image()->pixmap().isNull());
    // The configuration now lacks bit 0x20, so the image stays empty although the entity still
    // answers with its icon.
    ASSERT_EQ(m_widget.SetNameConfig(0x2), 0u);
    ASSERT_EQ(m_widget.SetEntity(entity, 1), 0u);
    EXPECT_TRUE(Control()->Image()->pixmap().isNull());

    // The control is moved to another entity first so that it no longer shows the one about to go.
    // Entity, class and image are then destroyed in that order, users before what they use.
    ASSERT_EQ(m_widget.SetEntity(m_entity, 1), 0u);
    LiEntityDestroy(entity);
    LiEntityClassDestroy(iconic);
    LiImageDestroy(image);
}

TEST_F(LcNameTest, TypingANameAndReturnRenamesOnce)
{
    ASSERT_EQ(m_widget.SetDescriptorText("Name:"), 0u);
    ASSERT_EQ(m_widget.SetEntity(m_entity, 1), 0u);
    EXPECT_EQ(Edit()->text(), "Walnut");
    EXPECT_EQ(Control()->Descriptor()->GetCaption(), "Name:");
    Type("Oak");
    EXPECT_EQ(LfEntityName(m_entity), "Oak");
    EXPECT_EQ(m_counter.renamed, (std::vector<_LtEntity *>{m_entity}));
    // Leaving the field with the same text writes nothing again.
    Edit()->clearFocus();
    // The event is also sent directly, because clearFocus does nothing when the field does not
    // have the focus. Either way the handler sees unchanged text and must not report a second
    // rename.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(Edit(), &out);
    EXPECT_EQ(m_counter.renamed.size(), 1u);
    // A read-only configuration takes no typing.
    ASSERT_EQ(m_widget.SetNameConfig(0x4), 0u);
    EXPECT_TRUE(Edit()->isReadOnly());
    // The keys and Return still reach the field, but the read-only state rejects the text, so
    // there is nothing to commit.
    Type("Ash");
    EXPECT_EQ(LfEntityName(m_entity), "Oak");
}

TEST_F(LcNameTest, AnEntityOutsideTheMaskIsNotTakenAndThePreviousStaysShown)
{
    _LtEntity *scene = LiEntityCreateScene("Scene");
    ASSERT_NE(scene, nullptr);
    // The test needs two entities of different types; with equal types the mask would admit both
    // and prove nothing.
    ASSERT_NE(LiEntityGetType(scene, nullptr), LiEntityGetType(m_entity, nullptr));
    _LtEntityMask *directories = LiEntityMaskFlagOperation(kNoKind, 0, LiEntityGetType(m_entity, nullptr));
    ASSERT_EQ(m_widget.SetEntityMask(directories), 0u);
    ASSERT_EQ(m_widget.SetEntity(m_entity, 1), 0u);
    ASSERT_EQ(Control()->GetEntity(), m_entity);
    // A refused entity still returns 0, so the status does not tell whether it was taken. The
    // checks after it read the control's state instead.
    ASSERT_EQ(m_widget.SetEntity(scene, 1), 0u);
    EXPECT_EQ(Control()->GetEntity(), m_entity);
    EXPECT_EQ(Edit()->text(), "Walnut");
    // A mask that no longer holds the shown entity drops it.
    _LtEntityMask *scenes = LiEntityMaskFlagOperation(kNoKind, 0, LiEntityGetType(scene, nullptr));
    ASSERT_EQ(m_widget.SetEntityMask(scenes), 0u);
    EXPECT_EQ(Control()->GetEntity(), nullptr);
    EXPECT_EQ(Edit()->text(), "");
    ASSERT_EQ(m_widget.SetEntity(scene, 1), 0u);
    EXPECT_EQ(Edit()->text(), "Scene");
    LiEntityDestroy(scene);
}

TEST_F(LcNameTest, AnOverrideNameShowsWhateverTheEntity)
{
    ASSERT_EQ(m_widget.OverrideEntityName("Fixed"), 0u);
    ASSERT_EQ(m_widget.SetEntity(m_entity, 1), 0u);
    EXPECT_EQ(Edit()->text(), "Fixed");
    ASSERT_EQ(m_widget.SetEntity(static_cast<_LtEntity *>(nullptr), 1), 0u);
    EXPECT_EQ(Edit()->text(), "Fixed");
    ASSERT_EQ(m_widget.OverrideEntityName(""), 0u);
    ASSERT_EQ(m_widget.SetEntity(m_entity, 1), 0u);
    EXPECT_EQ(Edit()->text(), "Walnut");
    // The named entity stands in for the manager's with bit 0x10.
    _LtEntity *named = LiEntityCreateDirectory("Named", nullptr);
    ASSERT_EQ(m_widget.SetNamedEntity(named), 0u);
    // Changing the configuration refreshes the text by itself; no SetEntity call follows before
    // the field is read.
    ASSERT_EQ(m_widget.SetNameConfig(0x10), 0u);
    EXPECT_EQ(Edit()->text(), "Named");
    // Its deletion drops it.
    ASSERT_EQ(LfSendGenMsgToWindow(Control(), LcFwId::LFM_DeleteEntity, named, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(Control()->GetNamedEntity(), nullptr);
    EXPECT_EQ(Edit()->text(), "");
    LiEntityDestroy(named);
}

TEST_F(LcNameTest, AnInactiveControlShowsItsChildrenDisabled)
{
    ASSERT_EQ(m_widget.SetEntity(m_entity, 1), 0u);
    // Deactivating keeps the child widgets and only disables them, so Edit() stays valid and can
    // be enabled again.
    ASSERT_EQ(m_widget.SetActive(0, 0), 0u);
    EXPECT_TRUE(Control()->IsDisabled());
    EXPECT_FALSE(Edit()->isEnabled());
    EXPECT_FALSE(Control()->Descriptor()->isEnabled());
    EXPECT_FALSE(Control()->Image()->isEnabled());
    ASSERT_EQ(m_widget.SetActive(1, 0), 0u);
    EXPECT_TRUE(Edit()->isEnabled());
    EXPECT_TRUE(Control()->Descriptor()->isEnabled());
}

TEST_F(LcNameTest, FollowingTheSelectionIgnoresSetEntity)
{
    // With bit 0x8 only SelectEntity changes the entity. SetEntity still returns 0, so a caller
    // cannot see from the status that it was ignored.
    ASSERT_EQ(m_widget.SetNameConfig(0x8), 0u);
    ASSERT_EQ(m_widget.SetEntity(m_entity, 1), 0u);
    EXPECT_EQ(Control()->GetEntity(), nullptr);
    ASSERT_EQ(m_widget.SelectEntity(m_entity, nullptr), 0u);
    EXPECT_EQ(Control()->GetEntity(), m_entity);
    EXPECT_EQ(Edit()->text(), "Walnut");
}

TEST_F(LcNameTest, ATypedNameIsCutTo255CharactersBetweenCharacters)
{
    ASSERT_EQ(m_widget.SetEntity(m_entity, 1), 0u);
    // Typed, as an input method hands a whole text to the field.
    Edit()->setFocus();
    Edit()->selectAll();
    // Each of these characters takes two bytes in UTF-8. The limit counts characters, so 300 are
    // cut to 255 and stored as 510 bytes.
    Edit()->insert(QString(300, QChar(0x00E9)));
    QTest::keyClick(Edit(), Qt::Key_Return);
    const std::string name = LfEntityName(m_entity);
    EXPECT_EQ(QString::fromStdString(name), QString(255, QChar(0x00E9)));
    EXPECT_EQ(name.size(), 510u);
    // Characters beyond the basic plane count once, and are never split.
    const QString clef = QString::fromUcs4(U"\U0001D11E");
    // The clef takes two UTF-16 units, so the string has 256 characters in 258 units. Cutting to
    // 255 characters keeps one whole clef, 256 units in all; a cut after 255 units would leave
    // half of a surrogate pair.
    QString mixed = QString(254, QChar('a')) + clef + clef;
    EXPECT_EQ(LcEditName::Cut(mixed, 255), QString(254, QChar('a')) + clef);
    // Text below the limit comes back unchanged.
    EXPECT_EQ(LcEditName::Cut(QString(3, QChar('a')), 255), "aaa");
}

TEST_F(LcNameTest, AHundredThousandCharacterNameShowsEditsAndRenames)
{
    const std::string longName(100000, 'n');
    const LtData value = RlDataText(longName.c_str());
    // The name is written straight to the entity, past the control, so the limit of 255 characters
    // that applies to typed names does not touch it.
    ASSERT_EQ(LiEntitySetVariable(m_entity, 0x8001, &value) & 2, 0u);
    ASSERT_EQ(LfEntityName(m_entity).size(), 100000u);
    ASSERT_EQ(m_widget.SetEntity(m_entity, 1), 0u);
    EXPECT_EQ(Edit()->text().size(), 100000);
    Edit()->setFocus();
    // The cursor goes to the end without selecting, so the x becomes character 100001. The commit
    // keeps only the first 255, which drops the x and leaves nothing but n in both the entity and
    // the field.
    Edit()->end(false);
    QTest::keyClicks(Edit(), "x");
    QTest::keyClick(Edit(), Qt::Key_Return);
    EXPECT_EQ(LfEntityName(m_entity), std::string(255, 'n'));
    EXPECT_EQ(Edit()->text().size(), 255);
}

// This uses the base fixture on purpose of its last check: LcNameTest activates its control in
// SetUp, and here the control must never have been active.
TEST_F(FwTest, TheNameCreatorPaintsItsOwnBackground)
{
    QWidget parent;
    LcWidgetName widget;
    ASSERT_EQ(widget.Create(&parent, "Name", 1), 0u);
    auto *control = dynamic_cast<LcName *>(widget.GetWindow());
    ASSERT_NE(control, nullptr);
    EXPECT_TRUE(control->AutoPaint());
    EXPECT_EQ(widget.GetBaseType(), 11);
    // Nothing exists before the control is first made active.
    EXPECT_EQ(control->Edit(), nullptr);
}
