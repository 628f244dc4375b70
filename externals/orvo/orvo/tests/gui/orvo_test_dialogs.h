#pragma once
// Helpers for tests of dialogs that run their own modal loop: acting on the modal dialog (the
// library's or GTK's own message box) from a timer inside that loop, a dark palette for the
// theme, photographs of windows, and a log that keeps its lines.

#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/artprov.h>
#include <wx/uiaction.h>

#include <list>

#include "orvo/orvo_embeddedresourcestore.h"
#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_logging.h"
#include "orvo_test_icofile.h"

#include "orvo_test_screenshot.h"

namespace orvo::test {

/// The modal dialog of the library that is on screen, or null.
inline wxDialog* shownModalDialog()
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = wxDynamicCast(w, wxDialog); d && d->IsModal() && d->IsShownOnScreen())
            return d;
    return nullptr;
}

/// GTK's own message box while it is mapped, or null.
inline GtkWidget* shownNativeMessageBox()
{
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* found = nullptr;
    for (GList* it = windows; it; it = it->next)
    {
        auto* widget = GTK_WIDGET(it->data);
        if (GTK_IS_MESSAGE_DIALOG(widget) && gtk_widget_get_mapped(widget))
            found = widget;
    }
    g_list_free(windows);
    return found;
}

/// Polls from inside whatever loop runs until found() gives something, then acts once on it
/// (a few ticks later, so that it has painted). Gives up after the bound and calls giveUp.
class WhenShown : public wxTimer
{
public:
    WhenShown(std::function<bool()> ready, std::function<void()> act, std::function<void()> giveUp)
        : m_ready(std::move(ready)), m_act(std::move(act)), m_giveUp(std::move(giveUp)),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(20))
    {
        Start(30);
    }
    void Notify() override
    {
        if (m_done)
            return;
        if (std::chrono::steady_clock::now() > m_deadline)
        {
            m_done = true;
            Stop();
            ADD_FAILURE() << "the dialog never showed";
            if (m_giveUp)
                m_giveUp();
            return;
        }
        if (!m_ready())
            return;
        if (++m_readyTicks < 4)
            return;
        m_done = true;
        Stop();
        m_act();
    }
    bool done() const
    {
        return m_done;
    }

private:
    std::function<bool()> m_ready;
    std::function<void()> m_act;
    std::function<void()> m_giveUp;
    std::chrono::steady_clock::time_point m_deadline;
    int m_readyTicks = 0;
    bool m_done = false;
};

/// Acts on the library's modal dialog once it is shown; a dialog that never shows fails the
/// test (and any that shows late is ended with wxID_ABORT).
inline std::unique_ptr<WhenShown> whenModal(std::function<void(wxDialog&)> act)
{
    return std::make_unique<WhenShown>([] { return shownModalDialog() != nullptr; },
                                       [act] {
                                           if (wxDialog* d = shownModalDialog())
                                               act(*d);
                                       },
                                       [] {
                                           if (wxDialog* d = shownModalDialog())
                                               d->EndModal(wxID_ABORT);
                                       });
}

inline std::unique_ptr<WhenShown> whenNativeBox(std::function<void(GtkWidget*)> act)
{
    return std::make_unique<WhenShown>([] { return shownNativeMessageBox() != nullptr; },
                                       [act] {
                                           if (GtkWidget* w = shownNativeMessageBox())
                                               act(w);
                                       },
                                       [] {
                                           if (GtkWidget* w = shownNativeMessageBox())
                                               gtk_dialog_response(GTK_DIALOG(w), GTK_RESPONSE_CANCEL);
                                       });
}

/// Photographs a mapped GTK window from the screen into build/screenshots/<name>.png.
inline wxImage photograph(GtkWidget* widget, const std::string& name)
{
    GdkWindow* window = gtk_widget_get_window(widget);
    if (!window)
        return wxImage();
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                                   gdk_window_get_height(window));
    if (!pixbuf)
        return wxImage();
    const std::string path = screenshotPath(name).string();
    gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(pixbuf);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    return wxImage(path, wxBITMAP_TYPE_PNG);
}

inline wxImage photograph(wxWindow* window, const std::string& name)
{
    return photograph(static_cast<GtkWidget*>(window->GetHandle()), name);
}

