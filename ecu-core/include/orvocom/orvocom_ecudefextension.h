#pragma once
// What an ECU definition extension file (JSON) adds to a definition: connectors with their
// sections and pins, the ECU's timer, switch, analogue and PWM resources, system constants, and
// the name patterns that offer definition objects as pin options. Several files merge into one
// extension, each merged by id into what the earlier ones gave.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orvo/orvo_colourrgba.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_namepatternset.h"

namespace orvo {
class JsonValue;
}

namespace orvocom {

class MetaObject;

/// One extension file known to a definition or a calibration.
struct ExtensionFileSource
{
    /// Reads the whole file; throws orvo::Exception when it cannot be read.
    static std::shared_ptr<ExtensionFileSource> fromFile(const orvo::String& path);
    static std::shared_ptr<ExtensionFileSource> fromText(const orvo::String& path, std::string text);
    /// As a calibration file stored it.
    static std::shared_ptr<ExtensionFileSource> fromStored(const orvo::String& fileName, std::string key,
                                                           std::string text);
    /// The SHA-256 of the path's UTF-8 form in lower-case hexadecimal: equal keys, same path.
    static std::string keyOf(const orvo::String& path);

    /// The file-name part of the path; the source name of messages.
    orvo::String fileName;
    std::string key;
    std::string text;
    /// Kept and passed on, not interpreted here.
    bool flag = false;
};

class EcuDefExtension : public std::enable_shared_from_this<EcuDefExtension>
{
public:
    static constexpr const wchar_t* DefaultFileExtension = L"orvoedx";
    /// The file-dialog filter for DefaultFileExtension.
    static orvo::String fileFilter();

    enum Shape : std::int32_t { NoShape = 0, Rect = 1, RoundRect = 2, Circle = 3 };
    enum WirePattern : std::int32_t { Solid = 0, Diagonal = 1, Transverse = 2, Longitudinal = 3, Line = 4 };
    enum Direction : std::int32_t { Input = 0, Output = 1, InputOutput = 2, NoDirection = 3 };
    enum OptionGroupId : std::size_t { SwitchInputs, A2dOptions, PwmOptions, OutPinOptions, TimerOptions };

    struct Point
    {
        double x = 0, y = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    struct Size
    {
        double width = 0, height = 0;
        friend bool operator==(const Size&, const Size&) = default;
    };
    struct OptionalInt
    {
        bool set = false;
        std::int32_t value = 0;
        friend bool operator==(const OptionalInt&, const OptionalInt&) = default;
    };
    struct Wire
    {
        std::vector<orvo::ColourRgba> colours;
        std::vector<double> widths;
        std::int32_t pattern = Solid;
        std::string text;
    };
    struct UsedIf
    {
        std::string func, expr, option;
    };
    struct DiagramItem
    {
        std::string id;
        std::int32_t shape = Rect;
        double radius = 0;
        double strokeWidth = 1.0;
        bool fill = false;
        Point pos;
        Size size;
        std::string comment;
    };
    struct ConnectorSection;
    struct Pin
    {
        std::weak_ptr<ConnectorSection> section;
        std::string id, func;
        std::int32_t dir = NoDirection;
        OptionalInt pwm, outPin, swt, a2d, timer;
        std::int32_t pullup = 0;
        std::string mux;
        Point pos;
        Size size;
        std::int32_t shape = NoShape;
        std::string comment;
        Wire wire;
        std::vector<UsedIf> usedIf;
    };
    struct Connector;
    struct ConnectorSection
    {
        std::weak_ptr<Connector> connector;
        std::string id;
        Point pos, pinOffset;
        Size size;
        std::string comment;
        std::vector<std::shared_ptr<Pin>> pins;
        std::vector<std::shared_ptr<DiagramItem>> diagram;
    };
    struct Connector
    {
        std::string id, part, comment;
        Point pos;
        Size size;
        std::vector<std::shared_ptr<ConnectorSection>> sections;
    };
    struct Timer
    {
        std::int32_t id = 0;
        std::int32_t tcAlias = 0;
        bool valid = true;
        std::string name, comment;
        std::vector<std::string> channels;
    };
    struct Switch
    {
        std::int32_t id = 0;
        bool valid = true;
        std::string channel, comment;
    };
    struct A2D
    {
        std::int32_t id = 0;
        std::string channel, name;
        std::int32_t pullup = 0;
        std::string comment;
    };
    struct PWM
    {
        std::int32_t id = 0;
        OptionalInt outPin;
        std::string comment;
    };
    struct SystemConstant
    {
        std::string id, value;
    };
    struct OptionGroup
    {
        /// Excluded by one of its own names: never; else included by one of its names, else by an
        /// object at the same address that is not itself excluded.
        bool matches(const MetaObject& object) const;

        std::vector<orvo::String> includePatterns;
        std::vector<orvo::String> excludePatterns;
        /// Compiled on first use; emptied whenever another file is read.
        mutable NamePatternSet includeSet;
        mutable NamePatternSet excludeSet;
    };

    static std::shared_ptr<EcuDefExtension> create();

    /// Merges one file. A syntax error throws orvo::parsers::ErrorException, any other fault of
    /// the file orvo::Exception, orvo::narrow_cast_error or orvo::JsonInvalidType; a file that
    /// fails changes nothing, so what earlier files gave stays as it was.
    void load(std::string_view text, const orvo::String& sourceName);
    void load(const ExtensionFileSource& source) { load(source.text, source.fileName); }

    bool isOption(const MetaObject& object, OptionGroupId group) const
    {
        return m_content.optionGroups[group].matches(object);
    }

    /// The first pin (connectors, sections, pins in order) with that number; null when none.
    const Pin* findPinByA2D(std::int32_t number) const;
    const Pin* findPinBySwitch(std::int32_t number) const;
    const Pin* findPinByPwm(std::int32_t number) const;
    const Pin* findPinByOutPin(std::int32_t number) const;

    struct Content
    {
        std::string ecuFamily;
        std::vector<std::shared_ptr<Connector>> connectors;
        Size defaultPinSize{1.0, 1.0};
        std::int32_t defaultPinShape = Circle;
        std::vector<std::shared_ptr<Timer>> timers;
        std::vector<std::shared_ptr<Switch>> switches;
        std::vector<std::shared_ptr<A2D>> a2ds;
        std::vector<std::shared_ptr<PWM>> pwms;
        std::vector<std::shared_ptr<SystemConstant>> systemConstants;
        std::array<OptionGroup, 5> optionGroups;
    };

    const Content& content() const { return m_content; }
    const std::string& ecuFamily() const { return m_content.ecuFamily; }
    const std::vector<std::shared_ptr<Connector>>& connectors() const { return m_content.connectors; }
    Size defaultPinSize() const { return m_content.defaultPinSize; }
    std::int32_t defaultPinShape() const { return m_content.defaultPinShape; }
    const std::vector<std::shared_ptr<Timer>>& timers() const { return m_content.timers; }
    const std::vector<std::shared_ptr<Switch>>& switches() const { return m_content.switches; }
    const std::vector<std::shared_ptr<A2D>>& a2ds() const { return m_content.a2ds; }
    const std::vector<std::shared_ptr<PWM>>& pwms() const { return m_content.pwms; }
    const std::vector<std::shared_ptr<SystemConstant>>& systemConstants() const { return m_content.systemConstants; }
    const OptionGroup& optionGroup(OptionGroupId group) const { return m_content.optionGroups[group]; }

private:
    EcuDefExtension() = default;

    Content m_content;
};

} // namespace orvocom
