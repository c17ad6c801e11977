// The new-light question: its texts, the light shaders it offers, the
// light it makes on OK and nothing on Cancel, and the cut of long names.
#include "Dialogs/LcLightNewDlg.h"
#include "FwTestSupport.h"
#include "Utils/LfTexts.h"
#include "sn_api.h"
#include "sn_shidx.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace
{
// The kit's variables of a light: its name and its shader.
constexpr LtNat32 kName = 0x8001, kLightShader = 0x700002;

// Gives back the text that LfGetNotifyResourceString stores for the key. A lookup that stores
// nothing leaves the string empty, which is why the first test also demands that each shown text
// is not empty: two empty strings would compare equal.
std::string Catalogue(int key)
{
    std::string text;
    LfGetNotifyResourceString(key, text);
    return text;
}

// Runs act on the new-light dialog once it is open in its modal loop.
void WhenOpen(std::function<void(LcLightNewDlg &)> act)
{
    // The modal loop blocks its caller, so this has to be armed before DoModal or NewLight. A
    // timer of interval 0 fires on each pass of the event loop and keeps asking until the active
    // modal widget is the dialog.
    auto *timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *dialog = dynamic_cast<LcLightNewDlg *>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so that act runs once even if it lets further events
            // through. The timer is inside its own signal here, so it goes by deleteLater, which
            // also keeps the captured act alive until it returns.
            timer->stop();
            timer->deleteLater();
            act(*dialog);
        }
    });
    timer->start();
}

// Bit 2 of the kit's result is taken as failure. The "?" for an unreadable name keeps it apart
// from an entity whose name is really empty.
std::string NameOf(_LtEntity *entity)
{
    LtData name{};
    if (LiEntityGetVariable(entity, kName, &name) & 2 || name.type != LtTypeString || !name.value.str)
        return "?";
    return name.value.str;
}

// Answers 0 when the light has no readable shader. The caller asserts beforehand that the index it
// expects is not 0, so a failed read cannot pass as a match.
LtNat32 ShaderIndexOf(_LtEntity *light)
{
    LtData shader{};
    if (LiEntityGetVariable(light, kLightShader, &shader) & 2 || !shader.value.ptr)
        return 0;
    return LiShaderGetIndex(static_cast<LtShader>(shader.value.ptr));
}

// findText gives -1 for a text that is not listed, and setCurrentIndex(-1) would then leave the
// combo without a choice.
int Row(QComboBox *combo, const char *text)
{
    return combo->findText(QString::fromUtf8(text));
}
} // namespace

TEST_F(FwTest, TheNewLightDialogShowsItsTextsAndTheLightShaders)
{
    LtNat32 flags = 0, count = 0;
    const uint16_t *indices = nullptr;
    ASSERT_EQ(LiShaderClassGetIndices(0x50008, 0, &flags, &count, &indices) & 2, 0u);
    ASSERT_GT(count, 1u);
    LcLightNewDlg dialog;
    // Called by hand because this test never enters DoModal; the texts and the rows are read
    // straight afterwards.
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.objectName(), "529");
    struct Case
    {
        const char *control;
        QString shown;
        int key;
    };
    // The controls carry their decimal ids as object names, so label(50000) looks for the child
    // named "50000".
    const auto label = [&](int id) { return dialog.findChild<QLabel *>(QString::number(id))->text(); };
    const Case cases[] = {
        {"caption", dialog.windowTitle(), 9200},
        {"OK", dialog.OkButton()->text(), 9201},
        {"Cancel", dialog.CancelButton()->text(), 9202},
        {"label 50000", label(50000), 9203},
        {"label 50001", label(50001), 9204},
        {"name edit 50010", dialog.findChild<QLineEdit *>("50010")->text(), 427},
    };
    for (const Case &c : cases) {
        EXPECT_FALSE(c.shown.isEmpty()) << c.control;
        EXPECT_EQ(c.shown.toStdString(), Catalogue(c.key)) << c.control;
    }
    QComboBox *kinds = dialog.findChild<QComboBox *>("50011");
    ASSERT_EQ(kinds, dialog.KindCombo());
    ASSERT_EQ(kinds->count(), static_cast<int>(count));
    // Row i has to show the shader at indices[i]. The last check leans on this order: with row 0
    // chosen, GetNames must give indices[0].
    for (LtNat32 i = 0; i < count; ++i)
        EXPECT_EQ(kinds->itemText(static_cast<int>(i)).toStdString(), LiShaderIndexGetString(indices[i]));
    EXPECT_EQ(kinds->currentIndex(), 0) << "the first kind is chosen";
    QString name;
    unsigned short index = 0;
    ASSERT_EQ(dialog.GetNames(name, &index), 0u);
    EXPECT_EQ(name.toStdString(), Catalogue(427));
    EXPECT_EQ(index, indices[0]);
}

