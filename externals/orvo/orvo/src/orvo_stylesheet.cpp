#include "orvo/orvo_stylesheet.h"

#include <xxhash.h>

#include <charconv>
#include <deque>
#include <mutex>
#include <locale>
#include <sstream>
#include <vector>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_jsonwriter.h"
#include "orvo/orvo_parsers_lang_jsonx.h"
#include "orvo/orvo_parsers_sourcefiles.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

namespace {

// Parent chains longer than this are taken for a loop.
constexpr int kMaxParents = 64;

class Registry
{
public:
    Registry()
    {
        static const std::pair<const char*, int> builtIn[] = {
            {"best_width", StyleKey::Length},      {"best_height", StyleKey::Length},
            {"min_width", StyleKey::Length},       {"min_height", StyleKey::Length},
            {"max_width", StyleKey::Length},       {"max_height", StyleKey::Length},
            {"layout_grow_x", StyleKey::Factor},   {"layout_shrink_x", StyleKey::Factor},
            {"layout_grow_y", StyleKey::Factor},   {"layout_shrink_y", StyleKey::Factor},
            {"layout_spacing", StyleKey::Length},  {"padding", StyleKey::Length},
        };
        for (const auto& [name, kind] : builtIn)
            addLocked(name, kind);
    }

    const StyleKey* find(std::string_view name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return findLocked(name, hashOf(name));
    }
    const StyleKey* findOrAdd(std::string_view name)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (const StyleKey* key = findLocked(name, hashOf(name)))
            return key;
        return addLocked(name, StyleKey::Text);
    }

private:
    static std::uint32_t hashOf(std::string_view name)
    {
        return XXH32(name.data(), name.size(), 0);
    }
    const StyleKey* findLocked(std::string_view name, std::uint32_t hash) const
    {
        for (const StyleKey* key : m_buckets[hash & 0x3FF])
            if (key->name == name)
                return key;
        return nullptr;
    }
    const StyleKey* addLocked(std::string_view name, int kind)
    {
        const std::uint32_t hash = hashOf(name);
        m_entries.push_back(StyleKey{std::string(name), kind, hash});
        m_buckets[hash & 0x3FF].push_back(&m_entries.back());
        return &m_entries.back();
    }

    std::mutex m_mutex;
    std::deque<StyleKey> m_entries; // stable addresses
    std::vector<const StyleKey*> m_buckets[1024];
};

Registry& registry()
{
    static Registry r;
    return r;
}

std::string_view trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n\v\f");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n\v\f");
    return text.substr(first, last - first + 1);
}

bool unitOf(std::string_view text, StyleUnit& unit)
{
    static const std::pair<const char*, StyleUnit> units[] = {
        {"dp", StyleUnit::Dp},     {"px", StyleUnit::Px},     {"ch", StyleUnit::Ch},   {"em", StyleUnit::Em},
        {"rem", StyleUnit::Rem},   {"vw", StyleUnit::Vw},     {"vh", StyleUnit::Vh},   {"vmax", StyleUnit::Vmax},
        {"vmin", StyleUnit::Vmin}, {"%", StyleUnit::Percent},
    };
    for (const auto& [name, u] : units)
        if (text == name) {
            unit = u;
            return true;
        }
    return false;
}

// Restores the archive's version on every way out.
struct VersionZero
{
    explicit VersionZero(Archive& a) : archive(a), saved(a.version())
    {
        archive.setVersion(0);
    }
    ~VersionZero()
    {
        archive.setVersion(saved);
    }
    Archive& archive;
    std::uint32_t saved;
};

} // namespace

const StyleKey* StyleRegistry::find(std::string_view name)
{
    return registry().find(name);
}

const StyleKey* StyleRegistry::findOrAdd(std::string_view name)
{
    return registry().findOrAdd(name);
}

bool ParseStyleValue(std::string_view text, double& number, StyleUnit& unit)
{
    text = trim(text);
    if (text.empty())
        return false;
    std::size_t split = text.size();
    while (split > 0) {
        const char c = text[split - 1];
        if ((c >= '0' && c <= '9') || c == '.' || c == ',')
            break;
        --split;
    }
    if (split == 0)
        return false;
    std::string_view numberPart = trim(text.substr(0, split));
    const std::string_view unitPart = trim(text.substr(split));
    numberPart = numberPart.substr(0, 63);
    // As the C library reads it, but never by the process's locale.
    if (!numberPart.empty() && numberPart[0] == '+')
        numberPart.remove_prefix(1);
    double parsed = 0;
    const auto [end, ec] = std::from_chars(numberPart.data(), numberPart.data() + numberPart.size(), parsed);
    if (end == numberPart.data() || (ec != std::errc() && ec != std::errc::result_out_of_range))
        return false;
    StyleUnit parsedUnit = unit;
    if (!unitPart.empty() && !unitOf(unitPart, parsedUnit))
        return false;
    number = parsed;
    unit = parsedUnit;
    return true;
}

StyleSheet::~StyleSheet() = default;

void StyleSheet::store(const StyleKey* key, StyleValue& value, const std::string& text)
{
    value.text = text;
    if (key->kind == StyleKey::Length || key->kind == StyleKey::Factor)
        ParseStyleValue(text, value.number, value.unit);
}

