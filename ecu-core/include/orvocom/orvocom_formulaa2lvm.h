#pragma once
// The formula machine of definition formulas and pin scripts: a formula text is compiled into a
// postfix program (numbers, input variables X, X1, X2 ..., references to options, tables, maps
// and channels, system constants read in place, a small function library and the C operators)
// and the program is evaluated in doubles against a calibration.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "orvo/orvo_exception.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"

namespace orvo::parsers {
class Reporter;
}

namespace orvocom {

class ICalibration;
class MetaObject;

/// An error while a program runs.
class FormulaA2LVMException : public orvo::Exception
{
public:
    using orvo::Exception::Exception;
};

class FormulaA2LVM
{
public:
    /// A program step, also an element of the value stack and of the input list. The kind is a
    /// symbol number of the formula grammar (orvo::parsers::lang_formula_a2l::Symbol).
    struct Entry
    {
        std::int32_t kind = 0;
        union Payload {
            double number;
            /// An input variable's index, or an object reference's slot (-1 for none).
            std::int64_t index;
            struct
            {
                std::int32_t function;
                std::int32_t count;
            } call;
        } payload{0.0};

        static Entry ofNumber(double value);
    };

    /// The functions by index ("sin" is 0 ... "interp" is 19); arity -1 means variadic.
    struct Function
    {
        const char* name;
        std::int32_t minimum;
        std::int32_t maximum;
    };
    static const std::vector<Function>& functions();

    /// Clears the program and keeps the text, then parses one expression from its start against
    /// the context's definition and system constants. Errors go to the reporter (a throwing one
    /// turns the first into an exception); without a reporter they are thrown. False when an
    /// error was reported.
    bool compile(ICalibration* context, const std::string& utf8Text, orvo::parsers::Reporter* reporter);
    bool compile(ICalibration* context, const orvo::String& text, orvo::parsers::Reporter* reporter);
    /// NaN for an empty program or one that leaves nothing; throws FormulaA2LVMException.
    double run();

    /// What X (or X1), X2 ... stand for; filled by the caller before a run.
    std::vector<Entry>& inputs() { return m_inputs; }
    void setInputs(const std::vector<double>& values);

    const std::vector<Entry>& program() const { return m_program; }
    const std::string& text() const { return m_text; }
    /// Null once the calibration is gone.
    ICalibration* context() const { return m_context.get(); }
    /// The object an ObjectReference entry names, null when none or gone.
    MetaObject* objectOf(const Entry& entry) const;

private:
    friend class FormulaA2LParser;

    double valueOf(const Entry& entry) const;
    const Entry& resolve(const Entry& entry) const;
    void call(std::int32_t function, std::int32_t count);
    Entry pop();

    orvo::GuardedPtr<ICalibration> m_context;
    std::string m_text;
    std::vector<Entry> m_program;
    std::vector<Entry> m_stack;
    std::vector<Entry> m_inputs;
    // Objects are held guarded, so a program that outlives its definition reads null.
    std::vector<orvo::GuardedPtr<MetaObject>> m_objects;
};

/// Owns a machine made on first use.
class FormulaA2LVMHolder
{
public:
    FormulaA2LVM& get();
    bool compile(ICalibration* context, const std::string& utf8Text, orvo::parsers::Reporter* reporter)
    {
        return get().compile(context, utf8Text, reporter);
    }
    /// NaN while no machine exists.
    double run();
    bool exists() const { return m_machine != nullptr; }

private:
    std::unique_ptr<FormulaA2LVM> m_machine;
};

} // namespace orvocom
