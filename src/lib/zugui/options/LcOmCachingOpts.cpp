// The model cache's options page and the published documents' one.

#include "options/LcOmCachingOpts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

#include "options/LcOmDataExchange.h"
#include "options/LcOmTKDCachingOpts.h"
#include "options/LcOpGlobalProps.h"
#include "text/LcOmString.h"

namespace
{

LcOmPropertyPage *MakeCaching()
{
    return new LcOmCachingOpts;
}

LcOmPropertyPage *MakeTKDCaching()
{
    return new LcOmTKDCachingOpts;
}

// The unit in the tolerance's label and the enabling, as both pages open.
void InitFileFormat(QWidget *page, const LcOmFileFormatOpts &editor, const LcOpGlobalProps *globals)
{
    QString unit;
    LcOmString::GetUserLinearUnitAbbreviation(&unit, globals);
    LcOmString::RewriteLabel(page, LcOmFileFormatOpts::eIDC_TOLERANCE_LABEL, unit.toUtf8().constData());
    editor.UpdateEnabled(page);
}

// The file-format buttons of both pages.
template <class Page>
void ConnectFileFormat(Page *page, QWidget *defaults)
{
    QObject::connect(qobject_cast<QPushButton *>(defaults), &QPushButton::clicked, page,
                     [page] { page->OnDefaults(); });
    QObject::connect(qobject_cast<QCheckBox *>(page->GetDlgItem(LcOmFileFormatOpts::eIDC_GEOMETRY)),
                     &QCheckBox::clicked, page, [page] { page->OnGeometryCompression(); });
    QObject::connect(qobject_cast<QCheckBox *>(page->GetDlgItem(LcOmFileFormatOpts::eIDC_COORDINATES)),
                     &QCheckBox::clicked, page, [page] { page->OnCoordinateCompression(); });
}

// After the coordinate switch: when reduction is now on the offered
// tolerance is shown; when off the controls' values are kept.
void AfterCoordinateSwitch(LcOmPropertyPage *page, const LcOmFileFormatOpts &editor)
{
    page->UpdateData(editor.m_coordinates_on ? 0 : 1);
}

} // namespace

const LcOmPageClass LcOmCachingOpts::kClass("LcOmCachingOpts", &LcOmPropertyPage::kClass, MakeCaching);
const LcOmPageClass LcOmTKDCachingOpts::kClass("LcOmTKDCachingOpts", &LcOmPropertyPage::kClass,
                                               MakeTKDCaching);

LcOmCachingOpts::LcOmCachingOpts() : LcOmPropertyPage(eTEMPLATE)
{
    setWindowTitle(QStringLiteral("Caching"));
}

void LcOmCachingOpts::SetValues(const LcOpGlobalProps &globals, const LcOmCachingProps &current,
                                const LcOmCachingProps &defaults)
{
    m_globals = &globals;
    m_defaults = defaults;
    m_file_format.SetValues(globals, current.m_file_format, defaults.m_file_format);
    m_compress_enable = current.m_compress_enable;
    m_read_enable = current.m_read_enable;
    m_write_enable = current.m_write_enable;
    UpdateData(0);
}

void LcOmCachingOpts::GetValues(LcOmCachingProps *out)
{
    if (!out)
        return;
    out->m_compress_enable = m_compress_enable;
    out->m_read_enable = m_read_enable;
    out->m_write_enable = m_write_enable;
    m_file_format.GetValues(&out->m_file_format);
}

void LcOmCachingOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("&Read cache files"), this), eIDC_READ), 0, 0,
                      1, 2);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("&Write cache files"), this), eIDC_WRITE), 1, 0,
                      1, 2);
    layout->addWidget(LcOmWithId(new QCheckBox(QStringLiteral("Compress cache &files"), this), eIDC_COMPRESS),
                      2, 0, 1, 2);
    LcOmFileFormatOpts::CreateControls(this, layout, 3);
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("&Defaults"), this), eIDC_DEFAULTS);
    layout->addWidget(defaults, 9, 1, Qt::AlignRight);
    layout->setRowStretch(10, 1);
    for (int id : {int(eIDC_READ), int(eIDC_WRITE), int(eIDC_COMPRESS)})
        connect(qobject_cast<QCheckBox *>(GetDlgItem(id)), &QCheckBox::clicked, this,
                [this, id] { OnSwitch(id); });
    ConnectFileFormat(this, defaults);
}

int LcOmCachingOpts::OnInitDialog()
{
    InitFileFormat(this, m_file_format, m_globals);
    return LcOmPropertyPage::OnInitDialog();
}

void LcOmCachingOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    exchange->Check(eIDC_COMPRESS, &m_compress_enable);
    exchange->Check(eIDC_READ, &m_read_enable);
    exchange->Check(eIDC_WRITE, &m_write_enable);
    m_file_format.DoDataExchange(exchange);
}

void LcOmCachingOpts::OnSwitch(int id)
{
    int *value = id == eIDC_READ ? &m_read_enable : id == eIDC_WRITE ? &m_write_enable : &m_compress_enable;
    *value = !*value;
    UpdateData(1);
}

void LcOmCachingOpts::OnDefaults()
{
    m_compress_enable = m_defaults.m_compress_enable;
    m_read_enable = m_defaults.m_read_enable;
    m_write_enable = m_defaults.m_write_enable;
    m_file_format.OnCacheDefaults();
    UpdateData(0);
    m_file_format.UpdateEnabled(this);
}

void LcOmCachingOpts::OnGeometryCompression()
{
    m_file_format.OnGeometryCompression(this);
    UpdateData(0);
}

void LcOmCachingOpts::OnCoordinateCompression()
{
    m_file_format.OnCoordinateCompression(this);
    AfterCoordinateSwitch(this, m_file_format);
}

LcOmTKDCachingOpts::LcOmTKDCachingOpts() : LcOmPropertyPage(eTEMPLATE)
{
    setWindowTitle(QStringLiteral("Document Format"));
}

void LcOmTKDCachingOpts::SetValues(const LcOpGlobalProps &globals, const LcOmFileFormatCachingProps &current,
                                   const LcOmFileFormatCachingProps &defaults)
{
    m_globals = &globals;
    m_file_format.SetValues(globals, current, defaults);
    UpdateData(0);
}

void LcOmTKDCachingOpts::GetValues(LcOmFileFormatCachingProps *out)
{
    m_file_format.GetValues(out);
}

void LcOmTKDCachingOpts::CreateControls()
{
    auto *layout = new QGridLayout(this);
    LcOmFileFormatOpts::CreateControls(this, layout, 0);
    auto *defaults = LcOmWithId(new QPushButton(QStringLiteral("&Defaults"), this), eIDC_DEFAULTS);
    layout->addWidget(defaults, 6, 1, Qt::AlignRight);
    layout->setRowStretch(7, 1);
    ConnectFileFormat(this, defaults);
}

int LcOmTKDCachingOpts::OnInitDialog()
{
    InitFileFormat(this, m_file_format, m_globals);
    return LcOmPropertyPage::OnInitDialog();
}

void LcOmTKDCachingOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    m_file_format.DoDataExchange(exchange);
}

void LcOmTKDCachingOpts::OnDefaults()
{
    m_file_format.OnCacheDefaults();
    UpdateData(0);
    m_file_format.UpdateEnabled(this);
}

void LcOmTKDCachingOpts::OnGeometryCompression()
{
    m_file_format.OnGeometryCompression(this);
    UpdateData(0);
}

void LcOmTKDCachingOpts::OnCoordinateCompression()
{
    m_file_format.OnCoordinateCompression(this);
    AfterCoordinateSwitch(this, m_file_format);
}