TEST_F(FwTest, OkMakesOneLightOfTheChosenKindAndCancelNothing)
{
    LtNat32 flags = 0, count = 0, spot = 0;
    const uint16_t *indices = nullptr;
    ASSERT_EQ(LiShaderClassGetIndices(0x50008, 0, &flags, &count, &indices) & 2, 0u);
    // The kinds are searched by name because the test fixes no index for the spot light. An index
    // without a name is passed over, and spot stays 0 if nothing matches, which the next assertion
    // catches.
    for (LtNat32 i = 0; i < count; ++i)
        if (const char *name = LiShaderIndexGetString(indices[i]); name && std::string(name) == "Spot")
            spot = indices[i];
    ASSERT_NE(spot, 0u) << "the kit has a spot light shader";
    struct Case
    {
        const char *what;
        unsigned shaderClass;
        std::function<void(LcLightNewDlg &)> act;
        int result;
        std::string name; // "" for no light
    };
    const Case cases[] = {
        {"OK with Key and spot", 0x50008,
         [](LcLightNewDlg &d) {
             d.NameEdit()->setText("Key");
             d.KindCombo()->setCurrentIndex(Row(d.KindCombo(), "Spot"));
             d.OkButton()->click();
         },
         QDialog::Accepted, "Key"},
        {"Cancel", 0x50008,
         [](LcLightNewDlg &d) {
             d.NameEdit()->setText("Fill");
             d.CancelButton()->click();
         },
         QDialog::Rejected, ""},
        {"OK without light shaders", 0x5FFFF,
         [](LcLightNewDlg &d) {
             EXPECT_EQ(d.KindCombo()->count(), 0);
             d.OkButton()->click();
         },
         QDialog::Accepted, ""},
    };
    for (const Case &c : cases) {
        // A marker that is not null and is never dereferenced. With nullptr as the start value,
        // the cases without a light could not tell whether DoModal had written the answer.
        _LtEntity *light = reinterpret_cast<_LtEntity *>(uintptr_t{16});
        LcLightNewDlg dialog(nullptr, c.shaderClass);
        WhenOpen(c.act);
        EXPECT_EQ(dialog.DoModal(&light), c.result) << c.what;
        // An empty name stands for no light, whatever the result. With class 0x5FFFF the combo has
        // no rows, so OK still ends as Accepted but the answer is null.
        if (c.name.empty()) {
            EXPECT_EQ(light, nullptr) << c.what;
            continue;
        }
        ASSERT_NE(light, nullptr) << c.what;
        EXPECT_TRUE(LiEntityIsType(light, 7)) << c.what;
        EXPECT_EQ(NameOf(light), c.name) << c.what;
        EXPECT_EQ(ShaderIndexOf(light), spot) << c.what;
        // The light outlives the dialog and belongs to the caller, so each pass destroys its own.
        LiEntityDestroy(light);
    }
}

TEST_F(FwTest, ANewLightsNameIsCutToWholeCharacters)
{
    struct Case
    {
        const char *what;
        QString typed;
        QString kept;
    };
    const QString e = QString::fromUtf8("\xC3\xA9");            // two bytes in UTF-8
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E"); // four bytes, two UTF-16 units
    // The limit counts whole characters, neither bytes nor UTF-16 units. 255 of e acute are 510
    // bytes and stay uncut, while 256 clefs are 512 units and lose exactly one clef, leaving 510
    // units.
    const Case cases[] = {
        {"300 of e acute", e.repeated(300), e.repeated(255)},
        {"255 of e acute stays", e.repeated(255), e.repeated(255)},
        {"a name of pairs", clef.repeated(256), clef.repeated(255)},
        {"a short name", "Rim", "Rim"},
    };
    for (const Case &c : cases) {
        _LtEntity *light = nullptr;
        LcLightNewDlg dialog;
        WhenOpen([&c](LcLightNewDlg &d) {
            d.NameEdit()->setText(c.typed);
            QString name;
            // The index is optional: null is passed where only the name is wanted. The cut shows
            // here already, before OK, and is checked again below on the entity's own name.
            d.GetNames(name, nullptr);
            EXPECT_EQ(name, c.kept) << c.what;
            d.OkButton()->click();
        });
        ASSERT_EQ(dialog.DoModal(&light), QDialog::Accepted) << c.what;
        ASSERT_NE(light, nullptr) << c.what;
        EXPECT_EQ(NameOf(light), c.kept.toStdString()) << c.what;
        LiEntityDestroy(light);
    }
}

TEST_F(FwTest, TheDefaultHostAsksForANewLightInTheDialog)
{
    LcCallBackHandler *host = LfApp()->GetDefCallBackHandler();
    WhenOpen([](LcLightNewDlg &d) {
        d.NameEdit()->setText("Sun");
        d.OkButton()->click();
    });
    _LtEntity *light = host->NewLight(nullptr);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(NameOf(light), "Sun");
    LiEntityDestroy(light);
    // Armed afresh, since the first timer ended with the first dialog. Cancel has to come back
    // from the handler as a null light.
    WhenOpen([](LcLightNewDlg &d) { d.CancelButton()->click(); });
    EXPECT_EQ(host->NewLight(nullptr), nullptr);
}
