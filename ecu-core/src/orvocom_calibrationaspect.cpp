#include "orvocom/orvocom_calibrationaspect.h"

#include "corvane5/corvane5_item.h"
#include "corvane5/cv5.h"
#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_dom.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_parsers_lang_c.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_units_unitconversion.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_axes.h"
#include "orvocom/orvocom_calibration.h"
#include "orvocom/orvocom_calibrationfilereader.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivitem.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <utility>

namespace orvocom {

namespace {

orvo::String trAspect(const char* text)
{
    return orvo::translate(orvo::String(text));
}

// Tags of the legacy lists.
constexpr std::uint16_t kListName = 1002;
constexpr struct
{
    std::int32_t kind;
    std::uint16_t tag;
} kListTags[] = {{OptionId, 179}, {TableId, 128}, {MapId, 129}};

// A larger item is refused rather than allocated: the biggest maps hold far fewer elements, and
// every element of an item is held and written as a text.
constexpr std::size_t kMaxElements = std::size_t(1) << 18;

std::int32_t pointCount(const MetaObject& object, std::int32_t axis, ICalibration* cal)
{
    const MetaObject* a = object.getAxis(axis, cal);
    return a ? a->getElementCount(cal) : 0;
}

/// The item's indexes of element k (first axis fastest).
void itemIndexes(const std::vector<std::int32_t>& dims, std::size_t k, std::int32_t (&index)[Axes::Capacity])
{
    for (std::size_t a = 0; a < Axes::Capacity; ++a) {
        const std::size_t d = a < dims.size() ? std::size_t(std::max(dims[a], 1)) : 1;
        index[a] = std::int32_t(k % d);
        k /= d;
    }
}

std::string dimsText(const std::vector<std::int32_t>& dims)
{
    std::string text = "[";
    for (std::size_t i = 0; i < dims.size(); ++i)
        text += (i ? ", " : "") + std::to_string(dims[i]);
    return text + "]";
}

/// "[3, 2]" as Axes texts read; false for anything else, more than three sizes or a negative one.
bool parseDims(const orvo::String& text, std::vector<std::int32_t>& dims)
{
    try {
        const Axes parsed = Axes::parse(text);
        dims.clear();
        for (std::size_t i = 0; i < parsed.count(); ++i) {
            if (parsed.index(i) < 0)
                return false;
            dims.push_back(parsed.index(i));
        }
        return true;
    } catch (const orvo::Exception&) {
        return false;
    }
}

bool elementCountFits(const std::vector<std::int32_t>& dims)
{
    std::size_t n = 1;
    for (std::int32_t d : dims) {
        n *= std::size_t(std::max(d, 0));
        if (n > kMaxElements)
            return false;
    }
    return true;
}

std::string escapedLiteral(const std::string& utf8)
{
    std::string out = "\"";
    const orvo::String wide = orvo::FromUtf8(utf8);
    auto hex = [&out](std::uint32_t unit) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\x%04X", unsigned(unit));
        out += buf;
    };
    for (const wchar_t wc : wide.ToStdWstring()) {
        const std::uint32_t c = std::uint32_t(wc);
        switch (c) {
        case '"': out += "\\\""; continue;
        case '\\': out += "\\\\"; continue;
        case '\t': out += "\\t"; continue;
        case '\n': out += "\\n"; continue;
        case '\r': out += "\\r"; continue;
        default: break;
        }
        if (c >= 32 && c <= 127) {
            out += char(c);
        } else if (c > 0xFFFF) {
            // Four digits hold one UTF-16 unit, so a character beyond them becomes its pair.
            const std::uint32_t v = c - 0x10000;
            hex(0xD800 + (v >> 10));
            hex(0xDC00 + (v & 0x3FF));
        } else {
            hex(c);
        }
    }
    return out + "\"";
}

/// The contents of a string literal as the source holds it (quotes included). The scanner drops
/// the \x escapes the writer uses, so the literal is decoded here from its source text.
std::string decodeLiteral(std::string_view raw)
{
    if (!raw.empty() && raw.front() == '"')
        raw.remove_prefix(1);
    std::string out;
    std::uint32_t pendingHigh = 0;
    auto flushHigh = [&] {
        if (pendingHigh) {
            orvo::AppendUtf8(0xFFFD, out);
            pendingHigh = 0;
        }
    };
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"')
            break;
        if (c != '\\' || i + 1 >= raw.size()) {
            flushHigh();
            out += c;
            continue;
        }
        const char e = raw[++i];
        if (e == 'x') {
            std::uint32_t unit = 0;
            std::size_t digits = 0;
            while (digits < 4 && i + 1 < raw.size() && orvo::HexDigitValue(std::uint8_t(raw[i + 1])) >= 0) {
                unit = unit * 16 + std::uint32_t(orvo::HexDigitValue(std::uint8_t(raw[++i])));
                ++digits;
            }
            if (digits == 0)
                continue;
            if (unit >= 0xD800 && unit < 0xDC00) {
                flushHigh();
                pendingHigh = unit;
            } else if (unit >= 0xDC00 && unit < 0xE000 && pendingHigh) {
                orvo::AppendUtf8(0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00), out);
                pendingHigh = 0;
            } else {
                flushHigh();
                orvo::AppendUtf8(unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit, out);
            }
            continue;
        }
        flushHigh();
        switch (e) {
        case '"': case '\'': case '?': case '\\': out += e; break;
        case 'a': out += '\a'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'v': out += '\v'; break;
        default: break; // an unknown escape is dropped with its backslash
        }
    }
    flushHigh();
    return out;
}

