// DOM parse of a generated 20 MB document: the compact node-table document, the String tree, and
// the same bytes parsed by pugixml in this binary for reference.
#include "orvo/orvo_dom.h"
#include "orvo/orvo_xmldoc.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <string>

namespace {

const std::string& document()
{
    static const std::string text = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<layout version=\"3\">\n";
        s.reserve(21 << 20);
        for (int i = 0; s.size() < (20u << 20); ++i) {
            s += "  <view id=\"" + std::to_string(i) + "\" kind=\"table\" visible=\"1\">\n";
            s += "    <title>Channel &amp; value " + std::to_string(i) + "</title>\n";
            s += "    <column width=\"120\" sort=\"asc\">Engine speed</column>\n";
            s += "    <column width=\"80\">Lambda</column>\n";
            s += "    <state><![CDATA[{\"x\":" + std::to_string(i * 7) + ",\"y\":12}]]></state>\n";
            s += "  </view>\n";
        }
        s += "</layout>\n";
        return s;
    }();
    return text;
}

void BM_XmlDocParse(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        orvo::XmlDoc doc; // built and destroyed per iteration, as the other two
        const auto r = doc.parse(std::string_view(text));
        if (!r.ok)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.nodeCount());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_XmlDocParse)->Unit(benchmark::kMillisecond);

void BM_PugixmlParse(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        pugi::xml_document doc;
        const auto r = doc.load_buffer(text.data(), text.size());
        if (!r)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

void BM_DomParse(benchmark::State& state)
{
    const orvo::String text = orvo::FromUtf8(document());
    for (auto _ : state) {
        orvo::Dom dom;
        const auto r = dom.parse(text);
        if (!r.ok)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(dom.document().childCount());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(document().size()));
}
BENCHMARK(BM_DomParse)->Unit(benchmark::kMillisecond);

} // namespace
