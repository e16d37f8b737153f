#include "watch/ProgramWatch.h"

#include <algorithm>

namespace {

std::u16string Name(std::size_t row) { return std::u16string(kCompanionPrograms.at(row).name); }

std::u16string Count(int value) { return ToDecimal(static_cast<std::uint64_t>(std::max(value, 0))); }

} // namespace

std::u16string LastReportText(const std::optional<ClockTime>& lastReport) {
    if (!lastReport) return u"Henüz rapor yok";
    return u"Son rapor: " + ClockTimeText(*lastReport);
}

ProgramWatch::Balloon UnaskedStopBalloon(std::size_t row, const ClockTime& stop) {
    return {Name(row) + u" durdu", Name(row) + u" " + ClockTimeText(stop) + u" saatinde istenmeden durdu."};
}

ProgramWatch::Balloon GatheredStopsBalloon(std::size_t row, int count, const ClockTime& first, const ClockTime& last) {
    return {Name(row) + u" durdu",
            Name(row) + u" " + Count(count) + u" kez istenmeden durdu; ilki " + ClockTimeText(first) + u", sonuncusu " +
                ClockTimeText(last) + u"."};
}

ProgramWatch::Balloon ServiceGoneBalloon(const ClockTime& since) {
    return {u"Servis durdu", u"Servis " + ClockTimeText(since) + u" saatinden beri çalışmıyor."};
}

ProgramWatch::Balloon ServiceBackBalloon(const ClockTime& back) {
    return {u"Servis çalışıyor",
            u"Servis " + ClockTimeText(back) + u" saatinde yeniden çalışmaya başladı.",
            ProgramWatch::Balloon::Kind::Information};
}

ProgramWatch::Balloon ServiceGoneAndBackBalloon(const ClockTime& gone, const ClockTime& back) {
    return {u"Servis durdu ve yeniden başladı",
            u"Servis " + ClockTimeText(gone) + u" saatinde durdu, " + ClockTimeText(back) +
                u" saatinde yeniden çalışmaya başladı."};
}

ProgramWatch::Balloon GatheredServiceBalloon(int count, const ClockTime& first, const ClockTime& last,
                                             const std::optional<ClockTime>& back) {
    std::u16string text =
        u"Servis " + Count(count) + u" kez durdu; ilki " + ClockTimeText(first) + u", sonuncusu " + ClockTimeText(last);
    if (!back) return {u"Servis durdu", text + u"."};
    return {u"Servis durdu ve yeniden başladı",
            text + u"; " + ClockTimeText(*back) + u" saatinde yeniden çalışmaya başladı."};
}

void ProgramWatch::Gathered::Add(const ClockTime& at) {
    if (count++ == 0) first = at;
    last = at;
}

ProgramWatch::ProgramWatch(std::function<Moment()> now, const ObservedState& observed, Window& window)
    : now_(std::move(now)), observed_(observed), window_(window) {}

std::optional<bool> ProgramWatch::Reported(std::size_t row) const {
    const std::optional<ObservedState::Report>& report = observed_.LastReport();
    if (!report) return std::nullopt;
    return report->running.at(row);
}

ProgramWatch::Service ProgramWatch::ServiceSeen() const {
    const std::optional<bool> held = observed_.Presence().Held();
    if (!held) return Service::Unknown;
    return *held ? Service::Held : Service::Free;
}

void ProgramWatch::OnReport(const std::optional<ObservedState::Report>& before) {
    const Moment now = observed_.LastReport()->at.moment;
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        Program& program = programs_[row];
        const bool runs = *Reported(row);
        const std::optional<bool> was = before ? std::optional<bool>(before->running[row]) : std::nullopt;
        if (program.command && !program.command->done && runs == CommandRowOf(program.command->kind).runsWhenDone)
            program.command->done = true;
        // A state the first report shows has no change before it: neither a stop nor a start.
        if (!was) {
            program.since = now.clock;
            continue;
        }
        if (*was == runs) continue;
        program.since = now.clock;
        if (runs) {
            // Back within the grace: a restart, told only as one of a loop of them.
            if (program.stopInGrace) Gather(program.balloons, *program.stopInGrace, true);
            program.stopInGrace.reset();
            TellProgram(row, now);
            continue;
        }
        Command* const command = program.command ? &*program.command : nullptr;
        if (command && command->asksStop && now.at - command->at <= kCommandWait) {
            program.lastStop = Stop{now.clock, command->kind};
            command->asksStop = false;
        } else {
            program.lastStop = Stop{now.clock, std::nullopt};
            ++program.unaskedStops;
            program.stopInGrace = now;
        }
    }
    Schedule(now);
}