/// XML readers fold line breaks and runs of blanks in text, so a text that holds either goes
/// out as character data, which reads back exactly.
void writeExactText(orvo::Archive& ar, const wchar_t* element, orvo::String text)
{
    if (text.find_first_of(L"\n\r\t") != orvo::String::npos || text.find(L"  ") != orvo::String::npos) {
        ar.serializeElement(orvo::String(element), text);
        return;
    }
    orvo::ArchiveElementScope e(ar, element);
    ar.serialize(text);
}

orvo::String elementText(const orvo::DomElement& element)
{
    orvo::String text;
    for (const auto& child : element.children())
        if (child->asText() || child->asCDATA())
            text += child->text();
    return text;
}

orvo::String extensionOf(const orvo::String& path)
{
    const std::size_t dot = path.find_last_of(L'.');
    const std::size_t slash = path.find_last_of(L"/\\");
    if (dot == orvo::String::npos || (slash != orvo::String::npos && slash > dot))
        return orvo::String();
    return path.substr(dot + 1);
}

bool isOneOf(const orvo::String& extension, std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* n : names)
        if (extension.IsSameAs(n, false))
            return true;
    return false;
}

/// The bytes start (after white space and a byte-order mark) like an XML document.
bool looksLikeXml(const orvo::String& path)
{
    std::ifstream in(path.utf8_string(), std::ios::binary);
    char head[64] = {};
    in.read(head, sizeof head);
    std::string_view s(head, std::size_t(in.gcount()));
    if (s.substr(0, 3) == "\xEF\xBB\xBF")
        s.remove_prefix(3);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    return !s.empty() && s.front() == '<';
}

} // namespace

// --- items

std::size_t CalibrationAspect::Item::elementCount() const
{
    std::size_t n = 1;
    for (std::int32_t d : dims)
        n *= std::size_t(std::max(d, 0));
    return n;
}

MetaObject* CalibrationAspect::Item::findObject(const Kiv& kiv, std::int32_t kind, const LookupOptions& options) const
{
    if (MetaObject* o = kiv.findObject(kind, name, options))
        return o;
    for (const orvo::String& old : oldNames)
        if (MetaObject* o = kiv.findObject(kind, old, options))
            return o;
    return nullptr;
}

std::string CalibrationAspect::Item::valueTextEscaped(std::size_t index) const
{
    if (index >= texts.size() || index >= values.size())
        throw orvo::Exception(trAspect("CalibrationAspect::Item::valueTextEscaped overrun"));
    return values[index].isUndefined() ? escapedLiteral(texts[index]) : texts[index];
}

