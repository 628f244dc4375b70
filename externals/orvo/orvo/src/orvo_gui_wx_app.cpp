#include "orvo/orvo_gui_wx_app.h"

#include "orvo/orvo_gui_wx_windowtree.h"

#include "orvo/orvo_embeddedresourcestore.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_fileversioninfo.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_gui_wx_animtimer.h"
#include "orvo/orvo_gui_wx_destroylater.h"
#include "orvo/orvo_gui_wx_initexception.h"
#include "orvo/orvo_gui_wx_policyeditormakers.h"
#include "orvo/orvo_gui_wx_stylepropertyeditor.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_isettings.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_modeleditorfactory.h"
#include "orvo/orvo_registrykey.h"
#include "orvo/orvo_runnablethread.h"
#include "orvo/orvo_signalchannel.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_variant.h"
#include "orvo/platform/spawn.h"

#include <wx/msgdlg.h>
#include <wx/platinfo.h>
#include <wx/settings.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

namespace orvo {

namespace gui::wx {

namespace {

App* g_instance = nullptr;
bool g_restartOnExit = false;
bool g_relaunchElevatedOnExit = false;
// HandleEvent is const in the toolkit; the guard is process-wide like the application.
bool g_inSysColourHandling = false;

String versionText(const FileVersionInfo::Version& v)
{
    return String(L"%0.%1.%2.%3").arg(v.major).arg(v.minor).arg(v.patch).arg(v.build).str();
}

RegistryKey openVersionKey()
{
    RegistryKey key(RegistryKey::currentUser());
    key.createPath(App::versionRecordPath(GetMakerFolderName(), GetProductFolderName()), RegistryKey::ReadWrite);
    return key;
}

int moduleLister(dl_phdr_info* info, size_t, void* data)
{
    auto* paths = static_cast<std::vector<std::string>*>(data);
    if (info->dlpi_name && info->dlpi_name[0])
        paths->emplace_back(info->dlpi_name);
    return 0;
}

std::vector<std::string> programArguments(const App& app)
{
    std::vector<std::string> args;
    for (int i = 0; i < app.argc; ++i)
        args.push_back(std::string(app.argv[i].utf8_str()));
    return args;
}

} // namespace

wxDEFINE_EVENT(ORVO_EVT_SETTINGS_CHANGED, SettingsChangedEvent);

const Signal<>& sysColoursChanged()
{
    static const Signal<> signal;
    return signal;
}

long DarkThemeBorderStyle(long style)
{
    if (!App::isThemed())
        return style;
    const long border = style & wxBORDER_MASK;
    if (border == 0 || border == wxBORDER_THEME)
        return (style & ~wxBORDER_MASK) | wxBORDER_SIMPLE;
    return style;
}

long DarkThemeBorderStyleThemeOnly(long style)
{
    if (!App::isThemed())
        return style;
    if ((style & wxBORDER_MASK) == wxBORDER_THEME)
        return (style & ~wxBORDER_MASK) | wxBORDER_SIMPLE;
    return style;
}

App::App()
{
    m_resources = &EmbeddedResourceStore::instance();
    SignalChannel::instance().open();
    ModelEditorFactory::setEditorDestroyer([](wxWindow* editor) { DestroyLater(editor); });
    ModelEditorFactory::setEditorHider(&HideEditorWindow);
    g_instance = this;
    readVersionRecord();
    // Property policies of the non-GUI libraries make their text edits through this.
    installTextEdit();
    installStylePropertyEditor();
    installPolicyEditorMakers();
}

App::~App()
{
    if (g_instance == this)
        g_instance = nullptr;
    stopRunnableThread();
    AnimTimer::stopShared();
    // From here on posts are refused, so no worker reaches the toolkit while it goes away.
    SignalChannel::instance().close();
    writeVersionRecord();
    if (m_runnableThread)
        m_runnableThread->stop();

    if (g_relaunchElevatedOnExit)
    {
        logging::logError(L"App: a relaunch with administrator rights is not available on this system");
    }
    else if (g_restartOnExit)
    {
        const auto args = programArguments(*this);
        if (!args.empty())
        {
            const std::vector<std::string> rest(args.begin() + 1, args.end());
            if (const int error = platform::startDetached(args.front(), rest); error != 0)
                logging::logError(String(L"App: restart failed: %0").arg(std::strerror(error)).str());
        }
    }
    m_runnableThread.reset();
}

App* App::instance()
{
    return g_instance;
}

int App::OnExit()
{
    exiting.emit();
    return wxApp::OnExit();
}

void App::HandleEvent(wxEvtHandler* handler, wxEventFunction func, wxEvent& event) const
{
    if (!g_inSysColourHandling)
    {
        g_inSysColourHandling = true;
        try
        {
            if (event.GetEventType() == wxEVT_SYS_COLOUR_CHANGED && handler == GetTopWindow())
                sysColoursChanged().emit();
        }
        catch (...)
        {
            g_inSysColourHandling = false;
            throw;
        }
        g_inSysColourHandling = false;
    }
    wxApp::HandleEvent(handler, func, event);
}

bool App::OnExceptionInMainLoop()
{
    throw;
}

int App::FilterEvent(wxEvent& event)
{
    // A copy: a filter may add or remove filters while it runs.
    const std::vector<EventFilterEntry> filters = m_eventFilters;
    for (const EventFilterEntry& f : filters)
    {
        const int result = f.callback(f.object, event);
        if (result != -1)
            return result;
    }

    const wxEventType type = event.GetEventType();
    bool changed = false;
    if (type == wxEVT_SET_FOCUS || type == wxEVT_KILL_FOCUS)
    {
        auto& focus = static_cast<wxFocusEvent&>(event);
        wxWindow* object = dynamic_cast<wxWindow*>(event.GetEventObject());
        wxWindow* gained = type == wxEVT_SET_FOCUS ? object : focus.GetWindow();
        wxWindow* lost = type == wxEVT_SET_FOCUS ? focus.GetWindow() : object;
        if (m_focusWindow != gained)
        {
            m_focusWindow = gained;
            changed = true;
        }
        if (m_previousFocusWindow != lost)
        {
            m_previousFocusWindow = lost;
            changed = true;
        }
    }
    if (changed)
        focusChanged.emit(m_previousFocusWindow, m_focusWindow);
    if (type == wxEVT_ACTIVATE_APP)
        activationChanged.emit(static_cast<wxActivateEvent&>(event).GetActive());
    return -1;
}

void App::dismissSplash()
{
}

void App::checkForUpdatesAuto()
{
}

void App::checkForUpdates()
{
}

void App::checkForUpdatesTesting()
{
}

String App::versionRecordPath(const String& company, const String& product)
{
    return String(L"Software\\") + company + L"\\" + product + L"\\version";
}

void App::readVersionRecord()
{
    const FileVersionInfo info;
    if (info.isValid())
        m_currentVersion = versionText(info.version());
    if (GetMakerFolderName().empty() || GetProductFolderName().empty())
        return;
    try
    {
        const RegistryKey key = openVersionKey();
        bool ok = false;
        const RegistryValue value = key.queryValue(String(L"current"), &ok);
        if (ok)
            m_storedVersion = value.toString();
    }
    catch (...)
    {
        m_storedVersion.clear();
    }
}

void App::writeVersionRecord()
{
    if (m_currentVersion.empty() || m_currentVersion == m_storedVersion)
        return;
    if (GetMakerFolderName().empty() || GetProductFolderName().empty())
        return;
    try
    {
        RegistryKey key = openVersionKey();
        key.setValue(L"current", RegistryValue(m_currentVersion));
    }
    catch (...)
    {
    }
}

int App::postSignal(const Signal<>& signal)
{
    return SignalChannel::instance().postSignal(signal);
}

int App::postSignalUnique(const Signal<>& signal)
{
    return SignalChannel::instance().postSignalUnique(signal);
}

void App::postDelegate(const Signal<>& signal)
{
    SignalChannel::instance().postSignal(signal);
}

SignalChannel& App::signalChannel()
{
    return SignalChannel::instance();
}

MessageDelegateServer& App::messageDelegateServer()
{
    return MessageDelegateServer::instance();
}

void App::addEventFilter(const EventFilterEntry& entry)
{
    std::erase(m_eventFilters, entry);
    m_eventFilters.insert(m_eventFilters.begin(), entry);
}

bool App::removeEventFilter(const EventFilterEntry& entry)
{
    return std::erase(m_eventFilters, entry) > 0;
}

App::EventFilterRegistration::~EventFilterRegistration()
{
    unregister();
}

void App::EventFilterRegistration::set(void* object, EventFilterEntry::Callback callback)
{
    if (App* app = App::instance())
        app->removeEventFilter(m_entry);
    m_entry = EventFilterEntry{object, callback};
    m_registered = false;
}

void App::EventFilterRegistration::add()
{
    if (App* app = App::instance(); app && m_entry.callback)
    {
        app->addEventFilter(m_entry);
        m_registered = true;
    }
}

void App::EventFilterRegistration::unregister()
{
    if (m_registered)
        if (App* app = App::instance())
            app->removeEventFilter(m_entry);
    m_registered = false;
}

void App::setThemeMode(int mode)
{
    if (App* app = instance())
        app->m_themeMode = mode;
}

bool App::isThemed()
{
    const App* app = instance();
    return app && app->m_themeMode != 0;
}

bool App::isDarkTheme()
{
    const App* app = instance();
    return app && app->m_themeMode == 1;
}

void App::registerThemedWindowClasses()
{
    if (!isThemed())
        return;
    // GTK draws its own widgets; the nearest thing to a themed window class is its dark
    // preference. The toolkit has loaded GTK already, so its functions are looked up there.
    using SettingsGetter = void* (*)();
    using PropertySetter = void (*)(void*, const char*, ...);
    auto getSettings = reinterpret_cast<SettingsGetter>(dlsym(RTLD_DEFAULT, "gtk_settings_get_default"));
    auto setProperty = reinterpret_cast<PropertySetter>(dlsym(RTLD_DEFAULT, "g_object_set"));
    if (!getSettings || !setProperty)
        return;
    if (void* settings = getSettings())
        setProperty(settings, "gtk-application-prefer-dark-theme", isDarkTheme() ? 1 : 0, nullptr);
}

void App::handleInitException()
{
    const InitExceptionReport report = DescribeInitException(std::current_exception());
    switch (report.kind)
    {
    case InitExceptionReport::Kind::Rethrow:
        std::rethrow_exception(std::current_exception());
    case InitExceptionReport::Kind::Message:
    {
        wxMessageDialog box(nullptr, report.text, report.caption, wxOK | wxICON_WARNING);
        box.ShowModal();
        return;
    }
    case InitExceptionReport::Kind::AbortRetryIgnore:
    {
        wxMessageDialog box(nullptr, report.text, report.caption, wxYES_NO | wxCANCEL | wxICON_ERROR);
        box.SetYesNoCancelLabels(translate(L"&Abort"), translate(L"&Retry"), translate(L"&Ignore"));
        const int answer = box.ShowModal();
        if (answer == wxID_NO)
        {
            if (wxWindow* top = GetTopWindow())
                top->Destroy();
            return;
        }
        if (answer == wxID_CANCEL)
            return;
        std::abort();
    }
    }
}

bool App::requestRestart()
{
    wxWindow* top = GetTopWindow();
    const bool closed = top ? top->Close(false) : true;
    if (closed)
        g_restartOnExit = true;
    return closed;
}

void App::setRestartOnExit(bool restart)
{
    g_restartOnExit = restart;
}

bool App::restartOnExit()
{
    return g_restartOnExit;
}

void App::setRelaunchElevatedOnExit(bool relaunch)
{
    g_relaunchElevatedOnExit = relaunch;
}

bool App::relaunchElevatedOnExit()
{
    return g_relaunchElevatedOnExit;
}

RunnableThread* App::runnableThread()
{
    if (!m_runnableThread)
    {
        m_runnableThread = std::make_unique<RunnableThread>();
        m_runnableThread->start();
    }
    return m_runnableThread.get();
}

void App::stopRunnableThread()
{
    if (m_runnableThread)
        static_cast<Thread&>(*m_runnableThread).requestStop();
}

void App::logSystemInfo()
{
    if (!logging::Logger::isEnabled())
        return;
    const FileVersionInfo info;
    logging::logInfo(info.getString(L"ProductName") + L" Version: " + info.getString(L"ProductVersion") +
                     (sizeof(void*) == 8 ? L" (64 Bit)" : L" (32 Bit)"));
    const wxPlatformInfo& platform = wxPlatformInfo::Get();
    logging::logInfo(String(L"%0 %1.%2.%3")
                         .arg(String(platform.GetOperatingSystemIdName()))
                         .arg(platform.GetOSMajorVersion())
                         .arg(platform.GetOSMinorVersion())
                         .arg(platform.GetOSMicroVersion())
                         .str());
    logging::logInfo(String(wxGetOsDescription()));
#if defined(__x86_64__) || defined(__i386__)
    const bool sse = __builtin_cpu_supports("sse");
    const bool sse2 = __builtin_cpu_supports("sse2");
#else
    const bool sse = false;
    const bool sse2 = false;
#endif
    logging::logInfo(String(L"SSE Supported: ") + (sse ? L"Yes" : L"No"));
    logging::logInfo(String(L"SSE2 Supported: ") + (sse2 ? L"Yes" : L"No"));
}

void App::registerDllNotifications()
{
    if (!logging::Logger::isEnabled())
        return;
    // The dynamic loader has no notification interface an application can register with.
    logging::logInfo(L"DLL loader notifications are not available on this system.");
}

void App::listLoadedModules()
{
    logging::Logger* log = logging::Logger::instance();
    if (!log)
        return;
    logging::logInfo(L"Listing currently loaded modules...");
    std::vector<std::string> paths;
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        paths.push_back(self.string());
    dl_iterate_phdr(&moduleLister, &paths);
    for (std::size_t i = 0; i < paths.size(); ++i)
    {
        // Only the program carries a version record here.
        const String version = i == 0 ? m_currentVersion : String();
        logging::logInfo(String(L"Module: ") + FromUtf8(paths[i]) + L", version: " +
                         (version.empty() ? String(L"unknown") : version));
    }
    log->flush();
}

void App::logLastWin32Error(const String& text)
{
    const int code = errno;
    logging::logError(text + String(wxString::Format(L": 0x%X, ", unsigned(code))) + FromUtf8(std::strerror(code)));
}

SettingsChangedEvent::SettingsChangedEvent() : wxEvent(0, ORVO_EVT_SETTINGS_CHANGED)
{
}

void SettingsChangedEvent::broadcastDeferred()
{
    MessageDelegateServer::instance().post(makeMessageDelegate([] {
        wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        if (!top)
            return;
        SettingsChangedEvent event;
        sendToWindowTree(top, event);
    }));
}

} // namespace gui::wx

ISettings& GetAppSettings()
{
    gui::wx::App* app = gui::wx::App::instance();
    if (!app)
        throw InternalException(L"App pointer invalid");
    return app->settings();
}

EmbeddedResourceStore& GetAppResources()
{
    gui::wx::App* app = gui::wx::App::instance();
    if (!app)
        throw InternalException(L"App pointer invalid");
    return app->resources();
}

bool ReadAppSettingBool(const String& key)
{
    return GetAppSettings().valueForKey(key, Variant(true)).toBool();
}

bool IsProcessElevated()
{
    return ::geteuid() == 0;
}

bool IsWindowsVersionAtLeast(int)
{
    return true;
}

String ResolveShortcutTarget(const String& path)
{
    std::error_code ec;
    const std::filesystem::path p(ToUtf8(path));
    if (!std::filesystem::is_symlink(p, ec))
        return path;
    const auto target = std::filesystem::canonical(p, ec);
    if (ec || target.empty())
        return path;
    return FromUtf8(target.string());
}

RegistryKey OpenDirSubKey(const RegistryKey& key)
{
    return RegistryKey::subKey(key, L"Dir");
}

} // namespace orvo
