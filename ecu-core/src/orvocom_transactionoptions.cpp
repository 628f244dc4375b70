#include "orvocom/orvocom_transactionoptions.h"

#include "orvocom/orvocom_ecuoperation.h"

namespace orvocom {

TransactionOptions::TransactionOptions() : m_body(std::make_shared<Body>())
{
}

} // namespace orvocom