const wchar_t* CalibrationAspect::kindElementName(std::int32_t kind)
{
    switch (kind) {
    case OptionId: return L"option";
    case ParameterId: return L"channel";
    case TableId: return L"table";
    case MapId: return L"map";
    case StringId: return L"ecu_string";
    default: return nullptr;
    }
}

std::int32_t CalibrationAspect::kindOfElementName(const orvo::String& name)
{
    for (std::int32_t kind : StoredKinds)
        if (name == kindElementName(kind))
            return kind;
    return -1;
}

CalibrationAspect::CalibrationAspect() = default;

CalibrationAspect::~CalibrationAspect()
{
    releaseCalibration();
}

void CalibrationAspect::releaseCalibration()
{
    if (m_calibration)
        m_calibration->setAspect(nullptr);
    m_calibration = orvo::RefCountedGuardedPtr<Calibration>();
}

std::shared_ptr<CalibrationAspect::Item> CalibrationAspect::createItem()
{
    return std::make_shared<Item>();
}

CalibrationAspect::ItemPtr CalibrationAspect::addObject(const MetaObject& object, ICalibration& calibration)
{
    const KivItem* kivItem = object.asKivItem();
    ItemPtr item = createItem();
    item->name = object.getDisplayName(&calibration);
    fillItem(*item, object, calibration);
    return addItem(kivItem ? kivItem->getObjectType() : UndefinedId, item);
}

CalibrationAspect::ItemPtr CalibrationAspect::addItem(std::int32_t kind, ItemPtr item)
{
    KindItems& k = m_items[kind];
    if (auto it = k.byName.find(item->name); it != k.byName.end())
        removeItem(kind, it->second.get());
    k.byName[item->name] = item;
    registerOldNames(kind, item);
    return item;
}

void CalibrationAspect::registerOldNames(std::int32_t kind, const ItemPtr& item)
{
    KindItems& k = m_items[kind];
    for (const orvo::String& old : item->oldNames)
        k.byOldName[old] = item;
}

void CalibrationAspect::forgetOldNames(std::int32_t kind, const Item* item)
{
    const auto found = m_items.find(kind);
    if (found == m_items.end())
        return;
    auto& byOld = found->second.byOldName;
    for (auto it = byOld.begin(); it != byOld.end();)
        it = it->second.get() == item ? byOld.erase(it) : std::next(it);
}

void CalibrationAspect::removeItem(std::int32_t kind, const Item* item)
{
    const auto found = m_items.find(kind);
    if (found == m_items.end() || !item)
        return;
    forgetOldNames(kind, item);
    auto& byName = found->second.byName;
    if (auto it = byName.find(item->name); it != byName.end() && it->second.get() == item)
        byName.erase(it);
}

CalibrationAspect::ItemPtr CalibrationAspect::findItem(const MetaObject& object) const
{
    const KivItem* kivItem = object.asKivItem();
    if (!kivItem)
        return nullptr;
    const auto found = m_items.find(kivItem->getObjectType());
    if (found == m_items.end())
        return nullptr;
    const orvo::String name = object.getDisplayName(nullptr);
    if (auto it = found->second.byName.find(name); it != found->second.byName.end())
        return it->second;
    if (auto it = found->second.byOldName.find(name); it != found->second.byOldName.end())
        return it->second;
    return nullptr;
}

const std::map<orvo::String, CalibrationAspect::ItemPtr>* CalibrationAspect::items(std::int32_t kind) const
{
    const auto found = m_items.find(kind);
    return found == m_items.end() ? nullptr : &found->second.byName;
}

std::size_t CalibrationAspect::itemCount() const
{
    std::size_t n = 0;
    for (const auto& [kind, k] : m_items)
        n += k.byName.size();
    return n;
}

void CalibrationAspect::setLayout(const std::string& text)
{
    m_layout = text;
    if (m_calibration)
        m_calibration->setLayoutText(orvo::FromUtf8(text));
}

