// The JSON readers and writers on three generated document shapes (long arrays of doubles, a
// nested catalogue of integers and short texts, social-media records with much text), against
// RapidJSON on the same bytes. The heap is kept warm (freed memory stays mapped and every
// benchmark warms up first), so the figures compare parsing rather than page faults.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "orvo/orvo_jsoneventparser.h"
#include "orvo/orvo_jsonpullreader.h"
#include "orvo/orvo_jsonvalue.h"
#include "orvo/orvo_jsonwriter.h"
#include "orvo/orvo_parsers_lang_jsonx.h"
#include "orvo/orvo_parsers_sourcefiles.h"
#include "orvo/orvo_variant.h"
#include "bench_data.h"

namespace {

using orvo::bench::Random;

void appendDouble(std::string& out, double v, int digits)
{
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, v);
    out += buffer;
}

// Polygons of coordinate pairs written with 15 to 17 significant digits.
std::string numbersDocument(std::size_t bytes)
{
    Random r;
    std::string out = "{\"type\":\"FeatureCollection\",\"features\":[";
    for (int f = 0; out.size() < bytes; ++f) {
        if (f)
            out += ',';
        out += "{\"type\":\"Feature\",\"properties\":{\"name\":\"Region " + std::to_string(f) +
               "\"},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
        double x = -140 + 80 * r.unit();
        double y = 40 + 30 * r.unit();
        for (int p = 0; p < 2000; ++p) {
            if (p)
                out += ',';
            x += (r.unit() - 0.5) / 100;
            y += (r.unit() - 0.5) / 100;
            out += '[';
            appendDouble(out, x, 15 + int(r.next(3)));
            out += ',';
            appendDouble(out, y, 15 + int(r.next(3)));
            out += ']';
        }
        out += "]]}}";
    }
    return out + "]}";
}

// Objects keyed by id, nested price and seat tables, many integers and nulls.
std::string catalogueDocument(std::size_t bytes)
{
    Random r;
    static const char* const names[] = {"Orchestre", "Balcon", "Arri\xC3\xA8re-sc\xC3\xA8ne central", "Parterre",
                                        "Premier rang", "Loge"};
    std::string out = "{\"areaNames\":{";
    for (int i = 0; i < 200; ++i)
        out += (i ? ",\"" : "\"") + std::to_string(205705993 + i * 7) + "\":\"" + names[r.next(6)] + "\"";
    out += "},\"events\":{";
    std::vector<std::uint32_t> events;
    for (int i = 0; i < 2000; ++i) {
        const std::uint32_t id = 138586341 + std::uint32_t(i) * 13;
        events.push_back(id);
        out += (i ? ",\"" : "\"") + std::to_string(id) + "\":{\"description\":null,\"id\":" + std::to_string(id) +
               ",\"logo\":\"/images/UE0AAAAACEKo6QAAAAZDSVRN" + std::to_string(r.next(1000)) +
               "\",\"name\":\"Tour " + std::to_string(i) + "\",\"subTopicIds\":[" + std::to_string(337184269 + r.next(50)) +
               "," + std::to_string(337184283 + r.next(50)) + "],\"subjectCode\":null,\"subtitle\":null,\"topicIds\":[" +
               std::to_string(324846099 + r.next(50)) + "," + std::to_string(107888604 + r.next(50)) + "]}";
    }
    out += "},\"performances\":[";
    for (int i = 0; out.size() < bytes; ++i) {
        if (i)
            out += ',';
        out += "{\"eventId\":" + std::to_string(events[r.next(std::uint32_t(events.size()))]) +
               ",\"id\":" + std::to_string(339887544 + i) + ",\"logo\":null,\"name\":null,\"prices\":[";
        const std::uint32_t prices = 1 + r.next(5);
        for (std::uint32_t p = 0; p < prices; ++p)
            out += std::string(p ? "," : "") + "{\"amount\":" + std::to_string(10000 + r.next(90000)) +
                   ",\"audienceSubCategoryId\":337100890,\"seatCategoryId\":" + std::to_string(338937295 + p) + "}";
        out += "],\"seatCategories\":[";
        for (std::uint32_t p = 0; p < prices; ++p) {
            out += std::string(p ? "," : "") + "{\"areas\":[";
            const std::uint32_t areas = 1 + r.next(6);
            for (std::uint32_t a = 0; a < areas; ++a)
                out += std::string(a ? "," : "") + "{\"areaId\":" + std::to_string(205705993 + r.next(200) * 7) +
                       ",\"blockIds\":[]}";
            out += "],\"seatCategoryId\":" + std::to_string(338937295 + p) + "}";
        }
        out += "],\"seatMapImage\":null,\"start\":" + std::to_string(1372701600000ull + r.next(100000) * 1000ull) +
               ",\"venueCode\":\"PLEYEL_PLEYEL\"}";
    }
    return out + "]}";
}

