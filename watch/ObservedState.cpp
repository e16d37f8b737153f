#include "watch/ObservedState.h"

#include <utility>

std::optional<ObservedState::Report> ObservedState::RecordReport(const std::array<bool, kCompanionCount>& running,
                                                                 ObservedTime at) {
    return std::exchange(lastReport_, Report{running, std::move(at)});
}

void ObservedState::RecordServer(ServerFields fields, ObservedTime at) {
    lastServer_ = std::move(at);
    server_.SunucuAdi = std::move(fields.sunucuAdi);
    server_.DatabaseAdi = std::move(fields.databaseAdi);
    server_.KullaniciAdi = std::move(fields.kullaniciAdi);
    server_.Sifre = std::move(fields.sifre);
    server_.Uyarlama = std::move(fields.uyarlama);
    server_.Build = std::move(fields.build);
    if (fields.plPort) server_.PLPort = *fields.plPort;
}
