#include "orvo/orvo_gui_wx_svgparser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace agg::svg {

namespace {

struct NamedColour
{
    const char* name;
    int8u r, g, b, a;
};

const NamedColour kColours[] = {
    {"aliceblue", 240, 248, 255, 255},
    {"antiquewhite", 250, 235, 215, 255},
    {"aqua", 0, 255, 255, 255},
    {"aquamarine", 127, 255, 212, 255},
    {"azure", 240, 255, 255, 255},
    {"beige", 245, 245, 220, 255},
    {"bisque", 255, 228, 196, 255},
    {"black", 0, 0, 0, 255},
    {"blanchedalmond", 255, 235, 205, 255},
    {"blue", 0, 0, 255, 255},
    {"blueviolet", 138, 43, 226, 255},
    {"brown", 165, 42, 42, 255},
    {"burlywood", 222, 184, 135, 255},
    {"cadetblue", 95, 158, 160, 255},
    {"chartreuse", 127, 255, 0, 255},
    {"chocolate", 210, 105, 30, 255},
    {"coral", 255, 127, 80, 255},
    {"cornflowerblue", 100, 149, 237, 255},
    {"cornsilk", 255, 248, 220, 255},
    {"crimson", 220, 20, 60, 255},
    {"cyan", 0, 255, 255, 255},
    {"darkblue", 0, 0, 139, 255},
    {"darkcyan", 0, 139, 139, 255},
    {"darkgoldenrod", 184, 134, 11, 255},
    {"darkgray", 169, 169, 169, 255},
    {"darkgreen", 0, 100, 0, 255},
    {"darkgrey", 169, 169, 169, 255},
    {"darkkhaki", 189, 183, 107, 255},
    {"darkmagenta", 139, 0, 139, 255},
    {"darkolivegreen", 85, 107, 47, 255},
    {"darkorange", 255, 140, 0, 255},
    {"darkorchid", 153, 50, 204, 255},
    {"darkred", 139, 0, 0, 255},
    {"darksalmon", 233, 150, 122, 255},
    {"darkseagreen", 143, 188, 143, 255},
    {"darkslateblue", 72, 61, 139, 255},
    {"darkslategray", 47, 79, 79, 255},
    {"darkslategrey", 47, 79, 79, 255},
    {"darkturquoise", 0, 206, 209, 255},
    {"darkviolet", 148, 0, 211, 255},
    {"deeppink", 255, 20, 147, 255},
    {"deepskyblue", 0, 191, 255, 255},
    {"dimgray", 105, 105, 105, 255},
    {"dimgrey", 105, 105, 105, 255},
    {"dodgerblue", 30, 144, 255, 255},
    {"firebrick", 178, 34, 34, 255},
    {"floralwhite", 255, 250, 240, 255},
    {"forestgreen", 34, 139, 34, 255},
    {"fuchsia", 255, 0, 255, 255},
    {"gainsboro", 220, 220, 220, 255},
    {"ghostwhite", 248, 248, 255, 255},
    {"gold", 255, 215, 0, 255},
    {"goldenrod", 218, 165, 32, 255},
    {"gray", 128, 128, 128, 255},
    {"green", 0, 128, 0, 255},
    {"greenyellow", 173, 255, 47, 255},
    {"grey", 128, 128, 128, 255},
    {"honeydew", 240, 255, 240, 255},
    {"hotpink", 255, 105, 180, 255},
    {"indianred", 205, 92, 92, 255},
    {"indigo", 75, 0, 130, 255},
    {"ivory", 255, 255, 240, 255},
    {"khaki", 240, 230, 140, 255},
    {"lavender", 230, 230, 250, 255},
    {"lavenderblush", 255, 240, 245, 255},
    {"lawngreen", 124, 252, 0, 255},
    {"lemonchiffon", 255, 250, 205, 255},
    {"lightblue", 173, 216, 230, 255},
    {"lightcoral", 240, 128, 128, 255},
    {"lightcyan", 224, 255, 255, 255},
    {"lightgoldenrodyellow", 250, 250, 210, 255},
    {"lightgray", 211, 211, 211, 255},
    {"lightgreen", 144, 238, 144, 255},
    {"lightgrey", 211, 211, 211, 255},
    {"lightpink", 255, 182, 193, 255},
    {"lightsalmon", 255, 160, 122, 255},
    {"lightseagreen", 32, 178, 170, 255},
    {"lightskyblue", 135, 206, 250, 255},
    {"lightslategray", 119, 136, 153, 255},
    {"lightslategrey", 119, 136, 153, 255},
    {"lightsteelblue", 176, 196, 222, 255},
    {"lightyellow", 255, 255, 224, 255},
    {"lime", 0, 255, 0, 255},
    {"limegreen", 50, 205, 50, 255},
    {"linen", 250, 240, 230, 255},
    {"magenta", 255, 0, 255, 255},
    {"maroon", 128, 0, 0, 255},
    {"mediumaquamarine", 102, 205, 170, 255},
    {"mediumblue", 0, 0, 205, 255},
    {"mediumorchid", 186, 85, 211, 255},
    {"mediumpurple", 147, 112, 219, 255},
    {"mediumseagreen", 60, 179, 113, 255},
    {"mediumslateblue", 123, 104, 238, 255},
    {"mediumspringgreen", 0, 250, 154, 255},
    {"mediumturquoise", 72, 209, 204, 255},
    {"mediumvioletred", 199, 21, 133, 255},
    {"midnightblue", 25, 25, 112, 255},
    {"mintcream", 245, 255, 250, 255},
    {"mistyrose", 255, 228, 225, 255},
    {"moccasin", 255, 228, 181, 255},
    {"navajowhite", 255, 222, 173, 255},
    {"navy", 0, 0, 128, 255},
    {"oldlace", 253, 245, 230, 255},
    {"olive", 128, 128, 0, 255},
    {"olivedrab", 107, 142, 35, 255},
    {"orange", 255, 165, 0, 255},
    {"orangered", 255, 69, 0, 255},
    {"orchid", 218, 112, 214, 255},
    {"palegoldenrod", 238, 232, 170, 255},
    {"palegreen", 152, 251, 152, 255},
    {"paleturquoise", 175, 238, 238, 255},
    {"palevioletred", 219, 112, 147, 255},
    {"papayawhip", 255, 239, 213, 255},
    {"peachpuff", 255, 218, 185, 255},
    {"peru", 205, 133, 63, 255},
    {"pink", 255, 192, 203, 255},
    {"plum", 221, 160, 221, 255},
    {"powderblue", 176, 224, 230, 255},
    {"purple", 128, 0, 128, 255},
    {"red", 255, 0, 0, 255},
    {"rosybrown", 188, 143, 143, 255},
    {"royalblue", 65, 105, 225, 255},
    {"saddlebrown", 139, 69, 19, 255},
    {"salmon", 250, 128, 114, 255},
    {"sandybrown", 244, 164, 96, 255},
    {"seagreen", 46, 139, 87, 255},
    {"seashell", 255, 245, 238, 255},
    {"sienna", 160, 82, 45, 255},
    {"silver", 192, 192, 192, 255},
    {"skyblue", 135, 206, 235, 255},
    {"slateblue", 106, 90, 205, 255},
    {"slategray", 112, 128, 144, 255},
    {"slategrey", 112, 128, 144, 255},
    {"snow", 255, 250, 250, 255},
    {"springgreen", 0, 255, 127, 255},
    {"steelblue", 70, 130, 180, 255},
    {"tan", 210, 180, 140, 255},
    {"teal", 0, 128, 128, 255},
    {"thistle", 216, 191, 216, 255},
    {"tomato", 255, 99, 71, 255},
    {"turquoise", 64, 224, 208, 255},
    {"violet", 238, 130, 238, 255},
    {"wheat", 245, 222, 179, 255},
    {"white", 255, 255, 255, 255},
    {"whitesmoke", 245, 245, 245, 255},
    {"yellow", 255, 255, 0, 255},
    {"yellowgreen", 154, 205, 50, 255},
    {"zzzzzzzzzzz", 0, 0, 0, 0},
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// strtod after leading blanks; whatever follows the number (a unit) is ignored.
double number(const std::string& text)
{
    const char* p = text.c_str();
    while (isBlank(*p))
        ++p;
    const double v = std::strtod(p, nullptr);
    return std::isfinite(v) ? v : 0.0;
}

double opacity(const std::string& text)
{
    return std::clamp(number(text), 0.0, 1.0);
}

int8u opacityByte(double fraction)
{
    return int8u(int(std::clamp(fraction, 0.0, 1.0) * 255.0 + 0.5));
}

std::vector<double> numbers(const std::string& text)
{
    std::vector<double> out;
    const char* p = text.c_str();
    while (*p)
    {
        while (*p && (isBlank(*p) || *p == ','))
            ++p;
        if (!*p)
            break;
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        if (end == p)
            break;
        out.push_back(std::isfinite(v) ? v : 0.0);
        p = end;
    }
    return out;
}

std::string gradientReference(const std::string& value)
{
    const std::size_t hash = value.find('#');
    const std::size_t close = value.find(')', hash == std::string::npos ? 0 : hash);
    if (hash == std::string::npos)
        return std::string();
    return value.substr(hash + 1, close == std::string::npos ? std::string::npos : close - hash - 1);
}

// Quarter arcs of a circle or an ellipse as cubic curves around (cx, cy), from the bottom
// (or top) point on.
void quarterArcs(path_storage& s, double cx, double cy, double rx, double ry, double k, bool fromTop)
{
    const double kx = rx * k, ky = ry * k;
    if (!fromTop)
    {
        s.move_to(cx, cy + ry);
        s.curve4(cx + kx, cy + ry, cx + rx, cy + ky, cx + rx, cy);
        s.curve4(cx + rx, cy - ky, cx + kx, cy - ry, cx, cy - ry);
        s.curve4(cx - kx, cy - ry, cx - rx, cy - ky, cx - rx, cy);
        s.curve4(cx - rx, cy + ky, cx - kx, cy + ry, cx, cy + ry);
    }
    else
    {
        s.move_to(cx, cy - ry);
        s.curve4(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
        s.curve4(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
        s.curve4(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
        s.curve4(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
    }
}

std::vector<double> transformArguments(const char*& p, std::size_t maxCount)
{
    const char* open = std::strchr(p, '(');
    if (!open)
        throw exception("parse_transform_args: Invalid syntax");
    const char* close = std::strchr(open, ')');
    if (!close)
        throw exception("parse_transform_args: Invalid syntax");
    std::vector<double> args;
    const char* q = open + 1;
    while (q < close)
    {
        if (std::strchr("0123456789+-.eE", *q) && *q)
        {
            const char* start = q;
            while (q < close && std::strchr("0123456789+-.eE", *q) && *q)
                ++q;
            if (args.size() >= maxCount)
                throw exception("parse_transform_args: Too many arguments");
            const double v = std::atof(std::string(start, q).c_str());
            args.push_back(std::isfinite(v) ? v : 0.0);
        }
        else
        {
            ++q;
        }
    }
    p = close + 1;
    return args;
}

} // namespace

rgba8 parser::parse_color(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    const std::string t = text.substr(i);
    if (!t.empty() && t[0] == '#')
    {
        std::size_t digits = 0;
        while (1 + digits < t.size() && std::isxdigit(static_cast<unsigned char>(t[1 + digits])))
            ++digits;
        if (digits == 3)
        {
            auto hex = [&](std::size_t k) {
                const int v = std::isdigit(static_cast<unsigned char>(t[k])) ? t[k] - '0' : (std::tolower(t[k]) - 'a' + 10);
                return int8u(v * 17);
            };
            return rgba8(hex(1), hex(2), hex(3), 255);
        }
        const unsigned long v = std::strtoul(t.c_str() + 1, nullptr, 16);
        return rgba8(int8u((v >> 16) & 0xFF), int8u((v >> 8) & 0xFF), int8u(v & 0xFF), 255);
    }
    if (t.compare(0, 4, "rgb(") == 0 || t.compare(0, 5, "rgba(") == 0)
    {
        const bool hasAlpha = t[3] == 'a';
        double f[4] = {0, 0, 0, 1};
        const char* p = t.c_str() + (hasAlpha ? 5 : 4);
        for (int k = 0; k < (hasAlpha ? 4 : 3) && *p; ++k)
        {
            while (*p && !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.'))
                ++p;
            if (!*p)
                break;
            char* end = nullptr;
            double v = std::strtod(p, &end);
            if (end == p)
                break;
            if (!std::isfinite(v))
                v = 0;
            p = end;
            if (*p == '%')
            {
                v /= 100.0;
                ++p;
            }
            else if (k < 3)
            {
                v /= 255.0;
            }
            f[k] = v;
        }
        return rgba8(opacityByte(f[0]), opacityByte(f[1]), opacityByte(f[2]), opacityByte(f[3]));
    }
    if (t == "none")
        return rgba8(0, 0, 0, 0);
    std::string name = t;
    while (!name.empty() && isBlank(name.back()))
        name.pop_back();
    if (name.size() > 21)
        throw exception::format("parse_color: Invalid color name '%s'", name.substr(0, 64).c_str());
    const auto end = std::end(kColours);
    const auto it = std::lower_bound(std::begin(kColours), end, name,
                                     [](const NamedColour& c, const std::string& n) { return std::strcmp(c.name, n.c_str()) < 0; });
    if (it == end || name != it->name)
        throw exception::format("parse_color: Invalid color name '%s'", name.c_str());
    return rgba8(it->r, it->g, it->b, it->a);
}

trans_affine parser::parse_transform(const std::string& text)
{
    trans_affine total;
    const char* p = text.c_str();
    while (*p)
    {
        if (!std::islower(static_cast<unsigned char>(*p)))
        {
            ++p;
            continue;
        }
        auto starts = [&](const char* name) { return std::strncmp(p, name, std::strlen(name)) == 0; };
        trans_affine m;
        if (starts("matrix"))
        {
            const auto a = transformArguments(p, 6);
            if (a.size() != 6)
                throw exception("parse_matrix: Invalid number of arguments");
            m = trans_affine(a[0], a[1], a[2], a[3], a[4], a[5]);
        }
        else if (starts("translate"))
        {
            const auto a = transformArguments(p, 2);
            m = trans_affine_translation(a.empty() ? 0.0 : a[0], a.size() > 1 ? a[1] : 0.0);
        }
        else if (starts("rotate"))
        {
            const auto a = transformArguments(p, 3);
            if (a.size() == 1)
            {
                m = trans_affine_rotation(deg2rad(a[0]));
            }
            else if (a.size() == 3)
            {
                m = trans_affine_translation(-a[1], -a[2]);
                m *= trans_affine_rotation(deg2rad(a[0]));
                m *= trans_affine_translation(a[1], a[2]);
            }
            else
            {
                throw exception("parse_rotate: Invalid number of arguments");
            }
        }
        else if (starts("scale"))
        {
            const auto a = transformArguments(p, 2);
            const double sx = a.empty() ? 1.0 : a[0];
            m = trans_affine_scaling(sx, a.size() > 1 ? a[1] : sx);
        }
        else if (starts("skewX"))
        {
            const auto a = transformArguments(p, 1);
            m = trans_affine_skewing(deg2rad(a.empty() ? 0.0 : a[0]), 0.0);
        }
        else if (starts("skewY"))
        {
            const auto a = transformArguments(p, 1);
            m = trans_affine_skewing(0.0, deg2rad(a.empty() ? 0.0 : a[0]));
        }
        else
        {
            ++p;
            continue;
        }
        total.premultiply(m);
    }
    return total;
}

double parser::parse_length(const std::string& text)
{
    const char* p = text.c_str();
    while (isBlank(*p))
        ++p;
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v))
        v = 0.0;
    std::string unit = trim(end ? end : "");
    if (unit == "pc")
        return v * 4.2175176;
    if (unit == "cm")
        return v * 10.0;
    if (unit == "m")
        return v * 1000.0;
    if (unit == "in")
        return v * 25.4;
    if (unit.empty() || unit == "px" || unit == "pt" || unit == "em" || unit == "ex" || unit == "%")
        return v * 0.35277778;
    return v;
}

bool parser::view_box(double out[4]) const
{
    if (!m_hasViewBox)
        return false;
    std::copy(m_viewBox, m_viewBox + 4, out);
    return true;
}

void parser::parse(const char* text, std::size_t length)
{
    // A start tag waits until the next event, so that all its attributes are known.
    bool pending = false;
    std::string pendingName;
    std::vector<Attribute> pendingAttributes;
    auto flush = [&] {
        if (pending)
        {
            pending = false;
            startElement(pendingName, pendingAttributes);
        }
    };
    auto isNameChar = [](char c) { return c && !isBlank(c) && c != '>' && c != '/' && c != '=' && c != '<'; };

    const char* p = text;
    const char* end = text + length;
    auto startsWith = [&](const char* s) {
        const std::size_t n = std::strlen(s);
        return std::size_t(end - p) >= n && std::memcmp(p, s, n) == 0;
    };
    auto find = [&](const char* from, const char* s) -> const char* {
        const std::size_t n = std::strlen(s);
        for (const char* q = from; q + n <= end; ++q)
            if (std::memcmp(q, s, n) == 0)
                return q;
        return nullptr;
    };

    while (p < end)
    {
        if (*p != '<')
        {
            const char* q = p;
            while (q < end && *q != '<')
                ++q;
            const std::string text(p, q);
            if (std::any_of(text.begin(), text.end(), [](char c) { return !isBlank(c); }))
            {
                flush();
                content(text);
            }
            p = q;
            continue;
        }
        if (startsWith("<!--"))
        {
            const char* close = find(p + 4, "-->");
            if (!close)
                return;
            flush();
            p = close + 3;
            continue;
        }
        if (startsWith("<![CDATA["))
        {
            const char* close = find(p + 9, "]]>");
            if (!close)
                return;
            flush();
            content(std::string(p + 9, close));
            p = close + 3;
            continue;
        }
        if (startsWith("<?"))
        {
            const char* close = find(p + 2, "?>");
            if (!close)
                return;
            p = close + 2;
            continue;
        }
        if (startsWith("<!"))
        {
            const char* close = find(p + 2, ">");
            if (!close)
                return;
            p = close + 1;
            continue;
        }
        if (startsWith("</"))
        {
            p += 2;
            const char* nameStart = p;
            while (p < end && isNameChar(*p))
                ++p;
            const std::string name(nameStart, p);
            while (p < end && isBlank(*p))
                ++p;
            if (name.empty() || p >= end || *p != '>')
                return;
            ++p;
            flush();
            endElement(name);
            continue;
        }

        // A start tag.
        ++p;
        const char* nameStart = p;
        while (p < end && isNameChar(*p))
            ++p;
        if (p == nameStart)
            return;
        flush();
        std::string name(nameStart, p);
        std::vector<Attribute> attributes;
        bool closed = false;
        bool empty = false;
        while (p < end)
        {
            while (p < end && isBlank(*p))
                ++p;
            if (p >= end)
                break;
            if (*p == '>')
            {
                ++p;
                closed = true;
                break;
            }
            if (*p == '/')
            {
                if (p + 1 < end && p[1] == '>')
                {
                    p += 2;
                    closed = true;
                    empty = true;
                }
                break;
            }
            const char* attrStart = p;
            while (p < end && isNameChar(*p))
                ++p;
            if (p == attrStart)
                break;
            std::string attrName(attrStart, p);
            while (p < end && isBlank(*p))
                ++p;
            if (p >= end || *p != '=')
                break;
            ++p;
            while (p < end && isBlank(*p))
                ++p;
            if (p >= end || (*p != '"' && *p != '\''))
                break;
            const char quote = *p++;
            const char* valueStart = p;
            while (p < end && *p != quote && *p != '<')
                ++p;
            if (p >= end || *p != quote)
                break;
            attributes.emplace_back(std::move(attrName), std::string(valueStart, p));
            ++p;
        }
        if (!closed)
            return;
        pending = true;
        pendingName = std::move(name);
        pendingAttributes = std::move(attributes);
        if (empty)
        {
            flush();
            endElement(pendingName);
        }
    }
}

void parser::startElement(const std::string& name, const std::vector<Attribute>& attributes)
{
    if (m_inClipPath)
        return;
    m_gathered.clear();
    if (name == "svg")
    {
        for (const auto& [key, value] : attributes)
        {
            if (key == "width")
                m_width = parse_length(value);
            else if (key == "height")
                m_height = parse_length(value);
            else if (key == "viewBox")
            {
                double v[4];
                if (std::sscanf(value.c_str(), "%lf %lf %lf %lf", &v[0], &v[1], &v[2], &v[3]) == 4 &&
                    std::all_of(v, v + 4, [](double x) { return std::isfinite(x); }))
                {
                    std::copy(v, v + 4, m_viewBox);
                    m_hasViewBox = true;
                }
            }
        }
    }
    else if (name == "g")
    {
        m_path.push_attr();
        for (const auto& [key, value] : attributes)
            genericAttribute(key, value);
    }
    else if (name == "clipPath")
    {
        m_path.push_attr();
        m_inClipPath = true;
    }
    else if (name == "path")
    {
        if (m_inPath)
            throw exception("start_element: Nested path");
        m_path.begin_path();
        for (const auto& [key, value] : attributes)
        {
            if (key == "d")
                parse_path_data(m_path.storage(), value.c_str());
            else
                genericAttribute(key, value);
        }
        m_path.end_path();
        m_inPath = true;
    }
    else if (name == "rect")
        parseRect(attributes);
    else if (name == "circle")
        parseCircle(attributes);
    else if (name == "ellipse")
        parseEllipse(attributes);
    else if (name == "line")
        parseLine(attributes);
    else if (name == "polyline")
        parsePoly(attributes, false);
    else if (name == "polygon")
        parsePoly(attributes, true);
    else if (name == "linearGradient")
        parseGradient(attributes, false);
    else if (name == "radialGradient")
        parseGradient(attributes, true);
    else if (name == "stop")
        parseStop(attributes);
    else if (name == "title")
        m_inTitle = true;
}

void parser::endElement(const std::string& name)
{
    if (m_inClipPath)
    {
        if (name == "clipPath")
        {
            m_inClipPath = false;
            m_path.pop_attr();
        }
        return;
    }
    if (name == "g")
        m_path.pop_attr();
    else if (name == "path")
        m_inPath = false;
    else if (name == "linearGradient" || name == "radialGradient")
        m_path.EndGradient();
    else if (name == "title")
    {
        m_title = m_gathered;
        m_inTitle = false;
    }
}

void parser::content(const std::string& text)
{
    // Only a title keeps its text; nothing else reads it, so the gathering stays bounded.
    if (m_inTitle && m_gathered.size() < 4096)
        m_gathered += text;
}

void parser::parseStyle(const std::string& text, int depth)
{
    std::size_t start = 0;
    while (start <= text.size())
    {
        std::size_t semi = text.find(';', start);
        if (semi == std::string::npos)
            semi = text.size();
        const std::string declaration = text.substr(start, semi - start);
        const std::size_t colon = declaration.find(':');
        if (colon != std::string::npos)
            genericAttribute(trim(declaration.substr(0, colon)), trim(declaration.substr(colon + 1)), depth + 1);
        start = semi + 1;
    }
}

bool parser::genericAttribute(const std::string& name, const std::string& value, int depth)
{
    if (name == "style")
    {
        // A declaration of a style inside a style is not followed.
        if (depth == 0)
            parseStyle(value, depth);
        return true;
    }
    if (name == "stop-color")
    {
        m_stopColour = parse_color(value);
        m_stopColourGiven = true;
        return true;
    }
    if (name == "stop-opacity")
    {
        m_stopOpacity = opacity(value);
        return true;
    }
    if (name == "viewBox")
        return false;

    const bool known = name == "fill" || name == "fill-opacity" || name == "fill-rule" || name == "stroke" ||
                       name == "stroke-width" || name == "stroke-linecap" || name == "stroke-linejoin" ||
                       name == "stroke-miterlimit" || name == "stroke-opacity" || name == "transform";
    if (!known)
        return false;
    path_style& s = m_path.cur_attr();
    if (name == "fill")
    {
        const std::string v = trim(value);
        if (v == "none")
            s.fill_flag = false;
        else if (v.compare(0, 3, "url") == 0)
        {
            s.fill_gradient_id = gradientReference(v);
            s.fill_flag = true;
        }
        else
        {
            s.fill_color = parse_color(v);
            s.fill_gradient_id.clear();
            s.fill_flag = true;
        }
    }
    else if (name == "fill-opacity")
        s.fill_opacity = opacity(value);
    else if (name == "fill-rule")
        s.even_odd_flag = trim(value) == "evenodd";
    else if (name == "stroke")
    {
        const std::string v = trim(value);
        if (v == "none")
            s.stroke_flag = false;
        else if (v.compare(0, 3, "url") == 0)
        {
            s.stroke_gradient_id = gradientReference(v);
            s.stroke_flag = true;
        }
        else
        {
            s.stroke_color = parse_color(v);
            s.stroke_gradient_id.clear();
            s.stroke_flag = true;
        }
    }
    else if (name == "stroke-width")
        s.stroke_width = std::max(0.0, number(value));
    else if (name == "stroke-linecap")
    {
        const std::string v = trim(value);
        if (v == "butt")
            s.line_cap = butt_cap;
        else if (v == "square")
            s.line_cap = square_cap;
        else if (v == "round")
            s.line_cap = round_cap;
    }
    else if (name == "stroke-linejoin")
    {
        const std::string v = trim(value);
        if (v == "miter")
            s.line_join = miter_join;
        else if (v == "round")
            s.line_join = round_join;
        else if (v == "bevel")
            s.line_join = bevel_join;
    }
    else if (name == "stroke-miterlimit")
        s.miter_limit = std::max(1.0, number(value));
    else if (name == "stroke-opacity")
        s.stroke_opacity = opacity(value);
    else if (name == "transform")
    {
        trans_affine t = parse_transform(value);
        t *= s.transform;
        s.transform = t;
    }
    return true;
}

void parser::parseRect(const std::vector<Attribute>& attributes)
{
    m_path.begin_path();
    double x = 0, y = 0, w = 0, h = 0, rx = 0, ry = 0;
    for (const auto& [key, value] : attributes)
    {
        if (genericAttribute(key, value))
            continue;
        if (key == "x")
            x = number(value);
        else if (key == "y")
            y = number(value);
        else if (key == "width")
            w = number(value);
        else if (key == "height")
            h = number(value);
        else if (key == "rx")
            rx = number(value);
        else if (key == "ry")
            ry = number(value);
    }
    if (w != 0.0 && h != 0.0)
    {
        if (w < 0.0)
            throw exception::format("parse_rect: Invalid width: %f", w);
        if (h < 0.0)
            throw exception::format("parse_rect: Invalid height: %f", h);
        path_storage& s = m_path.storage();
        const double r = std::min(std::max(rx, ry), std::min(w, h) / 2.0);
        if (r > 0.0)
        {
            // Corners as cubic quarter arcs, flattened at the drawing's own scale.
            const double k = r * 0.5522847498;
            s.move_to(x + r, y);
            s.line_to(x + w - r, y);
            s.curve4(x + w - r + k, y, x + w, y + r - k, x + w, y + r);
            s.line_to(x + w, y + h - r);
            s.curve4(x + w, y + h - r + k, x + w - r + k, y + h, x + w - r, y + h);
            s.line_to(x + r, y + h);
            s.curve4(x + r - k, y + h, x, y + h - r + k, x, y + h - r);
            s.line_to(x, y + r);
            s.curve4(x, y + r - k, x + r - k, y, x + r, y);
            s.close_polygon();
        }
        else
        {
            s.move_to(x, y);
            s.line_to(x + w, y);
            s.line_to(x + w, y + h);
            s.line_to(x, y + h);
            s.close_polygon();
        }
    }
    m_path.end_path();
}

void parser::parseCircle(const std::vector<Attribute>& attributes)
{
    m_path.begin_path();
    double cx = 0, cy = 0, r = 0;
    for (const auto& [key, value] : attributes)
    {
        if (genericAttribute(key, value))
            continue;
        if (key == "cx")
            cx = number(value);
        else if (key == "cy")
            cy = number(value);
        else if (key == "r")
            r = number(value);
    }
    quarterArcs(m_path.storage(), cx, cy, r, r, 0.55191502449, false);
    m_path.end_path();
}

void parser::parseEllipse(const std::vector<Attribute>& attributes)
{
    m_path.begin_path();
    double cx = 0, cy = 0, rx = 0, ry = 0;
    for (const auto& [key, value] : attributes)
    {
        if (genericAttribute(key, value))
            continue;
        if (key == "cx")
            cx = number(value);
        else if (key == "cy")
            cy = number(value);
        else if (key == "rx")
            rx = number(value);
        else if (key == "ry")
            ry = number(value);
    }
    if (rx != 0.0 && ry != 0.0)
    {
        if (rx < 0.0)
            throw exception::format("parse_ellipse: Invalid x-radius: %f", rx);
        if (ry < 0.0)
            throw exception::format("parse_ellipse: Invalid y-radius: %f", ry);
        quarterArcs(m_path.storage(), cx, cy, rx, ry, 0.56, true);
        m_path.storage().close_polygon();
    }
    m_path.end_path();
}

void parser::parseLine(const std::vector<Attribute>& attributes)
{
    m_path.begin_path();
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    for (const auto& [key, value] : attributes)
    {
        if (genericAttribute(key, value))
            continue;
        if (key == "x1")
            x1 = number(value);
        else if (key == "y1")
            y1 = number(value);
        else if (key == "x2")
            x2 = number(value);
        else if (key == "y2")
            y2 = number(value);
    }
    m_path.storage().move_to(x1, y1);
    m_path.storage().line_to(x2, y2);
    m_path.end_path();
}

void parser::parsePoly(const std::vector<Attribute>& attributes, bool close)
{
    m_path.begin_path();
    std::vector<double> points;
    for (const auto& [key, value] : attributes)
    {
        if (genericAttribute(key, value))
            continue;
        if (key == "points")
            points = numbers(value);
    }
    if (points.size() < 2)
        throw exception("parse_poly: Too few coordinates");
    if (points.size() % 2 != 0)
        throw exception("parse_poly: Odd number of coordinates");
    path_storage& s = m_path.storage();
    s.move_to(points[0], points[1]);
    for (std::size_t i = 2; i + 1 < points.size(); i += 2)
        s.line_to(points[i], points[i + 1]);
    if (close)
        s.close_polygon();
    m_path.end_path();
}

void parser::parseGradient(const std::vector<Attribute>& attributes, bool radial)
{
    m_path.StartGradient(radial);
    gradient* g = m_path.current_gradient();
    for (const auto& [key, value] : attributes)
    {
        if (key == "id")
            g->id = value;
        else if (key == "gradientTransform")
        {
            g->matrix *= parse_transform(value);
        }
        else
            g->set_attribute(key, value);
    }
}

void parser::parseStop(const std::vector<Attribute>& attributes)
{
    m_stopColour = rgba8(0, 0, 0, 0);
    m_stopColourGiven = false;
    m_stopOpacity = 1.0;
    double offset = 0.0;
    for (const auto& [key, value] : attributes)
    {
        if (key == "offset")
            offset = number(value);
        else if (key == "stop-color" || key == "stop-opacity")
            genericAttribute(key, value);
        else if (key == "style")
        {
            // Only the stop's own declarations count here.
            std::size_t start = 0;
            while (start <= value.size())
            {
                std::size_t semi = value.find(';', start);
                if (semi == std::string::npos)
                    semi = value.size();
                const std::string declaration = value.substr(start, semi - start);
                const std::size_t colon = declaration.find(':');
                if (colon != std::string::npos)
                {
                    const std::string n = trim(declaration.substr(0, colon));
                    if (n == "stop-color" || n == "stop-opacity")
                        genericAttribute(n, trim(declaration.substr(colon + 1)), 1);
                }
                start = semi + 1;
            }
        }
    }
    gradient* g = m_path.current_gradient();
    if (!g)
        throw exception("parse_gradient_stop() outside of gradient tag!\n");
    rgba8 colour = m_stopColourGiven ? m_stopColour : rgba8(0, 0, 0, 0);
    if (m_stopColourGiven)
        colour.a = int8u(std::lround(colour.a * m_stopOpacity));
    g->add_stop(offset, colour);
}

} // namespace agg::svg
