#include "orvo/orvo_orvcap_exporter.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_orvcap_file.h"
#include "orvo/orvo_orvcap_logger.h"
#include "orvo/orvo_orvcap_span.h"
#include "orvo_test_tempfolder.h"

namespace {

using orvo::String;
using orvo::orvcap::Exporter;
using orvo::orvcap::File;
using orvo::orvcap::HtmlExporter;
using orvo::orvcap::RecordKind;
using orvo::orvcap::TxtExporter;

constexpr char kHead[] = "<html>\n<title>Trace</title>\n<style>\n"
                         "*{font-family:monospace,\"consolas\",\"courier new\";font-size:11px;}\n"
                         "m-tx{color:dodgerblue;display:block;}\nm-rx{color:seagreen;display:block;}\n"
                         "m-nfo{color:black;display:block;}\nm-err{color:crimson;display:block;}\n"
                         "m-wrn{color:goldenrod;display:block;}\nm-dbg{color:purple;display:block;}\n"
                         "m-etx{color:salmon;display:block;}\nm-erx{color:crimson;display:block;}\n"
                         "m-unk{color:black;display:block;}\n</style>\n<body>\n";
constexpr char kTail[] = "</body>\n</html>\n";

class OrvcapExporterTest : public orvo::test::TempFolderTest
{
protected:
    OrvcapExporterTest() : TempFolderTest("orvo-orvcap-export-") {}

    std::unique_ptr<File> capture(std::uint64_t maxSize = 8 * File::kBlockSize)
    {
        File::Options o;
        o.path = path("capture.orvcap");
        o.maxSize = maxSize;
        return std::make_unique<File>(o);
    }
    static void add(File& f, RecordKind kind, std::uint16_t tag, std::uint64_t time, const std::string& payload)
    {
        orvo::orvcap::TraceRecord r;
        r.kind = kind;
        r.tag = tag;
        r.time = time;
        const orvo::orvcap::PayloadPiece piece{payload.data(), payload.size()};
        std::vector<std::uint8_t> out;
        orvo::orvcap::Logger::serialise(r, &piece, 1, out);
        f.append(out.data(), out.size());
    }
    static void sampleRecords(File& f)
    {
        add(f, RecordKind::Transmitted, 10, 3723004000ull, "\x01\xAB");
        add(f, RecordKind::Received, 10, 90000000000ull, "\x10");
        add(f, RecordKind::Information, 3, 0, "API: <4.0> & more");
        add(f, RecordKind::ReceiveFailed, 3, 1000, "ERROR");
        add(f, RecordKind::Debug, 2, 2000, "\xFF");
        add(f, RecordKind::Warning, 1, 0, "old");
    }
};

TEST(OrvcapExporter, TimeAndPayloadTexts)
{
    struct Case
    {
        std::uint64_t us;
        const char* text;
    };
    const Case cases[] = {
        {3723004000ull, "01:02:03:004"}, {90000000000ull, "01:00:00:000"}, {0, "00:00:00:000"}, {999, "00:00:00:000"},
        {86399999000ull, "23:59:59:999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.us);
        EXPECT_EQ(Exporter::timeText(c.us), c.text);
    }
    const std::uint8_t bytes[] = {0x01, 0xAB, 0x00, 0xF0};
    EXPECT_EQ(Exporter::hexText(bytes, 4), "01AB00F0");
    EXPECT_STREQ(HtmlExporter::elementName(RecordKind(42)), "m-unk");
    EXPECT_STREQ(Exporter::kindName(RecordKind::Information), "");
}

TEST_F(OrvcapExporterTest, TextAndHtmlOfTheSameRecords)
{
    auto f = capture();
    sampleRecords(*f);

    TxtExporter text(*f, path("trace.txt"));
    ASSERT_TRUE(text.run());
    EXPECT_EQ(contents(path("trace.txt")), "01:02:03:004 TX 01AB\n"
                                     "01:00:00:000 RX 10\n"
                                     " API: <4.0> & more\n"
                                     "00:00:00:001 ERX ERROR\n"
                                     "WRN <expired>\n");

    HtmlExporter html(*f, path("trace.html"));
    ASSERT_TRUE(html.run());
    EXPECT_EQ(contents(path("trace.html")), std::string(kHead) +
                                          "<m-tx>01:02:03:004 TX 01AB</m-tx>\n"
                                          "<m-rx>01:00:00:000 RX 10</m-rx>\n"
                                          "<m-nfo> API: &lt;4.0&gt; &amp; more</m-nfo>\n"
                                          "<m-erx>00:00:00:001 ERX ERROR</m-erx>\n"
                                          "<m-dbg>00:00:00:002  FF</m-dbg>\n"
                                          "<m-wrn>WRN 6F6C64</m-wrn>\n" +
                                          kTail);
}

TEST_F(OrvcapExporterTest, RangesProgressAndCancel)
{
    auto f = capture();
    for (int i = 0; i < 600; ++i)
        add(*f, RecordKind::Transmitted, 10, 0, std::string(1, char(i)));

    TxtExporter part(*f, path("part.txt"));
    part.setRange(2, 4);
    ASSERT_TRUE(part.run());
    EXPECT_EQ(contents(path("part.txt")), "TX 02\nTX 03\n");

    std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
    TxtExporter all(*f, path("all.txt"));
    all.setProgress([&](std::uint32_t done, std::uint32_t total) {
        calls.emplace_back(done, total);
        return true;
    });
    ASSERT_TRUE(all.run());
    EXPECT_EQ(calls, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{256, 600}, {512, 600}, {600, 600}}));

    TxtExporter past(*f, path("past.txt"));
    past.setRange(700, 800); // beyond the records: nothing
    ASSERT_TRUE(past.run());
    EXPECT_EQ(contents(path("past.txt")), "");

    HtmlExporter cancelled(*f, path("cancelled.html"));
    cancelled.setProgress([](std::uint32_t, std::uint32_t) { return false; });
    EXPECT_FALSE(cancelled.run());
    const std::string page = contents(path("cancelled.html"));
    EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 15 + 256 + 2);
    EXPECT_EQ(page.substr(page.size() - std::strlen(kTail)), kTail);
}

TEST_F(OrvcapExporterTest, OverwrittenRecordsEndTheExport)
{
    auto f = capture(2 * File::kBlockSize);
    std::uint64_t n = 0;
    while (f->oldestBlock() == 0 || f->blockCount() < 2) {
        add(*f, RecordKind::Received, 10, 0, std::string(200, 'x'));
        ++n;
    }
    TxtExporter text(*f, path("ring.txt"));
    ASSERT_TRUE(text.run());
    EXPECT_EQ(contents(path("ring.txt")), "");
    // The newest records are still there to export on their own.
    TxtExporter tail(*f, path("tail.txt"));
    tail.setRange(std::uint32_t(n - 1), std::uint32_t(n));
    ASSERT_TRUE(tail.run());
    std::string hex;
    for (int i = 0; i < 200; ++i)
        hex += "78";
    EXPECT_EQ(contents(path("tail.txt")), "RX " + hex + "\n");
}

TEST_F(OrvcapExporterTest, UnwritableOutputThrows)
{
    auto f = capture();
    sampleRecords(*f);
    TxtExporter text(*f, path("missing/trace.txt"));
    EXPECT_THROW(text.run(), orvo::Exception);
}

} // namespace
