#include "link/PortBindFailure.h"

std::u16string PortBindHint(int socketError, std::uint16_t port, const std::optional<std::u16string>& holder) {
    // Another program has the port: the operator knows what to close.
    if (socketError == kSocketAddressInUse && holder) return u".\nPortu kullanan: " + *holder + u".";
    // Windows refuses a port in one of the ranges that Hyper-V, WSL or Docker reserve, even to an administrator,
    // and no program is seen to hold it.
    if (socketError == kSocketAccessDenied) {
        std::u16string number;
        for (const char digit : std::to_string(port))
            number += static_cast<char16_t>(digit);
        return u".\nUDP portu " + number +
               u", Windows'un ayırdığı bir port aralığında olabilir (Hyper-V, WSL ve Docker böyle aralıklar "
               u"ayırır). Ayrılmış aralıkları şu komut listeler: netsh interface ipv4 show excludedportrange "
               u"protocol=udp";
    }
    return {};
}
