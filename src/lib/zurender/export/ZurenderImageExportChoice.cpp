/*
 * Keeps the state behind the export dialog: events from the controls go through rules that update
 * the stored values and the flags saying which controls are enabled. The size mode decides whether
 * typed sizes count, and a request that a rule refuses leaves the state unchanged.
 */
#include "export/ZurenderImageExportChoice.h"

#include "export/ZurenderExportFormats.h"

ZurenderImageExportChoice::ZurenderImageExportChoice(int viewWidth, int viewHeight)
    : m_view_width(viewWidth), m_view_height(viewHeight)
{}

void ZurenderImageExportChoice::SetPrinter(bool present, int pageWidth, int pageHeight)
{
    m_printer = present;
    m_page_width = pageWidth;
    m_page_height = pageHeight;
}

void ZurenderImageExportChoice::Start(const std::string &fileName, int width, int height, int format)
{
    m_file_name = fileName;
    m_width = width;
    m_height = height;
    OnSizeSelect(eSIZE_EXPLICIT);
    // A format outside the table falls back to JPEG.
    OnFormatSelect(ZurenderExportFormats::Get(format) ? format : ZurenderExportFormats::kDefaultIndex);
}

void ZurenderImageExportChoice::OnFormatSelect(int format)
{
    const ZurenderExportFormat *row = ZurenderExportFormats::Get(format);
    if (!row)
        return;
    m_format = format;
    if (format == ZurenderExportFormats::ePRINTER) {
        m_file_enabled = false;
        m_ok_enabled = m_printer;
        return;
    }
    m_file_enabled = true;
    // An empty name stays empty instead of turning into a bare ".jpg".
    if (!m_file_name.empty())
        m_file_name = ZurenderExportFormats::ReplaceExtension(m_file_name, row->extension);
    m_ok_enabled = true;
}

void ZurenderImageExportChoice::OnSizeSelect(int mode)
{
    switch (mode) {
    case eSIZE_EXPLICIT:
        m_ratio = 0;
        m_width_enabled = m_height_enabled = true;
        break;
    case eSIZE_KEEP_ASPECT:
        // Without a view height there is nothing to divide by, and the previous mode stays.
        if (m_view_height <= 0)
            return;
        m_ratio = static_cast<double>(m_view_width) / m_view_height;
        // The fraction is cut off: a 1920 x 1080 view and a height of 600 give 1066, not 1067.
        m_width = static_cast<int>(m_height * m_ratio);
        m_width_enabled = false;
        m_height_enabled = true;
        break;
    case eSIZE_VIEW:
        m_ratio = 0;
        m_width = m_view_width;
        m_height = m_view_height;
        m_width_enabled = m_height_enabled = false;
        break;
    case eSIZE_PRINTER_PAGE:
        if (!m_printer)
            return;
        m_ratio = 0;
        m_width = m_page_width > 0 ? m_page_width : m_view_width;
        m_height = m_page_height > 0 ? m_page_height : m_view_height;
        m_width_enabled = m_height_enabled = false;
        break;
    default:
        return;
    }
    m_size_mode = mode;
}

void ZurenderImageExportChoice::OnHeightEdit(int height)
{
    if (!m_height_enabled)
        return;
    m_height = height;
    // A ratio other than 0 marks the kept aspect; the other modes reset it to 0.
    if (m_ratio != 0)
        m_width = static_cast<int>(height * m_ratio);
}

void ZurenderImageExportChoice::OnWidthEdit(int width)
{
    if (m_width_enabled)
        m_width = width;
}
