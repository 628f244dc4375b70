#pragma once
// An application object for one test: a real orvo::gui::wx::App with settings in memory. The
// toolkit's application pointer is handed back to the test binary's own application when the
// test application goes, and event helpers pump the toolkit with a bound.

#include <gtest/gtest.h>

#include <wx/app.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_isettings.h"
#include "orvo_test_wxenvironment.h"

namespace orvo::test {

class MapSettings : public ISettings
{
public:
    bool setValueForKey(const String& key, const Variant& value) override
    {
        values[key] = value;
        return true;
    }
    Variant valueForKey(const String& key, const Variant& defaultValue) const override
    {
        const auto it = values.find(key);
        return it == values.end() ? defaultValue : it->second;
    }
    void clearValueForKey(const String& key) override
    {
        values.erase(key);
    }
    std::map<String, Variant> values;
};

class TestApp : public gui::wx::App
{
public:
    ISettings& settings() override
    {
        return store;
    }
    String temporaryFilePath(const String& prefix) override
    {
        return prefix + L"tmp";
    }
    MapSettings store;
};

/// Owns a TestApp for its lifetime and restores the toolkit's application afterwards.
class ScopedTestApp
{
public:
    ScopedTestApp() : m_saved(wxApp::GetInstance()), m_app(std::make_unique<TestApp>()) {}
    ~ScopedTestApp()
    {
        reset();
    }
    TestApp* operator->() const
    {
        return m_app.get();
    }
    TestApp* get() const
    {
        return m_app.get();
    }
    /// Destroys the application now.
    void reset()
    {
        if (!m_app)
            return;
        m_app.reset();
        wxApp::SetInstance(m_saved);
    }

private:
    wxAppConsole* m_saved;
    std::unique_ptr<TestApp> m_app;
};

/// Pumps the toolkit until done() holds or the bound passes; returns done().
inline bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return done();
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
    }
    return true;
}

/// Lets the toolkit handle what is queued now.
inline void pumpPending()
{
    for (int i = 0; i < 5; ++i)
    {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
    }
}

} // namespace orvo::test
