#include "peer/UpdateFlagWatcher.h"

#include <chrono>
#include <utility>

#include "base/WinError.h"
#include "db/Odbc.h"
#include "db/ProgramStatus.h"
#include "peer/core/PeerCore.h"

namespace {

// The flag that the console raises to ask for the update.
constexpr std::u16string_view kDownloadFlag = u"TulvaroDownload";

} // namespace

UpdateFlagWatcher::UpdateFlagWatcher(UpdateFlagSetup setup, HWND window, UINT newsMessage)
    : setup_(std::move(setup)), window_(window), newsMessage_(newsMessage), thread_([this] { Run(); }) {}

UpdateFlagWatcher::~UpdateFlagWatcher() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

UpdateFlagNews UpdateFlagWatcher::TakeNews() {
    const std::lock_guard lock(mutex_);
    newsPosted_ = false;
    return std::exchange(news_, {});
}

void UpdateFlagWatcher::UpdateDone() {
    {
        const std::lock_guard lock(mutex_);
        updateDone_ = true;
    }
    changed_.notify_all();
}

void UpdateFlagWatcher::Tell(std::u16string line, bool updateRequested, bool flagLowered) {
    const std::lock_guard lock(mutex_);
    news_.logLines.push_back(std::move(line));
    if (updateRequested) {
        news_.updateRequested = true;
        updateDone_ = false;
    }
    news_.flagLowered = news_.flagLowered || flagLowered;
    // One message for news that piles up before the service takes it.
    if (!newsPosted_) newsPosted_ = PostMessageW(window_, newsMessage_, 0, 0) != FALSE;
}

void UpdateFlagWatcher::Failed(std::u16string problem, OdbcConnection& database) {
    // Told, and tried again at the next tick on a new connection.
    database.Close();
    if (problem != problem_) {
        Tell(u"Veritaban\u0131 hatas\u0131, yeniden denenecek: " + problem);
        problem_ = std::move(problem);
    }
}

void UpdateFlagWatcher::Run() {
    OdbcConnection database;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        lock.unlock();
        try {
            if (!database.IsOpen()) {
                database.Open(setup_.connectionString);
                if (setup_.createTable) {
                    OdbcStatement create(database,
                                         u"CREATE TABLE IF NOT EXISTS PROGRAMSTATUS (PROGRAMSTATUSID INTEGER PRIMARY "
                                         u"KEY AUTOINCREMENT, NAME VARCHAR(40), STATUS INTEGER)");
                    create.Execute();
                }
                if (!reached_) {
                    reached_ = true;
                    Tell(u"Veritaban\u0131na ba\u011Flan\u0131ld\u0131: " + setup_.databaseName);
                }
            }
            ProgramStatusQuery flag;
            flag.Open(database, kDownloadFlag);
            if (flag.FirstRow() && flag.FirstRow()->status == 1) {
                Tell(u"G\u00FCncelleme iste\u011Fi al\u0131nd\u0131 (TulvaroDownload).", true);
                std::unique_lock wait(mutex_);
                changed_.wait(wait, [this] { return updateDone_ || stopping_; });
                if (stopping_) return;
                wait.unlock();
                flag.UpdateFirst(0);
                Tell(u"G\u00FCncelleme bayra\u011F\u0131 indirildi.", false, true);
            }
            if (!problem_.empty()) {
                problem_.clear();
                Tell(u"Veritaban\u0131na yeniden eri\u015Filiyor.");
            }
        } catch (const PlatformError& error) {
            Failed(OneLine(error.Message()), database);
        } catch (const std::exception&) {
            Failed(u"beklenmeyen bir durum olu\u015Ftu", database);
        }
        lock.lock();
        changed_.wait_for(lock, std::chrono::milliseconds(setup_.intervalMs), [this] { return stopping_; });
    }
}
