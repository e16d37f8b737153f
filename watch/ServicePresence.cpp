#include "watch/ServicePresence.h"

#include "watch/LocalClock.h"
#include "watch/WatchIds.h"
#include "protocol/Messages.h"

ServicePresence::ServicePresence(Form& form, ServiceWatch& presence)
    : form_(form), port_(kServiceConsolePort), watch_(presence) {}

void ServicePresence::Start() { SetTimer(form_.Handle(), kServiceWatchTimer, kServiceWatchInterval, nullptr); }

std::optional<ServiceWatch::Verdict> ServicePresence::OnTimer(UINT_PTR id) {
    if (id != kServiceWatchTimer) return std::nullopt;
    return Look();
}

ServiceWatch::Verdict ServicePresence::Look() {
    const ServiceWatch::Verdict verdict = watch_.Look(port_.Look(), ReadClocks().moment.clock);
    // A holder that the table names is waited on instead of looked for: nothing of the console wakes while it
    // runs. Where it cannot be waited on (another user's service), the looks go on.
    const unsigned long holder = watch_.Holder();
    if (holder != 0 && holder != endedService_ && !process_) {
        process_ = UniqueHandle(OpenProcess(SYNCHRONIZE, FALSE, holder));
        if (process_ && form_.WaitForObject(process_.Get()))
            KillTimer(form_.Handle(), kServiceWatchTimer);
        else
            process_.Reset();
    }
    return verdict;
}

std::optional<ServiceWatch::Verdict> ServicePresence::OnObjectSignalled(HANDLE object) {
    if (!process_ || object != process_.Get()) return std::nullopt;
    // The service has ended: the table is read at once, and every couple of seconds until a service holds the
    // port again. No look at the table came between, so the watch still names the process that ended.
    process_.Reset();
    endedService_ = watch_.Holder();
    Start();
    return Look();
}

void ServicePresence::Stop() {
    KillTimer(form_.Handle(), kServiceWatchTimer);
    form_.WaitForObject(nullptr);
    process_.Reset();
}
