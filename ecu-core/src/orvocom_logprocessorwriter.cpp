// The log-file writer: the resampler to standard rates, the channel resolution against the
// definition, and the data-file items of a processed internal log.
#include "orvocom/orvocom_logprocessor.h"

#include <cmath>
#include <cstring>
#include <ctime>

#include "corvane5/corvane5_item.h"
#include "corvane5/corvane5_legacysession.h"
#include "orvo/orvo_blowfish.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_zlib.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_comtype.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_enginehistorylog.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_functiontable.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_processlogexception.h"
#include "orvocom/orvocom_rationalfunction.h"

namespace orvocom {

namespace {

orvo::String tr(const char* text)
{
    return orvo::translate(orvo::String(text));
}

constexpr std::uint32_t kStandardPeriodMs[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000};

std::uint8_t standardIndex(double ms)
{
    const double limits[] = {2, 5, 10, 21, 52, 105, 210, 525, 1010};
    std::uint8_t i = 0;
    while (i < 9 && !(ms < limits[i]))
        ++i;
    return i;
}

// Item and value numbers of a processed log.
constexpr std::uint16_t kIdentityItem = 176, kSourceItem = 100, kDataItem = 135, kRateItem = 133;
constexpr std::uint16_t kLinearItem = 101, kTableItem = 102, kRationalItem = 288, kOptionListItem = 120;
constexpr std::uint16_t kChannelItem = 107, kTablePoint = 108, kMarkerItem = 137, kImageItem = 146;
constexpr std::uint16_t kDescriptionItem = 138, kExtraItem = 227;
constexpr std::uint16_t kName = 1002, kVersion = 1003, kJson = 1135, kUnits = 1004, kFormat = 1016;
constexpr std::uint16_t kComCode = 1015, kRateIndex = 1050, kPeriod = 10015, kRunTime = 1018, kConversionKind = 1010;
constexpr std::uint16_t kMultiplier = 1011, kOffset = 1012, kLow = 1005, kHigh = 1006, kSigned = 1009;

void check(bool ok)
{
    if (!ok)
        throw ProcessLogException(tr("Failed to build the log file"));
}

CV5_Item* appendChild(CV5_Item* parent, std::uint16_t tid)
{
    check(CV5_appendItems(parent, tid, 1) == CV5_OK);
    CV5_Item* item = CV5_getItem(parent, tid, std::int32_t(CV5_getItemCount(parent, tid)) - 1);
    check(item != nullptr);
    return item;
}

void setUtf8(CV5_Item* item, std::uint16_t vid, const std::string& text)
{
    CV5_setUtf8(item, vid, text.c_str());
}

/// Typed-value codes of the definition model as the data file numbers them.
std::uint8_t dataFileTypeCode(std::uint32_t type)
{
    switch (type)
    {
    case 0x01: return 11;
    case 0x02: return 7;
    case 0x03: return 24;
    case 0x04: return 3;
    case 0x08: return 20;
    case 0x11: return 35;
    case 0x22: return 27;
    case 0x23: return 28;
    case 0x24: return 29;
    case 0x81: return 10;
    case 0x82: return 9;
    case 0x83: return 26;
    case 0x84: return 5;
    case 0x88: return 22;
    default: return 255;
    }
}

void writeLimit(CV5_Item* item, const Var& limit, std::uint16_t doubleVid, std::uint16_t typeVid, std::uint16_t rawVid)
{
    Corvane5::setValueDouble(item, doubleVid, limit.toDouble());
    if (!Var::isFloating(limit.type))
    {
        Corvane5::setValue8(item, typeVid, dataFileTypeCode(limit.type));
        Corvane5::setValue64(item, rawVid, limit.payload);
    }
}

void writeLimitsAndFlags(CV5_Item* item, const ComType& p, ICalibration* cal)
{
    Var low, high;
    p.getRealLimits(&low, &high, Axes::empty(), true, cal);
    writeLimit(item, low, kLow, 6059, 13503);
    writeLimit(item, high, kHigh, 6061, 13505);
    Corvane5::setValue8(item, kSigned, std::uint8_t(p.flags() & 1));
}

orvo::String fourHex(std::uint16_t code)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04X", code);
    return orvo::String(text);
}

orvo::String twoDigits(std::int32_t n)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    return orvo::String(text);
}

} // namespace

// --- resampling ---

