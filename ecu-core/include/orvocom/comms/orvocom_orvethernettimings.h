#pragma once
// The fixed waits of the Ethernet ECU link, gathered so that tests can shorten them, and how
// sends leave.

namespace orvocom {

struct OrvEthernetTimings
{
    /// Wait for each of the up to 64 tries for a hello answer.
    unsigned helloWaitMs = 30;
    /// Longest wait for a posted send to complete.
    unsigned sendWaitMs = 5000;
    /// After this long without any datagram, while announcements are seen, a time-out says so.
    unsigned silentLinkMs = 10000;
    /// Pause of each further consecutive send failure.
    unsigned writeFailurePauseMs = 100;
    /// Read time-out of the link commands that wait for the ECU to look up a file.
    unsigned slowCommandTimeoutMs = 2000;
    /// Sends leave from the engine's thread when the socket takes them at once; off, every
    /// send is posted to the worker and waited for (tests compare the two).
    bool sendsDirectly = true;
};

} // namespace orvocom