void ProgramWatch::OnCommand(CompanionCommand command, std::size_t row) {
    const Moment now = now_();
    Program& program = programs_.at(row);
    // A command done when the program is stopped ("Kapat") asks for that stop; one done when it runs
    // ("Çalıştır/Yeniden Başlat") stops only a program that runs, and one reported stopped is started.
    const bool asksStop = !CommandRowOf(command).runsWhenDone || Reported(row) != false;
    program.command = Command{command, now.at, now.clock, asksStop};
    Schedule(now);
}

void ProgramWatch::OnServiceLook() {
    const ServiceWatch& presence = observed_.Presence();
    const std::optional<bool> held = presence.Held();
    const std::optional<bool> before = presence.HeldBefore();
    if (!held || before == held) return;
    const Moment now = now_();
    if (*held) {
        if (serviceGoneInGrace_)
            serviceGoneInGrace_.reset(); // the service's own restart
        else if (serviceGoings_.count > 0 || serviceGoingTold_)
            serviceBackAt_ = now.clock;
        TellService(now);
    } else if (before == true) {
        // No service at the console's start is shown by the icon, not told: it did not stop while watched. The
        // going is told at the time the look found it, as the lamps' tooltips and the icon's tell it.
        serviceGoneInGrace_ = Moment{now.at, presence.GoneSince().value_or(now.clock)};
    }
    Schedule(now);
}

void ProgramWatch::OnTimer() {
    timerSet_ = false;
    const Moment now = now_();
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        Program& program = programs_[row];
        if (program.stopInGrace && now.at >= program.stopInGrace->at + kGrace) {
            Gather(program.balloons, *program.stopInGrace, false);
            program.stopInGrace.reset();
        }
        if (program.command && !program.command->done && !program.command->overdue &&
            now.at >= program.command->at + kCommandWait)
            program.command->overdue = true;
        TellProgram(row, now);
    }
    if (serviceGoneInGrace_ && now.at >= serviceGoneInGrace_->at + kGrace) {
        serviceGoings_.Add(serviceGoneInGrace_->clock);
        serviceGoneInGrace_.reset();
        serviceBackAt_.reset();
    }
    TellService(now);
    Schedule(now);
}

void ProgramWatch::Gather(Balloons& balloons, const Moment& stop, bool cameBack) {
    if (balloons.due.count > 0) {
        balloons.due.Add(stop.clock);
        return;
    }
    std::vector<Moment>& quick = balloons.quickReturns;
    std::erase_if(quick, [&stop](const Moment& earlier) { return earlier.at + kRepeatWindow < stop.at; });
    quick.push_back(stop);
    if (cameBack && quick.size() < kRepeatCount) return;
    // A stop that lasted, or a restart loop: told with the quick returns before it in the window.
    for (const Moment& each : quick)
        balloons.due.Add(each.clock);
    quick.clear();
}

bool ProgramWatch::GapOver(const std::optional<Clock::time_point>& lastShown, const Moment& now) {
    return !lastShown || now.at >= *lastShown + kBalloonGap;
}

void ProgramWatch::TellProgram(std::size_t row, const Moment& now) {
    Balloons& balloons = programs_[row].balloons;
    const Gathered& due = balloons.due;
    if (due.count == 0 || !GapOver(balloons.lastShown, now)) return;
    window_.ShowBalloon(due.count == 1 ? UnaskedStopBalloon(row, due.last)
                                       : GatheredStopsBalloon(row, due.count, due.first, due.last));
    balloons.due = {};
    balloons.lastShown = now.at;
}

bool ProgramWatch::ServiceNewsPending() const {
    return serviceGoings_.count > 0 || (serviceGoingTold_ && serviceBackAt_);
}

void ProgramWatch::TellService(const Moment& now) {
    if (!ServiceNewsPending() || !GapOver(serviceLastShown_, now)) return;
    const Gathered& goings = serviceGoings_;
    if (goings.count == 0)
        window_.ShowBalloon(ServiceBackBalloon(*serviceBackAt_));
    else if (goings.count == 1 && !serviceBackAt_)
        window_.ShowBalloon(ServiceGoneBalloon(goings.last));
    else if (goings.count == 1)
        window_.ShowBalloon(ServiceGoneAndBackBalloon(goings.last, *serviceBackAt_));
    else
        window_.ShowBalloon(GatheredServiceBalloon(goings.count, goings.first, goings.last, serviceBackAt_));
    serviceGoingTold_ = !serviceBackAt_;
    serviceGoings_ = {};
    serviceBackAt_.reset();
    serviceLastShown_ = now.at;
}

