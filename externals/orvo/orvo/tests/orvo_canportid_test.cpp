#include "orvo/orvo_canportid.h"

#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "orvo/orvo_archivexmldoc.h"

namespace {

using orvo::CanPortID;
using orvo::CanPortType;
using orvo::String;

TEST(CanPortID, EqualityIgnoresTheName)
{
    EXPECT_EQ(CanPortID("PCAN 1", CanPortType::PCan, 0x51), CanPortID("other", CanPortType::PCan, 0x51));
    EXPECT_FALSE(CanPortID("a", CanPortType::PCan, 1) == CanPortID("a", CanPortType::Kvaser, 1));
    EXPECT_FALSE(CanPortID("a", CanPortType::PCan, 1) == CanPortID("a", CanPortType::PCan, 2));
}

TEST(CanPortID, XmlTextIsThePortElement)
{
    const CanPortID id("Kvaser <1> & \"x\"", CanPortType::Kvaser, 3);
    orvo::ArchiveXmlDoc reader(orvo::Archive::Load | orvo::Archive::Text);
    reader.load(id.xml);
    CanPortID back;
    back.serialize(reader);
    EXPECT_EQ(id.name, back.name);
    EXPECT_EQ(CanPortType::Kvaser, back.type);
    EXPECT_EQ(3, back.dev);
    EXPECT_EQ(id.xml, back.xml);
    EXPECT_EQ(0u, id.xml.find("<port "));
    EXPECT_NE(std::string::npos, id.xml.find("type=\"kvaser\""));
    EXPECT_NE(std::string::npos, id.xml.find("dev=\"3\""));
    EXPECT_TRUE(id.spare.empty());
}

TEST(CanPortID, RoundTripsThroughEveryArchiveForm)
{
    std::vector<CanPortID> ids = {
        {"PCAN-USB 1", CanPortType::PCan, 0x51},
        {String::FromUTF8("Tandrix \xC3\xA9"), CanPortType::Tandrix, -1},
        {"UDP", CanPortType::Udp, 0},
    };
    struct Case
    {
        const char* name;
        std::uint32_t flags;
    };
    const Case cases[] = {{"binary", 0}, {"text", orvo::Archive::Text}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::stringstream bytes;
        {
            orvo::Archive out(static_cast<std::ostream&>(bytes), orvo::Archive::Save | c.flags);
            orvo::serializeValue(out, ids);
        }
        std::vector<CanPortID> back;
        orvo::Archive in(static_cast<std::istream&>(bytes), orvo::Archive::Load | c.flags);
        orvo::serializeValue(in, back);
        ASSERT_EQ(ids.size(), back.size());
        for (std::size_t i = 0; i < ids.size(); ++i)
        {
            EXPECT_EQ(ids[i].name, back[i].name);
            EXPECT_EQ(ids[i].type, back[i].type);
            EXPECT_EQ(ids[i].dev, back[i].dev);
            EXPECT_EQ(ids[i].xml, back[i].xml);
        }
    }
}

TEST(CanPortID, UnknownTypeNameIsRejected)
{
    orvo::ArchiveXmlDoc reader(orvo::Archive::Load | orvo::Archive::Text);
    reader.load(std::string("<port name=\"x\" type=\"nonesuch\" dev=\"1\"/>"));
    CanPortID id;
    EXPECT_THROW(id.serialize(reader), orvo::Exception);
}

TEST(CanPortIDModel, ListsNamesAndFindsByIdentity)
{
    orvo::CanPortIDModel model;
    EXPECT_EQ(0, model.rowCount());
    ASSERT_EQ(1, model.columnCount());
    EXPECT_EQ(String("CAN Port"), model.columnName(0));
    EXPECT_EQ(-1, model.indexOf(CanPortID("x", CanPortType::PCan, 1)));

    model.append(CanPortID("  PCAN 1 ", CanPortType::PCan, 0x51));
    model.append(CanPortID("Kvaser A", CanPortType::Kvaser, 0));
    model.append(CanPortID("Kvaser B", CanPortType::Kvaser, 0));
    ASSERT_EQ(3, model.rowCount());
    EXPECT_EQ(String("  PCAN 1 "), model.text(orvo::ModelIndex(0, 0)));
    EXPECT_EQ(String("Kvaser B"), model.text(orvo::ModelIndex(2, 0)));

    EXPECT_EQ(1, model.indexOf(CanPortID("renamed", CanPortType::Kvaser, 0)));
    EXPECT_EQ(0, model.indexOf(CanPortID("", CanPortType::PCan, 0x51)));
    EXPECT_EQ(-1, model.indexOf(CanPortID("Kvaser A", CanPortType::Kvaser, 1)));

    model.sort(0, 2);
    EXPECT_EQ(String("Kvaser B"), model.text(orvo::ModelIndex(0, 0)));
    EXPECT_EQ(0, model.indexOf(CanPortID("", CanPortType::Kvaser, 0)));
}

} // namespace
