#pragma once
// What the picture tests share: a test folder of their own and the
// comparison of a drawn picture with the stored one, pixel for pixel by
// ImageMagick. With WIDGETLIB_WRITE_PICTURES set the pictures are written
// to the stored folder instead (to renew them).
#include "TkTestRunProgram.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class WidgetLibPictures
{
public:
    WidgetLibPictures()
    {
        char pattern[] = "/tmp/wlpictures-XXXXXX";
        if (mkdtemp(pattern))
            m_folder = pattern;
    }
    ~WidgetLibPictures()
    {
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    WidgetLibPictures(const WidgetLibPictures &) = delete;
    WidgetLibPictures &operator=(const WidgetLibPictures &) = delete;

    void ExpectStored(const QImage &picture, const std::string &name) const
    {
        const std::string stored = std::string(WIDGETLIB_PICTURES) + "/" + name + ".png";
        if (std::getenv("WIDGETLIB_WRITE_PICTURES")) {
            ASSERT_TRUE(picture.save(QString::fromStdString(stored)));
            return;
        }
        ASSERT_FALSE(m_folder.empty());
        const std::string made = m_folder + "/" + name + ".png";
        ASSERT_TRUE(picture.save(QString::fromStdString(made)));
        std::string out;
        // compare writes the metric on its error stream; the exit status
        // says whether the pictures differ (0 the same).
        EXPECT_EQ(TkTestRunProgram({"compare", "-metric", "AE", made, stored, "null:"}, &out), 0)
            << name << ": " << out;
    }

private:
    std::string m_folder;
};