void CalibrationAspect::setNotes(const orvo::String& text)
{
    m_notes = text;
    if (m_calibration)
        m_calibration->setNotes(text);
}

void CalibrationAspect::fillItem(Item& item, const MetaObject& object, ICalibration& cal) const
{
    item.oldNames.clear();
    for (std::int32_t i = 0; i < object.getOldNameCount(); ++i)
        item.oldNames.push_back(object.getOldName(i));
    item.units = object.getUnits(&cal);
    item.dims.clear();
    const std::int32_t axes = std::clamp<std::int32_t>(object.getAxisCount(&cal), 0, std::int32_t(Axes::Capacity));
    for (std::int32_t a = 0; a < axes; ++a)
        item.dims.push_back(std::max(pointCount(object, a, &cal), 0));
    const std::size_t n = elementCountFits(item.dims) ? item.elementCount() : 0;
    item.values.assign(n, Var());
    item.texts.assign(n, std::string());
    const bool enumerated = object.getEnumeration(&cal) != nullptr;
    const bool fractional = object.isFractional(&cal);
    for (std::size_t k = 0; k < n; ++k) {
        std::int32_t index[Axes::Capacity];
        itemIndexes(item.dims, k, index);
        Axes position = Axes::ofCount(std::size_t(axes));
        for (std::int32_t a = 0; a < axes; ++a)
            position.setIndex(std::size_t(a), index[a]);
        orvo::String text;
        if (fractional) {
            const Var raw = object.readRaw(position, nullptr, &cal);
            const double real = object.rawToReal(raw, position, &cal).toDouble();
            auto readsBack = [&](int precision) {
                bool ok = false;
                const Var back = object.textToRaw(orvo::FormatDouble(real, 'g', precision), position, &ok, &cal);
                return ok && back == raw;
            };
            // The fewest significant digits that give the same raw value back.
            int low = 0, high = 17;
            while (low < high) {
                const int mid = (low + high) / 2;
                if (readsBack(mid))
                    high = mid;
                else
                    low = mid + 1;
            }
            text = real > 1 && real < 100000 ? orvo::FormatDouble(real, 'f', low) : orvo::FormatDouble(real, 'g', low);
        } else {
            text = object.readText(position, nullptr, &cal);
        }
        item.texts[k] = orvo::ToUtf8(text);
        if (!enumerated && !Var::fromString(text).isUndefined())
            item.values[k] = object.readReal(position, nullptr, &cal);
    }
}

// --- applying

void CalibrationAspect::applyTo(ICalibration& calibration)
{
    m_applied.clear();
    struct Batch
    {
        explicit Batch(ICalibration& c) : cal(c) { cal.openChangeBatch(); }
        ~Batch() { cal.closeChangeBatch(); }
        ICalibration& cal;
    } batch(calibration);
    for (std::int32_t kind : StoredKinds) {
        const auto found = m_items.find(kind);
        if (found == m_items.end())
            continue;
        // Applying may look items up but never adds any, so the map stays as it is.
        for (const auto& [name, item] : found->second.byName)
            applyItem(calibration, kind, item);
    }
}

void CalibrationAspect::applyItem(ICalibration& calibration, std::int32_t kind, const ItemPtr& item)
{
    if (!item || !m_applied.insert(item.get()).second)
        return;
    const Kiv* kiv = calibration.getKiv();
    if (!kiv)
        return;
    const MetaObject* object = item->findObject(*kiv, kind, LookupOptions{true, true});
    if (!object)
        return;
    for (std::int32_t i = 0, n = object->getDependencyCount(&calibration); i < n; ++i) {
        const MetaObject* dependency = object->getDependency(i, &calibration);
        const KivItem* dependencyItem = dependency ? dependency->asKivItem() : nullptr;
        if (!dependencyItem)
            continue;
        if (ItemPtr found = findItem(*dependency))
            applyItem(calibration, dependencyItem->getObjectType(), found);
    }
    writeItem(calibration, *object, *item);
}

