// The caching and published-document pages over real records and the
// settings store, driven through their controls.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "OptionsTestSupport.h"
#include "options/LcOmCachingOpts.h"
#include "options/LcOmOptionsSheet.h"
#include "options/LcOmTKDCachingOpts.h"
#include "options/LcOpGlobalProps.h"
#include "registry/LcUSysRegistry.h"

namespace
{

using Props = LcOmFileFormatCachingProps;
using Editor = LcOmFileFormatOpts;

// Works the caching pages through their check boxes and edits, then compares the records they give
// back with what reached the settings store. The usual path is SetValues with a current and a
// default record, Create to build the controls, clicks, OnKillActive to confirm, and GetValues to
// collect the result. The shared global record supplies the unit in which the tolerance is shown.
// File-format defaults are cached for the process, so a test that stores a default must forget the
// cached ones before it builds its records.
class CachingPages : public optionstest::OptionsFixture
{
protected:
    QCheckBox *Box(QWidget *page, int id) { return ControlOf<QCheckBox>(page, id); }
    // A simulated click rather than setChecked, which in Qt emits toggled but not clicked, so a
    // handler tied to either signal runs.
    void Toggle(QWidget *page, int id) { QTest::mouseClick(Box(page, id), Qt::LeftButton); }
    LcOpGlobalProps m_globals;
};

} // namespace

TEST_F(CachingPages, CoordinateReductionInMillimetresOffersTheDefaultTolerance)
{
    // The unit is set before the page receives the globals, because the label and the tolerance
    // text checked below are both expressed in it.
    m_globals.m_unit_props.m_linear_unit = LcOaUnit::eMILLIMETRES;
    LcOmTKDCachingOpts page;
    page.SetValues(m_globals, Props(Props::eDOCUMENT), Props(Props::eDOCUMENT));
    page.Create();
    // The label names the user's unit, rewritten from its template.
    QString unit;
    LcOmString::GetUserLinearUnitAbbreviation(&unit, &m_globals);
    EXPECT_EQ(ControlOf<QLabel>(&page, Editor::eIDC_TOLERANCE_LABEL)->text(),
              QStringLiteral("&Tolerance (%1):").arg(unit));
    EXPECT_TRUE(Box(&page, Editor::eIDC_GEOMETRY)->isChecked());
    EXPECT_FALSE(Box(&page, Editor::eIDC_COORDINATES)->isChecked());
    EXPECT_FALSE(ControlOf<QLineEdit>(&page, Editor::eIDC_TOLERANCE)->isEnabled());
    Toggle(&page, Editor::eIDC_COORDINATES);
    EXPECT_TRUE(ControlOf<QLineEdit>(&page, Editor::eIDC_TOLERANCE)->isEnabled());
    // The edit is in millimetres and the record in metres: the 1 shown here comes back below as an
    // m_precision of 0.001.
    EXPECT_EQ(ControlOf<QLineEdit>(&page, Editor::eIDC_TOLERANCE)->text(), QStringLiteral("1"));
    ASSERT_TRUE(page.OnKillActive());
    Props out(Props::eDOCUMENT);
    page.GetValues(&out);
    EXPECT_DOUBLE_EQ(out.m_precision, 0.001);
    // Reading the page back wrote the document section.
    Props stored(Props::eDOCUMENT);
    // RestoreValues fills a fresh record from the store, so the comparison with out covers the
    // whole record and not the precision alone.
    stored.RestoreValues();
    EXPECT_DOUBLE_EQ(stored.m_precision, 0.001);
    EXPECT_EQ(stored, out);
}

