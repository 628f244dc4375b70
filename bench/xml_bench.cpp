// The XML readers and writers on three generated document shapes (long series of numbers in
// attributes and text, a nested catalogue of elements with attributes, records with much text and
// references) and on a file of a few large values, against pugixml on the same bytes. The heap is
// kept warm (freed memory stays mapped and every benchmark warms up first), so the figures compare
// parsing rather than page faults.
#include "orvo/orvo_dom.h"
#include "orvo/orvo_tstream.h"
#include "orvo/orvo_xmldoc.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pugixml.hpp>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include "bench_data.h"

namespace {

using orvo::bench::Random;

std::string number(double v)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    return buffer;
}

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n";

// Logged series: one element per sample with numbers in attributes, and blocks of numbers as text.
std::string numbersDocument(std::size_t bytes)
{
    Random r;
    std::string out = std::string(kDeclaration) + "<log version=\"2\">\n";
    for (int s = 0; out.size() < bytes; ++s) {
        out += "  <series name=\"channel " + std::to_string(s) + "\" unit=\"rpm\" rate=\"100\">\n";
        double v = 1000 * r.unit();
        for (int p = 0; p < 500; ++p) {
            v += r.unit() - 0.5;
            out += "    <p t=\"" + number(p * 0.01) + "\" v=\"" + number(v) + "\"/>\n";
        }
        out += "    <block>";
        for (int p = 0; p < 200; ++p)
            out += (p ? " " : "") + number(r.unit() * 5);
        out += "</block>\n  </series>\n";
    }
    return out + "</log>\n";
}

// Definitions nested four levels deep, attributes on every element, short texts.
std::string catalogueDocument(std::size_t bytes)
{
    Random r;
    std::string out = std::string(kDeclaration) + "<catalogue>\n";
    for (int g = 0; out.size() < bytes; ++g) {
        out += "  <group id=\"" + std::to_string(g) + "\" name=\"Group " + std::to_string(g) + "\">\n";
        for (int o = 0; o < 20; ++o) {
            out += "    <object id=\"" + std::to_string(g * 100 + o) + "\" kind=\"map\" address=\"0x" +
                   std::to_string(0x1000 + r.next(50000)) + "\" size=\"" + std::to_string(1 + r.next(256)) + "\">\n";
            out += "      <name>Object " + std::to_string(o) + "</name>\n      <axes>\n";
            for (int a = 0; a < 2; ++a)
                out += "        <axis index=\"" + std::to_string(a) + "\" points=\"" + std::to_string(1 + r.next(32)) +
                       "\" unit=\"kPa\" scale=\"" + number(r.unit()) + "\"/>\n";
            out += "      </axes>\n      <flags readonly=\"" + std::string(r.next(2) ? "true" : "false") +
                   "\" hidden=\"false\"/>\n    </object>\n";
        }
        out += "  </group>\n";
    }
    return out + "</catalogue>\n";
}

// Records with long texts in UTF-8, references and CDATA.
std::string recordsDocument(std::size_t bytes)
{
    Random r;
    static const char* const words[] = {"engine",  "\xE5\x90\x8D\xE5\x89\x8D", "lambda", "&amp;",
                                        "torque",  "caf\xC3\xA9",              "boost",  "&lt;tag&gt;",
                                        "sensor",  "\xF0\x9F\x98\x80",         "map",    "&quot;quoted&quot;"};
    const auto text = [&](int n) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += std::string(i ? " " : "") + words[r.next(12)];
        return t;
    };
    std::string out = std::string(kDeclaration) + "<statuses>\n";
    for (int i = 0; out.size() < bytes; ++i) {
        const std::string id = std::to_string(505874924095815681ull + std::uint64_t(i) * 977);
        out += "  <status id=\"" + id + "\" created=\"Sun Aug 31 00:29:15 +0000 2014\" lang=\"ja\">\n";
        out += "    <text>" + text(12 + int(r.next(20))) + "</text>\n";
        out += "    <user id=\"" + std::to_string(1186275104 + r.next(1000000)) + "\" name=\"" + text(2) +
               "\" verified=\"false\">\n      <description>" + text(8 + int(r.next(10))) +
               "</description>\n      <counts followers=\"" + std::to_string(r.next(100000)) + "\" friends=\"" +
               std::to_string(r.next(5000)) + "\"/>\n    </user>\n";
        out += "    <source><![CDATA[<a href=\"http://example.org/download\">Client</a>]]></source>\n";
        out += "    <mentions><mention name=\"" + text(1) + "\" id=\"866260188\"/></mentions>\n  </status>\n";
    }
    return out + "</statuses>\n";
}

// A settings file whose values are few and large: a long CDATA section and a long text.
std::string largeNodeDocument(std::size_t bytes)
{
    Random r;
    std::string json = "{";
    while (json.size() < bytes * 7 / 8)
        json += "\"key" + std::to_string(r.next(1000000)) + "\":" + number(r.unit()) + ",";
    json += "\"end\":0}";
    std::string text;
    while (text.size() < bytes / 8)
        text += "line " + std::to_string(r.next(1000)) + " &amp; caf\xC3\xA9 ";
    return std::string(kDeclaration) + "<settings>\n  <kvp><![CDATA[" + json + "]]></kvp>\n  <notes>" + text +
           "</notes>\n</settings>\n";
}

struct Shape
{
    const char* name;
    std::string text;
};