// Status records: long texts in UTF-8 and in escapes, a nested user, entity lists, 64-bit ids.
std::string recordsDocument(std::size_t bytes)
{
    Random r;
    static const char* const words[] = {"engine",  "\xE5\x90\x8D\xE5\x89\x8D", "lambda", "\\u524d\\u7530",
                                        "torque",  "caf\xC3\xA9",              "boost",  "\\\"quoted\\\"",
                                        "sensor",  "\xF0\x9F\x98\x80",         "map",    "line\\nbreak"};
    const auto text = [&](int n) {
        std::string t;
        for (int i = 0; i < n; ++i)
            t += std::string(i ? " " : "") + words[r.next(12)];
        return t;
    };
    std::string out = "{\"statuses\":[";
    for (int i = 0; out.size() < bytes; ++i) {
        const std::string id = std::to_string(505874924095815681ull + std::uint64_t(i) * 977);
        const std::string user = std::to_string(1186275104 + r.next(1000000));
        if (i)
            out += ',';
        out += "{\"metadata\":{\"result_type\":\"recent\",\"iso_language_code\":\"ja\"},\"created_at\":\"Sun Aug 31 "
               "00:29:15 +0000 2014\",\"id\":" + id + ",\"id_str\":\"" + id + "\",\"text\":\"" + text(12 + int(r.next(20))) +
               "\",\"source\":\"<a href=\\\"http:\\/\\/example.org\\/download\\\" rel=\\\"nofollow\\\">Client</a>\","
               "\"truncated\":false,\"in_reply_to_status_id\":null,\"in_reply_to_user_id\":null,\"user\":{\"id\":" +
               user + ",\"id_str\":\"" + user + "\",\"name\":\"" + text(2) + "\",\"screen_name\":\"user" + user +
               "\",\"location\":\"\",\"description\":\"" + text(8 + int(r.next(10))) +
               "\",\"url\":null,\"entities\":{\"description\":{\"urls\":[]}},\"protected\":false,\"followers_count\":" +
               std::to_string(r.next(100000)) + ",\"friends_count\":" + std::to_string(r.next(5000)) +
               ",\"listed_count\":0,\"created_at\":\"Mon Feb 17 10:04:27 +0000 2014\",\"favourites_count\":" +
               std::to_string(r.next(3000)) + ",\"utc_offset\":null,\"time_zone\":null,\"geo_enabled\":false,"
               "\"verified\":false,\"statuses_count\":" + std::to_string(r.next(20000)) +
               ",\"lang\":\"ja\",\"profile_background_color\":\"C0DEED\",\"profile_image_url\":\"http:\\/\\/pbs.example.org\\/"
               "profile_images\\/" + user + "\\/image_normal.jpeg\",\"default_profile\":true},\"geo\":null,"
               "\"coordinates\":null,\"place\":null,\"contributors\":null,\"retweet_count\":" + std::to_string(r.next(100)) +
               ",\"favorite_count\":" + std::to_string(r.next(100)) +
               ",\"entities\":{\"hashtags\":[],\"symbols\":[],\"urls\":[],\"user_mentions\":[{\"screen_name\":\"aym0566x\","
               "\"name\":\"" + text(1) + "\",\"id\":866260188,\"id_str\":\"866260188\",\"indices\":[0,9]}]},"
               "\"favorited\":false,\"retweeted\":false,\"lang\":\"ja\"}";
    }
    return out + "]}";
}

struct Shape
{
    const char* name;
    std::string text;
};

const std::vector<Shape>& shapes()
{
    static const std::vector<Shape> all = {
        {"numbers", numbersDocument(6u << 20)},
        {"catalogue", catalogueDocument(6u << 20)},
        {"records", recordsDocument(6u << 20)},
    };
    return all;
}

void setBytes(benchmark::State& state, const std::string& text)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

// Heap bytes a parsed tree keeps, per byte of its text.
template <class Parse>
double heapPerByte(const std::string& text, Parse parse)
{
    const std::size_t before = mallinfo2().uordblks;
    auto tree = parse();
    const std::size_t after = mallinfo2().uordblks;
    benchmark::DoNotOptimize(tree);
    return double(after - before) / double(text.size());
}

orvo::JsonValue parseValue(const std::string& text)
{
    orvo::JsonValue v;
    v.parse(text);
    return v;
}

void jsonValueParse(benchmark::State& state, const std::string& text)
{
    state.counters["heap_per_byte"] = heapPerByte(text, [&] { return parseValue(text); });
    for (auto _ : state) {
        orvo::JsonValue v;
        v.parse(text);
        benchmark::DoNotOptimize(v);
    }
    setBytes(state, text);
}

template <unsigned Flags>
void rapidJsonParse(benchmark::State& state, const std::string& text)
{
    state.counters["heap_per_byte"] = heapPerByte(text, [&] {
        auto doc = std::make_unique<rapidjson::Document>();
        doc->Parse<Flags>(text.data(), text.size());
        return doc;
    });
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse<Flags>(text.data(), text.size());
        if (doc.HasParseError())
            state.SkipWithError("RapidJSON refused the document");
        benchmark::DoNotOptimize(doc);
    }
    setBytes(state, text);
}