void LogProcessor::resampleChannels()
{
    const std::int64_t t = tickMicros, r = rate, f = frameCount, d = decodedFrames;
    std::int64_t run = 0;
    switch (kind)
    {
    case 1: run = ((f - 1) * t / 1000) * r * 8; break;
    case 3:
        if (!channels.empty() && channels[0].sampleSize != 0)
            run = std::int64_t(channels[0].bytesStored / channels[0].sampleSize) * r * t / 1000;
        break;
    case 6: run = d == 0 ? 0 : ((d * 32 - 32) * t / 1000) * r; break;
    case 7: run = (d - 1) * t / 1000; break;
    default: run = ((d - 1) * t / 1000) * r * 8; break;
    }
    if (run <= 0)
        throw ProcessLogException(tr("Error in log file: Zero run time"));
    runTimeMs = std::uint32_t(std::min<std::int64_t>(run, 0xFFFFFFFF));

    const double fast = double(r) * double(t) / 1000.0;
    double slow = double(slowCount) * fast;
    double extra = slow;
    if (kind == 3)
    {
        if (extraCount == 0)
            slow = double(slowCount / 2) * fast;
        else
        {
            slow = double(slowCount / 2 + 1) * fast;
            extra = double((extraCount + 1) / 2) * slow;
        }
    }
    else if (kind == 6)
    {
        slow = 8 * fast;
        extra = 32 * fast;
    }
    const std::uint8_t iFast = standardIndex(fast), iSlow = standardIndex(slow), iExtra = standardIndex(extra);

    for (std::size_t i = 0; i < channels.size(); ++i)
    {
        checkAbort();
        LogChannelFileData& c = channels[i];
        const bool isFast = i < fastCount, isSlow = !isFast && i < fastCount + slowCount;
        const std::uint8_t index = isFast ? iFast : isSlow ? iSlow : iExtra;
        const double period = isFast ? fast : isSlow ? slow : extra;
        const std::uint32_t standard = kStandardPeriodMs[index];
        const std::int64_t samples = std::int64_t(runTimeMs / standard) - 1;
        const std::uint64_t bytes = samples > 0 ? std::uint64_t(samples) * c.sampleSize : 0;
        if (fileSize < (1ull << 29) && bytes > 8 * fileSize)
            throw ProcessLogException(
                orvo::String(tr("Error in log file: Allocating channel buffer that is significantly larger than the log "
                                "binary size.  Run-time is probably incorrect.  Requested size: %0, Binary size: %1"))
                    .arg(bytes)
                    .arg(fileSize)
                    .str());
        c.rateIndex = index;
        c.resampled.assign(std::size_t(bytes), 0);
        if (c.sampleSize == 0 || !(period > 0))
            continue;
        std::size_t out = 0;
        for (std::uint64_t k = 0; std::uint64_t(k) * standard < runTimeMs && out + c.sampleSize <= c.resampled.size();
             ++k)
        {
            checkAbort();
            const double at = double(k * standard) / period;
            if (!(at < double(c.bytesStored) / c.sampleSize))
                break;
            const std::size_t from = std::size_t(at) * c.sampleSize;
            std::memcpy(c.resampled.data() + out, c.raw.data() + from, c.sampleSize);
            out += c.sampleSize;
        }
    }

    if (kind == 2 || kind == 4 || kind == 5 || kind == 6)
    {
        const std::uint32_t step = kStandardPeriodMs[iFast];
        for (LogSegmentRecord& s : segments)
            if (s.time != LogSegmentRecord::kEndOfList)
                s.time = std::uint32_t((std::uint64_t(s.time) + step - 1) / step * step);
    }
    const std::uint32_t slowStandard = kStandardPeriodMs[iSlow];
    runTimeMs = runTimeMs > slowStandard ? runTimeMs - slowStandard : 0;
}

// --- channel resolution ---

void LogProcessor::resolveChannels()
{
    const std::int32_t parameters = definition ? definition->table(ParameterId)->count() : 0;
    for (std::size_t i = 0; i < channels.size(); ++i)
    {
        checkAbort();
        LogChannelFileData& c = channels[i];
        EcuComCode code;
        code.setCode16(c.comCode);
        c.range = code.toAddressRange();
        c.object = nullptr;
        for (std::int32_t p = 0; p < parameters && c.range.hasAddress(); ++p)
        {
            const Parameter* parameter = definition->getParameter(p);
            if (!parameter)
                continue;
            const EcuDataRef r = parameter->getAddressRange();
            if (r.address == c.range.address && r.addressExtension == c.range.addressExtension)
            {
                c.object = parameter;
                break;
            }
        }
        c.duplicateIndex = 0;
        for (std::size_t j = i; j-- > 0;)
        {
            const LogChannelFileData& before = channels[j];
            if (c.object ? before.object == c.object : (!before.object && before.comCode == c.comCode))
            {
                c.duplicateIndex = before.duplicateIndex + 1;
                break;
            }
        }
    }
}