bool StyleSheet::set(const StyleKey* key, const std::string& text)
{
    if (!key)
        return false;
    StyleValue& value = m_values[key];
    if (value.text == text)
        return false;
    store(key, value, text);
    changed.emit();
    return true;
}

bool StyleSheet::setOrRemove(const StyleKey* key, const std::string& text)
{
    if (!text.empty())
        return set(key, text);
    if (!key || m_values.erase(key) == 0)
        return false;
    changed.emit();
    return true;
}

bool StyleSheet::reset(const StyleKey* key)
{
    auto it = m_values.find(key);
    if (it == m_values.end() || it->second.text.empty())
        return false;
    it->second.text.clear();
    changed.emit();
    return true;
}

const StyleValue* StyleSheet::findOwn(const StyleKey* key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() || it->second.text.empty() ? nullptr : &it->second;
}

const StyleValue* StyleSheet::find(const StyleKey* key) const
{
    const StyleSheet* sheet = this;
    for (int depth = 0; sheet && depth < kMaxParents; ++depth, sheet = sheet->m_parent)
        if (const StyleValue* v = sheet->findOwn(key))
            return v;
    return nullptr;
}

bool StyleSheet::isUnsetHere(const StyleKey* key) const
{
    return findOwn(key) == nullptr;
}

std::string StyleSheet::toText() const
{
    std::string out;
    JsonWriter writer(out);
    writer.beginObject();
    for (const auto& [key, value] : m_values) {
        writer.putKey(key->name);
        writer.putText(std::string_view(value.text));
    }
    writer.endObject();
    const auto end = out.find_last_not_of(" \t\r\n");
    out.erase(end == std::string::npos ? 0 : end + 1);
    return out;
}

bool StyleSheet::fromText(std::string_view text, parsers::ErrorRecord* error)
{
    m_values.clear();
    if (error)
        *error = parsers::ErrorRecord();
    if (trim(text).empty())
        return true;
    parsers::SourceFiles source(text, "style");
    struct Collect : parsers::Reporter
    {
        void report(const parsers::ErrorRecord&) override {}
    } reporter;
    auto fail = [&](const parsers::ErrorRecord& record) {
        if (error)
            *error = record;
        return false;
    };
    // The reader raises encoding errors (a lone surrogate escape) even with a reporter.
    try {
        return readObject(source, reporter, error);
    } catch (const parsers::ErrorException& e) {
        return fail(e.record());
    } catch (const parsers::EncodingException& e) {
        return fail(parsers::ErrorRecord{parsers::EncodingErrorCode, {}, ToUtf8(e.message())});
    }
}

bool StyleSheet::readObject(parsers::SourceFiles& source, parsers::Reporter& reporter, parsers::ErrorRecord* error)
{
    namespace jx = parsers::lang_jsonx;
    auto fail = [&](const parsers::ErrorRecord& record) {
        if (error)
            *error = record;
        return false;
    };
    jx::Parser parser(source, &reporter);
    parser.start();
    if (!parser.next())
        return parser.lastError() ? fail(parser.lastError()) : true;
    if (parser.symbol() != jx::BeginObject)
        return true; // a root of another kind adds nothing
    while (parser.next()) {
        if (parser.symbol() == jx::EndObject)
            return true;
        if (parser.symbol() != jx::Key)
            break;
        const std::string name(parser.text());
        const std::uint32_t at = parser.position();
        if (!parser.next())
            break;
        switch (parser.symbol()) {
        case jx::StringLiteral:
        case jx::Identifier:
        case jx::IntegerLiteral:
        case jx::DoubleLiteral:
        case jx::True:
        case jx::False:
        case jx::Null: {
            const StyleKey* key = StyleRegistry::findOrAdd(name);
            store(key, m_values[key], std::string(parser.text()));
            continue;
        }
        default:
            return fail(parsers::ErrorRecord{parsers::SyntaxErrorCode, source.location(at), "Expected a value"});
        }
    }
    if (parser.lastError())
        return fail(parser.lastError());
    return true;
}

void StyleSheet::serialize(Archive& archive)
{
    VersionZero version(archive);
    if (!archive.isLoading()) {
        if (m_values.empty())
            return;
        std::string text = toText();
        archive.writeUtf8(text);
        return;
    }
    std::string text;
    archive.readUtf8(text);
    parsers::ErrorRecord error;
    if (!fromText(text, &error))
        archive.reportError(FromUtf8(parsers::LocatedMessage(error.location, error.message)));
}

bool setProperty(StyleSheet& sheet, std::string_view name, const std::string& text)
{
    return sheet.setOrRemove(StyleRegistry::find(name), text);
}

bool setPixels(StyleSheet& sheet, double value, std::string_view name)
{
    if (value < 0)
        return sheet.setOrRemove(StyleRegistry::find(name), std::string());
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return sheet.set(StyleRegistry::find(name), out.str() + "px");
}

const StyleValue* findProperty(const StyleSheet& sheet, std::string_view name)
{
    const StyleKey* key = StyleRegistry::find(name);
    return key ? sheet.find(key) : nullptr;
}

} // namespace orvo::gui::wx