TEST_F(CachingPages, GeometryCompressionSwitchedOffKeepsTheOtherValues)
{
    Props current(Props::eDOCUMENT);
    current.m_precision = 0.002;
    current.m_colour_bits = 0;
    LcOmTKDCachingOpts page;
    page.SetValues(m_globals, current, Props(Props::eDOCUMENT));
    page.Create();
    Toggle(&page, Editor::eIDC_GEOMETRY);
    for (int id : {int(Editor::eIDC_COORDINATES), int(Editor::eIDC_NORMALS), int(Editor::eIDC_COLOURS),
                   int(Editor::eIDC_TEX_COORDS), int(Editor::eIDC_TOLERANCE)})
        EXPECT_FALSE(ControlOf<QWidget>(&page, id)->isEnabled()) << id;
    ASSERT_TRUE(page.OnKillActive());
    Props out(Props::eDOCUMENT);
    page.GetValues(&out);
    // Switching compression off clears the flags only. The 0.002 and the 0 colour bits come back
    // as given although their controls are disabled.
    EXPECT_EQ(out.m_compress_flags, 0);
    EXPECT_DOUBLE_EQ(out.m_precision, 0.002);
    EXPECT_EQ(out.m_normal_bits, 8);
    EXPECT_EQ(out.m_colour_bits, 0);
    EXPECT_EQ(out.m_tex_coord_bits, 8);
}

TEST_F(CachingPages, GeometryCompressionDefaultOfZeroLoadsUncheckedAndStoresZero)
{
    // The stored zero is seen only once the cached defaults are forgotten, so both steps come
    // before this test builds its first record.
    ASSERT_TRUE(LcUSysRegistry::SetInt32(Props::kDefaultsSection, "Geometry Compression On", 0, 9));
    LcOmFileFormatCachingProps::ForgetDefaults();
    Props current(Props::eCACHE);
    // Flags of 63 in the current record would load the box checked if they decided it. The stored
    // default of 0 wins, and GetValues returns 0 with no click or confirmation.
    current.m_compress_flags = 63;
    LcOmCachingOpts page;
    LcOmCachingProps caching;
    caching.m_file_format = current;
    page.SetValues(m_globals, caching, caching);
    page.Create();
    EXPECT_FALSE(Box(&page, Editor::eIDC_GEOMETRY)->isChecked());
    LcOmCachingProps out;
    page.GetValues(&out);
    EXPECT_EQ(out.m_file_format.m_compress_flags, 0);
}

TEST_F(CachingPages, ConfirmingTheCachingPageWritesTheCacheSectionAtOnce)
{
    // Seeded with 1 so that the last check can tell the difference: the page's write switch goes
    // to 0, and a 1 still in the store means that confirming did not write it.
    ASSERT_TRUE(LcUSysRegistry::SetBoolean("Options\\Caching", "Write Enable", 1, 9));
    LcOmCachingProps current;
    current.m_read_enable = 1;
    current.m_write_enable = 1;
    current.m_compress_enable = 1;
    LcOmCachingOpts page;
    page.SetValues(m_globals, current, current);
    page.Create();
    Toggle(&page, LcOmCachingOpts::eIDC_WRITE);
    Toggle(&page, Editor::eIDC_NORMALS);
    ASSERT_TRUE(page.OnKillActive());
    LcOmCachingProps out;
    page.GetValues(&out);
    EXPECT_EQ(out.m_read_enable, 1);
    EXPECT_EQ(out.m_write_enable, 0);
    EXPECT_EQ(out.m_compress_enable, 1);
    EXPECT_EQ(out.m_file_format.m_normal_bits, 8);
    // No RegisterValues of the caching record: the section is written
    // anyway, the switches are left to the host.
    EXPECT_EQ(LcUSysRegistry::GetInt32(Props::kCacheSection, "normal_bits", -1, LcUSysRegistry::eUser), 8);
    // The fallback of -1 differs from the expected value, so a missing entry cannot pass for a
    // written one.
    EXPECT_EQ(LcUSysRegistry::GetInt32(Props::kCacheSection, "compress_flags", -1, LcUSysRegistry::eUser),
              63);
    EXPECT_EQ(LcUSysRegistry::GetBoolean("Options\\Caching", "Write Enable", 0, LcUSysRegistry::eUser), 1);
}

