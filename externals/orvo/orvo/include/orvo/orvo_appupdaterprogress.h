#pragma once
// What the progress dialog of an installer download shows and does: its labels, the state of
// its progress bar at each animation tick, the outcome, and the Install button, which starts the
// installer only after a download that passed its checks. The dialog binds these to its
// controls; this class needs no display.

#include <memory>

#include "orvo/orvo_appupdatechecker.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

/// Starts a verified installer.
class InstallerLauncher
{
public:
    virtual ~InstallerLauncher();
    virtual void launch(const String& path) = 0;
};

/// From the message-delegate queue: marks the file executable, starts it detached (throws
/// WinApiException "CreateProcess" there when it cannot), then asks the application to close.
class DetachedInstallerLauncher : public InstallerLauncher
{
public:
    explicit DetachedInstallerLauncher(std::function<void()> closeApplication);
    void launch(const String& path) override;

private:
    std::function<void()> m_closeApplication;
};

class AppUpdaterProgress : public GuardedObject
{
public:
    enum class BarState
    {
        Normal = 1,
        Error = 2,
        Pulse = 3,
    };
    static constexpr int kRange = 1000;

    AppUpdaterProgress(const AppUpdateItem& item, std::shared_ptr<AppUpdateProgressShared> progress,
                       InstallerLauncher& launcher);
    /// Closing the dialog stops a download that still runs.
    ~AppUpdaterProgress() override;

    /// "Update %0"
    static String caption(const String& appTitle);
    /// The item's release notes in a page of the given HTML colours.
    static String whatsNewPage(const String& whatsNew, const String& background, const String& foreground);
    /// "#rrggbb"
    static String htmlColour(unsigned red, unsigned green, unsigned blue);

    String whatsNewLabel() const;
    const String& stateLabel() const
    {
        return m_stateLabel;
    }
    const String& detailLabel() const
    {
        return m_detailLabel;
    }
    const String& detailToolTip() const
    {
        return m_detailToolTip;
    }
    const String& cancelLabel() const
    {
        return m_cancelLabel;
    }
    bool installEnabled() const
    {
        return m_installEnabled;
    }
    bool attentionRequested() const
    {
        return m_attention;
    }
    BarState barState() const
    {
        return m_barState;
    }
    int barValue() const
    {
        return m_barValue;
    }
    const AppUpdateItem& item() const
    {
        return m_item;
    }

    /// Emitted after anything shown changed.
    Signal<> changed;

    /// Each animation tick: the bar and the detail label from the download's progress.
    void onProgressTick();
    void onDownloadFinished(const AppUpdateItem& item);
    void onStatusText(const String& text);
    /// The Install button; false (nothing started) unless the download finished without error.
    bool accept();

private:
    AppUpdateItem m_item;
    std::shared_ptr<AppUpdateProgressShared> m_progress;
    InstallerLauncher& m_launcher;
    String m_stateLabel;
    String m_detailLabel;
    String m_detailToolTip;
    String m_cancelLabel;
    bool m_installEnabled = false;
    bool m_attention = false;
    BarState m_barState = BarState::Pulse;
    int m_barValue = 0;
};

} // namespace orvo::gui::wx
