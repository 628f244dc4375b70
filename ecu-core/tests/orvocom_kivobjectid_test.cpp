#include "orvocom/orvocom_kivobjectid.h"

#include <gtest/gtest.h>

namespace {

TEST(KivObjectId, NamesRoundTripAndSynonymsMapBack)
{
    for (std::int32_t id = 0; id <= orvocom::UndefinedId; ++id) {
        SCOPED_TRACE(id);
        EXPECT_EQ(orvocom::objectTypeFromName(orvocom::objectTypeName(id)), id);
    }
    EXPECT_EQ(orvocom::objectTypeFromName("Parameter"), orvocom::ParameterId);
    EXPECT_EQ(orvocom::objectTypeFromName("Parameter Table"), orvocom::ParameterTableId);
    EXPECT_EQ(orvocom::objectTypeName(8), orvo::String("Channel"));
    EXPECT_EQ(orvocom::objectTypeName(15), orvo::String("Channel Table"));
}

TEST(KivObjectId, UnknownCodesAndNamesAreUndefined)
{
    EXPECT_EQ(orvocom::objectTypeName(-1), orvo::String("Undefined"));
    EXPECT_EQ(orvocom::objectTypeName(24), orvo::String("Undefined"));
    EXPECT_EQ(orvocom::objectTypeName(22), orvo::String("Virtual Object"));
    EXPECT_EQ(orvocom::objectTypeFromName("channel"), orvocom::UndefinedId);
    EXPECT_EQ(orvocom::objectTypeFromName(""), orvocom::UndefinedId);
}

} // namespace