void variantParse(benchmark::State& state, const std::string& text)
{
    state.counters["heap_per_byte"] = heapPerByte(text, [&] {
        orvo::Variant v;
        orvo::JsonReadVariant(text.data(), text.size(), v);
        return v;
    });
    for (auto _ : state) {
        orvo::Variant v;
        if (orvo::JsonReadVariant(text.data(), text.size(), v).result != 0)
            state.SkipWithError("the Variant reader refused the document");
        benchmark::DoNotOptimize(v);
    }
    setBytes(state, text);
}

void variantDoublesParse(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        orvo::Variant v;
        if (orvo::Variant::parseJsonValue(text, v).result != 0)
            state.SkipWithError("the Variant reader refused the document");
        benchmark::DoNotOptimize(v);
    }
    setBytes(state, text);
}

void eventsOnly(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        orvo::JsonEventParser parser;
        if (orvo::JsonParseText(parser, text.data(), text.size()).result != 0)
            state.SkipWithError("the event parser refused the document");
    }
    setBytes(state, text);
}

void dialectEventsOnly(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        orvo::parsers::SourceFiles source(text);
        orvo::parsers::lang_jsonx::Parser parser(source);
        parser.start();
        std::size_t events = 0;
        while (parser.next())
            ++events;
        benchmark::DoNotOptimize(events);
    }
    setBytes(state, text);
}

void pullReaderSkip(benchmark::State& state, const std::string& text)
{
    for (auto _ : state) {
        orvo::JsonPullReader r(text.data(), text.data() + text.size());
        r.next();
        if (!r.skipValue())
            state.SkipWithError("the pull reader refused the document");
    }
    setBytes(state, text);
}

void jsonValueWrite(benchmark::State& state, const std::string& text)
{
    const orvo::JsonValue v = parseValue(text);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string out = v.toString();
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}

void rapidJsonWrite(benchmark::State& state, const std::string& text)
{
    rapidjson::Document doc;
    doc.Parse(text.data(), text.size());
    std::size_t size = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        doc.Accept(writer);
        size = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}

void variantWrite(benchmark::State& state, const std::string& text)
{
    orvo::Variant v;
    orvo::JsonReadVariant(text.data(), text.size(), v);
    std::size_t size = 0;
    for (auto _ : state) {
        const orvo::String out = v.toJson();
        size = out.length();
        benchmark::DoNotOptimize(out.wc_str());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}

void writeTree(orvo::JsonWriter& w, const orvo::JsonValue& v, std::string_view key, bool keyed)
{
    switch (v.kind()) {
    case orvo::JsonValue::Object:
        keyed ? w.beginObject(key) : w.beginObject();
        for (const auto& m : v.asObject())
            writeTree(w, m.value, m.key, true);
        w.endObject();
        break;
    case orvo::JsonValue::Array:
        keyed ? w.beginArray(key) : w.beginArray();
        for (const auto& e : v.asArray())
            writeTree(w, e, {}, false);
        w.endArray();
        break;
    case orvo::JsonValue::Number:
        if (v.numberKind() == orvo::JsonValue::Double)
            keyed ? w.putDouble(key, v.doubleValue()) : w.putDouble(v.doubleValue());
        else
            keyed ? w.putInteger(key, v.intValue()) : w.putInteger(v.intValue());
        break;
    case orvo::JsonValue::String:
        if (keyed)
            w.putText(key, v.stringValue());
        else
            w.putText(v.stringValue());
        break;
    default:
        if (keyed)
            w.putKey(key);
        w.putInteger(0); // the writer has no null or boolean form
        break;
    }
}

void jsonWriterWrite(benchmark::State& state, const std::string& text)
{
    const orvo::JsonValue v = parseValue(text);
    std::size_t size = 0;
    for (auto _ : state) {
        std::string out;
        orvo::JsonWriter w(out);
        writeTree(w, v, {}, false);
        size = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(size));
}

const int registered = [] {
    // Freed blocks stay in the heap, so repeated parses reuse warm pages.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);
    using Fn = void (*)(benchmark::State&, const std::string&);
    const std::pair<const char*, Fn> runs[] = {
        {"Parse/JsonValue", &jsonValueParse},
        {"Parse/RapidJSON", &rapidJsonParse<rapidjson::kParseDefaultFlags>},
        {"Parse/RapidJSONFullPrecision", &rapidJsonParse<rapidjson::kParseFullPrecisionFlag>},
        {"Parse/VariantTyped", &variantParse},
        {"Parse/VariantDoubles", &variantDoublesParse},
        {"Events/EventParser", &eventsOnly},
        {"Events/Dialect", &dialectEventsOnly},
        {"Events/PullReaderSkip", &pullReaderSkip},
        {"Write/JsonValue", &jsonValueWrite},
        {"Write/RapidJSON", &rapidJsonWrite},
        {"Write/VariantToJson", &variantWrite},
        {"Write/JsonWriter", &jsonWriterWrite},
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
