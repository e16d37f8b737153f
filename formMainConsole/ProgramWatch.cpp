#include "formMainConsole/ProgramWatch.h"

#include <algorithm>

namespace {

std::u16string Name(std::size_t row) { return std::u16string(kCompanionPrograms.at(row).name); }

std::u16string Count(int value) { return ToDecimal(static_cast<std::uint64_t>(std::max(value, 0))); }

} // namespace

std::u16string_view CommandCaption(CompanionCommand command) {
    return command == CompanionCommand::Close ? kCloseCaption : kRunCaption;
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
    return {u"Servis çalışıyor", u"Servis " + ClockTimeText(back) + u" saatinde yeniden çalışmaya başladı."};
}

ProgramWatch::ProgramWatch(std::function<Moment()> now, Window& window) : now_(std::move(now)), window_(window) {}

void ProgramWatch::OnReport(const std::array<bool, kCompanionCount>& running) {
    const Moment now = now_();
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        Program& program = programs_[row];
        const bool runs = running[row];
        const std::optional<bool> before = program.reported;
        program.reported = runs;
        if (program.command && !program.command->done &&
            (program.command->kind == CompanionCommand::Close ? !runs : runs))
            program.command->done = true;
        // A state the first report shows has no change before it: neither a stop nor a start.
        if (!before) {
            program.since = now.clock;
            continue;
        }
        if (*before == runs) continue;
        program.since = now.clock;
        if (runs) {
            // Back within the grace: a restart, not a stop.
            program.stopInGrace.reset();
            continue;
        }
        if (program.command && now.at - program.command->at <= kCommandWait) {
            program.lastStop = Stop{now.clock, program.command->kind};
            program.stopInGrace.reset();
        } else {
            program.stopInGrace = now;
        }
    }
    Schedule(now);
}

void ProgramWatch::OnCommand(CompanionCommand command, std::size_t row) {
    const Moment now = now_();
    programs_.at(row).command = Command{command, now.at, now.clock};
    Schedule(now);
}

void ProgramWatch::OnServiceLook(bool held) {
    const Moment now = now_();
    const Service before = service_;
    service_ = held ? Service::Held : Service::Free;
    if (before == service_) return;
    if (held) {
        serviceSeen_ = true;
        serviceGoneSince_.reset();
        if (serviceGoneInGrace_) {
            serviceGoneInGrace_.reset(); // the service's own restart
        } else if (serviceGoingTold_) {
            serviceGoingTold_ = false;
            window_.ShowBalloon(ServiceBackBalloon(now.clock));
        }
    } else {
        serviceGoneSince_ = now.clock;
        // No service at the console's start is shown by the icon, not told: it did not stop while watched.
        if (before == Service::Held) serviceGoneInGrace_ = now;
    }
    Schedule(now);
}

void ProgramWatch::OnTimer() {
    timerSet_ = false;
    const Moment now = now_();
    for (std::size_t row = 0; row < kCompanionCount; ++row) {
        Program& program = programs_[row];
        Balloons& balloons = program.balloons;
        if (program.stopInGrace && now.at >= program.stopInGrace->at + kGrace) {
            const ClockTime stop = program.stopInGrace->clock;
            program.stopInGrace.reset();
            program.lastStop = Stop{stop, std::nullopt};
            ++program.unaskedStops;
            if (balloons.gathered++ == 0) balloons.firstGathered = stop;
            balloons.lastGathered = stop;
        }
        if (program.command && !program.command->done && !program.command->overdue &&
            now.at >= program.command->at + kCommandWait)
            program.command->overdue = true;
        // The stops since the last balloon, told together once the gap is over.
        if (balloons.gathered > 0 && (!balloons.lastShown || now.at >= *balloons.lastShown + kBalloonGap)) {
            window_.ShowBalloon(
                balloons.gathered == 1
                    ? UnaskedStopBalloon(row, balloons.lastGathered)
                    : GatheredStopsBalloon(row, balloons.gathered, balloons.firstGathered, balloons.lastGathered));
            balloons.gathered = 0;
            balloons.lastShown = now.at;
        }
    }
    if (serviceGoneInGrace_ && now.at >= serviceGoneInGrace_->at + kGrace) {
        const ClockTime since = serviceGoneInGrace_->clock;
        serviceGoneInGrace_.reset();
        serviceGoingTold_ = true;
        window_.ShowBalloon(ServiceGoneBalloon(since));
    }
    Schedule(now);
}

void ProgramWatch::Schedule(const Moment& now) {
    std::optional<Clock::time_point> due;
    auto consider = [&due](Clock::time_point at) { due = due ? std::min(*due, at) : at; };
    for (const Program& program : programs_) {
        if (program.stopInGrace) consider(program.stopInGrace->at + kGrace);
        if (program.command && !program.command->done && !program.command->overdue)
            consider(program.command->at + kCommandWait);
        if (program.balloons.gathered > 0 && program.balloons.lastShown)
            consider(*program.balloons.lastShown + kBalloonGap);
    }
    if (serviceGoneInGrace_) consider(serviceGoneInGrace_->at + kGrace);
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
    if (service_ != Service::Held) return Look::NoService;
    for (const Program& program : programs_)
        if (program.reported == false) return Look::Stopped;
    return Look::Well;
}

std::u16string ProgramWatch::IconTip() const {
    std::u16string tip = u"Pelorin Console: ";
    switch (IconLook()) {
    case Look::NoService:
        if (service_ == Service::Unknown)
            tip += u"servis aranıyor";
        else
            tip += u"servis " + (serviceGoneSince_ ? ClockTimeText(*serviceGoneSince_) + u" saatinden beri " : u"") +
                   u"çalışmıyor";
        break;
    case Look::Stopped: {
        std::u16string names;
        for (std::size_t row = 0; row < kCompanionCount; ++row) {
            if (programs_[row].reported != false) continue;
            if (!names.empty()) names += u", ";
            names += Name(row);
        }
        tip += names + u" çalışmıyor";
        break;
    }
    case Look::Well:
        tip +=
            programs_[0].reported ? u"servis ve programlar çalışıyor" : u"servis çalışıyor; henüz program raporu yok";
        break;
    }
    if (tip.size() > kIconTipLength) tip.resize(kIconTipLength);
    return tip;
}

std::u16string ProgramWatch::History(std::size_t row) const {
    const Program& program = programs_.at(row);
    std::u16string text;
    auto line = [&text](const std::u16string& part) {
        if (!text.empty()) text += u"\r\n";
        text += part;
    };
    if (program.reported && program.since)
        line(ClockTimeText(*program.since) +
             (*program.reported ? u" raporundan beri çalışıyor" : u" raporundan beri çalışmıyor"));
    if (program.lastStop) {
        line(u"Son duruş: " + ClockTimeText(program.lastStop->clock) +
             (program.lastStop->askedBy
                  ? u", operatör istedi (" + std::u16string(CommandCaption(*program.lastStop->askedBy)) + u")"
                  : std::u16string(u", istenmeden")));
    }
    if (program.reported) line(u"Konsol açıldığından beri istenmeden duruş: " + Count(program.unaskedStops));
    if (program.command && !program.command->done)
        line(std::u16string(CommandCaption(program.command->kind)) + u" istendi " +
             ClockTimeText(program.command->clock) + (program.command->overdue ? u"; 30 saniyede olmadı" : u""));
    return text;
}
