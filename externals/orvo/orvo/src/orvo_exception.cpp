#include "orvo/orvo_exception.h"

#include "orvo/orvo_logging.h"

namespace orvo {

namespace {
void logException(const String& message)
{
    if (auto* logger = logging::Logger::instance())
        logger->exception(message);
}
} // namespace

Exception::Exception() : Exception(String("orvo::Exception"))
{
}

Exception::Exception(const String& message) : std::runtime_error(ToAnsi(message)), m_message(message)
{
    logException(m_message);
}

Exception::Exception(const String& message, const String& details)
    : std::runtime_error(ToAnsi(message)), m_message(message), m_details(details)
{
    logException(m_message);
}

Exception::Exception(NoLog, const String& message, const String& details)
    : std::runtime_error(ToAnsi(message)), m_message(message), m_details(details)
{
}

Exception::~Exception() = default;

ObjectExpiredException::ObjectExpiredException() : Exception(String("Object Expired"))
{
}

OperationAbortedException::OperationAbortedException() : Exception(String("Operation Aborted"))
{
}

MessageDelegateServerCorruptedException::MessageDelegateServerCorruptedException()
    : Exception(String("Message delegate server has been corrupted"))
{
}

namespace detail {
void throwNarrowCast(const char* signature)
{
    throw narrow_cast_error(std::string(signature) + " failed");
}
} // namespace detail

} // namespace orvo
