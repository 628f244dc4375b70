#include "orvocom/orvocom_namepatternset.h"

#include "orvo/orvo_exception.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(NamePatternSet, MatchesTable)
{
    struct Case {
        const char* name;
        std::vector<const wchar_t*> patterns;
        const wchar_t* text;
        bool match;
    };
    const Case cases[] = {
        {"digits lower", {L"PWM$N"}, L"pwm12", true},
        {"digits upper", {L"PWM$N"}, L"PWM3", true},
        {"digits need one", {L"PWM$N"}, L"PWM", false},
        {"digits only", {L"PWM$N"}, L"PWM1a", false},
        {"empty run before plain", {L"INJ$*_DUTY"}, L"Inj_Duty", true},
        {"run", {L"INJ$*_DUTY"}, L"INJ1_DUTY", true},
        {"run of underscores", {L"INJ$*_DUTY"}, L"INJ__X_DUTY", true},
        {"trailing run not empty", {L"IGN$*"}, L"IGN", false},
        {"trailing run", {L"IGN$*"}, L"IGN1", true},
        {"one char", {L"A$?"}, L"AB", true},
        {"one char missing", {L"A$?"}, L"A", false},
        {"one char too many", {L"A$?"}, L"ABC", false},
        {"one or more", {L"A$+"}, L"ABC", true},
        {"one or more missing", {L"A$+"}, L"A", false},
        {"dollar", {L"COST$$"}, L"cost$", true},
        {"dollar needed", {L"COST$$"}, L"cost", false},
        {"shared prefix first", {L"FUEL_A", L"FUEL_B$N"}, L"fuel_a", true},
        {"shared prefix second", {L"FUEL_A", L"FUEL_B$N"}, L"FUEL_B7", true},
        {"prefix only", {L"FUEL_A", L"FUEL_B$N"}, L"FUEL_", false},
        {"empty pattern matches empty", {L""}, L"", true},
        {"empty pattern only empty", {L""}, L"X", false},
        {"no patterns", {}, L"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orvocom::NamePatternSet set;
        for (const wchar_t* p : c.patterns)
            set.add(p);
        EXPECT_EQ(set.matches(c.text), c.match);
    }
}

TEST(NamePatternSet, BadDollarSequenceNamesTheCharacter)
{
    struct Case {
        const wchar_t* pattern;
        const char* message;
    };
    const Case cases[] = {
        {L"X$n", "Unexpected character after '$' (110)"},
        {L"X$", "Unexpected character after '$' (0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        orvocom::NamePatternSet set;
        set.add(L"KEEP");
        try {
            set.add(c.pattern);
            FAIL() << "no exception";
        } catch (const orvo::Exception& e) {
            EXPECT_EQ(e.message(), orvo::String(c.message));
        }
        EXPECT_TRUE(set.matches(L"keep"));
    }
}

TEST(NamePatternSet, ManyRunsOnALongTextFinishQuickly)
{
    orvocom::NamePatternSet set;
    set.add(L"$*A$*A$*A$*A$*A$*A$*B");
    EXPECT_FALSE(set.matches(orvo::String(200, L'a')));
}

} // namespace
