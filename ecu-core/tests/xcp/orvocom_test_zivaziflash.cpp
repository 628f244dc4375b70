// A flash library for the tests with the external library's two exports. Its protocol is a toy:
// the firmware file's first word says how the run goes ("ok", "noanswer", "noresult", "wait"),
// an "ok" run sends 10 01 on the ECU identifier and needs 50 01 back on the tool identifier.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

#include "orvocom/xcp/orvocom_zivaziflash.h"

namespace {

class Flash : public Zivazi::IFlash
{
public:
    explicit Flash(Zivazi::IClient* client) : m_client(client) {}
    virtual ~Flash() = default;

    void receiveFrame(const Zivazi::CanFrame& frame) override
    {
        std::lock_guard lock(m_mutex);
        if (frame.id == m_tool && frame.length >= 2 && frame.data[0] == 0x50 && frame.data[1] == 0x01)
            m_answered = true;
        m_changed.notify_all();
    }
    void reserved() override {}
    void cancel() override
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_changed.notify_all();
    }
    void reflash(std::uint32_t tool, std::uint32_t ecu, const wchar_t* path) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_tool = tool;
        }
        std::string file;
        for (const wchar_t* p = path; p && *p; ++p)
            file.push_back(char(*p));
        std::string mode;
        std::ifstream(file) >> mode;
        char ids[64];
        std::snprintf(ids, sizeof ids, "tool 0x%X ecu 0x%X", unsigned(tool), unsigned(ecu));
        m_client->log(0, "Test", ids);
        m_client->debugText(nullptr);
        m_client->reflashEvent(1, 0, 0, L"ReflashEvent");
        if (mode == "noresult")
            return;
        if (mode == "wait")
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_cancelled; });
            lock.unlock();
            m_client->reflashEvent(10, -1, 0, L"ReflashEvent");
            return;
        }
        Zivazi::CanFrame f;
        f.id = ecu;
        f.length = 2;
        f.data[0] = 0x10;
        f.data[1] = 0x01;
        m_client->sendFrame(f);
        bool answered = false;
        {
            std::unique_lock lock(m_mutex);
            answered = m_changed.wait_for(lock, mode == "noanswer" ? std::chrono::milliseconds(200) : std::chrono::milliseconds(5000),
                                          [&] { return m_answered || m_cancelled; }) &&
                       m_answered;
        }
        if (!answered)
        {
            m_client->reflashEvent(11, -1, 3, L"No answer");
            return;
        }
        m_client->reflashEvent(6, 50, 0, L"ReflashEvent");
        m_client->log(1, "Test", "same line");
        m_client->log(1, "Test", "same line");
        m_client->reflashEvent(9, 100, 0, L"ReflashEvent");
    }
    void finish() override {}

private:
    Zivazi::IClient* m_client;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::uint32_t m_tool = 0;
    bool m_answered = false;
    bool m_cancelled = false;
};

} // namespace

extern "C" __attribute__((visibility("default"))) Zivazi::IFlash* CreateZivaziFlash(Zivazi::IClient* client)
{
    return new Flash(client);
}

extern "C" __attribute__((visibility("default"))) void DestroyZivaziFlash(Zivazi::IFlash* flash)
{
    delete static_cast<Flash*>(flash);
}
