#pragma once
// The console's watch over the companion programs and the service, worked out without a window: which stops the
// operator did not ask for (told by a balloon), what the notification icon shows, and each program's recent history
// for its lamp's tooltip. It reads the reports and the service's presence from what the console observed, is told
// when either changes and which commands the operator sent; the clock is passed in.
//
// A stop is unasked when a program that the last report showed running is reported not running and no command
// sent in the kCommandWait before asked for it. A command asks for one stop at most: "Kapat", and
// "Çalıştır/Yeniden Başlat" for a program not reported stopped (a restart; for a stopped program it is a start);
// once that stop has happened, a later one is unasked. A stop before the first report is none. Every unasked stop
// is counted in the history at once. One still not running kGrace later is told by a balloon; one that comes back
// within the grace (a daily restart, the service's own restart) is told only as one of kRepeatCount such stops
// within kRepeatWindow, a restart loop. Each program gives at most one balloon per kBalloonGap; the stops within
// that are gathered into one balloon at its end that says how many there were. The service's going is told after
// the same grace and its coming back once its going was told, both by the same rule of one balloon per gap: a
// going and a return that meet within the gap are told together.
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "companions/CompanionPrograms.h"
#include "watch/ObservedState.h"

class ProgramWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kGrace{10};
    static constexpr std::chrono::seconds kCommandWait{30};
    static constexpr std::chrono::seconds kBalloonGap{60};
    static constexpr std::chrono::minutes kRepeatWindow{5};
    static constexpr std::size_t kRepeatCount = 3;

    using Moment = WatchMoment;

    struct Balloon {
        // The picture beside the title: a warning for a stop, the information one for good news.
        enum class Kind { Warning, Information };
        std::u16string title;
        std::u16string text;
        Kind kind = Kind::Warning;
        bool operator==(const Balloon&) const = default;
    };

    // What the watch asks of the window.
    class Window {
    public:
        virtual ~Window() = default;
        // The watch timer goes off once after wait (at least 1 ms), instead of when it was set to before. It is set
        // only while a grace, a command's wait or a gathered balloon is pending.
        virtual void StartWatchTimer(std::chrono::milliseconds wait) = 0;
        virtual void StopWatchTimer() = 0;
        virtual void ShowBalloon(const Balloon& balloon) = 0;
    };

    enum class Look {
        Well,      // a service holds its port and every program the last report named runs, or none was reported
        Stopped,   // a program was last reported not running
        NoService, // no service holds the port, or none was looked for yet
    };

    ProgramWatch(std::function<Moment()> now, const ObservedState& observed, Window& window);

    // A PRGSTAT: report has been recorded; before: the one it replaced.
    void OnReport(const std::optional<ObservedState::Report>& before);
    // The operator sent "CALISTIR:" or "KAPAT:" for the row.
    void OnCommand(CompanionCommand command, std::size_t row);
    // A look at the service's port has been recorded.
    void OnServiceLook();
    // The watch timer went off.
    void OnTimer();

    Look IconLook() const;
    // The notification icon's tooltip, whole: the icon cuts it to what the shell keeps.
    std::u16string IconTip() const;
    // The row's history, one line for each thing known, CR LF between them; empty before anything is known of the
    // row.
    std::u16string History(std::size_t row) const;
    // The row's lamp's whole tooltip: the time of the last report (LastReportText), while no service runs since
    // when ("Son rapor: 14:03:22; servis 14:05:10 saatinden beri çalışmıyor"), then the row's history below it.
    std::u16string LampTooltip(std::size_t row) const;

private:
    struct Command {
        CompanionCommand kind;
        Clock::time_point at;
        ClockTime clock;
        bool asksStop;        // it stops the program, and that stop has not been reported yet
        bool done = false;    // a report has shown the program closed (Kapat) or running (Çalıştır)
        bool overdue = false; // kCommandWait went by without a report showing it done
    };
    struct Stop {
        ClockTime clock;
        std::optional<CompanionCommand> askedBy; // none: unasked
    };
    // Stops (or goings) to be told together by the next balloon.
    struct Gathered {
        int count = 0;
        ClockTime first{}, last{};
        void Add(const ClockTime& at);
    };
    // The balloons of one program: at most one per kBalloonGap.
    struct Balloons {
        std::optional<Clock::time_point> lastShown;
        Gathered due;                     // to be told as soon as the gap allows
        std::vector<Moment> quickReturns; // untold stops that came back within the grace, while none is due
    };
    struct Program {
        std::optional<ClockTime> since;    // the report that first showed the present state
        std::optional<Command> command;    // the last command sent
        std::optional<Moment> stopInGrace; // an unasked stop that may yet come back
        std::optional<Stop> lastStop;
        int unaskedStops = 0;
        Balloons balloons;
    };
    enum class Service { Unknown, Held, Free };

    // An unasked stop is over: it came back within the grace, or is still not running at its end.
    static void Gather(Balloons& balloons, const Moment& stop, bool cameBack);
    void TellProgram(std::size_t row, const Moment& now);
    void TellService(const Moment& now);
    // A going not yet told, or a return after the going that the last balloon told.
    bool ServiceNewsPending() const;
    static bool GapOver(const std::optional<Clock::time_point>& lastShown, const Moment& now);
    // Sets the timer to the earliest deadline, or stops it when nothing is pending.
    void Schedule(const Moment& now);
    // The row's state in the last report; none before the first.
    std::optional<bool> Reported(std::size_t row) const;
    Service ServiceSeen() const;

    std::function<Moment()> now_;
    const ObservedState& observed_;
    Window& window_;
    std::array<Program, kCompanionCount> programs_{};
    std::optional<Moment> serviceGoneInGrace_; // a going that may yet come back
    // The service's balloons, one per kBalloonGap as a program's.
    std::optional<Clock::time_point> serviceLastShown_;
    Gathered serviceGoings_;                 // goings past their grace, not yet told
    std::optional<ClockTime> serviceBackAt_; // back after the last going told or gathered, not yet told
    bool serviceGoingTold_ = false;          // the last balloon of the service told it gone
    bool timerSet_ = false;
    Clock::time_point timerDue_{};
};

// The balloon's and the tooltips' texts, in Turkish.
// The first part of a lamp's tooltip: "Son rapor: 14:03:22", or "Henüz rapor yok" before the first report.
std::u16string LastReportText(const std::optional<ClockTime>& lastReport);
ProgramWatch::Balloon UnaskedStopBalloon(std::size_t row, const ClockTime& stop);
ProgramWatch::Balloon GatheredStopsBalloon(std::size_t row, int count, const ClockTime& first, const ClockTime& last);
ProgramWatch::Balloon ServiceGoneBalloon(const ClockTime& since);
ProgramWatch::Balloon ServiceBackBalloon(const ClockTime& back);
ProgramWatch::Balloon ServiceGoneAndBackBalloon(const ClockTime& gone, const ClockTime& back);
// Several goings since the last balloon; back: when the service came back after the last of them, if it did.
ProgramWatch::Balloon GatheredServiceBalloon(int count, const ClockTime& first, const ClockTime& last,
                                             const std::optional<ClockTime>& back);
