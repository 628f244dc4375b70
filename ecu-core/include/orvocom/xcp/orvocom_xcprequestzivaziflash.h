#pragma once
// Runs the external flash library inside the XCP engine: the library borrows the engine's CAN
// link (its frames go out through this request, the ECU's frames come back to it), and its log
// lines and reflash events become messages, progress and the completion code. In recovery mode
// it first sends a programming-session request until a dead ECU's boot loader answers.
//
// The library is loaded only from the folder the settings name, under its fixed file name; an
// empty or relative folder loads nothing (the dynamic loader's search paths are never used).

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "orvo/orvo_dllhandler.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecuidentity.h"
#include "orvocom/xcp/orvocom_xcprequest.h"
#include "orvocom/xcp/orvocom_zivaziflash.h"

namespace orvocom {

class XcpRequestZivaziFlash : public XcpRequest, public Zivazi::IClient
{
public:
    static constexpr const char* kLibraryName = "ZivaziFlash.dll";
    static constexpr EcuError kFailed = 45;
    static constexpr EcuError kRunning = 28;
    static constexpr int kModeFlash = 0;
    static constexpr int kModeRecovery = 1;
    static constexpr std::uint32_t kRecoveryStepMs = 2000;

    XcpRequestZivaziFlash(XcpSession& session, std::uint64_t id, orvo::String filePath, const EcuIdentity& identity,
                          int mode, std::string libraryFolder);
    ~XcpRequestZivaziFlash() override;

    bool issue() override;
    void onResponse(XcpPacketSlot& slot) override;
    void cancel() override;

    // Zivazi::IClient, on the library's threads
    void sendFrame(const Zivazi::CanFrame& frame) override;
    void log(int level, const char* source, const char* text) override;
    void reflashEvent(int state, int progress, int level, const wchar_t* eventName) override;
    void debugText(const wchar_t* text) override;

    /// The library's reflash state name; empty for unknown states.
    static const char* stateName(int state);
    /// Tool and ECU identifiers for the identity and mode, and whether recovery runs; false
    /// (with the reason) when an identifier text is no number.
    static bool canIdentifiers(const EcuIdentity& identity, int mode, std::uint32_t& tool, std::uint32_t& ecu,
                               bool& recovery, std::string& error);

private:
    struct Event
    {
        int kind = 0;
        Zivazi::CanFrame frame;
        int severity = 0;
        std::string text;
        int progress = -1;
        int state = 0;
    };

    bool load();
    void runFlash();
    void push(Event event);
    void processEvents();
    void finishIfDone();

    orvo::DllHandler m_library;
    CreateZivaziFlashFn m_create = nullptr;
    DestroyZivaziFlashFn m_destroy = nullptr;
    std::thread m_thread;
    Zivazi::IFlash* m_flash = nullptr;
    std::deque<Event> m_events;
    std::mutex m_mutex;
    orvo::String m_filePath;
    std::string m_lastMessage;
    EcuIdentity m_identity;
    int m_mode;
    std::string m_libraryFolder;
    std::atomic<EcuError> m_status{kRunning};
    std::atomic<bool> m_threadFinished{false};
    std::atomic<bool> m_recovering{false};
    std::atomic<bool> m_connected{false};
    std::atomic<std::uint32_t> m_toolId{0};
    std::atomic<bool> m_stop{false};
};

} // namespace orvocom
