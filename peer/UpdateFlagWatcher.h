#pragma once
// The service's watch on the flag row that asks for its update: a thread of its own reads the database at every
// tick, so that no database, however slow or out of reach, keeps the service from answering the console. The
// thread touches nothing of the service: what it has to say reaches the service's window as news, and the
// update itself runs on the service's thread.
#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class OdbcConnection;

struct UpdateFlagSetup {
    std::u16string connectionString; // holds the password: kept in this object only
    std::u16string databaseName;     // for the log
    bool createTable = false;        // the service's own database: the table comes into being at first
    std::uint32_t intervalMs = 2000;
};

struct UpdateFlagNews {
    std::vector<std::u16string> logLines;
    // The flag is up: run the update, then call UpdateDone() so that it goes down.
    bool updateRequested = false;
    // The flag went down after the update.
    bool flagLowered = false;
};

class UpdateFlagWatcher {
public:
    // The first check is made at once; newsMessage is posted to window whenever there is news to take.
    UpdateFlagWatcher(UpdateFlagSetup setup, HWND window, UINT newsMessage);
    // Stops the thread; a check under way ends first.
    ~UpdateFlagWatcher();
    UpdateFlagWatcher(const UpdateFlagWatcher&) = delete;
    UpdateFlagWatcher& operator=(const UpdateFlagWatcher&) = delete;

    // On the service's thread.
    UpdateFlagNews TakeNews();
    void UpdateDone();

private:
    void Run();
    void Failed(std::u16string problem, OdbcConnection& database);
    void Tell(std::u16string line, bool updateRequested = false, bool flagLowered = false);

    const UpdateFlagSetup setup_;
    const HWND window_;
    const UINT newsMessage_;

    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    UpdateFlagNews news_;
    bool newsPosted_ = false;
    bool updateDone_ = false;

    // The watcher thread's own.
    bool reached_ = false;
    std::u16string problem_; // the failure last told: a lasting one is told once, and its end is told

    std::thread thread_;
};