// --- the writer ---

void LogProcessor::write(const orvo::String& output)
{
    report("Writing File...");
    progress(0.0);
    if (resample)
        resampleChannels();
    progress(0.1);
    resolveChannels();
    progress(0.2);

    Corvane5::LegacySession session;
    CV5_Item* root = CV5_getRoot(session.handle());
    CV5_Item* log = appendChild(root, rootItemType);
    Corvane5::setValue32(log, kRunTime, runTimeMs);
    Corvane5::setValue8(log, 6048, 1);

    CV5_Item* identity = appendChild(log, kIdentityItem);
    if (definition)
    {
        Corvane5::setUtf16(identity, kName, definition->ecuName());
        const std::string version = orvo::ToUtf8(definition->getVersion());
        char five[5] = {};
        std::memcpy(five, version.data(), std::min<std::size_t>(5, version.size()));
        CV5_setValue(identity, kVersion, five, 5);
        setUtf8(identity, kJson, definition->identity().toJson());
    }

    for (std::size_t i = 0; i < channels.size(); ++i)
    {
        progress(0.2 + 0.6 * double(i) / double(channels.size()));
        writeChannel(session, i);
    }

    if (kind == 2 || kind == 4 || kind == 5 || kind == 6 || kind == 7)
        for (const LogSegmentRecord& s : segments)
        {
            checkAbort();
            if (s.time == LogSegmentRecord::kEndOfList)
                break;
            CV5_Item* m = appendChild(log, kMarkerItem);
            Corvane5::setValue16(m, 1073, 0);
            Corvane5::setValue8(m, 1072, 0);
            Corvane5::setValue8(m, 1071, 0);
            Corvane5::setValue8(m, 1070, std::uint8_t(s.time / 3600000 % 24));
            Corvane5::setValue8(m, 1069, std::uint8_t(s.time / 60000 % 60));
            Corvane5::setValue8(m, 1068, std::uint8_t(s.time / 1000 % 60));
            Corvane5::setValue16(m, 1067, std::uint16_t(s.time % 1000));
            Corvane5::setValue8(m, 1074, s.restart ? 4 : 0);
            Corvane5::setValue32(m, kRunTime, s.time);
            Corvane5::setValue32(m, 1163, s.counter);
        }

    for (const LogEventRecord& e : events)
    {
        checkAbort();
        CV5_Item* m = appendChild(log, kMarkerItem);
        Corvane5::setValue16(m, 1067, std::uint16_t(e.bytes[7] * 10));
        Corvane5::setValue8(m, 1068, e.bytes[6]);
        Corvane5::setValue8(m, 1069, e.bytes[5]);
        Corvane5::setValue8(m, 1070, e.bytes[4]);
        Corvane5::setValue8(m, 1071, e.bytes[3]);
        Corvane5::setValue8(m, 1072, e.bytes[2]);
        Corvane5::setValue16(m, 1073, std::uint16_t(e.bytes[1] + 2000));
        Corvane5::setValue8(m, 1074, e.kind());
        Corvane5::setValue8(m, 6047, e.kind() <= 31 ? e.kind() : 255);
        Corvane5::setValue32(m, kRunTime, e.timeMs);
    }

    writeCalibrationImage(session);

    CV5_Item* text = appendChild(log, kDescriptionItem);
    Corvane5::setUtf16(text, kJson, description());
    if (!notes2.empty())
        Corvane5::setUtf16(appendChild(text, kDescriptionItem), kJson, notes2);
    if (extraText)
        setUtf8(appendChild(log, kExtraItem), 2005, extraText);

    checkAbort();
    progress(0.9);
    if (session.saveToFile(output) != 0)
        throw ProcessLogException(orvo::String(tr("Failed to write corvane file [%0]"))
                                      .arg(std::int64_t(CV5_lastError(session.handle())))
                                      .str());
    progress(1.0);
}

