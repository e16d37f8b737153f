// What a failed bind of the console's port adds to the system's words. Windows refuses a port in a range that
// Hyper-V, WSL or Docker reserved with WSAEACCES; the Linux test bed, run as root, refuses no port so, so the text
// is held here rather than raised from the real console.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "FailureText.h"
#include "link/PortBindFailure.h"

namespace {

using harness::Show;

TEST(PortBindHint, NamesTheHolderOrTheReservedRangesOrAddsNothing) {
    const std::u16string reserved =
        u".\nUDP portu 44445, Windows'un ayırdığı bir port aralığında olabilir (Hyper-V, WSL ve Docker böyle aralıklar "
        u"ayırır). Ayrılmış aralıkları şu komut listeler: netsh interface ipv4 show excludedportrange protocol=udp";
    const struct {
        const char* name;
        int error;
        std::optional<std::u16string> holder;
        std::u16string hint;
    } cases[] = {
        {"in use, holder named",
         kSocketAddressInUse,
         u"port_holder.exe (işlem 42)",
         u".\nPortu kullanan: port_holder.exe (işlem 42)."},
        {"in use, nobody named", kSocketAddressInUse, std::nullopt, u""},
        {"in a reserved range", kSocketAccessDenied, std::nullopt, reserved},
        // A holder is no answer to a refusal: the range is what the operator must look at.
        {"in a reserved range, a holder seen", kSocketAccessDenied, u"x.exe (işlem 7)", reserved},
        {"address not available", 10049, std::nullopt, u""},
        {"no buffers", 10055, u"x.exe (işlem 7)", u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PortBindHint(c.error, 44445, c.holder), c.hint)
            << c.name << ": " << Show(PortBindHint(c.error, 44445, c.holder));
    EXPECT_NE(PortBindHint(kSocketAccessDenied, 80, std::nullopt).find(u"UDP portu 80,"), std::u16string::npos);
}

} // namespace
