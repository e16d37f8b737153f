#pragma once
// The console's watch over the companion programs and the service, worked out without a window: which stops the
// operator did not ask for (told by a balloon), what the notification icon shows, and each program's recent history
// for its lamp's tooltip. It is fed the service's PRGSTAT: reports, the commands the operator sent and what the
// look at the service's port found; the clock is passed in.
//
// A stop is unasked when a program that the last report showed running is reported not running, no command for it
// was sent in the kCommandWait before, and it is still not running kGrace later (a daily restart or the service's own
// restart comes back within that). A stop before the first report is none. Each program gives at most one balloon
// per kBalloonGap; stops within that are gathered into one balloon at its end that says how many there were. The
// service's going is told after the same grace, and its coming back once its going was told.
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "formMainConsole/CompanionPrograms.h"

class ProgramWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kGrace{10};
    static constexpr std::chrono::seconds kCommandWait{30};
    static constexpr std::chrono::seconds kBalloonGap{60};
    // The system keeps this many characters of the notification icon's tooltip.
    static constexpr std::size_t kIconTipLength = 127;

    // A moment on both clocks: the steady one for the waits, the time of day for what the texts say.
    struct Moment {
        Clock::time_point at;
        ClockTime clock;
    };

    struct Balloon {
        std::u16string title;
        std::u16string text;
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

    ProgramWatch(std::function<Moment()> now, Window& window);

    // A PRGSTAT: report's run states.
    void OnReport(const std::array<bool, kCompanionCount>& running);
    // The operator sent "CALISTIR:" or "KAPAT:" for the row.
    void OnCommand(CompanionCommand command, std::size_t row);
    // What a look at the service's port found: held by a program, or free.
    void OnServiceLook(bool held);
    // The watch timer went off.
    void OnTimer();

    Look IconLook() const;
    // The notification icon's tooltip, at most kIconTipLength characters.
    std::u16string IconTip() const;
    // The row's history for its lamp's tooltip, one line for each thing known, CR LF between them; empty before
    // anything is known of the row.
    std::u16string History(std::size_t row) const;

private:
    struct Command {
        CompanionCommand kind;
        Clock::time_point at;
        ClockTime clock;
        bool done = false;    // a report has shown the program closed (Kapat) or running (Çalıştır)
        bool overdue = false; // kCommandWait went by without a report showing it done
    };
    struct Stop {
        ClockTime clock;
        std::optional<CompanionCommand> askedBy; // none: unasked
    };
    // The balloons of one program or of the service, at most one per kBalloonGap.
    struct Balloons {
        std::optional<Clock::time_point> lastShown;
        int gathered = 0; // unasked stops held back since the last balloon
        ClockTime firstGathered{}, lastGathered{};
    };
    struct Program {
        std::optional<bool> reported;
        std::optional<ClockTime> since;    // the report that first showed the present state
        std::optional<Command> command;    // the last command sent
        std::optional<Moment> stopInGrace; // an unasked stop that may yet come back
        std::optional<Stop> lastStop;
        int unaskedStops = 0;
        Balloons balloons;
    };
    enum class Service { Unknown, Held, Free };

    void TellStop(std::size_t row, const Moment& now);
    void ShowGathered(std::size_t row);
    // Sets the timer to the earliest deadline, or stops it when nothing is pending.
    void Schedule(const Moment& now);

    std::function<Moment()> now_;
    Window& window_;
    std::array<Program, kCompanionCount> programs_{};
    Service service_ = Service::Unknown;
    bool serviceSeen_ = false; // a service has held the port since the console started
    std::optional<ClockTime> serviceGoneSince_;
    std::optional<Moment> serviceGoneInGrace_; // a going that may yet come back
    bool serviceGoingTold_ = false;
    bool timerSet_ = false;
    Clock::time_point timerDue_{};
};

// The balloon's and the tooltips' texts, in Turkish.
ProgramWatch::Balloon UnaskedStopBalloon(std::size_t row, const ClockTime& stop);
ProgramWatch::Balloon GatheredStopsBalloon(std::size_t row, int count, const ClockTime& first, const ClockTime& last);
ProgramWatch::Balloon ServiceGoneBalloon(const ClockTime& since);
ProgramWatch::Balloon ServiceBackBalloon(const ClockTime& back);
// "Kapat" or "Çalıştır/Yeniden Başlat", as the row's buttons say.
std::u16string_view CommandCaption(CompanionCommand command);
