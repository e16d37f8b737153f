#pragma once
// Whether the service runs, as the console sees it without a word sent: a look at who holds its console port every
// couple of seconds, and while a known process holds it, a wait on that process's end instead.
#include <optional>

#include <windows.h>

#include "base/Handles.h"
#include "watch/ServiceWatch.h"
#include "link/PortOwner.h"
#include "winui/Form.h"

class ServicePresence {
public:
    // presence: where the looks are recorded, the console's one record of the service's presence.
    ServicePresence(Form& form, ServiceWatch& presence);
    ServicePresence(const ServicePresence&) = delete;
    ServicePresence& operator=(const ServicePresence&) = delete;

    // The looks begin.
    void Start();
    // The watch timer went off: what the look found. None for a timer that is not this part's.
    std::optional<ServiceWatch::Verdict> OnTimer(UINT_PTR id);
    // The waited-on service ended: what the look that follows found. None for another object.
    std::optional<ServiceWatch::Verdict> OnObjectSignalled(HANDLE object);
    // The window is going away: no more looks or waits.
    void Stop();

private:
    // A look at who holds the service's console port.
    ServiceWatch::Verdict Look();

    Form& form_;
    UdpPortWatch port_;
    ServiceWatch& watch_;
    // While it is open, the message loop waits on the service that holds the port and the port is not looked at.
    UniqueHandle process_;
    unsigned long endedService_ = 0; // the process last seen to end: not waited on again
};