void CalibrationAspect::writeItem(ICalibration& cal, const MetaObject& object, const Item& item) const
{
    orvo::units::UnitConversion conversion;
    const Kiv* kiv = cal.getKiv();
    const bool convert = !(object.getUnits(&cal) == item.units) && kiv &&
                         kiv->findUnitConversion(item.units, object.getUnits(&cal), conversion) &&
                         !conversion.isIdentity();
    const std::size_t axes = std::size_t(std::clamp<std::int32_t>(object.getAxisCount(&cal), 0, 3));
    std::int32_t limits[Axes::Capacity] = {};
    for (std::size_t a = 0; a < axes; ++a)
        limits[a] = pointCount(object, std::int32_t(a), &cal);
    const std::size_t n = std::min({item.elementCount(), item.texts.size(), item.values.size()});
    for (std::size_t k = 0; k < n; ++k) {
        std::int32_t index[Axes::Capacity];
        itemIndexes(item.dims, k, index);
        // An element beyond the object's present shape (taken from a larger object) is left out.
        bool inside = true;
        for (std::size_t a = 0; a < Axes::Capacity; ++a)
            if (a < axes ? index[a] >= limits[a] : index[a] != 0)
                inside = false;
        if (!inside)
            continue;
        Axes position = Axes::ofCount(axes);
        for (std::size_t a = 0; a < axes; ++a)
            position.setIndex(a, index[a]);
        const Var& value = item.values[k];
        if (convert && !value.isUndefined())
            object.writeReal(Var::fromDouble(conversion.apply(value.toDouble())), position, 2, &cal);
        else if (!item.texts[k].empty())
            object.writeText(orvo::FromUtf8(item.texts[k]), position, 2, &cal);
    }
}

void CalibrationAspect::ensureCalibration()
{
    if (m_calibration)
        return;
    const orvo::RefCountedGuardedPtr<Kiv> kiv = Kiv::loadKivForIdentity(m_identity);
    if (!kiv)
        return;
    m_calibration = Calibration::create(kiv.get());
    m_calibration->setAspect(this);
    kiv->setCalibration(m_calibration.get());
    if (!m_layout.empty())
        m_calibration->setLayoutText(orvo::FromUtf8(m_layout));
    if (!m_notes.empty())
        m_calibration->setNotes(m_notes);
}

void CalibrationAspect::ensureCalibrationAndApply()
{
    ensureCalibration();
    if (m_calibration)
        applyTo(*m_calibration);
}

void CalibrationAspect::refreshFromCalibration()
{
    if (!m_calibration)
        return;
    m_layout = m_calibration->layoutText();
    m_notes = m_calibration->getNotes();
    const Kiv* kiv = m_calibration->getKiv();
    if (!kiv)
        return;
    for (auto& [kind, k] : m_items) {
        for (auto& [name, item] : k.byName) {
            const MetaObject* object = item->findObject(*kiv, kind);
            if (!object)
                continue;
            forgetOldNames(kind, item.get());
            fillItem(*item, *object, *m_calibration);
            registerOldNames(kind, item);
        }
    }
}

// --- values texts

std::string CalibrationAspect::valuesText(const Item& item)
{
    const std::size_t n = std::min({item.elementCount(), item.texts.size(), item.values.size()});
    if (n == 0)
        return std::string();
    if (n == 1 && item.dims.size() <= 1 && item.elementCount() == 1 && item.dims.empty())
        return item.valueTextEscaped(0);
    if (item.dims.size() <= 1) {
        std::string text = "[";
        for (std::size_t k = 0; k < n; ++k)
            text += " " + item.valueTextEscaped(k);
        return text + " ]";
    }
    const std::size_t columns = std::size_t(std::max(item.dims[0], 1));
    const std::size_t rows = std::size_t(std::max(item.dims[1], 1));
    std::string text;
    for (std::size_t block = 0, k = 0; k < n; ++block) {
        if (block)
            text += "\n";
        text += "[ ";
        for (std::size_t row = 0; row < rows && k < n; ++row) {
            if (row)
                text += ";\n  ";
            for (std::size_t column = 0; column < columns && k < n; ++column, ++k)
                text += (column ? " " : "") + item.valueTextEscaped(k);
        }
        text += " ]";
    }
    return text;
}

