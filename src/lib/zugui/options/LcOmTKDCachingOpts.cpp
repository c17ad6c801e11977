// The published documents' format page.

#include "options/LcOmTKDCachingOpts.h"

#include <QGridLayout>
#include <QPushButton>

namespace
{

// Puts the shared file-format editor on a page of its own with a defaults button. The editor
// member holds the values and does the exchange, while this class passes calls on to it and
// refreshes the controls. SetValues supplies the globals that OnInitDialog hands over, so it
// belongs before the dialog opens.
LcOmPropertyPage *Make()
{
    return new LcOmTKDCachingOpts;
}

} // namespace

const LcOmPageClass LcOmTKDCachingOpts::kClass("LcOmTKDCachingOpts", &LcOmPropertyPage::kClass, Make);

LcOmTKDCachingOpts::LcOmTKDCachingOpts() : LcOmPropertyPage(eTEMPLATE)
{
    setWindowTitle(QStringLiteral("Document Format"));
}

void LcOmTKDCachingOpts::SetValues(const LcOpGlobalProps &globals, const LcOmFileFormatCachingProps &current,
                                   const LcOmFileFormatCachingProps &defaults)
{
    // Keeps the address and not a copy, so the caller's object must live as long as the page uses
    // it.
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
    // The button's row is fixed while the editor's controls start at row 0, so an editor growing
    // past row 5 needs this and the stretch row moved.
    layout->addWidget(defaults, 6, 1, Qt::AlignRight);
    layout->setRowStretch(7, 1);
    m_file_format.Connect(
        this, defaults, [this] { OnDefaults(); }, [this] { OnGeometryCompression(); },
        [this] { OnCoordinateCompression(); });
}

int LcOmTKDCachingOpts::OnInitDialog()
{
    m_file_format.InitPage(this, m_globals);
    return LcOmPropertyPage::OnInitDialog();
}

void LcOmTKDCachingOpts::DoDataExchange(LcOmDataExchange *exchange)
{
    m_file_format.DoDataExchange(exchange);
}

void LcOmTKDCachingOpts::OnDefaults()
{
    // The defaults go into the editor before the controls are loaded from it; the other order
    // would show the old values.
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
    // Switched on, the offered tolerance is shown; switched off, what the
    // controls hold is kept.
    UpdateData(m_file_format.m_coordinates_on ? 0 : 1);
}
