#pragma once
// Installs ECU definitions into the store: reads a definition file's identity, copies it into
// the definitions folder (packed into an archive unless it is one) under a name made unique by
// its content digest, and records it in the shared manifest. One process-wide recursive lock
// guards the installations and the manifest; file work runs outside it. Signals are posted to
// the GUI thread. The store functions find the installed definition for an ECU identity.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "orvo/orvo_criticalsection.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_ecuinstallations.h"

namespace orvocom {

class Kiv;

/// A failed installation the user is told about: a title and details.
class SetupFailure : public orvo::Exception
{
public:
    SetupFailure(const orvo::String& title, const orvo::String& details) : orvo::Exception(title, details) {}
    orvo::String title() const { return message(); }
};

class EcuInstallHandler : public orvo::GuardedObject
{
public:
    /// Asked before an existing destination is replaced.
    using AcceptOverwrite = std::function<bool(const orvo::String& destination)>;

    struct Request
    {
        /// Original path set, file name empty; a non-empty identity is the one expected.
        InstalledEcu* record = nullptr;
        bool skipIfInstalled = false;
        AcceptOverwrite acceptOverwrite;
    };

    explicit EcuInstallHandler(const orvo::String& manifestPath);
    ~EcuInstallHandler() override;

    const orvo::String& manifestPath() const { return m_manifestPath; }
    void setInstallWithAbsolutePaths(bool on) { m_absolutePaths = on; }
    void setCompressDefinitionFiles(bool on) { m_compress = on; }
    bool isAutoInstallActive() const { return false; }

    void install(const Request& request);
    void uninstall(const InstalledEcu& record);
    void stopUpdateChecks(const EcuIdentity& identity);
    void removeMissingInstallations();

    /// Reloads the manifest when its digest changed; SetupFailure for a corrupt one, which is
    /// moved aside to its path with ".corrupted".
    void reloadManifest();
    /// The installations after a reload, copied out under the lock.
    EcuInstallations snapshot();
    bool findInstallation(const EcuIdentity& identity, InstalledEcu* out);
    bool findByNameVersion(const orvo::String& name, const orvo::String& version, InstalledEcu* out);
    bool isInstalledFile(const orvo::String& path);

    void report(const orvo::String& text, orvo::logging::Level level);
    [[noreturn]] void fail(const orvo::String& title, const orvo::String& details);

    orvo::Signal<EcuInstallHandler*> changed;
    orvo::Signal<const orvo::String&, orvo::logging::Level> message;

private:
    struct Lock;
    /// Applies the change and saves, again on a collection another program saved meanwhile.
    void saveChange(const std::function<bool(EcuInstallations&)>& change);
    void readManifestFile(EcuInstallations& into, std::string& digest);

    orvo::String m_manifestPath;
    std::string m_manifestDigest;
    EcuInstallations m_installations;
    bool m_absolutePaths = false;
    bool m_compress = true;
};

/// The process-wide recursive installer lock.
orvo::CriticalSection& installerLock();

class EcuDefinitionStore
{
public:
    static EcuDefinitionStore& instance();
    EcuInstallHandler& handler() { return *m_handler; }

    static bool findInstallation(const EcuIdentity& identity, InstalledEcu* out = nullptr);
    static bool findByNameVersion(const orvo::String& name, const orvo::String& version, InstalledEcu* out = nullptr);
    static orvo::String findPath(const EcuIdentity& identity);
    static bool isInstalled(const EcuIdentity& identity);
    static orvo::String pathByNameVersion(const orvo::String& name, const orvo::String& version);
    static bool isInstalledFile(const orvo::String& path);

private:
    EcuDefinitionStore();
    std::unique_ptr<EcuInstallHandler> m_handler;
};

/// A binary definition file read into a new definition; status 0 when read. Empty path: null.
orvo::RefCountedGuardedPtr<Kiv> loadDefinitionFile(const orvo::String& path, std::int32_t* status = nullptr);
/// By kind: a description (".a2l", through the registered reader), an archive's attributes,
/// else the loaded definition file's; empty when it cannot be read.
EcuIdentity readDefinitionIdentity(const orvo::String& path);
/// Whether the file holds the definition of that identity.
bool definitionFileMatches(const orvo::String& path, const EcuIdentity& identity);

void installDefinitionRecord(InstalledEcu* record, const EcuInstallHandler::AcceptOverwrite& acceptOverwrite);
void installDefinitionFile(const orvo::String& path);
void uninstallDefinition(const InstalledEcu& record);

} // namespace orvocom
