#include "orvo/orvo_gui_wx_initexception.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <new>
#include <typeinfo>

namespace orvo::gui::wx {

namespace {

String typeName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return FromUtf8(status == 0 && name ? name.get() : type.name());
}

} // namespace

InitExceptionReport DescribeInitException(std::exception_ptr error)
{
    InitExceptionReport report;
    try
    {
        std::rethrow_exception(error);
    }
    catch (const NonFatalException& e)
    {
        report.kind = InitExceptionReport::Kind::Message;
        report.caption = L"Error";
        report.text = e.message();
    }
    catch (const std::bad_alloc&)
    {
        report.kind = InitExceptionReport::Kind::Rethrow;
    }
    catch (const std::exception& e)
    {
        report.kind = InitExceptionReport::Kind::AbortRetryIgnore;
        report.caption = L"Unhandled exception";
        report.text = translate(L"An exception occurred:\r\n%1\r\n\r\nType:\r\n%2\r\n\r\nPress \"Abort\" to terminate "
                                L"the program,\r\n\"Retry\" to exit the program normally and \"Ignore\" to try to "
                                L"continue.")
                          .arg(FromUtf8(e.what()))
                          .arg(typeName(typeid(e)))
                          .str();
    }
    catch (...)
    {
        report.kind = InitExceptionReport::Kind::Rethrow;
    }
    return report;
}

} // namespace orvo::gui::wx