void CalibrationAspect::parseValuesText(Item& item, const std::string& text)
{
    namespace lc = orvo::parsers::lang_c;
    orvo::parsers::SourceFiles source(text, orvo::ToUtf8(item.name));
    const orvo::parsers::SourceFile& file = source.files().front();
    try {
        lc::Lexer lexer(source);
        auto isNumber = [](lc::Symbol s) {
            return s == lc::IntLiteral || s == lc::DoubleLiteral || s == lc::FloatLiteral;
        };
        auto startsValue = [&] { return isNumber(lexer.symbol()) || lexer.symbol() == lc::StringLiteral || lexer.symbol() == lc::Minus; };
        // One value at the lexer's token; the tokens it took are consumed.
        auto readValue = [&]() -> std::string {
            if (lexer.symbol() == lc::StringLiteral) {
                const auto& r = lexer.range();
                const std::string_view raw = file.content.substr(std::min<std::size_t>(r.begin - file.base, file.content.size()),
                                                                 r.end - r.begin);
                lexer.advance();
                return decodeLiteral(raw);
            }
            std::string number;
            if (lexer.symbol() == lc::Minus) {
                number = "-";
                lexer.advance();
                if (!isNumber(lexer.symbol()))
                    lexer.raiseExpectedSymbol(lc::Semicolon, lexer.range());
            }
            number += lexer.text();
            lexer.advance();
            return number;
        };
        auto store = [&](std::size_t k, const std::string& value) {
            item.texts[k] = value;
            item.values[k] = Var::fromString(orvo::FromUtf8(value));
        };
        if (startsValue()) {
            item.texts.assign(1, std::string());
            item.values.assign(1, Var());
            store(0, readValue());
            return;
        }
        const std::size_t n = item.elementCount();
        item.texts.assign(n, std::string());
        item.values.assign(n, Var());
        auto dim = [&](std::size_t a) { return a < item.dims.size() ? std::size_t(std::max(item.dims[a], 0)) : 1; };
        std::size_t i0 = 0, i1 = 0, i2 = 0;
        while (lexer.symbol() == lc::LeftBracket && lexer.running()) {
            lexer.advance();
            for (;;) {
                if (startsValue()) {
                    const std::string value = readValue();
                    if (i0 < dim(0) && i1 < dim(1) && i2 < dim(2))
                        store(i0 + dim(0) * (i1 + dim(1) * i2), value);
                    ++i0;
                } else if (lexer.symbol() == lc::Semicolon) {
                    i0 = 0;
                    ++i1;
                    lexer.advance();
                } else if (lexer.symbol() == lc::RightBracket) {
                    i0 = i1 = 0;
                    ++i2;
                    lexer.advance();
                    break;
                } else {
                    lexer.raiseExpectedSymbol(lc::Semicolon, lexer.range());
                    return;
                }
            }
        }
    } catch (const orvo::parsers::ErrorException& e) {
        throw orvo::Exception(orvo::FromUtf8(orvo::parsers::LocatedMessage(e.record().location, e.record().message)));
    }
}

// --- files

void CalibrationAspect::save(const orvo::String& path, std::vector<orvo::String>& messages)
{
    const orvo::String extension = extensionOf(path);
    if (isOneOf(extension, {L"aspectx", L"zuvcalaspectx", L"VykAspectx"})) {
        saveXml(path, messages);
        return;
    }
    if (!isOneOf(extension, {L"aspect", L"zuvcalaspect", L"VykAspect"}))
        throw orvo::Exception(trAspect("CalibrationAspect::save: target file extension not handled"));
    ensureCalibrationAndApply();
    if (!m_calibration)
        throw orvo::Exception(trAspect("No ECU definition was found for the partial calibration"));
    if (m_calibration->save(path, messages) != 0)
        throw orvo::Exception(trAspect("Failed to save \"%1\"").arg(path).str());
}

