#include "orvocom/orvocom_invalidprotocolexception.h"

#include "orvo/orvo_stringarg.h"

namespace orvocom {

InvalidProtocolException::InvalidProtocolException() : orvo::Exception(orvo::translate("Invalid OrvoComms Protocol")) {}

} // namespace orvocom
