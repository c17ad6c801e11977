// ZurenderImageExportChoice: what the rendered image export's dialog holds
// and the rules its controls follow, apart from the widgets that show them:
// the output file name, the format (an index of ZurenderExportFormats), the
// size mode and the width and height.
//
// Size modes: 0 an explicit size; 1 the view's aspect kept (the width
// follows the height); 2 the view's size; 3 the printer's page (only when a
// printer is there, else nothing changes). Choosing a format other than the
// printer gives the file name that format's extension; the printer takes no
// file, and may be confirmed only when a printer is there.
#pragma once

#include <string>

class ZurenderImageExportChoice
{
public:
    enum SizeMode
    {
        eSIZE_EXPLICIT = 0,
        eSIZE_KEEP_ASPECT = 1,
        eSIZE_VIEW = 2,
        eSIZE_PRINTER_PAGE = 3
    };

    // view: the viewer's window size in pixels.
    ZurenderImageExportChoice(int viewWidth, int viewHeight);

    // The printer's printable size in pixels, when a printer is there; none
    // by default.
    void SetPrinter(bool present, int pageWidth, int pageHeight);

    // The start: the file name, the size, and the format (then the format
    // rule), in explicit size mode.
    void Start(const std::string &fileName, int width, int height, int format);

    // Format rule; indices outside the table are ignored.
    void OnFormatSelect(int format);
    // Size rule; modes outside 0 to 3 are ignored.
    void OnSizeSelect(int mode);
    // A typed height; with the aspect kept the width follows.
    void OnHeightEdit(int height);
    // A typed width; ignored while the width is disabled.
    void OnWidthEdit(int width);
    void SetFileName(const std::string &name) { m_file_name = name; }

    const std::string &GetFileName() const { return m_file_name; }
    int GetFormat() const { return m_format; }
    int GetSizeMode() const { return m_size_mode; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    double GetRatio() const { return m_ratio; }
    bool IsFileEnabled() const { return m_file_enabled; }
    bool IsWidthEnabled() const { return m_width_enabled; }
    bool IsHeightEnabled() const { return m_height_enabled; }
    bool IsOkEnabled() const { return m_ok_enabled; }

private:
    int m_view_width, m_view_height;
    bool m_printer = false;
    int m_page_width = 0, m_page_height = 0;
    std::string m_file_name;
    int m_format = 2;
    int m_size_mode = eSIZE_EXPLICIT;
    int m_width = 1, m_height = 1;
    double m_ratio = 0;
    bool m_file_enabled = true, m_width_enabled = true, m_height_enabled = true, m_ok_enabled = true;
};
