#pragma once
// The memory of the simulated ECU: a sparse image of 4096-byte pages bound to the simulator's
// definition. The simulator thread reads and writes it; the GUI thread learns of the changes
// through one posted notification per burst of writes.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvocom_icalibration.h"

namespace orvocom {
class EcuObject;
class Kiv;
} // namespace orvocom

class EcuSimCal : public orvocom::ICalibration
{
public:
    using ICalibration::readRaw;
    using ICalibration::writeBytes;

    static constexpr std::uint32_t kPageSize = 4096;

    EcuSimCal();
    ~EcuSimCal() override;

    /// Takes the definition and erases the image.
    void bindDefinition(orvocom::Kiv* kiv);
    /// Drops every page.
    void erase();

    orvocom::Kiv* getKiv() const override;
    void notifyAllRegionsChanged() override {}
    std::int32_t save(const orvo::String&, Messages&) override { return 10; }
    std::int32_t saveToBuffer(std::vector<std::uint8_t>&, Messages&) override { return 10; }
    orvocom::EcuRaw readRaw(const orvocom::EcuDataRef& range, std::uint8_t* state) override;
    orvocom::EcuRaw readLoadedRaw(const orvocom::EcuDataRef&) override { return orvocom::EcuRaw(); }
    bool writeRawMasked(const orvocom::EcuDataRef& range, const orvocom::EcuRaw& raw, const orvocom::EcuRaw& mask,
                        std::uint8_t state, bool flag) override;
    void openChangeBatch() override {}
    void closeChangeBatch() override {}
    /// Rewrites the checksum word of every region whose stored checksum is stale.
    void fixChecksums() override;
    bool readBytes(const orvocom::EcuDataRef& range, std::uint8_t* bytes, std::uint8_t* states) override;
    /// The flag asks for the GUI side to be told.
    bool writeBytes(const orvocom::EcuDataRef& range, const std::uint8_t* bytes, std::uint8_t state,
                    bool flag) override;
    bool writeBytesWithStates(const orvocom::EcuDataRef& range, const std::uint8_t* bytes, const std::uint8_t* states,
                              bool flag) override;
    orvo::String getName() const override { return orvo::String(); }
    void setName(const orvo::String&) override {}
    bool setNotes(const orvo::String&) override { return false; }
    bool checksumsValid() override { return true; }
    bool computeChecksum(std::int32_t regionIndex, std::int64_t& value) override;
    orvocom::EcuRaw readLoadedRawFound(const orvocom::EcuDataRef&, bool& found) override
    {
        found = false;
        return orvocom::EcuRaw();
    }
    /// Throws std::runtime_error.
    orvo::String getCalDataHash() override;

    /// Copies each region, up to the end of its checksum, from a calibration of the same
    /// definition name, version and region layout; false and nothing copied otherwise.
    bool copyFrom(orvocom::ICalibration& source);

    /// The object's bit field as a raw value; 0 without an address or size.
    orvocom::Var readObject(const orvocom::EcuObject* object);
    /// Inserted into the object's bit field; ignored without an address or size.
    void writeObject(const orvocom::EcuObject* object, const orvocom::Var& raw);

    /// Set by every write; the simulator panel polls and clears it.
    bool takeChanged() { return m_changed.exchange(0) != 0; }
    bool hasChanged() const { return m_changed.load() != 0; }
    /// A byte that was never written reads as 0 with the unknown state.
    bool wasWritten(std::uint32_t address);

    /// The GUI side: sorts the pending changes into region and other changes and announces them.
    void flushChanges();

    /// Emitted on the GUI thread once per burst of writes; connected to flushChanges.
    orvo::Signal<> changeSignal;

    std::recursive_mutex& mutex() { return m_mutex; }

private:
    struct Page
    {
        std::uint8_t data[kPageSize];
        std::uint8_t states[kPageSize];
    };
    struct Receiver : orvo::GuardedObject
    {
        explicit Receiver(EcuSimCal& owner) : owner(owner) {}
        void flush() { owner.flushChanges(); }
        EcuSimCal& owner;
    };

    Page& page(std::uint64_t number);
    void readImage(std::uint64_t address, std::uint32_t size, std::uint8_t* bytes, std::uint8_t* states);
    /// Stores and records the change; the caller holds the lock.
    void byteWrite(const orvocom::EcuDataRef& range, const std::uint8_t* bytes);
    /// Posts the notification when none is pending; the caller holds no lock.
    void notify();

    orvo::RefCountedGuardedPtr<orvocom::Kiv> m_kiv;
    std::map<std::uint64_t, std::unique_ptr<Page>> m_pages;
    std::recursive_mutex m_mutex;
    std::vector<orvocom::EcuDataRef> m_changes;
    std::atomic<int> m_pending{0};
    std::atomic<int> m_changed{0};
    std::unique_ptr<Receiver> m_receiver;
};
