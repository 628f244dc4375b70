#pragma once
// The exception family of the class library. Constructing an Exception with a message writes
// "orvo::Exception: <message>" to the application log at level Error and flushes it.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "orvo/orvo_string.h"

namespace orvo {

class Exception : public std::runtime_error
{
public:
    Exception();
    explicit Exception(const String& message);
    Exception(const String& message, const String& details);
    Exception(const Exception& other) = default;
    ~Exception() override;

    virtual String message() const
    {
        return m_message;
    }
    virtual String details() const
    {
        return m_details;
    }

protected:
    struct NoLog
    {
    };
    /// For subclasses whose construction must not write to the log.
    Exception(NoLog, const String& message, const String& details = String());

private:
    String m_message;
    String m_details;
};

#define ORVO_DECLARE_EXCEPTION(Name, Base)                                                         \
    class Name : public Base                                                                       \
    {                                                                                              \
    public:                                                                                        \
        using Base::Base;                                                                          \
    }

ORVO_DECLARE_EXCEPTION(NonFatalException, Exception);
ORVO_DECLARE_EXCEPTION(SendDelegateFailure, Exception);

/// A broken internal invariant; never written to the log.
class InternalException : public Exception
{
public:
    explicit InternalException(const String& message) : Exception(NoLog{}, message) {}
    InternalException(const String& message, const String& details) : Exception(NoLog{}, message, details) {}
};

class ObjectExpiredException : public Exception
{
public:
    ObjectExpiredException();
    using Exception::Exception;
};

class OperationAbortedException : public Exception
{
public:
    OperationAbortedException();
    using Exception::Exception;
};

class MessageDelegateServerCorruptedException : public Exception
{
public:
    MessageDelegateServerCorruptedException();
    using Exception::Exception;
};

/// Thrown by the range-checked numeric conversions; not an orvo::Exception, never logged.
class narrow_cast_error : public std::exception
{
public:
    explicit narrow_cast_error(std::string text) : m_text(std::move(text)) {}
    const char* what() const noexcept override
    {
        return m_text.c_str();
    }

private:
    std::string m_text;
};

namespace detail {
[[noreturn]] void throwNarrowCast(const char* signature);
}

template <class To, class From>
To narrow_cast(From value)
{
    static_assert(std::is_integral_v<To> && std::is_integral_v<From>);
    const To result = static_cast<To>(value);
    const bool signChanged = std::is_signed_v<To> != std::is_signed_v<From> && ((result < To{}) != (value < From{}));
    if (static_cast<From>(result) != value || signChanged)
        detail::throwNarrowCast(__PRETTY_FUNCTION__);
    return result;
}

} // namespace orvo
