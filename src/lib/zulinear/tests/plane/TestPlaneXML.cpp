// The XML form of a plane, written and read back through the document writer
// and reader, and its reading of truncated or damaged documents.
#include <gtest/gtest.h>

#include <string>

#include "document/LcXReader.h"
#include "document/LcXWriter.h"
#include "plane/LcLPlane3f.h"

namespace
{

std::string Write(LcLPlane3f plane)
{
    LcXWriter writer;
    writer.SetWriteSchemaLocation(0);
    plane.SerialiseXML(&writer);
    std::string text;
    EXPECT_EQ(writer.WriteToBuffer(&text), 1);
    return text;
}

} // namespace

TEST(PlaneXML, RoundTrip)
{
    LcLPlane3f plane(LcLUnitVec3f(1, -2, 0.25), -3.0625);
    std::string text = Write(plane);
    EXPECT_NE(text.find("<plane"), std::string::npos) << text;
    EXPECT_NE(text.find("distance="), std::string::npos) << text;
    EXPECT_NE(text.find("<vec3f"), std::string::npos) << text;

    LcXReader reader;
    ASSERT_EQ(reader.ReadMemory(text.data(), text.size()), 1);
    LcLPlane3f back(LcLUnitVec3f(0, 0, 1), 0.0);
    back.SerialiseXML(&reader);
    EXPECT_EQ(reader.IsError(), 0);
    EXPECT_TRUE(back == plane);
}

// A damaged or truncated document leaves the plane as it was.
TEST(PlaneXML, DamagedDocumentsLeaveThePlane)
{
    std::string good = Write(LcLPlane3f(LcLUnitVec3f(0, 1, 0), 4.0));
    const std::string documents[] = {
        good.substr(0, good.size() / 2),
        "<plane distance=\"abc\"><vec3f x=\"1\" y=\"0\"/></plane>",
        "",
        "<other distance=\"5\"/>",
    };
    for (const std::string &doc : documents) {
        SCOPED_TRACE(doc);
        LcXReader reader;
        LcLPlane3f plane(LcLUnitVec3f(0, 0, 1), 7.0);
        if (reader.ReadMemory(doc.data(), doc.size()))
            plane.SerialiseXML(&reader);
        EXPECT_EQ(plane.GetDistance(), 7.0);
        EXPECT_EQ(plane.GetNormal()[2], 1.0);
    }
}