void CalibrationAspect::saveXml(const orvo::String& path, std::vector<orvo::String>& messages)
{
    orvo::ArchiveXml ar(path, orvo::Archive::Save);
    ar.errorSignal().connect([&messages](const orvo::String& warning) { messages.push_back(warning); });
    {
        orvo::ArchiveElementScope root(ar, L"aspect");
        if (!m_notes.empty())
            writeExactText(ar, L"notes", m_notes);
        if (m_identity.size() != 0)
            writeExactText(ar, L"identity", orvo::FromUtf8("\n" + m_identity.toText() + "\n"));
        if (!m_layout.empty()) {
            std::string layout = m_layout;
            ar.serializeElement(orvo::String(L"layout"), layout);
        }
        orvo::ArchiveElementScope objects(ar, L"objects");
        for (const auto& [kind, k] : m_items) {
            const wchar_t* element = kindElementName(kind);
            if (!element)
                continue;
            for (const auto& [name, item] : k.byName) {
                orvo::ArchiveElementScope e(ar, element);
                orvo::String itemName = item->name;
                ar.serializeAttribute(orvo::String(L"name"), itemName);
                if (!item->units.isEmpty()) {
                    orvo::String units = item->units.toString();
                    ar.serializeAttribute(orvo::String(L"units"), units);
                }
                if (!item->oldNames.empty()) {
                    orvo::String alt;
                    for (std::size_t i = 0; i < item->oldNames.size(); ++i)
                        alt += (i ? L";" : L"") + item->oldNames[i];
                    ar.serializeAttribute(orvo::String(L"alt"), alt);
                }
                if (!item->dims.empty()) {
                    orvo::String dims = orvo::FromUtf8(dimsText(item->dims));
                    ar.serializeAttribute(orvo::String(L"dims"), dims);
                }
                std::string values = valuesText(*item);
                if (!values.empty()) {
                    if (values.find('\n') != std::string::npos)
                        values = "\n" + values + "\n";
                    writeExactText(ar, L"values", orvo::FromUtf8(values));
                }
            }
        }
    }
    ar.flush();
}

void CalibrationAspect::loadXml(const orvo::String& path, std::vector<orvo::String>& messages)
{
    orvo::ArchiveXml ar(path, orvo::Archive::Load);
    ar.errorSignal().connect([&messages](const orvo::String& warning) { messages.push_back(warning); });
    const orvo::DomElement* root = nullptr;
    for (const auto& node : ar.dom().document().children())
        if (const orvo::DomElement* e = node->asElement(); e && e->name() == L"aspect")
            root = e;
    if (!root)
        throw orvo::Exception(trAspect("\"%1\" is not a partial calibration").arg(path).str());

    // Read into a fresh aspect first, so that a file that fails to read changes nothing.
    CalibrationAspect read;
    if (const orvo::DomElement* notes = root->findChild(L"notes"))
        read.m_notes = elementText(*notes);
    if (const orvo::DomElement* identity = root->findChild(L"identity")) {
        const orvo::String text = elementText(*identity).Strip(wxString::both);
        if (!text.empty() && !read.m_identity.parseJson(orvo::ToUtf8(text)))
            messages.push_back(trAspect("Invalid identity: ") + text);
    }
    if (const orvo::DomElement* layout = root->findChild(L"layout"))
        read.m_layout = orvo::ToUtf8(elementText(*layout));
    if (const orvo::DomElement* objects = root->findChild(L"objects")) {
        for (const auto& node : objects->children()) {
            const orvo::DomElement* e = node->asElement();
            if (!e)
                continue;
            const std::int32_t kind = kindOfElementName(e->name());
            if (kind < 0) {
                messages.push_back(trAspect("Unrecognised type: ") + e->name());
                continue;
            }
            bool found = false;
            const orvo::String name = e->attribute(L"name", found);
            if (!found) {
                messages.push_back(trAspect("Name not specified for object: ") + e->name());
                continue;
            }
            ItemPtr item = createItem();
            item->name = name;
            for (const auto& [key, value] : e->attributes())
                item->attributes[key] = value;
            bool has = false;
            const orvo::String units = e->attribute(L"units", has);
            if (has)
                item->units = orvo::units::UnitID(units);
            const orvo::String dims = e->attribute(L"dims", has);
            if (has && (!parseDims(dims, item->dims) || !elementCountFits(item->dims))) {
                messages.push_back(trAspect("Invalid dimensions \"%1\" of object: %2").arg(dims).arg(name).str());
                continue;
            }
            const orvo::String alt = e->attribute(L"alt", has);
            if (has && !alt.empty()) {
                std::size_t from = 0;
                for (std::size_t semicolon; (semicolon = alt.find(L';', from)) != orvo::String::npos; from = semicolon + 1)
                    item->oldNames.push_back(alt.substr(from, semicolon - from));
                item->oldNames.push_back(alt.substr(from));
            }
            item->values.assign(item->elementCount(), Var());
            item->texts.assign(item->elementCount(), std::string());
            if (const orvo::DomElement* values = e->findChild(L"values"))
                parseValuesText(*item, orvo::ToUtf8(elementText(*values)));
            read.addItem(kind, item);
        }
    }
    m_items = std::move(read.m_items);
    m_identity = read.m_identity;
    m_layout = read.m_layout;
    m_notes = read.m_notes;
    if (m_calibration) {
        m_calibration->setLayoutText(orvo::FromUtf8(m_layout));
        m_calibration->setNotes(m_notes);
    }
}