void LogProcessor::writeChannel(Corvane5::LegacySession& session, std::size_t index)
{
    CV5_Session* s = session.handle();
    CV5_Item* log = CV5_getItem(CV5_getRoot(s), rootItemType, 0);
    LogChannelFileData& c = channels[index];
    const orvo::String name =
        c.object ? c.object->getDisplayName(calibration) : orvo::String("Param_0x") + fourHex(c.comCode);
    const orvo::String sourceName = orvo::String(name + "_SRC%0").arg(std::uint64_t(index)).str();

    CV5_Item* source = appendChild(log, kSourceItem);
    Corvane5::setUtf16(source, kName, sourceName);
    Corvane5::setValue32(source, kComCode, c.comCode);
    const CV5_Bookmark sourceMark = CV5_createBookmark(source);

    CV5_Item* data = appendChild(log, kDataItem);
    Corvane5::setUtf16(data, kName, sourceName);
    if (!c.resampled.empty())
    {
        CV5_InsertSource from;
        from.kind = CV5_INSERT_MEMORY;
        from.length = c.resampled.size();
        from.data = c.resampled.data();
        check(CV5_insertData(data, &from, 0, 0) == CV5_OK);
    }
    else if (c.spool.tempPath().empty())
    {
        check(CV5_allocData(data, c.spool.bytesHeld(), 0) == CV5_OK);
        CV5_Value* handle = CV5_valueHandle(data, CV5_VID_DATA);
        std::uint64_t at = 0;
        for (std::size_t k = 0; k < c.spool.chunkCount(); ++k)
            if (const std::size_t n = c.spool.chunkBytes(k))
            {
                check(CV5_writeValue(data, handle, at, c.spool.chunk(k), n) == CV5_OK);
                at += n;
            }
    }
    else
    {
        const std::u16string path = orvo::ToUtf16(c.spool.tempPath());
        CV5_InsertSource from;
        from.kind = CV5_INSERT_FILE;
        from.length = c.spool.bytesFlushed() + c.spool.bytesHeld();
        from.data = path.c_str();
        check(CV5_insertData(data, &from, 0, 0) == CV5_OK);
    }

    CV5_Item* rate = appendChild(log, kRateItem);
    Corvane5::setUtf16(rate, kName, sourceName);
    const auto writeRate = [&c](CV5_Item* item) {
        if (c.samplePeriod == 0)
            Corvane5::setValue8(item, kRateIndex, c.rateIndex);
        else
            Corvane5::setValue32(item, kPeriod, std::uint32_t(c.samplePeriod));
    };
    writeRate(rate);

    if (!c.object)
    {
        const std::uint8_t f = c.sampleSize != 2 ? 1 : 0;
        CV5_Item* conversion = appendChild(log, kLinearItem);
        Corvane5::setUtf16(conversion, kName, orvo::String(name + "_SC%0").arg(c.duplicateIndex).str());
        Corvane5::setValueDouble(conversion, kMultiplier, 1.0);
        Corvane5::setValueDouble(conversion, kOffset, 0.0);
        Corvane5::setValueDouble(conversion, kLow, 0.0);
        Corvane5::setValueDouble(conversion, kHigh, c.sampleSize == 0 ? 0.0 : std::ldexp(1.0, int(8 * c.sampleSize)) - 1.0);
        Corvane5::setValue8(conversion, kSigned, 0);
        Corvane5::setValue8(conversion, kConversionKind, f);
        Corvane5::setValue8(rate, kConversionKind, f);
        CV5_Item* channel = appendChild(log, kChannelItem);
        Corvane5::setUtf16(channel, kName,
                           c.duplicateIndex == 0 ? name : name + orvo::String(".") + twoDigits(c.duplicateIndex + 1));
        writeRate(channel);
        check(CV5_createReference(channel, 1, kName, CV5_getBookmark(s, sourceMark)) != 0);
        check(CV5_createReference(channel, 65, kName, conversion) != 0);
    }
    else
    {
        const std::int32_t parameters = definition->table(ParameterId)->count();
        for (std::int32_t pi = 0; pi < parameters; ++pi)
        {
            const Parameter* p = definition->getParameter(pi);
            if (!p || p->getAddressRange().address != c.range.address ||
                p->getAddressRange().addressExtension != c.range.addressExtension)
                continue;
            checkAbort();
            const EcuDataRef pr = p->getAddressRange();
            std::uint8_t kindByte = c.sampleSize != 2 ? 1 : 0;
            if (c.sampleSize == 1 && pr.size == 2 && pr.address == c.range.address + (p->getEndianMode() == 2 ? 0u : 1u))
                kindByte = 9;
            const orvo::String pname = p->getDisplayName(calibration);
            const orvo::String number(std::to_string(pi));
            CV5_Item* conversion = nullptr;
            const FunctionTable* table = p->getFunctionTable(calibration);
            if (table || p->hasNoEnumeration(calibration))
            {
                if (pr.size > 2)
                    throw ProcessLogException(
                        orvo::String(tr("Writing log file: Data size of \"%1\" exceeds supported size (2 bytes)"))
                            .arg(p->getName(calibration))
                            .str());
            }
            if (table)
            {
                conversion = appendChild(log, kTableItem);
                Corvane5::setUtf16(conversion, kName, pname + "_FT" + number);
                for (const FunctionTable::Entry& e : table->entries)
                {
                    CV5_Item* point = appendChild(conversion, kTablePoint);
                    Corvane5::setValue16(point, 1025, std::uint16_t(e.raw.toInt()));
                    Corvane5::setValue8(point, 6056, Var::codecIndex(e.raw.type, false));
                    Corvane5::setValue64(point, 13502, e.raw.payload);
                    Corvane5::setValueDouble(point, 1031, e.real.toDouble());
                }
                writeLimitsAndFlags(conversion, *p, calibration);
                Corvane5::setValue8(conversion, kConversionKind, kindByte);
            }
            else if (p->hasNoEnumeration(calibration))
            {
                const RationalFunction function = p->getRationalFunction(calibration);
                conversion = appendChild(log, function.isLinear() ? kLinearItem : kRationalItem);
                Corvane5::setUtf16(conversion, kName, pname + "_SC" + number);
                function.writeDataFile(conversion);
                writeLimitsAndFlags(conversion, *p, calibration);
                Corvane5::setValue8(conversion, kConversionKind, kindByte);
            }
            else
            {
                conversion = appendChild(log, kOptionListItem);
                Corvane5::setUtf16(conversion, kName, pname + "_OL" + number);
                if (const Enumeration* options = p->getEnumeration(calibration))
                    options->writeValueTexts(conversion);
                writeLimitsAndFlags(conversion, *p, calibration);
            }
            Corvane5::setValue8(rate, kConversionKind, kindByte);
            CV5_Item* channel = appendChild(log, kChannelItem);
            Corvane5::setUtf16(channel, kName,
                               c.duplicateIndex >= 1 ? pname + orvo::String(".") + twoDigits(c.duplicateIndex + 1) : pname);
            const orvo::String units = p->getUnits(calibration).toString();
            if (!units.empty())
                Corvane5::setUtf16(channel, kUnits, units);
            writeRate(channel);
            const orvo::String format = p->getFormatText(calibration);
            if (!format.empty())
                Corvane5::setUtf16(channel, kFormat, format);
            else if (p->getDisplayFormat() == 1)
                Corvane5::setUtf16(channel, kFormat, orvo::String("X"));
            check(CV5_createReference(channel, 1, kName, CV5_getBookmark(s, sourceMark)) != 0);
            check(CV5_createReference(channel, 65, kName, conversion) != 0);
        }
    }
    CV5_removeBookmark(s, sourceMark);
}