/// The dark theme for one scope: theme mode 1, GTK's dark preference and a dark palette for
/// the system colours the library draws with.
class DarkTheme
{
public:
    explicit DarkTheme(bool dark = true) : m_dark(dark)
    {
        if (!dark)
            return;
        gui::wx::App::setThemeMode(1);
        for (const auto& [index, colour] : palette())
            gui::wx::SetSystemColourOverride(index, colour);
        setGtkDark(true);
        gui::wx::sysColoursChanged().emit();
    }
    ~DarkTheme()
    {
        if (!m_dark)
            return;
        for (const auto& entry : palette())
            gui::wx::SetSystemColourOverride(entry.first, ColourRgba{0, 0, 0, 0});
        setGtkDark(false);
        gui::wx::App::setThemeMode(0);
        gui::wx::sysColoursChanged().emit();
    }
    DarkTheme(const DarkTheme&) = delete;
    DarkTheme& operator=(const DarkTheme&) = delete;

    static const std::vector<std::pair<int, ColourRgba>>& palette()
    {
        static const std::vector<std::pair<int, ColourRgba>> colours = {
            {wxSYS_COLOUR_BTNFACE, {0x2B, 0x2B, 0x2B, 255}},       {wxSYS_COLOUR_BTNTEXT, {0xE8, 0xE8, 0xE8, 255}},
            {wxSYS_COLOUR_WINDOW, {0x1E, 0x1E, 0x1E, 255}},        {wxSYS_COLOUR_WINDOWTEXT, {0xE8, 0xE8, 0xE8, 255}},
            {wxSYS_COLOUR_APPWORKSPACE, {0x20, 0x20, 0x20, 255}},  {wxSYS_COLOUR_BTNSHADOW, {0x4A, 0x4A, 0x4A, 255}},
            {wxSYS_COLOUR_HIGHLIGHT, {0x26, 0x4F, 0x78, 255}},     {wxSYS_COLOUR_HIGHLIGHTTEXT, {0xFF, 0xFF, 0xFF, 255}},
            {wxSYS_COLOUR_GRAYTEXT, {0x80, 0x80, 0x80, 255}},
        };
        return colours;
    }

private:
    static void setGtkDark(bool dark)
    {
        GtkSettings* settings = gtk_settings_get_default();
        if (!settings)
            return;
        g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
        // The toolkit forgets the system colours it cached only when the theme's name is set, so
        // a light test after a dark one in the same process would paint with dark colours.
        gchar* name = nullptr;
        g_object_get(settings, "gtk-theme-name", &name, nullptr);
        g_object_set(settings, "gtk-theme-name", name, nullptr);
        g_free(name);
    }
    bool m_dark;
};

/// The message-box art ("warning.48x48.png" ...) from the toolkit's art, lent to the app.
class MessageBoxArt
{
public:
    explicit MessageBoxArt(gui::wx::App& app)
    {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        const std::pair<const char*, wxArtID> art[] = {{"warning", wxART_WARNING},
                                                       {"error", wxART_ERROR},
                                                       {"question", wxART_QUESTION},
                                                       {"info", wxART_INFORMATION},
                                                       {"lock", wxART_WARNING}};
        for (const auto& [name, id] : art)
        {
            const wxBitmap bitmap = wxArtProvider::GetBitmap(id, wxART_MESSAGE_BOX, wxSize(48, 48));
            m_bytes.push_back(pngOf(bitmap.ConvertToImage()));
            // The same art serves as the dark variant, as the toolkit's art reads on both.
            for (const char* prefix : {"", "dark-"})
                m_store.add(EmbeddedResource{"png", prefix + std::string(name) + ".48x48.png", 100, m_bytes.back().data(),
                                             m_bytes.back().size()});
        }
        app.setResources(m_store);
    }

private:
    std::list<std::vector<std::uint8_t>> m_bytes;
    EmbeddedResourceStore m_store;
};

/// A real click at the middle of the window.
inline void clickOn(wxWindow* window)
{
    wxUIActionSimulator sim;
    const wxRect rect = window->GetScreenRect();
    sim.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    sim.MouseClick();
}

/// Keeps every log line for the test's lifetime (the process-wide logger is replaced).
class LogLines
{
public:
    LogLines()
    {
        auto policy = std::make_unique<Policy>();
        m_policy = policy.get();
        logging::Logger::install(std::make_unique<logging::Logger>(std::move(policy)));
    }
    ~LogLines()
    {
        logging::Logger::uninstall();
    }
    std::vector<std::string> lines() const
    {
        std::lock_guard lock(m_policy->mutex);
        return m_policy->lines;
    }
    /// Lines containing the text.
    int count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : lines())
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    struct Policy : logging::LoggerPolicy
    {
        void write(const std::string& line) override
        {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        }
        void flush() override {}
        mutable std::mutex mutex;
        std::vector<std::string> lines;
    };
    Policy* m_policy = nullptr;
};

} // namespace orvo::test