void CalibrationAspect::load(const orvo::String& path, std::vector<orvo::String>& messages)
{
    if (!path.empty() && path.Last() == L'x') {
        loadXml(path, messages);
        return;
    }
    if (looksLikeXml(path)) {
        loadXml(path, messages);
        return;
    }
    CalibrationFileReader reader(path);
    if (!reader.isDataFile() || reader.kind() != L"aspect")
        throw orvo::Exception(trAspect("\"%1\" is not a partial calibration").arg(path).str());
    // Read into a fresh aspect first, so that a file that fails to read changes nothing.
    CalibrationAspect read;
    read.m_identity = reader.identity();
    read.ensureCalibration();
    if (!read.m_calibration)
        throw orvo::Exception(trAspect("No ECU definition was found for the partial calibration \"%1\"").arg(path).str());
    if (!read.m_calibration->loadFromSession(reader.session(), messages))
        throw orvo::Exception(trAspect("Failed to load \"%1\"").arg(path).str());
    read.refreshFromCalibration();
    releaseCalibration();
    m_items = std::move(read.m_items);
    m_identity = read.m_identity;
    m_layout = read.m_layout;
    m_notes = read.m_notes;
    m_calibration = std::exchange(read.m_calibration, orvo::RefCountedGuardedPtr<Calibration>());
    m_calibration->setAspect(this);
}

void CalibrationAspect::writeLists(CV5_Item* lists) const
{
    if (!lists)
        return;
    for (const auto& [kind, tag] : kListTags) {
        const auto found = m_items.find(kind);
        if (found == m_items.end())
            continue;
        for (const auto& [name, item] : found->second.byName) {
            CV5_Item* entry = Corvane5::appendItem(lists, tag);
            if (!entry)
                throw orvo::Exception(trAspect("Failed to store the partial calibration's objects"));
            Corvane5::setUtf16(entry, kListName, item->name);
        }
    }
}

void CalibrationAspect::readLists(CV5_Item* lists)
{
    if (!lists)
        return;
    for (const auto& [kind, tag] : kListTags) {
        for (std::uint32_t i = 0, n = CV5_getItemCount(lists, tag); i < n; ++i) {
            CV5_Item* entry = CV5_getItem(lists, tag, std::int32_t(i));
            if (!entry || CV5_isItemDetached(entry))
                continue;
            ItemPtr item = createItem();
            item->name = Corvane5::getString(entry, kListName);
            if (!item->name.empty())
                addItem(kind, item);
        }
    }
}

} // namespace orvocom
