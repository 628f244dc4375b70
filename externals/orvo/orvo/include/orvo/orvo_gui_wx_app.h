#pragma once
// The class library's application base: owns the GUI end of the cross-thread signal channel,
// sees every event first through a chain of filters, tracks focus and activation, holds the
// theme mode, records the program's version between runs and reports start-up diagnostics.
// The program's own application class derives from it and fills in the pure hooks.

#include <wx/app.h>

#include <memory>
#include <vector>

#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

class wxWindow;

namespace orvo {
class RunnableThread;
class SignalChannel;
class MessageDelegateServer;
class ISettings;
class EmbeddedResourceStore;
class RegistryKey;

/// The settings of the application; throws InternalException "App pointer invalid" without one.
ISettings& GetAppSettings();
/// The embedded resources of the application; the same exception without one.
EmbeddedResourceStore& GetAppResources();
/// The key's value as a bool, true when the key is absent.
bool ReadAppSettingBool(const String& key);

/// Whether the process runs with administrator rights (the effective user is root).
bool IsProcessElevated();
/// Dialogs pick the look of newer systems with this; every supported system counts as newer.
bool IsWindowsVersionAtLeast(int minor);
/// The target of a symbolic link, or the path itself for everything else.
String ResolveShortcutTarget(const String& path);
/// A copy of the key opened at its sub-key "Dir" with the same access.
RegistryKey OpenDirSubKey(const RegistryKey& key);
} // namespace orvo

namespace orvo::gui::wx {

/// Emitted on the GUI thread when the system colours change.
const Signal<>& sysColoursChanged();

/// One filter of the application's chain: -1 lets the event go on, anything else stops it.
struct EventFilterEntry
{
    using Callback = int (*)(void* object, wxEvent& event);
    void* object = nullptr;
    Callback callback = nullptr;

    friend bool operator==(const EventFilterEntry&, const EventFilterEntry&) = default;
};

/// Border bits for the themed mode: a default or theme border becomes a simple one.
long DarkThemeBorderStyle(long style);
/// The same, but only an explicit theme border is replaced.
long DarkThemeBorderStyleThemeOnly(long style);

class App : public wxApp
{
public:
    App();
    /// Stops the shared animation timers and the runnable thread, closes the signal channel,
    /// records the version and restarts the program when asked to.
    ~App() override;

    /// The one App, or null before its construction and after its destruction.
    static App* instance();

    Signal<> exiting;
    /// (window that lost the focus, window that has it); either may be null.
    Signal<wxWindow*, wxWindow*> focusChanged;
    Signal<bool> activationChanged;

    int OnExit() override;
    void HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const override;
    bool OnExceptionInMainLoop() override;
    int FilterEvent(wxEvent& event) override;

    /// Closes the splash screen; nothing in the base.
    virtual void dismissSplash();
    virtual ISettings& settings() = 0;
    /// A new unique temporary file whose name starts with the prefix.
    virtual String temporaryFilePath(const String& prefix) = 0;
    virtual void checkForUpdatesAuto();
    virtual void checkForUpdates();
    virtual void checkForUpdatesTesting();
    virtual void readVersionRecord();
    virtual void writeVersionRecord();

    /// Emits the signal later on the GUI thread if it still exists then; any thread. Returns
    /// non-zero when the notification was posted (0 once the application is going away).
    static int postSignal(const Signal<>& signal);
    /// Queues only when no pending entry refers to the signal; always posts the notification.
    static int postSignalUnique(const Signal<>& signal);
    static void postDelegate(const Signal<>& signal);
    static SignalChannel& signalChannel();
    static MessageDelegateServer& messageDelegateServer();

    /// A filter entry held by a window that filters events while it exists.
    class EventFilterRegistration
    {
    public:
        EventFilterRegistration() = default;
        EventFilterRegistration(const EventFilterRegistration&) = delete;
        EventFilterRegistration& operator=(const EventFilterRegistration&) = delete;
        ~EventFilterRegistration();
        /// Takes the held entry out of the chain first; the new one is not yet added.
        void set(void* object, EventFilterEntry::Callback callback);
        /// Adds the entry to the application's chain.
        void add();
        void unregister();
        bool registered() const
        {
            return m_registered;
        }
        const EventFilterEntry& entry() const
        {
            return m_entry;
        }

    private:
        EventFilterEntry m_entry;
        bool m_registered = false;
    };

    /// Removes equal entries first; the newest filter runs first.
    void addEventFilter(const EventFilterEntry& entry);
    /// True when an entry was removed.
    bool removeEventFilter(const EventFilterEntry& entry);
    wxWindow* focusWindow() const
    {
        return m_focusWindow;
    }
    wxWindow* previousFocusWindow() const
    {
        return m_previousFocusWindow;
    }

    /// 0 light, 1 dark; without an application nothing happens.
    static void setThemeMode(int mode);
    static bool isThemed();
    static bool isDarkTheme();
    int themeMode() const
    {
        return m_themeMode;
    }
    /// Makes native widgets follow the theme: GTK's dark-theme preference and the background
    /// of new windows.
    void registerThemedWindowClasses();

    /// Called from inside a catch handler of OnInit: reports the current exception.
    void handleInitException();
    /// Closes the top window (not forced) and restarts the program at exit when it closed.
    bool requestRestart();
    static void setRestartOnExit(bool restart);
    static bool restartOnExit();
    static void setRelaunchElevatedOnExit(bool relaunch);
    static bool relaunchElevatedOnExit();

    /// The application's single runnable thread, created and started on first use.
    RunnableThread* runnableThread();
    /// Asks the runnable thread to stop without waiting for it; the destructor joins it.
    void stopRunnableThread();

    EmbeddedResourceStore& resources() const
    {
        return *m_resources;
    }
    /// The program's own store unless replaced.
    void setResources(EmbeddedResourceStore& resources)
    {
        m_resources = &resources;
    }

    const String& storedVersion() const
    {
        return m_storedVersion;
    }
    const String& currentVersion() const
    {
        return m_currentVersion;
    }

    void logSystemInfo();
    void registerDllNotifications();
    void listLoadedModules();
    /// Logs the text with the calling thread's last system error (errno).
    static void logLastWin32Error(const String& text);

    /// The registry path of the version record for the two identity names.
    static String versionRecordPath(const String& company, const String& product);

private:
    std::vector<EventFilterEntry> m_eventFilters;
    wxWindow* m_focusWindow = nullptr;
    wxWindow* m_previousFocusWindow = nullptr;
    String m_storedVersion;
    String m_currentVersion;
    int m_themeMode = 0;
    EmbeddedResourceStore* m_resources = nullptr;
    std::unique_ptr<RunnableThread> m_runnableThread;
};

/// Sent to every window when the user settings changed.
class SettingsChangedEvent : public wxEvent
{
public:
    SettingsChangedEvent();
    wxEvent* Clone() const override
    {
        return new SettingsChangedEvent(*this);
    }
    /// Any thread: on the GUI thread the event reaches every window below the top window,
    /// children first, and then the top window, without propagation to parents.
    static void broadcastDeferred();
};

wxDECLARE_EVENT(ORVO_EVT_SETTINGS_CHANGED, SettingsChangedEvent);

} // namespace orvo::gui::wx
