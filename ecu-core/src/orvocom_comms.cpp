#include "orvocom/orvocom_comms.h"

#include "orvocom/comms/orvocom_comms_xferstream.h"

#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_transactionoptions.h"

namespace orvocom {

Comms::Comms() = default;
Comms::~Comms() = default;

void Comms::setAutoBaud(bool) {}
void Comms::changeBaudRate(int) {}
int Comms::lastBaudRate() const { return 0; }
int Comms::connectBaudRate() const { return 0; }
void Comms::resetThrottling() {}
double Comms::packetRate() const { return 0.0; }
std::uint64_t Comms::identify() { return 0; }
std::uint64_t Comms::requestSecurity() { return 0; }
std::uint64_t Comms::setPassword(const std::string&) { return 0; }
std::uint64_t Comms::clearPassword() { return 0; }
std::uint64_t Comms::destroySecureCalibration() { return 0; }
std::uint64_t Comms::readCalibration(ICalibration*) { return 0; }
std::uint64_t Comms::writeCalibration(ICalibration*, bool) { return 0; }
std::uint64_t Comms::clearCalibration(ICalibration*) { return 0; }
std::uint64_t Comms::programControl() { return 0; }
std::uint64_t Comms::downloadUnsecureData(ICalibration*) { return 0; }
std::uint64_t Comms::transferBlock(const orvo::String&, const EcuIdentity&) { return 0; }
std::uint64_t Comms::transferBlockRecovery(const orvo::String& path, const EcuIdentity& identity)
{
    return transferBlock(path, identity);
}
std::uint64_t Comms::transferBlockKind1(const orvo::String&, bool) { return 0; }
std::uint64_t Comms::transferBlockKind2(const orvo::String&) { return 0; }
std::uint64_t Comms::transferBlockKind3(const orvo::String&) { return 0; }
std::uint64_t Comms::transferBlockKind4(const orvo::String&) { return 0; }
std::uint64_t Comms::transferBlockKind5(const orvo::String&) { return 0; }
std::uint64_t Comms::transferBlockKind6(const orvo::String&) { return 0; }
std::uint64_t Comms::transferBlockKind7() { return 0; }
std::uint64_t Comms::transferBlockKind8(const orvo::String&) { return 0; }
std::uint64_t Comms::transferBlockKind9(const orvo::String&) { return 0; }
std::uint64_t Comms::transferBlockKind10(int, const orvo::String&) { return 0; }
std::uint64_t Comms::transferBlockKind11(int, const orvo::String&) { return 0; }
std::uint64_t Comms::transferBlockKind12(int) { return 0; }
std::uint64_t Comms::transferBlockCustom(std::unique_ptr<comms::XferStream>, std::uint16_t, int, int) { return 0; }
std::uint64_t Comms::switchTransferRate(const comms::RateSwitch&) { return 0; }
std::uint64_t Comms::writeBlob(const comms::BlobDescriptor&, std::shared_ptr<comms::XferStream>) { return 0; }
std::uint64_t Comms::readBlob(const comms::BlobDescriptor&, std::shared_ptr<comms::XferStream>) { return 0; }
std::uint64_t Comms::readWriteSecond(const comms::Command&, int) { return 0; }
std::uint64_t Comms::readWrite(const comms::Command&, int, int) { return 0; }
void Comms::write(const EcuDataRef&, const std::uint8_t*) {}
void Comms::flushWrites() {}
void Comms::refreshDataListeners() {}
bool Comms::isWritePending(const EcuDataRef&) const { return false; }
bool Comms::isWriteCacheEmpty() const { return true; }
void Comms::setListenerReadOptimisation(int) {}
void Comms::setWriteCoalescing(bool) {}
void Comms::setReadBatching(bool) {}
bool Comms::isPassive() const { return false; }
void Comms::setListenerRate(double) {}

} // namespace orvocom