const std::vector<Shape>& shapes()
{
    static const std::vector<Shape> all = {
        {"numbers", numbersDocument(8u << 20)},
        {"catalogue", catalogueDocument(8u << 20)},
        {"records", recordsDocument(8u << 20)},
        {"large_nodes", largeNodeDocument(8u << 20)},
    };
    return all;
}

void setBytes(benchmark::State& state, std::size_t bytes)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

// Heap bytes a parsed document keeps, per byte of its text.
template <class Parse>
double heapPerByte(const std::string& text, Parse parse)
{
    const std::size_t before = mallinfo2().uordblks;
    auto document = parse();
    const std::size_t after = mallinfo2().uordblks;
    benchmark::DoNotOptimize(document);
    return double(after - before) / double(text.size());
}

void xmlDocParse(benchmark::State& state, const std::string& text)
{
    state.counters["heap_per_byte"] = heapPerByte(text, [&] {
        auto doc = std::make_unique<orvo::XmlDoc>();
        doc->parse(std::string_view(text));
        return doc;
    });
    for (auto _ : state) {
        orvo::XmlDoc doc;
        if (!doc.parse(std::string_view(text)).ok)
            state.SkipWithError("the compact document refused the text");
        benchmark::DoNotOptimize(doc.nodeCount());
    }
    setBytes(state, text.size());
}

void pugixmlParse(benchmark::State& state, const std::string& text)
{
    state.counters["heap_per_byte"] = heapPerByte(text, [&] {
        auto doc = std::make_unique<pugi::xml_document>();
        doc->load_buffer(text.data(), text.size());
        return doc;
    });
    for (auto _ : state) {
        pugi::xml_document doc;
        if (!doc.load_buffer(text.data(), text.size()))
            state.SkipWithError("pugixml refused the text");
        benchmark::DoNotOptimize(doc.first_child());
    }
    setBytes(state, text.size());
}

void domRead(benchmark::State& state, const std::string& text)
{
    const auto read = [&](orvo::Dom& dom) {
        orvo::TConstMemRefStream in(text.data(), std::uint32_t(text.size()));
        orvo::XmlFormat format;
        return format.read(dom, in, orvo::CP_Utf8).ok;
    };
    state.counters["heap_per_byte"] = heapPerByte(text, [&] {
        auto dom = std::make_unique<orvo::Dom>();
        read(*dom);
        return dom;
    });
    for (auto _ : state) {
        orvo::Dom dom;
        if (!read(dom))
            state.SkipWithError("the Dom refused the text");
        benchmark::DoNotOptimize(dom.document().childCount());
    }
    setBytes(state, text.size());
}

void domParseString(benchmark::State& state, const std::string& text)
{
    const orvo::String wide = orvo::FromUtf8(text);
    for (auto _ : state) {
        orvo::Dom dom;
        if (!dom.parse(wide).ok)
            state.SkipWithError("the Dom refused the text");
        benchmark::DoNotOptimize(dom.document().childCount());
    }
    setBytes(state, text.size());
}

void xmlDocWrite(benchmark::State& state, const std::string& text)
{
    orvo::XmlDoc doc;
    doc.parse(std::string_view(text));
    orvo::XmlDoc::WriteOptions o;
    o.pretty = true;
    o.indentChar = ' ';
    o.indentCount = 2;
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string out = doc.toUtf8(o);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, size);
}

struct StringWriter : pugi::xml_writer
{
    std::string out;
    void write(const void* data, size_t size) override
    {
        out.append(static_cast<const char*>(data), size);
    }
};

void pugixmlWrite(benchmark::State& state, const std::string& text)
{
    pugi::xml_document doc;
    doc.load_buffer(text.data(), text.size());
    std::size_t size = 0;
    for (auto _ : state) {
        StringWriter w;
        doc.save(w, "  ");
        size = w.out.size();
        benchmark::DoNotOptimize(w.out.data());
    }
    setBytes(state, size);
}

void domWrite(benchmark::State& state, const std::string& text)
{
    orvo::Dom dom;
    orvo::TConstMemRefStream in(text.data(), std::uint32_t(text.size()));
    orvo::XmlFormat reader;
    reader.read(dom, in, orvo::CP_Utf8);
    std::size_t size = 0;
    for (auto _ : state) {
        orvo::XmlFormat f;
        f.pretty = true;
        orvo::TStdStringStream out;
        f.write(dom, out);
        size = out.str().size();
        benchmark::DoNotOptimize(out.str().data());
    }
    setBytes(state, size);
}

const int registered = [] {
    // Freed blocks stay in the heap, so repeated parses reuse warm pages.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    using Fn = void (*)(benchmark::State&, const std::string&);
    const std::pair<const char*, Fn> runs[] = {
        {"Parse/XmlDoc", &xmlDocParse},   {"Parse/pugixml", &pugixmlParse},
        {"Parse/DomRead", &domRead},      {"Parse/DomString", &domParseString},
        {"Write/XmlDoc", &xmlDocWrite},   {"Write/pugixml", &pugixmlWrite},
        {"Write/Dom", &domWrite},
    };
    for (const auto& [name, fn] : runs)
        for (const Shape& shape : shapes()) {
            const Fn f = fn;
            const std::string* text = &shape.text;
            benchmark::RegisterBenchmark((std::string(name) + "/" + shape.name).c_str(),
                                         [f, text](benchmark::State& s) { f(s, *text); })
                ->Unit(benchmark::kMillisecond)
                ->MinWarmUpTime(0.2);
        }
    return 0;
}();

} // namespace
