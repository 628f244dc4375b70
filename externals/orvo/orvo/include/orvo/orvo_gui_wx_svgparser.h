#pragma once
// Reads the SVG subset of icons into a path renderer: shapes, paths, groups, transforms,
// styles and linear and radial gradients. Malformed XML ends the reading quietly (what was
// read stays); bad values inside the known elements throw agg::svg::exception.

#include <string>
#include <vector>

#include "orvo/orvo_gui_wx_svgpathrenderer.h"

namespace agg::svg {

class parser
{
public:
    explicit parser(path_renderer& renderer) : m_path(renderer) {}

    void parse(const char* text, std::size_t length);

    const std::string& title() const
    {
        return m_title;
    }
    /// The root's viewBox; false when it had none of four numbers.
    bool view_box(double out[4]) const;
    double width() const
    {
        return m_width;
    }
    double height() const
    {
        return m_height;
    }

    // The value readers, also used for single values.
    static rgba8 parse_color(const std::string& text);
    static trans_affine parse_transform(const std::string& text);
    /// A root length in millimetres.
    static double parse_length(const std::string& text);

private:
    using Attribute = std::pair<std::string, std::string>;

    void startElement(const std::string& name, const std::vector<Attribute>& attributes);
    void endElement(const std::string& name);
    void content(const std::string& text);
    bool genericAttribute(const std::string& name, const std::string& value, int depth = 0);
    void parseStyle(const std::string& text, int depth);
    void parseRect(const std::vector<Attribute>& attributes);
    void parseCircle(const std::vector<Attribute>& attributes);
    void parseEllipse(const std::vector<Attribute>& attributes);
    void parseLine(const std::vector<Attribute>& attributes);
    void parsePoly(const std::vector<Attribute>& attributes, bool close);
    void parseGradient(const std::vector<Attribute>& attributes, bool radial);
    void parseStop(const std::vector<Attribute>& attributes);

    path_renderer& m_path;
    std::string m_title;
    std::string m_gathered;
    double m_viewBox[4] = {0, 0, 0, 0};
    bool m_hasViewBox = false;
    double m_width = -1;
    double m_height = -1;
    rgba8 m_stopColour{0, 0, 0, 0};
    bool m_stopColourGiven = false;
    double m_stopOpacity = 1.0;
    bool m_inPath = false;
    bool m_inClipPath = false;
    bool m_inTitle = false;
};

} // namespace agg::svg
