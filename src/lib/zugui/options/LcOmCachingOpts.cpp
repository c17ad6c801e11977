// The model cache's options page.

#include "options/LcOmCachingOpts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>

#include "options/LcOmDataExchange.h"
#include "options/LcOpGlobalProps.h"
#include "text/LcOmString.h"

namespace
{

// Carries the cache switches and the cache files' format between a caller's record and the page's
// controls. SetValues fills the working members and shows them, the click handlers change them and
// exchange again in one direction or the other, and GetValues copies them out. The format part is
// left to m_file_format, which takes part in every exchange the page runs. OnInitDialog hands that
// editor the globals pointer kept by SetValues, so SetValues has to come first for the editor to
// get it.
LcOmPropertyPage *MakeCaching()
{
    return new LcOmCachingOpts;
}

} // namespace

const LcOmPageClass LcOmCachingOpts::kClass("LcOmCachingOpts", &LcOmPropertyPage::kClass, MakeCaching);

LcOmCachingOpts::LcOmCachingOpts() : LcOmPropertyPage(eTEMPLATE)
{
    setWindowTitle(QStringLiteral("Caching"));
}

void LcOmCachingOpts::SetValues(const LcOpGlobalProps &globals, const LcOmCachingProps &current,
                                const LcOmCachingProps &defaults)
{
    // The globals are kept by address, so they must outlive the page's use of them. The defaults
    // are copied, and the caller may drop its own record after the call.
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
    // QCheckBox::clicked comes from the user and not from setChecked, so showing values with
    // UpdateData(0) does not run OnSwitch and turn a switch back.
    for (int id : {int(eIDC_READ), int(eIDC_WRITE), int(eIDC_COMPRESS)})
        connect(qobject_cast<QCheckBox *>(GetDlgItem(id)), &QCheckBox::clicked, this,
                [this, id] { OnSwitch(id); });
    m_file_format.Connect(
        this, defaults, [this] { OnDefaults(); }, [this] { OnGeometryCompression(); },
        [this] { OnCoordinateCompression(); });
}

int LcOmCachingOpts::OnInitDialog()
{
    m_file_format.InitPage(this, m_globals);
    return LcOmPropertyPage::OnInitDialog();
}

void LcOmCachingOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    // The three switches are read ahead of the format. If a format value then fails, the switches
    // have already been taken from their boxes.
    exchange->Check(eIDC_COMPRESS, &m_compress_enable);
    exchange->Check(eIDC_READ, &m_read_enable);
    exchange->Check(eIDC_WRITE, &m_write_enable);
    m_file_format.DoDataExchange(exchange);
}

void LcOmCachingOpts::OnSwitch(int id)
{
    // An id other than the read and write ones falls through to the compress switch.
    int *value = id == eIDC_READ ? &m_read_enable : id == eIDC_WRITE ? &m_write_enable : &m_compress_enable;
    *value = !*value;
    // The save reads the box again, so the member ends up as the box shows it.
    UpdateData(1);
}

void LcOmCachingOpts::OnDefaults()
{
    m_compress_enable = m_defaults.m_compress_enable;
    m_read_enable = m_defaults.m_read_enable;
    m_write_enable = m_defaults.m_write_enable;
    m_file_format.OnCacheDefaults();
    UpdateData(0);
    // The controls are enabled again last, when the default format is already in place, so their
    // state follows the new values.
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
    // Switched on, the offered tolerance is shown; switched off, what the
    // controls hold is kept.
    UpdateData(m_file_format.m_coordinates_on ? 0 : 1);
}