void ProgramWatch::Schedule(const Moment& now) {
    std::optional<Clock::time_point> due;
    auto consider = [&due](Clock::time_point at) { due = due ? std::min(*due, at) : at; };
    for (const Program& program : programs_) {
        if (program.stopInGrace) consider(program.stopInGrace->at + kGrace);
        if (program.command && !program.command->done && !program.command->overdue)
            consider(program.command->at + kCommandWait);
        if (program.balloons.due.count > 0 && program.balloons.lastShown)
            consider(*program.balloons.lastShown + kBalloonGap);
    }
    if (serviceGoneInGrace_) consider(serviceGoneInGrace_->at + kGrace);
    if (ServiceNewsPending() && serviceLastShown_) consider(*serviceLastShown_ + kBalloonGap);
    if (!due) {
        if (timerSet_) window_.StopWatchTimer();
        timerSet_ = false;
        return;
    }
    if (timerSet_ && timerDue_ == *due) return;
    timerSet_ = true;
    timerDue_ = *due;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - now.at);
    window_.StartWatchTimer(std::max(wait, std::chrono::milliseconds{1}));
}

ProgramWatch::Look ProgramWatch::IconLook() const {
    if (ServiceSeen() != Service::Held) return Look::NoService;
    for (std::size_t row = 0; row < kCompanionCount; ++row)
        if (Reported(row) == false) return Look::Stopped;
    return Look::Well;
}

std::u16string ProgramWatch::IconTip() const {
    std::u16string tip = u"Pelorin Console: ";
    switch (IconLook()) {
    case Look::NoService:
        if (const std::optional<ClockTime>& since = observed_.Presence().GoneSince(); ServiceSeen() == Service::Unknown)
            tip += u"servis aranıyor";
        else
            tip += u"servis " + (since ? ClockTimeText(*since) + u" saatinden beri " : u"") + u"çalışmıyor";
        break;
    case Look::Stopped: {
        std::u16string names;
        for (std::size_t row = 0; row < kCompanionCount; ++row) {
            if (Reported(row) != false) continue;
            if (!names.empty()) names += u", ";
            names += Name(row);
        }
        tip += names + u" çalışmıyor";
        break;
    }
    case Look::Well:
        tip += Reported(0) ? u"servis ve programlar çalışıyor" : u"servis çalışıyor; henüz program raporu yok";
        break;
    }
    return tip;
}

std::u16string ProgramWatch::History(std::size_t row) const {
    const Program& program = programs_.at(row);
    std::u16string text;
    auto line = [&text](const std::u16string& part) {
        if (!text.empty()) text += u"\r\n";
        text += part;
    };
    const std::optional<bool> reported = Reported(row);
    if (reported && program.since)
        line(ClockTimeText(*program.since) +
             (*reported ? u" raporundan beri çalışıyor" : u" raporundan beri çalışmıyor"));
    if (program.lastStop) {
        line(u"Son duruş: " + ClockTimeText(program.lastStop->clock) +
             (program.lastStop->askedBy
                  ? u", operatör istedi (" + std::u16string(CommandRowOf(*program.lastStop->askedBy).caption) + u")"
                  : std::u16string(u", istenmeden")));
    }
    if (reported) line(u"Konsol açıldığından beri istenmeden duruş: " + Count(program.unaskedStops));
    if (program.command && !program.command->done)
        line(std::u16string(CommandRowOf(program.command->kind).caption) + u" istendi " +
             ClockTimeText(program.command->clock) +
             (program.command->overdue
                  ? u"; " + ToDecimal(static_cast<std::uint64_t>(kCommandWait.count())) + u" saniyede olmadı"
                  : std::u16string()));
    return text;
}

std::u16string ProgramWatch::LampTooltip(std::size_t row) const {
    const std::optional<ObservedState::Report>& report = observed_.LastReport();
    std::u16string text = LastReportText(report ? std::optional<ClockTime>(report->at.moment.clock) : std::nullopt);
    if (const std::optional<ClockTime>& gone = observed_.Presence().GoneSince())
        text += u"; servis " + ClockTimeText(*gone) + u" saatinden beri çalışmıyor";
    const std::u16string history = History(row);
    return history.empty() ? text : text + u"\r\n" + history;
}
