#include "orvocom/orvocom_typedisplayname.h"

#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_category.h"
#include "orvocom/orvocom_datastream.h"
#include "orvocom/orvocom_eculogbuffer.h"
#include "orvocom/orvocom_ecuregister.h"
#include "orvocom/orvocom_ecustring.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_logmap.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_parametertable.h"
#include "orvocom/orvocom_profile.h"
#include "orvocom/orvocom_security.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_userscalar.h"

#include <cstdlib>
#include <cxxabi.h>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

namespace orvocom {

namespace {

const std::map<std::type_index, orvo::String>& names()
{
    // Built once; function-local statics are initialised thread-safely.
    static const std::map<std::type_index, orvo::String> table = [] {
        const std::pair<std::type_index, const char*> entries[] = {
            {typeid(EcuRegister), "ECU Register"},
            {typeid(EcuLogBuffer), "Log Buffer"},
            {typeid(Security), "Security"},
            {typeid(Option), "Option"},
            {typeid(Parameter), "Channel"},
            {typeid(Table), "Table"},
            {typeid(Map), "Map"},
            {typeid(LogMap), "Log Map"},
            {typeid(LogMapTarget), "Log Map Target"},
            {typeid(EcuString), "String"},
            {typeid(DataStream), "Data Stream"},
            {typeid(UserScalar), "User Scalar"},
            {typeid(Enumeration), "Enumeration"},
            {typeid(ParameterTable), "Channel Table"},
            {typeid(Profile), "Profile"},
            {typeid(Category), "Category"},
        };
        std::map<std::type_index, orvo::String> m;
        for (const auto& [type, text] : entries)
            m.emplace(type, orvo::translate(orvo::String(text)));
        return m;
    }();
    return table;
}

orvo::String className(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    const std::size_t colon = name.rfind("::");
    if (colon != std::string::npos)
        name = name.substr(colon + 2);
    return orvo::String(name.c_str());
}

} // namespace

orvo::String typeDisplayName(const std::type_info& type)
{
    const auto& table = names();
    const auto it = table.find(std::type_index(type));
    return it != table.end() ? it->second : className(type);
}

orvo::String typeDisplayName(const MetaObject& object)
{
    return typeDisplayName(typeid(object));
}

} // namespace orvocom
