#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <random>
#include <string>
#include <vector>

#include "a2l/a2l_token.h"

namespace {

// Tokens appended in a row are linked by their place; the writer's insertions and removals are
// not. A plain linked list of the same operations is the reference for both.
void expectSame(const A2L::TokenList& tokens, const std::list<A2L::Token*>& model)
{
    ASSERT_EQ(tokens.count(), model.size());
    const A2L::Token* t = tokens.first();
    const A2L::Token* previous = nullptr;
    for (A2L::Token* expected : model) {
        ASSERT_EQ(t, expected);
        ASSERT_EQ(t->previous(), previous);
        previous = t;
        t = t->next();
    }
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(tokens.last(), model.empty() ? nullptr : model.back());
}

TEST(A2lTokenList, LinksFollowInsertionsAndRemovalsAcrossChunks)
{
    const std::string text(100000, 'x');
    A2L::TokenList tokens;
    std::list<A2L::Token*> model;
    std::mt19937 random(7);
    // Enough tokens to fill several chunks, so links across chunk ends are exercised too.
    for (std::size_t i = 0; i < 40000; ++i)
        model.push_back(tokens.append(A2L::Symbol::ident, text.data() + i, text.data() + i + 1));
    expectSame(tokens, model);
    for (int round = 0; round < 4000; ++round) {
        SCOPED_TRACE(round);
        const int what = static_cast<int>(random() % 4);
        auto it = model.begin();
        std::advance(it, static_cast<long>(random() % (model.size() + 1)));
        if (what == 0 && it != model.end()) {
            auto after = tokens.remove(*it);
            it = model.erase(it);
            ASSERT_EQ(after, it == model.end() ? nullptr : *it);
        } else if (what == 1) {
            A2L::Token* pos = it == model.end() ? nullptr : *it;
            model.insert(it, tokens.insertBefore(pos, A2L::Symbol::whitespace, " "));
        } else if (what == 2) {
            model.push_back(tokens.append(A2L::Symbol::decimal, text.data(), text.data() + 2));
        } else if (!model.empty()) {
            tokens.remove(model.front());
            model.pop_front();
        }
        if (round % 500 == 0)
            expectSame(tokens, model);
    }
    expectSame(tokens, model);
    while (!model.empty()) {
        tokens.remove(model.back());
        model.pop_back();
    }
    expectSame(tokens, model);
    model.push_back(tokens.append(A2L::Symbol::ident, text.data(), text.data() + 3));
    expectSame(tokens, model);
    tokens.clear();
    EXPECT_EQ(tokens.first(), nullptr);
    EXPECT_EQ(tokens.count(), 0u);
}

TEST(A2lTokenList, StoredTextsBelongToTheirToken)
{
    const std::string text = "abc \"q\"";
    A2L::TokenList tokens;
    A2L::Token* a = tokens.append(A2L::Symbol::ident, text.data(), text.data() + 3);
    A2L::Token* s = tokens.append(A2L::Symbol::string, text.data() + 5, text.data() + 6, std::string_view("q\""));
    A2L::Token* n = tokens.insertBefore(s, A2L::Symbol::whitespace, " ");
    EXPECT_EQ(a->text(), "abc");
    EXPECT_FALSE(a->replaced());
    EXPECT_EQ(s->text(), "q\"");
    EXPECT_FALSE(s->replaced());
    EXPECT_EQ(n->text(), " ");
    EXPECT_FALSE(n->hasSource());
    a->setText("renamed");
    EXPECT_EQ(a->text(), "renamed");
    EXPECT_TRUE(a->replaced());
    EXPECT_EQ(std::string(a->begin(), a->end()), "abc");
    s->replace(A2L::Symbol::ident, text.data(), text.data() + 1, "");
    EXPECT_EQ(s->kind(), A2L::Symbol::ident);
    EXPECT_EQ(s->text(), ""); // a stored empty text wins over the source bytes
    // A removed token's place is reused without its old text.
    tokens.remove(n);
    A2L::Token* reused = tokens.append(A2L::Symbol::ident, text.data(), text.data() + 2);
    EXPECT_EQ(reused->text(), "ab");
    EXPECT_FALSE(reused->replaced());
    EXPECT_EQ(tokens.count(), 3u);
}

// Tokens keep an offset into the list's sources where they can and their bytes in a side table
// otherwise; either way each gives back exactly the bytes it was made over.
TEST(A2lTokenList, TokensGiveBackTheirBytesWhereverTheyLie)
{
    A2L::TokenList tokens;
    const std::string first = "alpha beta";
    const std::string second = "gamma";
    const std::string huge(std::size_t(1) << 24, 'h'); // one byte past the longest kept length
    const std::string outside = "elsewhere";
    const A2L::Source& a = tokens.sources().addFromBuffer(first.data(), first.size(), "a.a2l");
    const A2L::Source& b = tokens.sources().addFromBuffer(second.data(), second.size(), "b.a2l");
    struct Case {
        const char* begin;
        std::size_t length;
    };
    const std::vector<Case> cases = {
        {a.begin(), 5},           {a.begin() + 6, 4}, {a.end(), 0}, // the end of one text...
        {b.begin(), 0},           {b.begin(), 5},     {b.end(), 0}, // ...is not the start of the next
        {outside.data() + 4, 5},  {huge.data(), huge.size()},       {a.begin() + 1, 0},
    };
    std::vector<A2L::Token*> made;
    for (const Case& c : cases)
        made.push_back(tokens.append(A2L::Symbol::ident, c.begin, c.begin + c.length));
    // A long token in a source of the list goes to the side table too.
    const A2L::Source& big = tokens.sources().addFromBuffer(huge.data(), huge.size(), "big.a2l");
    made.push_back(tokens.append(A2L::Symbol::block_comment, big.begin(), big.end()));
    made.push_back(tokens.append(A2L::Symbol::ident, big.begin() + 3, big.begin() + 7));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(made[i]->begin(), cases[i].begin);
        EXPECT_EQ(made[i]->end(), cases[i].begin + cases[i].length);
        EXPECT_EQ(made[i]->text().size(), cases[i].length);
        EXPECT_TRUE(made[i]->hasSource());
    }
    EXPECT_EQ(made[0]->text(), "alpha");
    EXPECT_EQ(made[4]->text(), "gamma");
    EXPECT_EQ(made[6]->text(), "where");
    EXPECT_EQ(made[9]->begin(), big.begin());
    EXPECT_EQ(made[9]->end(), big.end());
    EXPECT_EQ(made[10]->text(), "hhhh");
    EXPECT_EQ(tokens.locate(made[4]).file, "b.a2l");
    EXPECT_EQ(tokens.locate(made[1]).column, 7);
    // Moving a token between the two forms and removing it leaves the others as they were.
    made[7]->replace(A2L::Symbol::ident, b.begin() + 1, b.begin() + 3, "");
    made[1]->replace(A2L::Symbol::ident, outside.data(), outside.data() + 4, "");
    EXPECT_EQ(std::string(made[7]->begin(), made[7]->end()), "am");
    EXPECT_EQ(std::string(made[1]->begin(), made[1]->end()), "else");
    made[0]->replace(A2L::Symbol::ident, nullptr, nullptr, "new");
    EXPECT_FALSE(made[0]->hasSource());
    EXPECT_EQ(made[0]->text(), "new");
    tokens.remove(made[6]);
    EXPECT_EQ(made[5]->begin(), b.end());
    EXPECT_EQ(made[10]->text(), "hhhh");
}

} // namespace