TEST_F(CachingPages, DefaultsRestoreTheRecordHandedToThePage)
{
    // Each switch here is the opposite of the one in the current record, so one that the button
    // failed to reload would show in the final comparison.
    LcOmCachingProps defaults;
    defaults.m_read_enable = 0;
    defaults.m_write_enable = 1;
    defaults.m_compress_enable = 0;
    defaults.m_file_format.m_compress_flags = 63;
    defaults.m_file_format.m_precision = 0.5;
    defaults.m_file_format.m_colour_bits = 8;
    LcOmCachingProps current;
    current.m_read_enable = 1;
    current.m_write_enable = 0;
    current.m_compress_enable = 1;
    current.m_file_format.m_compress_flags = 0;
    LcOmCachingOpts page;
    page.SetValues(m_globals, current, defaults);
    page.Create();
    Click(&page, LcOmCachingOpts::eIDC_DEFAULTS);
    // The current record came with flags of 0. The restored 63 has to unlock this box at once,
    // before the page is confirmed.
    EXPECT_TRUE(Box(&page, Editor::eIDC_COORDINATES)->isEnabled());
    ASSERT_TRUE(page.OnKillActive());
    LcOmCachingProps out;
    page.GetValues(&out);
    EXPECT_EQ(out, defaults);
}

TEST_F(CachingPages, ValuesGivenBeforeTheWindowShowWhenTheSheetOpens)
{
    LcOmCachingProps current;
    current.m_read_enable = 0;
    current.m_write_enable = 1;
    current.m_compress_enable = 0;
    current.m_file_format.m_precision = 0.004;
    LcOmOptionsSheet sheet(nullptr);
    auto *page = new LcOmCachingOpts;
    // No control exists yet, so the page has to keep the record itself and fill the controls when
    // showing the sheet makes its window.
    page->SetValues(m_globals, current, current);
    EXPECT_FALSE(page->HasWindow());
    sheet.AddPage(page);
    sheet.show();
    ASSERT_TRUE(page->HasWindow());
    EXPECT_FALSE(Box(page, LcOmCachingOpts::eIDC_READ)->isChecked());
    EXPECT_TRUE(Box(page, LcOmCachingOpts::eIDC_WRITE)->isChecked());
    EXPECT_TRUE(Box(page, Editor::eIDC_COORDINATES)->isChecked());
    // With the globals untouched the text is the stored 0.004 itself, where the millimetre test
    // shows 1 for 0.001.
    EXPECT_EQ(ControlOf<QLineEdit>(page, Editor::eIDC_TOLERANCE)->text(), QStringLiteral("0.004"));
    sheet.hide();
}

TEST_F(CachingPages, OptionsPagesAreMadeByClassName)
{
    const struct Case
    {
        const char *name;
        bool made;
        int templateId;
    } cases[] = {{"LcOmCachingOpts", true, 13039}, {"LcOmTKDCachingOpts", true, 13156},
                 {"LcOmSelectOpts", true, 13021},  {"LcOmMeasureOpts", true, 13132},
                 {"LcOmUnitOpts", true, 13143},    {"LcOmPerformanceOpts", true, 13154},
                 {"LcOmSpeedOpts", true, 13144},   {"LcOmProfileOpts", true, 13147},
                 {"LcOmCullingOpts", false, 0}, // scene pages answer class queries only
                 {"LcOmNoSuchOpts", false, 0},     {"", false, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<LcOmPropertyPage> page(LcOmPageClass::CreateObject(c.name));
        // Checks both directions: a class that cannot be made must give null, and its row then
        // leaves the loop before its template id of 0 is compared.
        ASSERT_EQ(page != nullptr, c.made);
        if (!page)
            continue;
        EXPECT_STREQ(page->GetRuntimeClass()->GetName(), c.name);
        EXPECT_TRUE(page->IsKindOf(&LcOmPropertyPage::kClass));
        EXPECT_EQ(page->GetTemplateId(), c.templateId);
    }
    // Find knows this class although CreateObject returned null for it, so a null there does not
    // mean that the name is unknown.
    ASSERT_NE(LcOmPageClass::Find("LcOmCullingOpts"), nullptr);
    EXPECT_TRUE(
        LcOmPageClass::Find("LcOmCullingOpts")->IsDerivedFrom(LcOmPageClass::Find("LcOmScenePropertyPage")));
    EXPECT_FALSE(
        LcOmPageClass::Find("LcOmCachingOpts")->IsDerivedFrom(LcOmPageClass::Find("LcOmScenePropertyPage")));
}
