#include "orvocom/orvocom_ecudefextension.h"

#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_metaobject.h"

#include "orvo/orvo_digest.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_jsonvalue.h"
#include "orvo/orvo_parsers_errors.h"
#include "orvo/orvo_parsers_sourcefiles.h"
#include "orvo/orvo_stringarg.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

namespace orvocom {

namespace {

using Ext = EcuDefExtension;
using orvo::JsonObject;
using orvo::JsonValue;

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

[[noreturn]] void narrowCastFailed(const char* signature)
{
    throw orvo::narrow_cast_error(std::string(signature) + " failed");
}

std::int32_t toInt32(const JsonValue& v)
{
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    switch (v.numberKind()) {
    case JsonValue::Signed: {
        const std::int64_t i = v.intValue();
        if (i < lo || i > hi)
            narrowCastFailed("int __cdecl orvo::narrow_cast<int,__int64>(__int64)");
        return std::int32_t(i);
    }
    case JsonValue::Unsigned: {
        const std::uint64_t u = v.uintValue();
        if (u > std::uint64_t(hi))
            narrowCastFailed("int __cdecl orvo::narrow_cast<int,unsigned __int64>(unsigned __int64)");
        return std::int32_t(u);
    }
    case JsonValue::Double:
        break;
    }
    const double d = v.doubleValue();
    if (!(d >= double(lo) && d <= double(hi)) || std::floor(d) != d)
        narrowCastFailed("int __cdecl orvo::narrow_cast<int,double>(double)");
    return std::int32_t(d);
}

double toReal(const JsonValue& v)
{
    switch (v.numberKind()) {
    case JsonValue::Signed:
        return double(v.intValue());
    case JsonValue::Unsigned:
        return double(v.uintValue());
    case JsonValue::Double:
        break;
    }
    const double d = v.doubleValue();
    if (std::isnan(d))
        narrowCastFailed("double __cdecl orvo::narrow_cast<double,double>(double)");
    return d;
}

void readText(const JsonValue& v, std::string& out)
{
    if (v.kind() == JsonValue::String)
        out = std::string(v.stringValue());
}

void readInt(const JsonValue& v, std::int32_t& out)
{
    if (v.kind() == JsonValue::Number)
        out = toInt32(v);
}

void readOptionalInt(const JsonValue& v, Ext::OptionalInt& out)
{
    if (v.kind() == JsonValue::Null) {
        out.set = false;
    } else {
        // Any other kind makes it present with the value it had.
        if (v.kind() == JsonValue::Number)
            out.value = toInt32(v);
        out.set = true;
    }
}

void readReal(const JsonValue& v, double& out)
{
    if (v.kind() == JsonValue::Number)
        out = toReal(v);
}

void readFlag(const JsonValue& v, bool& out)
{
    if (v.kind() == JsonValue::Boolean)
        out = v.boolValue();
}

// [a, b, ...] for a point or a size: a shorter array changes nothing, and the first two
// elements must be numbers.
bool readPair(const JsonValue& v, double& a, double& b)
{
    const auto& items = v.asArray();
    if (items.size() < 2)
        return false;
    if (items[0].kind() != JsonValue::Number || items[1].kind() != JsonValue::Number)
        throw orvo::JsonInvalidType();
    a = toReal(items[0]);
    b = toReal(items[1]);
    return true;
}

void readPoint(const JsonValue& v, Ext::Point& p)
{
    if (v.kind() == JsonValue::Array) {
        readPair(v, p.x, p.y);
    } else if (v.kind() == JsonValue::Object) {
        for (const auto& m : v.asObject()) {
            if (m.key == "x")
                readReal(m.value, p.x);
            else if (m.key == "y")
                readReal(m.value, p.y);
        }
    }
}

void readSize(const JsonValue& v, Ext::Size& s)
{
    if (v.kind() == JsonValue::Array) {
        readPair(v, s.width, s.height);
    } else if (v.kind() == JsonValue::Object) {
        for (const auto& m : v.asObject()) {
            if (m.key == "width" || m.key == "w")
                readReal(m.value, s.width);
            else if (m.key == "height" || m.key == "h")
                readReal(m.value, s.height);
        }
    }
}

void readShape(const JsonValue& v, std::int32_t& shape)
{
    if (v.kind() != JsonValue::String)
        return;
    const std::string_view t = v.stringValue();
    if (equalsIgnoringCase(t, "rect"))
        shape = Ext::Rect;
    else if (equalsIgnoringCase(t, "round_rect"))
        shape = Ext::RoundRect;
    else if (equalsIgnoringCase(t, "circle"))
        shape = Ext::Circle;
}

template <class F>
void forEachOf(const JsonValue& v, F f)
{
    if (v.kind() == JsonValue::Array) {
        for (const JsonValue& e : v.asArray())
            f(e);
    } else {
        f(v);
    }
}

void appendPatterns(const JsonValue& v, std::vector<orvo::String>& patterns)
{
    // An element of another kind still takes a place, as an empty pattern.
    forEachOf(v, [&](const JsonValue& e) {
        patterns.push_back(e.kind() == JsonValue::String ? orvo::FromUtf8(std::string(e.stringValue())) : orvo::String());
    });
}

[[noreturn]] void idNotFound(const JsonValue& element)
{
    // The reader counts positions from 1 so that 0 can mean "made by code".
    const std::uint32_t offset = element.position() > 0 ? element.position() - 1 : 0;
    throw orvo::Exception(orvo::String(orvo::translate("id not found in object, file offset %0")).arg(offset));
}

// Finds or appends the entry with the element's id, then reads the element's members into it.
template <class T, class Read>
void mergeByTextId(const JsonValue& list, std::vector<std::shared_ptr<T>>& entries, Read read)
{
    forEachOf(list, [&](const JsonValue& e) {
        if (e.kind() != JsonValue::Object)
            return;
        const JsonValue* id = e.asObject().find("id");
        if (!id || id->kind() != JsonValue::String)
            idNotFound(e);
        const std::string_view key = id->stringValue();
        std::shared_ptr<T> entry;
        for (const auto& existing : entries)
            if (existing->id == key) {
                entry = existing;
                break;
            }
        if (!entry) {
            entry = std::make_shared<T>();
            entry->id = std::string(key);
            entries.push_back(entry);
        }
        read(*entry, e.asObject());
    });
}

template <class T, class Read>
void mergeByIntId(const JsonValue& list, std::vector<std::shared_ptr<T>>& entries, Read read)
{
    forEachOf(list, [&](const JsonValue& e) {
        if (e.kind() != JsonValue::Object)
            return;
        const JsonValue* id = e.asObject().find("id");
        if (!id || id->kind() != JsonValue::Number)
            idNotFound(e);
        const std::int32_t key = toInt32(*id);
        std::shared_ptr<T> entry;
        for (const auto& existing : entries)
            if (existing->id == key) {
                entry = existing;
                break;
            }
        if (!entry) {
            entry = std::make_shared<T>();
            entry->id = key;
            entries.push_back(entry);
        }
        read(*entry, e.asObject());
    });
}

void readWire(const JsonValue& v, Ext::Wire& w)
{
    if (v.kind() != JsonValue::Object)
        return;
    for (const auto& m : v.asObject()) {
        if (m.key == "colour") {
            w.colours.clear();
            // What is no colour text stands as transparent black, keeping the places of the others.
            forEachOf(m.value, [&](const JsonValue& e) {
                w.colours.push_back(orvo::ColourRgba{0, 0, 0, 0});
                if (e.kind() == JsonValue::String &&
                    !orvo::ParseHtmlColour(orvo::FromUtf8(std::string(e.stringValue())), w.colours.back()))
                    w.colours.back() = orvo::ColourRgba{0, 0, 0, 0};
            });
        } else if (m.key == "widths") {
            w.widths.clear();
            forEachOf(m.value, [&](const JsonValue& e) {
                w.widths.push_back(e.kind() == JsonValue::Number ? toReal(e) : 0.0);
            });
        } else if (m.key == "pattern") {
            if (m.value.kind() != JsonValue::String)
                continue;
            static constexpr std::pair<const char*, const char*> names[] = {
                {"solid", "S"}, {"diagonal", "D"}, {"transverse", "T"}, {"longitudinal", "L"}, {"line", nullptr}};
            const std::string_view t = m.value.stringValue();
            std::int32_t found = -1;
            for (std::int32_t i = 0; i < 5 && found < 0; ++i)
                if (equalsIgnoringCase(t, names[i].first) || (names[i].second && equalsIgnoringCase(t, names[i].second)))
                    found = i;
            if (found < 0)
                throw orvo::Exception(
                    orvo::String(orvo::translate("Unknown wire pattern %0")).arg(orvo::FromUtf8(std::string(t))));
            w.pattern = found;
        } else if (m.key == "text") {
            readText(m.value, w.text);
        }
    }
}

void readDirection(const JsonValue& v, std::int32_t& dir)
{
    if (v.kind() != JsonValue::String)
        return;
    const std::string_view t = v.stringValue();
    if (equalsIgnoringCase(t, "I"))
        dir = Ext::Input;
    else if (equalsIgnoringCase(t, "O"))
        dir = Ext::Output;
    else if (equalsIgnoringCase(t, "IO"))
        dir = Ext::InputOutput;
    else
        throw orvo::Exception(orvo::String(orvo::translate("Unknown pin direction %0")).arg(orvo::FromUtf8(std::string(t))));
}

void readPin(Ext::Pin& p, const JsonObject& o)
{
    for (const auto& m : o) {
        const std::string& k = m.key;
        const JsonValue& v = m.value;
        if (k == "func")
            readText(v, p.func);
        else if (k == "dir")
            readDirection(v, p.dir);
        else if (k == "pwm")
            readOptionalInt(v, p.pwm);
        else if (k == "out_pin")
            readOptionalInt(v, p.outPin);
        else if (k == "swt")
            readOptionalInt(v, p.swt);
        else if (k == "a2d")
            readOptionalInt(v, p.a2d);
        else if (k == "timer")
            readOptionalInt(v, p.timer);
        else if (k == "pullup")
            readInt(v, p.pullup);
        else if (k == "mux")
            readText(v, p.mux);
        else if (k == "pos")
            readPoint(v, p.pos);
        else if (k == "size")
            readSize(v, p.size);
        else if (k == "shape")
            readShape(v, p.shape);
        else if (k == "comment")
            readText(v, p.comment);
        else if (k == "wire")
            readWire(v, p.wire);
        else if (k == "used_if")
            forEachOf(v, [&](const JsonValue& e) {
                // Every element takes a place; one that is no object stays empty.
                Ext::UsedIf u;
                if (e.kind() == JsonValue::Object)
                    for (const auto& um : e.asObject()) {
                        if (um.key == "func")
                            readText(um.value, u.func);
                        else if (um.key == "expr")
                            readText(um.value, u.expr);
                        else if (um.key == "option")
                            readText(um.value, u.option);
                    }
                p.usedIf.push_back(std::move(u));
            });
    }
    if (p.dir == Ext::NoDirection) {
        if ((p.pwm.set && p.pwm.value > 0) || (p.outPin.set && p.outPin.value > 0))
            p.dir = Ext::Output;
        else if ((p.a2d.set && p.a2d.value >= 0) || (p.swt.set && p.swt.value > 0))
            p.dir = Ext::Input;
    }
}

void readDiagramItem(Ext::DiagramItem& d, const JsonObject& o)
{
    for (const auto& m : o) {
        const std::string& k = m.key;
        if (k == "id")
            readText(m.value, d.id);
        else if (k == "shape")
            readShape(m.value, d.shape);
        else if (k == "radius")
            readReal(m.value, d.radius);
        else if (k == "stroke_width")
            readReal(m.value, d.strokeWidth);
        else if (k == "fill")
            readFlag(m.value, d.fill);
        else if (k == "pos")
            readPoint(m.value, d.pos);
        else if (k == "size")
            readSize(m.value, d.size);
        else if (k == "comment")
            readText(m.value, d.comment);
    }
}

void readSection(Ext::ConnectorSection& s, const JsonObject& o)
{
    for (const auto& m : o) {
        const std::string& k = m.key;
        if (k == "pos")
            readPoint(m.value, s.pos);
        else if (k == "pin_offset")
            readPoint(m.value, s.pinOffset);
        else if (k == "size")
            readSize(m.value, s.size);
        else if (k == "comment")
            readText(m.value, s.comment);
        else if (k == "pins")
            mergeByTextId(m.value, s.pins, readPin);
        else if (k == "diagram")
            forEachOf(m.value, [&](const JsonValue& e) {
                auto item = std::make_shared<Ext::DiagramItem>();
                if (e.kind() == JsonValue::Object)
                    readDiagramItem(*item, e.asObject());
                s.diagram.push_back(std::move(item));
            });
    }
}

void readConnector(Ext::Connector& c, const JsonObject& o)
{
    for (const auto& m : o) {
        const std::string& k = m.key;
        if (k == "part")
            readText(m.value, c.part);
        else if (k == "comment")
            readText(m.value, c.comment);
        else if (k == "pos")
            readPoint(m.value, c.pos);
        else if (k == "size")
            readSize(m.value, c.size);
        else if (k == "sections")
            mergeByTextId(m.value, c.sections, readSection);
    }
}

void readTimer(Ext::Timer& t, const JsonObject& o)
{
    for (const auto& m : o) {
        const std::string& k = m.key;
        if (k == "tc_alias")
            readInt(m.value, t.tcAlias);
        else if (k == "valid")
            readFlag(m.value, t.valid);
        else if (k == "name")
            readText(m.value, t.name);
        else if (k == "comment")
            readText(m.value, t.comment);
        else if (k == "channels")
            forEachOf(m.value, [&](const JsonValue& e) {
                t.channels.emplace_back(e.kind() == JsonValue::String ? e.stringValue() : std::string_view());
            });
    }
}

void readSwitch(Ext::Switch& s, const JsonObject& o)
{
    for (const auto& m : o) {
        if (m.key == "valid")
            readFlag(m.value, s.valid);
        else if (m.key == "channel")
            readText(m.value, s.channel);
        else if (m.key == "comment")
            readText(m.value, s.comment);
    }
}

void readA2d(Ext::A2D& a, const JsonObject& o)
{
    for (const auto& m : o) {
        if (m.key == "channel")
            readText(m.value, a.channel);
        else if (m.key == "name")
            readText(m.value, a.name);
        else if (m.key == "pullup")
            readInt(m.value, a.pullup);
        else if (m.key == "comment")
            readText(m.value, a.comment);
    }
}

void readPwm(Ext::PWM& p, const JsonObject& o)
{
    for (const auto& m : o) {
        if (m.key == "out_pin")
            readOptionalInt(m.value, p.outPin);
        else if (m.key == "comment")
            readText(m.value, p.comment);
    }
}

void readSystemConstant(Ext::SystemConstant& c, const JsonObject& o)
{
    for (const auto& m : o)
        if (m.key == "value")
            readText(m.value, c.value);
}

void readRoot(Ext::Content& c, const JsonObject& root)
{
    static constexpr const char* includeKeys[] = {"switch_inputs", "a2d_options", "pwm_options", "out_pin_options",
                                                  "timer_options"};
    static constexpr const char* excludeKeys[] = {"switch_inputs_exclude", "a2d_options_exclude", "pwm_options_exclude",
                                                  "out_pin_options_exclude", "timer_options_exclude"};
    for (const auto& m : root) {
        const std::string& k = m.key;
        const JsonValue& v = m.value;
        if (k == "ecu_family") {
            readText(v, c.ecuFamily);
        } else if (k == "default_pin") {
            if (v.kind() == JsonValue::Object)
                for (const auto& d : v.asObject()) {
                    if (d.key == "size")
                        readSize(d.value, c.defaultPinSize);
                    else if (d.key == "shape")
                        readShape(d.value, c.defaultPinShape);
                }
        } else if (k == "connectors") {
            mergeByTextId(v, c.connectors, readConnector);
        } else if (k == "timers") {
            mergeByIntId(v, c.timers, readTimer);
        } else if (k == "switches") {
            mergeByIntId(v, c.switches, readSwitch);
        } else if (k == "a2ds") {
            mergeByIntId(v, c.a2ds, readA2d);
        } else if (k == "pwms") {
            mergeByIntId(v, c.pwms, readPwm);
        } else if (k == "system_constants") {
            mergeByTextId(v, c.systemConstants, readSystemConstant);
        } else {
            for (std::size_t g = 0; g < 5; ++g) {
                if (k == includeKeys[g])
                    appendPatterns(v, c.optionGroups[g].includePatterns);
                else if (k == excludeKeys[g])
                    appendPatterns(v, c.optionGroups[g].excludePatterns);
            }
        }
    }
}

template <class T>
std::vector<std::shared_ptr<T>> copyEach(const std::vector<std::shared_ptr<T>>& from)
{
    std::vector<std::shared_ptr<T>> to;
    to.reserve(from.size());
    for (const auto& p : from)
        to.push_back(std::make_shared<T>(*p));
    return to;
}

// A file is merged into a copy, so a file that fails half-way leaves the extension untouched.
Ext::Content deepCopy(const Ext::Content& from)
{
    Ext::Content to = from;
    to.connectors = copyEach(from.connectors);
    for (auto& c : to.connectors) {
        c->sections = copyEach(c->sections);
        for (auto& s : c->sections) {
            s->pins = copyEach(s->pins);
            s->diagram = copyEach(s->diagram);
        }
    }
    to.timers = copyEach(from.timers);
    to.switches = copyEach(from.switches);
    to.a2ds = copyEach(from.a2ds);
    to.pwms = copyEach(from.pwms);
    to.systemConstants = copyEach(from.systemConstants);
    return to;
}

void appendNames(const MetaObject& object, std::vector<orvo::String>& names)
{
    names.clear();
    names.push_back(object.getName(nullptr));
    for (std::int32_t i = 0; i < object.getOldNameCount(); ++i)
        names.push_back(object.getOldName(i));
}

bool anyMatches(const std::vector<orvo::String>& names, const NamePatternSet& set)
{
    for (const orvo::String& n : names)
        if (set.matches(n))
            return true;
    return false;
}

} // namespace

std::string ExtensionFileSource::keyOf(const orvo::String& path)
{
    const std::string utf8 = orvo::ToUtf8(path);
    std::uint8_t digest[32];
    orvo::Sha256(utf8.data(), utf8.size(), digest);
    static constexpr char hex[] = "0123456789abcdef";
    std::string key;
    for (const std::uint8_t b : digest) {
        key += hex[b >> 4];
        key += hex[b & 0x0F];
    }
    return key;
}

std::shared_ptr<ExtensionFileSource> ExtensionFileSource::fromText(const orvo::String& path, std::string text)
{
    return fromStored(orvo::GetFileName(path), keyOf(path), std::move(text));
}

std::shared_ptr<ExtensionFileSource> ExtensionFileSource::fromStored(const orvo::String& fileName, std::string key,
                                                                     std::string text)
{
    auto source = std::make_shared<ExtensionFileSource>();
    source->fileName = fileName;
    source->key = std::move(key);
    source->text = std::move(text);
    return source;
}

std::shared_ptr<ExtensionFileSource> ExtensionFileSource::fromFile(const orvo::String& path)
{
    std::ifstream file(std::filesystem::path(orvo::ToUtf8(path)), std::ios::binary);
    std::string bytes;
    if (file)
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (!file && !file.eof())
        throw orvo::Exception(orvo::String(orvo::translate("Could not read the file %0")).arg(path));
    return fromText(path, std::move(bytes));
}

orvo::String EcuDefExtension::fileFilter()
{
    return orvo::String(orvo::translate("ECU Definition Extension Files (*.%0)|*.%0;*.?*edx")).arg(DefaultFileExtension);
}

std::shared_ptr<EcuDefExtension> EcuDefExtension::create()
{
    return std::shared_ptr<EcuDefExtension>(new EcuDefExtension());
}

void EcuDefExtension::load(std::string_view text, const orvo::String& sourceName)
{
    JsonValue root;
    orvo::parsers::ErrorRecord error;
    try {
        orvo::parsers::SourceFiles source(text, orvo::ToUtf8(sourceName));
        error = root.parse(source);
    } catch (const orvo::JsonException& e) {
        error = orvo::parsers::ErrorRecord{orvo::parsers::SyntaxErrorCode, {orvo::ToUtf8(sourceName)}, e.what()};
    }
    if (error)
        throw orvo::parsers::ErrorException(error);
    if (root.kind() != JsonValue::Object)
        throw orvo::Exception(orvo::translate("Expected object at root of file"));

    Content work = deepCopy(m_content);
    readRoot(work, root.asObject());
    for (const auto& c : work.connectors)
        for (const auto& s : c->sections) {
            s->connector = c;
            for (const auto& p : s->pins)
                p->section = s;
        }
    for (OptionGroup& g : work.optionGroups) {
        g.includeSet.clear();
        g.excludeSet.clear();
    }
    m_content = std::move(work);
}

bool EcuDefExtension::OptionGroup::matches(const MetaObject& object) const
{
    if (includeSet.empty())
        for (const orvo::String& p : includePatterns)
            includeSet.add(p);
    if (excludeSet.empty())
        for (const orvo::String& p : excludePatterns)
            excludeSet.add(p);

    std::vector<orvo::String> names;
    appendNames(object, names);
    if (anyMatches(names, excludeSet))
        return false;
    if (anyMatches(names, includeSet))
        return true;
    if (const EcuObject* ecuObject = object.asEcuObject())
        for (const EcuObject* other : ecuObject->sameAddressObjects()) {
            appendNames(*other, names);
            if (anyMatches(names, excludeSet))
                continue;
            if (anyMatches(names, includeSet))
                return true;
        }
    return false;
}

namespace {

template <class Number>
const EcuDefExtension::Pin* findPinWith(const EcuDefExtension& ext, std::int32_t number, Number member)
{
    for (const auto& c : ext.connectors())
        for (const auto& s : c->sections)
            for (const auto& p : s->pins) {
                const EcuDefExtension::OptionalInt& n = (*p).*member;
                if (n.set && n.value == number)
                    return p.get();
            }
    return nullptr;
}

} // namespace

const EcuDefExtension::Pin* EcuDefExtension::findPinByA2D(std::int32_t number) const
{
    return findPinWith(*this, number, &Pin::a2d);
}

const EcuDefExtension::Pin* EcuDefExtension::findPinBySwitch(std::int32_t number) const
{
    return findPinWith(*this, number, &Pin::swt);
}

const EcuDefExtension::Pin* EcuDefExtension::findPinByPwm(std::int32_t number) const
{
    return findPinWith(*this, number, &Pin::pwm);
}

const EcuDefExtension::Pin* EcuDefExtension::findPinByOutPin(std::int32_t number) const
{
    return findPinWith(*this, number, &Pin::outPin);
}

} // namespace orvocom
