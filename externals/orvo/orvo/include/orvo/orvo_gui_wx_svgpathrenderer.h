#pragma once
// The drawing of an SVG document: numbered paths with the style each was ended with, the
// attribute stack the parser works on, and linear and radial colour gradients. Rendering goes
// through Anti-Grain Geometry's scan-line rasterizer into lent pixel memory.

#include <agg_color_rgba.h>
#include <agg_math_stroke.h>
#include <agg_path_storage.h>
#include <agg_trans_affine.h>

#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvo::gui::wx {
struct RawSurface;
}

namespace agg::svg {

/// Every error of the SVG parser and of the path renderer, with its formatted message.
class exception : public std::runtime_error
{
public:
    explicit exception(const std::string& message) : std::runtime_error(message) {}
    /// printf-style formatting of the message.
    static exception format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
};

struct path_style
{
    unsigned index = 0;
    rgba8 fill_color{0, 0, 0, 255};
    rgba8 stroke_color{0, 0, 0, 255};
    bool fill_flag = true;
    bool stroke_flag = false;
    bool even_odd_flag = true;
    line_join_e line_join = miter_join;
    line_cap_e line_cap = butt_cap;
    double miter_limit = 4.0;
    double stroke_width = 1.0;
    /// Factors on the alpha of fill and stroke, colour and gradient alike.
    double fill_opacity = 1.0;
    double stroke_opacity = 1.0;
    trans_affine transform;
    std::string stroke_gradient_id;
    std::string fill_gradient_id;
};

class gradient
{
public:
    enum kind_e
    {
        linear = 0,
        radial = 1,
    };
    using colour_table = std::array<rgba8, 256>;

    gradient();
    virtual ~gradient();
    /// The offset is clamped to 0..1.
    virtual void add_stop(double offset, const rgba8& colour);
    virtual void finish() = 0;
    virtual std::unique_ptr<gradient> clone() const = 0;

    bool attribute(const std::string& name, std::string& value) const;
    void set_attribute(const std::string& name, const std::string& value);
    std::string href() const;

    trans_affine matrix;
    std::string id;
    int kind = linear;
    unsigned stop_count = 0;

    const colour_table& colours() const
    {
        return m_table;
    }
    /// False until a table was built from at least two distinct stop offsets.
    bool table_built() const
    {
        return m_built;
    }

protected:
    /// A number read like atof: the leading number, the rest ignored.
    double number(const char* name, double fallback) const;
    void build_colour_table();

private:
    struct stop
    {
        double offset;
        rgba8 colour;
    };
    std::vector<stop> m_stops;
    colour_table m_table{};
    bool m_built = false;
    std::map<std::string, std::string> m_attributes;
};

class linear_gradient : public gradient
{
public:
    void finish() override;
    std::unique_ptr<gradient> clone() const override;
};

class radial_gradient : public gradient
{
public:
    void finish() override;
    std::unique_ptr<gradient> clone() const override;
};

class path_renderer
{
public:
    path_renderer();
    ~path_renderer();
    path_renderer(const path_renderer&) = delete;
    path_renderer& operator=(const path_renderer&) = delete;

    // The attribute stack.
    void push_attr();
    void pop_attr();
    path_style& cur_attr();

    // Paths: each begins with a copy of the current style and ends with the then current one.
    void begin_path();
    void end_path();
    path_storage& storage()
    {
        return m_storage;
    }
    bool path_open() const
    {
        return m_path_open;
    }

    // Gradients, between StartGradient and EndGradient.
    void StartGradient(bool radial);
    void EndGradient();
    gradient* current_gradient()
    {
        return m_current_gradient;
    }
    const gradient* find_gradient(const std::string& id) const;
    std::size_t gradient_count() const
    {
        return m_gradients.size();
    }

    std::size_t path_count() const
    {
        return m_styles.size();
    }
    const path_style& style(std::size_t i) const
    {
        return m_styles[i];
    }

    /// x, y, width, height of every stored vertex (control points included) under its path's
    /// own transform; (1, 1, -1, -1) without vertices.
    void bounding_box(double& x, double& y, double& w, double& h);

    /// Draws every path; clip box in pixels (x1, y1, x2, y2 inclusive).
    void render(const orvo::gui::wx::RawSurface& surface, const trans_affine& mtx, int clipX1, int clipY1,
                int clipX2, int clipY2, double opacity);

private:
    path_storage m_storage;
    std::vector<path_style> m_styles;
    std::vector<path_style> m_stack;
    std::vector<std::unique_ptr<gradient>> m_gradients;
    gradient* m_current_gradient = nullptr;
    bool m_path_open = false;
};

/// Reads SVG path data (the "d" attribute) into the storage's current path.
void parse_path_data(path_storage& storage, const char* text);

} // namespace agg::svg