void LogProcessor::writeCalibrationImage(Corvane5::LegacySession& session)
{
    if (!calibration)
        return;
    std::vector<std::uint8_t> image;
    ICalibration::Messages messages;
    if (calibration->saveToBuffer(image, messages) != 0)
        return;
    std::vector<std::uint8_t> packed;
    if (!orvo::ZlibCompress(image.data(), image.size(), packed) || packed.empty())
        return;
    packed.resize((packed.size() + 7) / 8 * 8, 0);
    EngineHistoryLog::cipher()->encrypt(packed.data(), std::uint32_t(packed.size()));
    CV5_Item* log = CV5_getItem(CV5_getRoot(session.handle()), rootItemType, 0);
    CV5_Item* item = appendChild(log, kImageItem);
    CV5_InsertSource from;
    from.kind = CV5_INSERT_MEMORY;
    from.length = packed.size();
    from.data = packed.data();
    check(CV5_insertData(item, &from, 0, 0) == CV5_OK);
}

orvo::String LogProcessor::description() const
{
    if ((flags & 1) == 0)
        return notes;
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const orvo::String date =
        orvo::String("%1 %2 %3").arg(local.tm_mday).arg(months[local.tm_mon % 12]).arg(local.tm_year + 1900).str();
    const orvo::String time = orvo::String("%1:%2").arg(local.tm_hour).arg(twoDigits(local.tm_min)).str();
    const orvo::String segmentLine =
        segmentCount > 1 ? orvo::String(tr("%1 Segments Logged\r\n")).arg(segmentCount).str() : orvo::String();
    orvo::String text = orvo::String(tr("Internal log of ECU type '%0'\r\nDownloaded on %1 at %2\r\n%5"))
                            .arg(definition ? definition->identity().getDescription() : orvo::String())
                            .arg(date)
                            .arg(time)
                            .arg(segmentLine)
                            .str();
    if (!notes.empty())
        text += orvo::String("\r\n\r\n") + notes;
    return text;
}

} // namespace orvocom
